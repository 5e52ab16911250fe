#pragma once

// SleepingMutex: a lock whose free path costs one atomic exchange to take
// and one to give back, inline, without a call into a library; a thread
// that finds it taken sleeps in the system until the holder gives it back,
// so a waiter beside a long copy under the lock costs no processor time.
// A variable table's lock: other threads take it now and then to copy a
// value out, the script thread while they look.
// Not re-entrant. Meets the Lockable requirements (std::lock_guard,
// std::scoped_lock).

#include <atomic>
#include <cstdint>

namespace orbenta {

class SleepingMutex {
 public:
  SleepingMutex() = default;
  SleepingMutex(const SleepingMutex&) = delete;
  SleepingMutex& operator=(const SleepingMutex&) = delete;

  void lock() noexcept {
    uint32_t expected = kFree;
    if (state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed)) return;
    LockContended();
  }
  bool try_lock() noexcept {
    uint32_t expected = kFree;
    return state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() noexcept {
    if (state_.exchange(kFree, std::memory_order_release) == kTakenWithSleepers) WakeOne();
  }

 private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kTaken = 1;
  // Taken, and a thread may sleep waiting for it: the holder wakes one when
  // it gives the lock back.
  static constexpr uint32_t kTakenWithSleepers = 2;

  void LockContended() noexcept;
  void WakeOne() noexcept;

  std::atomic<uint32_t> state_{kFree};
};

}  // namespace orbenta
