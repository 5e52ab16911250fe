#pragma once

// The run flags of the script being run: running, paused and stop. Every long
// loop of the engine polls them, on whatever thread it runs; the user
// interface writes them. The interpreter object is the process's run control
// and installs itself when the engine start-up publishes it, so the layers
// below the interpreter know only this class.
//
// A paused loop parks on a condition variable, and Stop, Pause and Resume
// wake it. The flags are public atomics: a flag stored without a wake is seen
// at the next recheck, at most kRecheck later, so no wait depends on being
// woken and none lasts beyond its bound.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orbenta {

class RunControl {
 public:
  // How long a parked or waiting thread sleeps before it reads the flags again
  // when nothing woke it.
  static constexpr std::chrono::milliseconds kRecheck{20};

  RunControl() = default;
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // The run ends at its next poll; every parked or waiting thread wakes.
  void Stop() noexcept;
  void Pause() noexcept;
  void Resume() noexcept;

  bool StopRequested() const noexcept { return stop.load(std::memory_order_relaxed) != 0; }
  bool PauseRequested() const noexcept { return paused.load(std::memory_order_relaxed) != 0; }

  // Parks the calling thread while the run is paused and not stopped. True
  // when the run is to stop.
  bool ParkWhilePaused() const;

  enum class WaitEnd { kReady, kStopped, kTimedOut };
  // Waits until `ready()` holds, the run is stopped or `bound` has passed,
  // whichever comes first; `ready` is tested with no lock held, at every wake
  // and at least every kRecheck. A condition that holds at once wins over a
  // stop.
  template <typename Ready>
  WaitEnd WaitUntil(Ready ready, std::chrono::milliseconds bound) const;

  // Wakes every thread parked or waiting here, so that it tests its condition
  // again. Whoever changes what a WaitUntil waits for calls it.
  void WakeWaiters() const noexcept;

  std::atomic<uint8_t> running{0};  // 1 while a run thread works
  std::atomic<uint8_t> paused{0};   // 1 while the user has paused the run
  std::atomic<uint8_t> stop{0};     // 1 once the run is to stop

 private:
  // Sleeps until woken after `seen` or for at most `most`.
  void SleepUnlessWoken(uint64_t seen, std::chrono::steady_clock::duration most) const;

  mutable std::mutex mutex_;  // pairs with changed_ and orders the wakes
  mutable std::condition_variable changed_;
  mutable std::atomic<uint64_t> wakes_{0};  // counts WakeWaiters calls, so no wake is lost
};

template <typename Ready>
RunControl::WaitEnd RunControl::WaitUntil(Ready ready, std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const uint64_t seen = wakes_.load(std::memory_order_acquire);
    if (ready()) return WaitEnd::kReady;
    if (StopRequested()) return WaitEnd::kStopped;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return WaitEnd::kTimedOut;
    SleepUnlessWoken(seen, std::min<std::chrono::steady_clock::duration>(kRecheck, deadline - now));
  }
}

// The process's run control; null until the interpreter installs one. Null
// removes it. The caller keeps the object alive while any thread may poll it.
void InstallRunControl(RunControl* control) noexcept;
RunControl* InstalledRunControl() noexcept;

// The installed run control's stop flag; false while none is installed.
bool RunStopRequested() noexcept;
// Sets the installed run control's stop flag: a calculation error, or a
// failed worker, ends the run.
void RequestRunStop() noexcept;

}  // namespace orbenta
