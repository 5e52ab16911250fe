#include "runtime/run_control.h"

namespace orbenta {

namespace run_detail {
constinit thread_local const std::atomic<bool>* tThreadStop = nullptr;
constinit std::atomic<RunControl*> gInstalled{nullptr};
}  // namespace run_detail

void RunControl::Stop() noexcept {
  stop.store(1);
  WakeWaiters();
}

void RunControl::Pause() noexcept {
  paused.store(1);
  WakeWaiters();
}

void RunControl::Resume() noexcept {
  paused.store(0);
  WakeWaiters();
}

bool RunControl::ParkWhilePaused() const {
  for (;;) {
    const uint64_t seen = wakes_.load(std::memory_order_acquire);
    if (StopRequested()) return true;
    if (!PauseRequested()) return false;
    SleepUnlessWoken(seen, kRecheck);
  }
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
