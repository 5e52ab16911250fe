#include "platform/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace orbenta::platform {

namespace {
void YieldOncePerTick();
}  // namespace

uint32_t MillisecondTicks() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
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
    YieldOncePerTick();
    return;
  }
  struct timespec rest {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

bool TakeYieldTurn(int64_t nowTick, int64_t& lastYieldTick) {
  if (lastYieldTick >= 0 && nowTick == lastYieldTick) return false;
  lastYieldTick = nowTick;
  return true;
}

namespace {

// At most one yield per tick of the coarse clock for each thread.
void YieldOncePerTick() {
  thread_local int64_t lastYieldTick = -1;
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t tick = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  if (TakeYieldTurn(tick, lastYieldTick)) ::sched_yield();
}

}  // namespace

// Each yield is a system call; the digit loops of long operations and the
// statement loop ask for one on every step once the throttle threshold has
// passed. A thread reads the clock for its turn on every 16th request only.
void YieldProcessor() {
  constexpr uint32_t kRequestsPerClockRead = 16;
  thread_local uint32_t requests = 0;
  if (++requests % kRequestsPerClockRead == 1) YieldOncePerTick();
}

}  // namespace orbenta::platform
