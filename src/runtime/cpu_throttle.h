#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace orbenta {

// Leaves the processor to other threads and programs during long loops.
// Counter mode (every loop pass) yields the time slice once the process-wide
// call count has passed the threshold. Timed mode (idle workers) sleeps in
// proportion to the process time used since the last timed call, at most
// kMaxThrottleSleepMs.
// The passes of long loops after which the process's throttle measures its threshold (some
// millions on a machine of today).
inline constexpr int64_t kThrottleMeasuredAfter = int64_t{1} << 16;

class CpuThrottle {
 public:
  static constexpr uint32_t kMaxThrottleSleepMs = 300;

  // What the throttle reads and does; the process's own by default.
  struct Services {
    std::function<double()> processCpuSeconds;
    std::function<uint32_t()> ticks;  // milliseconds
    std::function<void(uint32_t)> sleep;
    std::function<void()> yield;
    std::function<int32_t()> processorCount;
  };
  static Services SystemServices();

  explicit CpuThrottle(Services services = SystemServices());

  void SetThreshold(int64_t threshold) {
    measure_.store(nullptr, std::memory_order_relaxed);
    threshold_.store(threshold, std::memory_order_relaxed);
  }
  // The threshold is `measure()`'s answer, asked for when the count first passes `provisional`:
  // measuring it keeps a processor busy for a while, which a run that loops little never needs.
  // Until then the count yields past `provisional`.
  void SetThresholdWhenPassed(int64_t provisional, int64_t (*measure)()) {
    threshold_.store(provisional, std::memory_order_relaxed);
    measure_.store(measure, std::memory_order_release);
  }
  int64_t Threshold() const { return threshold_.load(std::memory_order_relaxed); }

  void Throttle(bool counterMode) {
    if (!counterMode) {
      ThrottleTimed();
      return;
    }
    // Read and written without a locked instruction: a count lost to another
    // thread only moves the first yield.
    const int64_t calls = calls_.load(std::memory_order_relaxed) + 1;
    calls_.store(calls, std::memory_order_relaxed);
    if (calls <= Threshold()) return;
    if (MeasuredPast(calls)) return;
    if (systemYield_) {
      platform::YieldProcessor();
    } else {
      services_.yield();
    }
  }

  // `passes` loop passes counted at once, as that many counter-mode calls
  // count them; past the threshold they yield once, and the system's yield
  // then looks at the clock at once.
  void ThrottlePasses(uint32_t passes) {
    const int64_t calls = calls_.load(std::memory_order_relaxed) + passes;
    calls_.store(calls, std::memory_order_relaxed);
    if (calls <= Threshold()) return;
    if (MeasuredPast(calls)) return;
    if (systemYield_) {
      platform::clock_detail::YieldOncePerTick();
    } else {
      services_.yield();
    }
  }

 private:
  void ThrottleTimed();
  // Measures the threshold if it waits to be measured (once, on the first thread that comes):
  // true when the count is below the measured one.
  bool MeasuredPast(int64_t calls) {
    if (measure_.load(std::memory_order_relaxed) == nullptr) return false;
    return MeasureThreshold(calls);
  }
  bool MeasureThreshold(int64_t calls);

  Services services_;
  // The yield is the system's: called inline, without the std::function.
  bool systemYield_ = false;
  std::atomic<int64_t> threshold_{0};
  std::atomic<int64_t (*)()> measure_{nullptr};  // the threshold's measure while it waits
  std::atomic<int64_t> calls_{0};
  // Shared by every calling thread without a lock: a lost update only moves a
  // yield or changes the length of one sleep.
  std::atomic<double> lastProcessSeconds_{0.0};
  std::atomic<uint32_t> lastTick_{0};
  std::atomic<uint32_t> elapsedMs_{0};
};

// The process's throttle. Its threshold is the logical processor count times
// MeasureTimerTickLoops(), measured when a run's loops first pass
// kThrottleMeasuredAfter passes.
inline CpuThrottle& GlobalCpuThrottle() {
  static CpuThrottle& throttle = *new CpuThrottle();  // never destroyed: loops may run during exit
  return throttle;
}

// The throttle call of every long loop, inline since loops call it at every
// pass; `reserved` is not read.
inline void ThrottleCpu(bool counterMode, int32_t /*reserved*/ = 0) { GlobalCpuThrottle().Throttle(counterMode); }

}  // namespace orbenta
