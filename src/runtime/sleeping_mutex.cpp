#include "runtime/sleeping_mutex.h"

#include "platform/word_wait.h"

namespace orbenta {

void SleepingMutex::LockContended() noexcept {
  // Whoever takes the lock from here on marks it as having sleepers: the
  // mark may outlive the last sleeper, which costs one needless wake.
  while (state_.exchange(kTakenWithSleepers, std::memory_order_acquire) != kFree) {
    platform::SleepWhileWordIs(state_, kTakenWithSleepers);
  }
}

void SleepingMutex::WakeOne() noexcept { platform::WakeOneWordSleeper(state_); }

}  // namespace orbenta
