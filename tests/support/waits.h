#pragma once

// Bounded waits of the tests: every wait ends, so a fault shows as a failed
// expectation instead of a hung test run.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "support/patience.h"

namespace orbenta::test {

inline constexpr std::chrono::seconds kWaitPatience{10};
// The bound of a wait for what happens at once or within a step when the code is right (a thread
// let in, workers idle again, a stop answered): room for a sanitized build on a busy two-core
// machine. A fault makes the wait run to it, or past it for good.
inline constexpr std::chrono::milliseconds kPatience = Patience(std::chrono::milliseconds(kWaitPatience));
// The same in milliseconds, for the waits of the desktop's tests.
inline constexpr int kPatienceMs = static_cast<int>(kPatience.count());

// A fact one thread raises once and others wait for, each wait bounded.
class Signal {
 public:
  void Raise() {
    {
      const std::lock_guard hold(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }

  bool Raised() const {
    const std::lock_guard hold(mutex_);
    return raised_;
  }

  // True once raised; false when the patience runs out first.
  bool WaitFor(std::chrono::milliseconds patience = kPatience) const {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, patience, [this] { return raised_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool raised_ = false;
};

// Waits until a condition on the program's own state holds (a frame on an
// operation stack, a count of calls), which tells no one when it changes:
// rechecked every millisecond, false when the patience runs out first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orbenta::test
