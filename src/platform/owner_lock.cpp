/*
 * Builds a lock that its owner may take again on a recursive pthread mutex placed in the object's
 * own bytes. Create must succeed before Lock, TryLock or Unlock. The mutex guards depth_, so the
 * outermost Lock stores the owner's id and the Unlock that matches it clears the id.
 */
#include "platform/owner_lock.h"

#include <pthread.h>

#include <new>

namespace orbenta::platform {
namespace {

static_assert(sizeof(pthread_mutex_t) <= 40 && alignof(pthread_mutex_t) <= 8,
              "OwnerLock keeps the system's mutex in place");

pthread_mutex_t* MutexIn(unsigned char* storage) { return std::launder(reinterpret_cast<pthread_mutex_t*>(storage)); }

}  // namespace

bool OwnerLock::Create() {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  auto* mutex = new (mutex_) pthread_mutex_t;
  const bool made = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                    pthread_mutex_init(mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  return made;
}

void OwnerLock::Destroy() { pthread_mutex_destroy(MutexIn(mutex_)); }

void OwnerLock::Lock(uint32_t self) {
  pthread_mutex_lock(MutexIn(mutex_));
  if (depth_++ == 0) owner_.store(self, std::memory_order_relaxed);
}

bool OwnerLock::TryLock(uint32_t self) {
  if (pthread_mutex_trylock(MutexIn(mutex_)) != 0) return false;
  if (depth_++ == 0) owner_.store(self, std::memory_order_relaxed);
  return true;
}

void OwnerLock::Unlock(uint32_t self) {
  // Only the owner ever stores its own id here, so another thread cannot see it.
  if (owner_.load(std::memory_order_relaxed) != self) return;
  // The id is cleared before the mutex is let go; the other order could wipe the id that the next
  // owner has just stored.
  if (--depth_ == 0) owner_.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(MutexIn(mutex_));
}

}  // namespace orbenta::platform
