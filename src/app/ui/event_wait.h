#pragma once

#include <functional>

namespace orbenta::ui {

// Waits until `done()` holds, testing it every millisecond or so. On the GUI thread the GUI's
// events are served meanwhile, so that a thread waiting for the GUI (a message box it asked for, a
// queued call) can get to its end.
void WaitServingEvents(const std::function<bool()>& done);

}  // namespace orbenta::ui
