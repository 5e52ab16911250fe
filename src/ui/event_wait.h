#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace orbenta::ui {

// Waits on the GUI thread serve the GUI's events in a local event loop, so that a thread waiting
// for the GUI (a message box it asked for, a queued call) can get to its end. The loop sleeps until
// an event comes; it tests its condition again only when someone calls WakeGuiWaits, which whoever
// changes what a wait waits for does. Nothing polls.

// Serves events until `done()` holds or `deadline` passes; whether `done()` held. GUI thread only;
// `done()` is tested on the GUI thread with no lock of ours held.
bool ServeEventsUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
// Ends the local loop of every wait on the GUI thread, so that each tests its condition again. Any
// thread.
void WakeGuiWaits();
// Whether the GUI thread is inside such a wait now: commands that would start work are refused
// meanwhile, so nothing runs inside a wait that the wait's caller does not expect.
bool GuiWaiting();
// Whether the calling thread is the GUI thread (false without an application object).
bool OnGuiThread();

// A one-time event that one thread announces and others wait for: off the GUI thread on a
// condition variable, on the GUI thread in a local event loop (ServeEventsUntil).
class Latch {
 public:
  // Any thread. Wakes every wait.
  void Open();
  bool IsOpen() const;
  // Whether it opened before `deadline`.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);
  void Wait() { WaitUntil(std::chrono::steady_clock::time_point::max()); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace orbenta::ui
