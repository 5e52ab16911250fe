#pragma once

#include <atomic>
#include <cstdint>

namespace orbenta::platform {

// A lock owned by one thread at a time, which that thread may take again; each
// Lock needs its Unlock. An Unlock by a thread that does not own it is ignored.
// The system's mutex is made by Create, so that a failure can be answered.
class OwnerLock {
 public:
  bool Create();
  void Destroy();
  void Lock(uint32_t self);
  // Takes the lock only when that needs no wait; true when it was taken.
  bool TryLock(uint32_t self);
  void Unlock(uint32_t self);
  uint32_t Owner() const { return owner_.load(std::memory_order_relaxed); }

 private:
  // The system's mutex, in place.
  alignas(8) unsigned char mutex_[40];
  std::atomic<uint32_t> owner_{0};
  uint32_t depth_ = 0;  // written only by the owner
};

}  // namespace orbenta::platform
