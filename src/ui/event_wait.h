#pragma once

#include <chrono>
#include <functional>

namespace orbenta::ui {

// Waits until `done()` holds, testing it every millisecond or so. On the GUI thread the GUI's
// events are served meanwhile, so that a thread waiting for the GUI (a message box it asked for, a
// queued call) can get to its end.
void WaitServingEvents(const std::function<bool()>& done);
// The same, at most until `deadline`; whether `done()` held.
bool WaitServingEventsUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

}  // namespace orbenta::ui
