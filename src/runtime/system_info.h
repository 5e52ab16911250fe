#pragma once

#include <cstdint>

namespace orbenta {

// Process-wide count of logical processors that the throttle and the
// arithmetic divide work by; 3 until the library's start or a Set changes it.
// Never below 1.
int32_t LogicalProcessorCount();
void SetLogicalProcessorCount(int32_t count);
// The next look at the count counts the processors online (the library's
// start: a run that divides no work never asks the system).
void CountLogicalProcessorsWhenAsked();

// Counts processor packages, cores and logical processors; true.
bool GetProcessorTopology(int32_t& packages, int32_t& cores, int32_t& logical);

int32_t CountSetBits(uint64_t mask);

// User time of the own process in seconds; 0 when it cannot be read.
double GetProcessCpuSeconds();

// Threads of the process; 0 when they cannot be counted.
int32_t CountProcessThreads(uint32_t processId);

// The classic platform version codes that callers compare against.
inline constexpr int32_t kWindowsVersionVista = 9;
inline constexpr int32_t kWindowsVersion7 = 10;
inline constexpr int32_t kWindowsVersion10 = 14;
// This system takes the code paths of the newest platform the codes know.
int32_t GetWindowsVersionCode();

// Passes of an empty loop until the millisecond timer changes, minus one.
// The loop runs for at most kTickLoopSampleNs; when the tick has not turned
// by then, the passes it would still make are counted at the rate it ran.
int64_t MeasureTimerTickLoops();

inline constexpr int64_t kTickLoopSampleNs = 50'000;

// The measurement on any monotonic nanosecond clock (`nanoseconds()`), whose
// millisecond is the timer's: each pass of the loop reads the clock once.
template <class Clock>
int64_t CountTickLoops(Clock&& nanoseconds) {
  constexpr int64_t kNsPerTick = 1'000'000;
  const int64_t begin = nanoseconds();
  const int64_t turn = (begin / kNsPerTick + 1) * kNsPerTick;
  const int64_t sampleEnd = begin + kTickLoopSampleNs < turn ? begin + kTickLoopSampleNs : turn;
  int64_t passes = 0;
  int64_t now = begin;
  while ((now = nanoseconds()) < sampleEnd) ++passes;
  if (now >= turn) return passes - 1;
  // The loop made passes + 1 reads after the first; run on to the turn, it would make as many for
  // each nanosecond, the read that sees the turn not a pass.
  const double readsPerNanosecond = static_cast<double>(passes + 1) / static_cast<double>(now - begin);
  const auto passesToTurn = static_cast<int64_t>(readsPerNanosecond * static_cast<double>(turn - begin)) - 1;
  return passesToTurn - 1;
}

// Measures the processor clock and keeps it (CpuFrequencyMhz).
void UpdateCpuFrequency();
uint32_t CpuFrequencyMhz();

// The system's processor load in percent from two samples of the system's
// processor times 1 ms apart; the load is also kept as a fraction
// (SystemCpuLoadFraction). 0 when the samples show no time passing.
int32_t MeasureSystemCpuLoad();
// The load kept by the last measurement; the first call measures when none was made.
double SystemCpuLoadFraction();

}  // namespace orbenta
