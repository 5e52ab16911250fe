/*
 * Slows down long loops through replaceable services for clock, sleep and yield. The counter path
 * lives in the header and comes here only to measure its threshold; the timed path turns process
 * CPU time, or elapsed ticks when none was used, into a sleep and then resets its baselines.
 */
#include "runtime/cpu_throttle.h"

#include <algorithm>

#include "platform/clock.h"
#include "runtime/system_info.h"

namespace orbenta {

CpuThrottle::Services CpuThrottle::SystemServices() {
  return Services{&GetProcessCpuSeconds, &platform::MillisecondTicks, &platform::SleepMilliseconds,
                  &platform::YieldProcessor, &LogicalProcessorCount};
}

CpuThrottle::CpuThrottle(Services services) : services_(std::move(services)) {
  // target() gives null unless the yield holds a plain function pointer, so a replaced yield is
  // still called through services_.
  void (*const* yield)() = services_.yield.target<void (*)()>();
  systemYield_ = yield != nullptr && *yield == &platform::YieldProcessor;
  lastTick_.store(services_.ticks(), std::memory_order_relaxed);
}

bool CpuThrottle::MeasureThreshold(int64_t calls) {
  // The exchange hands the pointer to one thread only, so the costly measure runs once per
  // setting.
  int64_t (*measure)() = measure_.exchange(nullptr, std::memory_order_acquire);
  // Another thread measures it: the provisional threshold holds meanwhile.
  if (measure == nullptr) return false;
  const int64_t threshold = measure();
  threshold_.store(threshold, std::memory_order_relaxed);
  return calls <= threshold;
}

void CpuThrottle::ThrottleTimed() {
  if (lastProcessSeconds_.load(std::memory_order_relaxed) == 0.0) {
    lastProcessSeconds_.store(services_.processCpuSeconds(), std::memory_order_relaxed);
  }
  if (lastTick_.load(std::memory_order_relaxed) == 0) {
    lastTick_.store(services_.ticks(), std::memory_order_relaxed);
  }
  const double cpuSeconds = services_.processCpuSeconds() - lastProcessSeconds_.load(std::memory_order_relaxed);
  if (cpuSeconds <= 0.0) {
    const uint32_t elapsed = services_.ticks() - lastTick_.load(std::memory_order_relaxed);
    elapsedMs_.store(elapsed, std::memory_order_relaxed);
    if (elapsed == 0) {
      return;
    }
  }
  const double ms = cpuSeconds * 1000.0;
  const uint32_t elapsed = elapsedMs_.load(std::memory_order_relaxed);
  const int32_t processors = std::max(services_.processorCount(), 1);  // never divide by zero
  uint32_t sleepMs = kMaxThrottleSleepMs;
  // 120 ms of CPU time on 4 processors is a share of 30; against a stored elapsed of 10 it sleeps
  // 30 ms.
  if (ms < kMaxThrottleSleepMs && elapsed < kMaxThrottleSleepMs) {
    const int64_t share = static_cast<int64_t>(ms) / processors;
    if (share > static_cast<int64_t>(elapsed)) {
      sleepMs = static_cast<uint32_t>(ms / processors);
    } else {
      sleepMs = elapsed * static_cast<uint32_t>(processors);
    }
  }
  services_.sleep(sleepMs);
  // Taken after the sleep, so the time slept does not count as elapsed.
  lastProcessSeconds_.store(services_.processCpuSeconds(), std::memory_order_relaxed);
  lastTick_.store(services_.ticks(), std::memory_order_relaxed);
}

}  // namespace orbenta
