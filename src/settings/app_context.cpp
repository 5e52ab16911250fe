/*
 * Creates the process's one application context on first use and serves the processor clock,
 * reading the registry while the clock is unread.
 */
#include "settings/app_context.h"

namespace orbenta {

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

int32_t AppContext::ClockMhz() {
  int32_t clock = cpuMhz.load(std::memory_order_relaxed);
  if (clock != kClockUnread) return clock;
  const auto read = static_cast<int32_t>(
      registry.ReadDword(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz"));
  // A clock another thread read or set meanwhile stays.
  cpuMhz.compare_exchange_strong(clock, read, std::memory_order_relaxed);
  // Loaded again, since after a failed exchange the other thread's value is the one to return.
  return cpuMhz.load(std::memory_order_relaxed);
}

AppContext& App() {
  static AppContext* const context = new AppContext;
  return *context;
}

}  // namespace orbenta
