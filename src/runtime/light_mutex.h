#pragma once

// LightMutex: a lock for short sections that are seldom contended, such as
// a variable table's, which the script thread takes for every read and
// store of a variable while other threads look in only now and then. Taking
// it and giving it back cost one atomic exchange and one store, without a
// call into the system; a thread that finds it taken tries again a few
// times and then yields its time slice until it is free. Not re-entrant.
// Meets the Lockable requirements (std::lock_guard, std::scoped_lock).

#include <atomic>

namespace orbenta {

class LightMutex {
 public:
  LightMutex() = default;
  LightMutex(const LightMutex&) = delete;
  LightMutex& operator=(const LightMutex&) = delete;

  void lock() noexcept {
    if (!taken_.exchange(true, std::memory_order_acquire)) return;
    LockContended();
  }
  bool try_lock() noexcept {
    return !taken_.load(std::memory_order_relaxed) && !taken_.exchange(true, std::memory_order_acquire);
  }
  void unlock() noexcept { taken_.store(false, std::memory_order_release); }

 private:
  void LockContended() noexcept;

  std::atomic<bool> taken_{false};
};

}  // namespace orbenta
