/*
 * Mirrors raw operation frames into the store from a thread of its own, once per period, while the
 * gate is open and the running test holds. The public methods set flags under the mutex and the
 * loop tests them again after each wait. Waiting releases the mutex; a pass keeps it.
 */
#include "funclib/stack_monitor.h"

#include <algorithm>

#include "funclib/operation_stack.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {
constexpr std::chrono::milliseconds kRunningPollInterval{50};
}  // namespace

// Without an installed run control the answer is false, so no pass is made.
bool StackMonitor::ScriptRunning() {
  const RunControl* run = InstalledRunControl();
  return run != nullptr && run->running.load(std::memory_order_acquire) != 0;
}

StackMonitor::StackMonitor(ThreadStackStore& store, std::chrono::milliseconds period, RunningTest running)
    : store_(store), period_(period), running_(std::move(running)) {}

StackMonitor::~StackMonitor() { Stop(); }

bool StackMonitor::Start(std::string* error) {
  {
    std::lock_guard hold(mutex_);
    // Clears what an earlier Stop left; otherwise the new thread would leave its loop at once.
    stopping_ = false;
  }
  if (thread_.Start([this] { StackMonitorThreadProc(); }, kMonitorStackBytes)) return true;
  if (error != nullptr) *error = thread_.StartError();
  return false;
}

void StackMonitor::Stop() {
  {
    std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Joined with the mutex released, because the thread must take it again to wake and see
  // stopping_.
  thread_.Join();
}

void StackMonitor::Resume() {
  {
    std::lock_guard hold(mutex_);
    gateOpen_ = true;
  }
  changed_.notify_all();
}

void StackMonitor::Suspend() {
  std::lock_guard hold(mutex_);
  // No notification is needed: a thread waiting out its period tests the gate again before any
  // pass.
  gateOpen_ = false;
}

uint64_t StackMonitor::Passes() const {
  std::lock_guard hold(mutex_);
  return passes_;
}

bool StackMonitor::Parked() const {
  std::lock_guard hold(mutex_);
  return parked_;
}

void StackMonitor::StackMonitorThreadProc() {
  using Clock = std::chrono::steady_clock;
  // A period is measured from the last pass, or from the start.
  Clock::time_point lastPass = Clock::now();
  std::unique_lock hold(mutex_);
  while (!stopping_) {
    if (!gateOpen_) {
      parked_ = true;
      changed_.wait(hold, [this] { return stopping_ || gateOpen_; });
      parked_ = false;
      continue;
    }
    // With a period of 2500 ms and the last pass at 0, a Resume at 1000 waits until 2500, while
    // one at 4000 passes at once.
    const Clock::time_point due = lastPass + period_;
    if (Clock::now() < due) {
      changed_.wait_until(hold, due, [this] { return stopping_ || !gateOpen_; });
      continue;
    }
    if (running_()) {
      store_.MirrorRawFrames();
      ++passes_;
      // Taken after the pass, so a slow pass does not shorten the pause that follows.
      lastPass = Clock::now();
    } else {
      // The gate is open but the script has not set its running flag yet (or
      // has cleared it): look again shortly instead of spinning.
      changed_.wait_for(hold, std::min(period_, kRunningPollInterval), [this] { return stopping_ || !gateOpen_; });
    }
  }
}

}  // namespace orbenta
