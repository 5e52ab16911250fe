#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/owner_lock.h"

namespace orbenta {

class WorkerPool;

// The waiting discipline a Lock/Unlock pair uses.
using LockMode = uint32_t;
inline constexpr LockMode kLockMutex = 0;          // the lock's exclusive lock
inline constexpr LockMode kLockSemaphore = 1;      // one of the lock's n units
inline constexpr LockMode kLockSlots = 2;          // the lock's exclusive lock
inline constexpr LockMode kLockSlotOwner = 3;      // the resource of one thread slot
inline constexpr LockMode kLockSlotsAlt = 4;       // as 2
inline constexpr LockMode kLockCriticalSection = 5;
// Modes above 5 only count the entry.

// Fixed thread slots of the global locks.
inline constexpr int32_t kSlotUiThread = 0;
inline constexpr int32_t kSlotStackMonitor = 1;
inline constexpr int32_t kSlotPlotting = 2;
inline constexpr int32_t kSlotScriptThread = 3;
inline constexpr int32_t kSlotFirstWorker = 4;  // worker i has slot 4 + i

namespace lock_detail {

// Counts down to 0 and waits there; never counts above its maximum.
class Semaphore {
 public:
  bool Create(int32_t units);
  void Acquire();
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  int32_t count_ = 0;
  int32_t maximum_ = 0;
};

}  // namespace lock_detail

// The program's lock. Lock and Unlock take a mode and a thread id (0: the
// calling thread). Until Init has given the lock its thread slots both do
// nothing at all.
//
// Modes 0, 2 and 4 are one lock: a single owner at a time, whether or not the
// thread has a slot, and re-entrant for its owner, so sections in any of these
// modes nest on one thread. Mode 1 takes one of n units. Mode 3 queues the
// threads that lock the resource of one slot: the slot's first owner goes on,
// the others wait until it is the only one left or the first place is theirs.
// Mode 5 is a second re-entrant lock of its own. An Unlock that matches no Lock
// is harmless in every mode.
class LockObject {
 public:
  // Creates the lock's mutex. When the system cannot give one, the failure is
  // shown ("Ошибка при создании мьютекса") and the process exits with status 1.
  LockObject();
  ~LockObject();
  LockObject(const LockObject&) = delete;
  LockObject& operator=(const LockObject&) = delete;

  // Activates the lock with n thread slots, all free. The semaphore is made at the
  // first Init (1000 retries, then "Found error" and the process ends with status
  // 1) and kept by later ones. A later Init gives fresh slot tables; the old ones
  // stay alive, since another thread may still be reading them. n <= 0 leaves the
  // lock inactive.
  void Init(int32_t n);

  void Lock(LockMode mode, uint32_t threadId = 0);
  // As Lock in modes 0, 2 and 4, but only when the lock is free or already the caller's: true when
  // the caller now holds it (and owes an Unlock), false when another thread holds it. A caller that
  // must never wait (the user interface) uses it. Other modes answer false; an inactive lock true.
  bool TryLock(LockMode mode);
  void Unlock(LockMode mode, uint32_t threadId = 0);

  // Registers a thread in a slot; answers the slot, or -1 when it is not below n.
  int32_t SetThreadSlot(int32_t slot, uint32_t threadId);
  // The thread id in a slot (0 = free), or n for a slot outside 0..n-1.
  uint32_t GetThreadSlot(int32_t slot) const;

  int32_t SlotCount() const;
  // Lock calls not yet matched by Unlock, over all modes; never below 0.
  int32_t EntryCount() const { return entryCount_.load(std::memory_order_relaxed); }
  // The worker pool that was current when Init ran.
  WorkerPool* Pool() const { return pool_.load(std::memory_order_relaxed); }

 private:
  struct SlotTable;

  const SlotTable* ActiveTable() const { return table_.load(std::memory_order_acquire); }
  void LockSlot(const SlotTable& table, uint32_t threadId);
  void UnlockSlot(const SlotTable& table, uint32_t threadId);
  void LeaveEntry();

  platform::OwnerLock exclusive_;
  platform::OwnerLock criticalSection_;
  lock_detail::Semaphore semaphore_;
  bool semaphoreMade_ = false;  // changed only by Init, which runs with no holder
  std::atomic<int32_t> entryCount_{0};
  std::atomic<WorkerPool*> pool_{nullptr};
  std::atomic<SlotTable*> table_{nullptr};  // null while inactive
  SlotTable* retired_ = nullptr;            // earlier tables, freed with the lock
  // Guards the owner queues of mode 3; their waiters wait on slotChanged_.
  std::mutex slotMutex_;
  std::condition_variable slotChanged_;
};

// Tests make the creation of a lock's mutex or semaphore fail with a hook that
// answers true. Null removes it.
enum class LockPrimitive { kMutex, kSemaphore };
using LockCreationHook = bool (*)(LockPrimitive primitive);
void SetLockCreationHook(LockCreationHook hook);

// The three global locks: the general lock (mode 2 around allocations, string
// copies, file and trace access, language lookups and the plotting queue; mode 0
// around number, variable-table, script and graph state), a second lock that
// nothing takes, and the worker lock of the calculation workers. Each is created
// on first use and lives until the process ends.
LockObject& GeneralLock();
LockObject& SecondLock();
LockObject& WorkerLock();

// Creates the three global locks in their order.
void CreateGlobalLocks();

// Holds a lock in one mode for the calling thread for the length of a scope.
class ScopedLock {
 public:
  ScopedLock(LockObject& lock, LockMode mode) : lock_(lock), mode_(mode) { lock_.Lock(mode_); }
  ~ScopedLock() { lock_.Unlock(mode_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  LockObject& lock_;
  LockMode mode_;
};

}  // namespace orbenta
