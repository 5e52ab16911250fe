/*
 * Carries a run's pause, resume and stop to the threads that poll or wait on it. Each of the three
 * changes its flag first and then calls WakeWaiters, which raises a counter under the mutex; a
 * sleeper compares that counter with the value it read before testing the flags. Pause and Resume
 * also keep the account of paused time that PausedTime reads.
 */
#include "runtime/run_control.h"

#include <utility>

namespace orbenta {

namespace run_detail {
constinit thread_local const std::atomic<bool>* tThreadStop = nullptr;
constinit std::atomic<RunControl*> gInstalled{nullptr};
}  // namespace run_detail

void RunControl::Stop() noexcept {
  stop.store(1);
  WakeWaiters();
}

namespace {

int64_t SteadyNanoseconds(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

}  // namespace

void RunControl::Pause() noexcept {
  // A second Pause during an open one keeps the first start, so the whole pause is counted.
  if (paused.load() == 0) openPauseSinceNs_.store(SteadyNanoseconds(std::chrono::steady_clock::now()));
  paused.store(1);
  WakeWaiters();
}

void RunControl::Resume() noexcept {
  if (paused.load() != 0) {
    closedPausesNs_.fetch_add(SteadyNanoseconds(std::chrono::steady_clock::now()) - openPauseSinceNs_.load());
  }
  paused.store(0);
  WakeWaiters();
}

std::chrono::steady_clock::duration RunControl::PausedTime(std::chrono::steady_clock::time_point now) const noexcept {
  int64_t pausedNs = closedPausesNs_.load();
  // `now` may have been taken before the pause began; the open part then counts as 0. With 300 ns
  // closed and a pause open since 1000, `now` 1200 gives 500 and `now` 900 gives 300.
  if (PauseRequested()) pausedNs += std::max<int64_t>(0, SteadyNanoseconds(now) - openPauseSinceNs_.load());
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(pausedNs));
}

bool RunControl::ParkWhilePaused() const {
  for (;;) {
    // The count is read before the flags: a wake arriving after the tests has changed it, so the
    // sleep returns at once.
    const uint64_t seen = wakes_.load(std::memory_order_acquire);
    if (StopRequested()) return true;
    if (!PauseRequested()) return false;
    SleepUnlessWoken(seen, kRecheck);
  }
}

void RunControl::KeepUntilRunEnd(std::shared_ptr<const void> value) {
  const std::lock_guard hold(keptMutex_);
  kept_.push_back(std::move(value));
}

void RunControl::ReleaseKept() noexcept {
  // Declared outside the locked block, so the values are destroyed after keptMutex_ is free; a
  // long destructor holds up no KeepUntilRunEnd.
  std::vector<std::shared_ptr<const void>> kept;
  {
    const std::lock_guard hold(keptMutex_);
    kept.swap(kept_);
  }
}

size_t RunControl::KeptValues() const {
  const std::lock_guard hold(keptMutex_);
  return kept_.size();
}

void RunControl::WakeWaiters() const noexcept {
  {
    // Taking the mutex orders the count against a sleeper between its test and its wait.
    const std::lock_guard hold(mutex_);
    wakes_.fetch_add(1, std::memory_order_acq_rel);
  }
  changed_.notify_all();
}

void RunControl::SleepUnlessWoken(uint64_t seen, std::chrono::steady_clock::duration most) const {
  std::unique_lock hold(mutex_);
  changed_.wait_for(hold, most, [&] { return wakes_.load(std::memory_order_acquire) != seen; });
}

void InstallRunControl(RunControl* control) noexcept {
  run_detail::gInstalled.store(control, std::memory_order_release);
}

void RequestRunStop() noexcept {
  if (platform::FailureCapture* capture = platform::ThreadFailureCapture()) {
    capture->Fail({});
    return;
  }
  if (RunControl* control = InstalledRunControl()) control->Stop();
}

}  // namespace orbenta
