#include "platform/word_wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orbenta::platform {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the system waits on the word itself");

uint32_t* WordAddress(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

}  // namespace

void SleepWhileWordIs(std::atomic<uint32_t>& word, uint32_t value) noexcept {
  // The system looks at the word and sleeps in one step, so a wake given
  // after the word changed is never missed. Private: the word lives in this
  // process alone.
  ::syscall(SYS_futex, WordAddress(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void WakeOneWordSleeper(std::atomic<uint32_t>& word) noexcept {
  ::syscall(SYS_futex, WordAddress(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace orbenta::platform
