#pragma once

#include <cstdint>

namespace orbenta::platform {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the classic
// multimedia timer; only differences are meaningful.
uint32_t MillisecondTicks();

// A monotonic high-resolution counter and its ticks per second.
int64_t HighResolutionTicks();
int64_t HighResolutionFrequency();

// The local wall-clock time of day.
struct LocalTimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};
LocalTimeOfDay LocalTimeNow();

void SleepMilliseconds(uint32_t milliseconds);

namespace clock_detail {
// A thread's calls of YieldProcessor, counted to pick the ones that look at the clock.
inline constinit thread_local uint32_t yieldRequests = 0;
// At most one yield per tick of the coarse clock for each thread.
void YieldOncePerTick();
}  // namespace clock_detail

// Gives the rest of the time slice to other threads. A thread gives up at
// most one slice per scheduler tick: later calls within the tick return at
// once, as a zero sleep does when no other thread is ready. Of a thread's
// calls, only every 16th looks whether its turn has come (loops call this
// on every pass, so the count is inline).
inline void YieldProcessor() {
  constexpr uint32_t kRequestsPerClockRead = 16;
  if (++clock_detail::yieldRequests % kRequestsPerClockRead == 1) clock_detail::YieldOncePerTick();
}

// Whether a thread whose last yield came at `lastYieldTick` (a coarse-clock
// reading, negative for none) yields again at `nowTick`; records it if so.
bool TakeYieldTurn(int64_t nowTick, int64_t& lastYieldTick);

}  // namespace orbenta::platform
