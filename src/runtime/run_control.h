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
//
// A thread that computes for an owner of its own (a graph window's plotting
// thread) carries that owner's stop flag besides the run's (ScopedThreadStop):
// every stop poll on that thread answers to both, so the owner ends a
// computation between its steps without stopping the script. Such a thread
// may also keep the failures of a computation to itself (a failure capture,
// platform/failure_capture.h): a failed computation then answers its polls as
// stopped, and a calculation error on it fails that computation instead of
// stopping the run.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/failure_capture.h"

namespace orbenta {

namespace run_detail {
extern constinit thread_local const std::atomic<bool>* tThreadStop;
}  // namespace run_detail

// True when the calling thread carries a stop flag of its owner and it is
// set, or when the computation its failure capture covers has failed.
[[gnu::always_inline]] inline bool ThreadStopRequested() noexcept {
  const std::atomic<bool>* flag = run_detail::tThreadStop;
  if (flag != nullptr && flag->load(std::memory_order_relaxed)) return true;
  const platform::FailureCapture* capture = platform::ThreadFailureCapture();
  return capture != nullptr && capture->Failed();
}

// Gives the calling thread `flag` as its owner's stop flag for the life of the
// object; the flag must outlive it. Scopes nest: the previous flag returns.
class ScopedThreadStop {
 public:
  explicit ScopedThreadStop(const std::atomic<bool>& flag) noexcept : previous_(run_detail::tThreadStop) {
    run_detail::tThreadStop = &flag;
  }
  ~ScopedThreadStop() { run_detail::tThreadStop = previous_; }
  ScopedThreadStop(const ScopedThreadStop&) = delete;
  ScopedThreadStop& operator=(const ScopedThreadStop&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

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

  // The run's stop, or the stop of the calling thread's own owner.
  [[gnu::always_inline]] bool StopRequested() const noexcept { return stop.load(std::memory_order_relaxed) != 0 || ThreadStopRequested(); }
  bool PauseRequested() const noexcept { return paused.load(std::memory_order_relaxed) != 0; }

  // How long the run has been paused in all, up to `now`: the pauses Pause and
  // Resume closed, and one still open while the paused flag is set. An
  // operation's own working time is its time less the pauses within it.
  std::chrono::steady_clock::duration PausedTime(std::chrono::steady_clock::time_point now) const noexcept;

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

  // Keeps a value a stopped run let go of (a large table half made) until the
  // run ends: it is freed with the run's variables, not while the stop is
  // being answered. ReleaseKept frees what is kept.
  void KeepUntilRunEnd(std::shared_ptr<const void> value);
  void ReleaseKept() noexcept;
  size_t KeptValues() const;

  std::atomic<uint8_t> running{0};  // 1 while a run thread works
  std::atomic<uint8_t> paused{0};   // 1 while the user has paused the run
  std::atomic<uint8_t> stop{0};     // 1 once the run is to stop

 private:
  // Sleeps until woken after `seen` or for at most `most`.
  void SleepUnlessWoken(uint64_t seen, std::chrono::steady_clock::duration most) const;

  mutable std::mutex mutex_;  // pairs with changed_ and orders the wakes
  mutable std::condition_variable changed_;
  mutable std::atomic<uint64_t> wakes_{0};  // counts WakeWaiters calls, so no wake is lost
  // Pause and Resume (the user interface's thread) write these; any thread reads them. Steady
  // clock nanoseconds: the pauses closed so far, and the start of the open one (counted only
  // while `paused` is set: a run that ends clears the flag without a Resume).
  std::atomic<int64_t> closedPausesNs_{0};
  std::atomic<int64_t> openPauseSinceNs_{0};
  mutable std::mutex keptMutex_;  // guards kept_
  std::vector<std::shared_ptr<const void>> kept_;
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

namespace run_detail {
extern constinit std::atomic<RunControl*> gInstalled;
}  // namespace run_detail

// The process's run control; null until the interpreter installs one. Null
// removes it. The caller keeps the object alive while any thread may poll it.
void InstallRunControl(RunControl* control) noexcept;
inline RunControl* InstalledRunControl() noexcept { return run_detail::gInstalled.load(std::memory_order_acquire); }

// The installed run control's stop flag, or the calling thread's owner's
// (ThreadStopRequested) while none is installed. Inline: every loop pass and
// most evaluation steps poll it.
[[gnu::always_inline]] inline bool RunStopRequested() noexcept {
  const RunControl* control = InstalledRunControl();
  return control != nullptr ? control->StopRequested() : ThreadStopRequested();
}
// Sets the installed run control's stop flag: a calculation error, or a
// failed worker, ends the run. On a thread with a failure capture in place it
// fails the captured computation instead, and the run goes on.
void RequestRunStop() noexcept;

}  // namespace orbenta
