#include "runtime/light_mutex.h"

#include <thread>

namespace orbenta {

void LightMutex::LockContended() noexcept {
  // The holder's section is short: a few reads of the flag usually see it
  // given back; a holder that was preempted gets the processor by the yield.
  constexpr int kSpins = 64;
  for (;;) {
    for (int i = 0; i < kSpins; ++i) {
      if (try_lock()) return;
    }
    std::this_thread::yield();
  }
}

}  // namespace orbenta
