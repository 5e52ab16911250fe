/*
 * Reads the system clocks and gives up the processor. Intervals are measured on monotonic clocks,
 * which setting the date does not move; the time of day comes from the real-time clock. A zero
 * sleep shares its per-thread yield limit with YieldProcessor.
 */
#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace orbenta::platform {

uint32_t MillisecondTicks() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Keeps the low 32 bits; unsigned subtraction still works across the wrap: 5 - 4294967291 gives
  // 10.
  return static_cast<uint32_t>(ms);
}

int64_t HighResolutionTicks() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t HighResolutionFrequency() { return 1000000000; }

LocalTimeOfDay LocalTimeNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  return LocalTimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

void SleepMilliseconds(uint32_t milliseconds) {
  if (milliseconds == 0) {
    clock_detail::YieldOncePerTick();
    return;
  }
  struct timespec rest {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts it, nanosleep stores the time left in `rest`, so the loop sleeps only
  // the remainder.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

bool TakeYieldTurn(int64_t nowTick, int64_t& lastYieldTick) {
  if (lastYieldTick >= 0 && nowTick == lastYieldTick) return false;
  lastYieldTick = nowTick;
  return true;
}

namespace clock_detail {

void YieldOncePerTick() {
  thread_local int64_t lastYieldTick = -1;
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t tick = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // The coarse clock stands still between ticks, so an equal reading means this thread has already
  // yielded in this tick.
  if (TakeYieldTurn(tick, lastYieldTick)) ::sched_yield();
}

}  // namespace clock_detail

}  // namespace orbenta::platform
