/*
 * Answers questions about the processors, their load and the platform, mostly by passing them to
 * the platform layer. The processor count, clock rate and load are kept in process-wide atomics,
 * so that any thread may read them without a lock. The count is taken from the system only once it
 * has been set to kCountWhenAsked, while the clock rate stays 0 until UpdateCpuFrequency runs.
 */
#include "runtime/system_info.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <optional>

#include "platform/clock.h"
#include "platform/processor.h"

namespace orbenta {
namespace {

constexpr int32_t kInitialLogicalProcessors = 3;
// The count that says to count the online processors at the next look.
constexpr int32_t kCountWhenAsked = 0;
constexpr uint32_t kLoadSampleMs = 1;

std::atomic<int32_t> logicalProcessorCount{kInitialLogicalProcessors};
std::atomic<uint32_t> cpuFrequencyMhz{0};
std::atomic<double> systemCpuLoad{0.0};
std::atomic<bool> systemCpuLoadMeasured{false};

}  // namespace

int32_t LogicalProcessorCount() {
  int32_t count = logicalProcessorCount.load(std::memory_order_relaxed);
  if (count != kCountWhenAsked) return count;
  const int32_t online = std::max(platform::OnlineProcessorCount(), 1);
  // A count set meanwhile stays.
  return logicalProcessorCount.compare_exchange_strong(count, online, std::memory_order_relaxed) ? online : count;
}

void SetLogicalProcessorCount(int32_t count) {
  // The lower bound of 1 also keeps a caller's 0 from being taken for kCountWhenAsked.
  logicalProcessorCount.store(std::max(count, 1), std::memory_order_relaxed);
}

void CountLogicalProcessorsWhenAsked() {
  logicalProcessorCount.store(kCountWhenAsked, std::memory_order_relaxed);
}

bool GetProcessorTopology(int32_t& packages, int32_t& cores, int32_t& logical) {
  const platform::ProcessorTopology topology = platform::ReadProcessorTopology();
  packages = topology.packages;
  cores = topology.cores;
  logical = topology.logical;
  return true;
}

int32_t CountSetBits(uint64_t mask) { return std::popcount(mask); }

double GetProcessCpuSeconds() { return platform::ProcessUserCpuSeconds(); }

int32_t CountProcessThreads(uint32_t processId) { return platform::CountThreadsOfProcess(processId); }

int32_t GetWindowsVersionCode() { return kWindowsVersion10; }

// Starting 400'000 ns into a millisecond, the sample ends at 450'000. If 1000 reads fit in those
// 50'000 ns, the 600'000 ns to the turn would hold 12000, and the result is 11998.
int64_t MeasureTimerTickLoops() {
  // Spinning to the turn itself costs half a millisecond on average, a sixth of a short run's start.
  return CountTickLoops([] { return platform::HighResolutionTicks(); });
}

void UpdateCpuFrequency() { cpuFrequencyMhz.store(platform::ProcessorClockMhz(), std::memory_order_relaxed); }

uint32_t CpuFrequencyMhz() { return cpuFrequencyMhz.load(std::memory_order_relaxed); }

int32_t MeasureSystemCpuLoad() {
  const std::optional<platform::SystemCpuTimes> first = platform::ReadSystemCpuTimes();
  platform::SleepMilliseconds(kLoadSampleMs);
  const std::optional<platform::SystemCpuTimes> second = platform::ReadSystemCpuTimes();
  double load = 0.0;
  // The total must have grown, since it is the divisor. A total up by 200 with idle up by 150
  // gives a load of 0.25, returned as 25.
  if (first && second && second->total > first->total) {
    const double total = static_cast<double>(second->total - first->total);
    const double idle = static_cast<double>(second->idle >= first->idle ? second->idle - first->idle : 0);
    load = std::clamp(1.0 - idle / total, 0.0, 1.0);
  }
  systemCpuLoad.store(load, std::memory_order_relaxed);
  // Set after a failed reading too: the load is then kept as 0 and SystemCpuLoadFraction does not
  // measure again.
  systemCpuLoadMeasured.store(true, std::memory_order_relaxed);
  return static_cast<int32_t>(load * 100.0);
}

double SystemCpuLoadFraction() {
  if (!systemCpuLoadMeasured.load(std::memory_order_relaxed)) MeasureSystemCpuLoad();
  return systemCpuLoad.load(std::memory_order_relaxed);
}

}  // namespace orbenta
