/*
 * Implements a lock whose mode picks the mechanism: an exclusive lock, a counting semaphore, a
 * per-slot owner queue or a second re-entrant lock. Init publishes a slot table through an atomic
 * pointer, and Lock, TryLock and Unlock load that pointer first, doing no locking while it is
 * null. A replaced table goes to a retired list instead of being freed, because other threads may
 * still hold a pointer to it. Lock and Unlock must be called with the same mode, as the mode alone
 * decides what is released. The three global locks are instances built together on first use.
 */
#include "runtime/lock_object.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/message_box.h"
#include "platform/thread_id.h"
#include "runtime/published_worker_pool.h"

namespace orbenta {
namespace {

constexpr int kSemaphoreRetries = 1000;
constexpr int kFatalExitStatus = 1;
constexpr int kOwnerListLength = 4;

// Constant initialisation makes the hook readable by locks constructed during static
// initialisation, before any dynamic initialiser has run.
constinit std::atomic<LockCreationHook> gCreationHook{nullptr};

bool CreationRefused(LockPrimitive primitive) {
  // The hook is loaded once into a local, so another thread removing it between the null test and
  // the call does no harm.
  const LockCreationHook hook = gCreationHook.load(std::memory_order_acquire);
  return hook != nullptr && hook(primitive);
}

void ShowFatalError(const char* text, const char* caption) {
  platform::ShowMessageBox(text, caption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

}  // namespace

namespace lock_detail {

bool Semaphore::Create(int32_t units) {
  if (CreationRefused(LockPrimitive::kSemaphore)) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  count_ = units;
  maximum_ = units;
  return true;
}

void Semaphore::Acquire() {
  std::unique_lock<std::mutex> hold(mutex_);
  // The predicate is tested again after every wake-up, so a spurious wake-up, or a unit taken by
  // another thread in the meantime, sends the caller back to waiting.
  available_.wait(hold, [this] { return count_ > 0; });
  --count_;
}

void Semaphore::Release() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // A Release without an Acquire is dropped here; otherwise it would add a unit and let more
    // than maximum_ threads in.
    if (count_ >= maximum_) return;
    ++count_;
  }
  available_.notify_one();
}

}  // namespace lock_detail

// Per slot: the thread registered there, and the owner queue of mode 3.
struct LockObject::SlotTable {
  struct Owners {
    bool owned = false;
    int32_t count = 0;
    uint32_t queue[kOwnerListLength] = {};  // 0 = empty place
  };

  explicit SlotTable(int32_t n)
      : size(n), threadIds(new std::atomic<uint32_t>[n]), owners(new Owners[n]) {
    for (int32_t i = 0; i < n; ++i) threadIds[i].store(0, std::memory_order_relaxed);
  }

  // Returns the lowest slot holding the id, or -1 when the thread is not registered.
  int32_t Find(uint32_t threadId) const {
    for (int32_t i = 0; i < size; ++i) {
      if (threadIds[i].load(std::memory_order_acquire) == threadId) return i;
    }
    return -1;
  }

  const int32_t size;
  std::unique_ptr<std::atomic<uint32_t>[]> threadIds;
  std::unique_ptr<Owners[]> owners;  // guarded by the lock's slotMutex_
  SlotTable* previous = nullptr;
};

LockObject::LockObject() {
  if (CreationRefused(LockPrimitive::kMutex) || !exclusive_.Create() || !criticalSection_.Create()) {
    ShowFatalError("Ошибка при создании мьютекса", "Ошибка");
    std::exit(kFatalExitStatus);
  }
}

LockObject::~LockObject() {
  SlotTable* table = table_.load(std::memory_order_relaxed);
  // Hangs the active table in front of the retired ones so that a single loop frees them all.
  // Nothing is locked here: no other thread may still be using the lock.
  if (table != nullptr) table->previous = retired_;
  else table = retired_;
  while (table != nullptr) {
    SlotTable* previous = table->previous;
    delete table;
    table = previous;
  }
  exclusive_.Destroy();
  criticalSection_.Destroy();
}

void LockObject::Init(int32_t n) {
  if (!semaphoreMade_) {
    int failures = 0;
    // The number of units is settled by the first Init: Init(0) followed by Init(8) leaves the
    // semaphore with one unit. The first attempt and 1000 retries may fail; failure 1001 ends the
    // process.
    while (!semaphore_.Create(n > 0 ? n : 1)) {
      if (++failures > kSemaphoreRetries) {
        ShowFatalError("Found error", "Orbenta Error");
        std::_Exit(kFatalExitStatus);
      }
    }
    semaphoreMade_ = true;
  }
  pool_.store(CurrentWorkerPool(), std::memory_order_relaxed);

  SlotTable* fresh = n > 0 ? new SlotTable(n) : nullptr;
  std::lock_guard<std::mutex> hold(slotMutex_);
  // The exchange publishes the finished table: its release half pairs with the acquire load in
  // ActiveTable, so a thread that sees the pointer also sees the cleared slots. slotMutex_
  // protects the retired list.
  SlotTable* old = table_.exchange(fresh, std::memory_order_acq_rel);
  if (old != nullptr) {
    old->previous = retired_;
    retired_ = old;
  }
  slotChanged_.notify_all();
}

int32_t LockObject::SlotCount() const {
  const SlotTable* table = ActiveTable();
  return table != nullptr ? table->size : 0;
}

int32_t LockObject::SetThreadSlot(int32_t slot, uint32_t threadId) {
  const SlotTable* table = ActiveTable();
  if (table == nullptr || slot < 0 || slot >= table->size) return -1;
  table->threadIds[slot].store(threadId, std::memory_order_release);
  return slot;
}

uint32_t LockObject::GetThreadSlot(int32_t slot) const {
  const SlotTable* table = ActiveTable();
  const int32_t n = table != nullptr ? table->size : 0;
  // While the lock is inactive n is 0, so the answer is 0 for any slot, the same value as for a
  // free one.
  if (slot < 0 || slot >= n) return static_cast<uint32_t>(n);
  return table->threadIds[slot].load(std::memory_order_acquire);
}

void LockObject::Lock(LockMode mode, uint32_t threadId) {
  const SlotTable* table = ActiveTable();
  if (table == nullptr) return;
  // Counted before the wait, so EntryCount also includes threads that are still blocked.
  entryCount_.fetch_add(1, std::memory_order_relaxed);
  switch (mode) {
    case kLockMutex:
    case kLockSlots:
    case kLockSlotsAlt:
      exclusive_.Lock(platform::CurrentThreadId());
      break;
    case kLockSemaphore:
      semaphore_.Acquire();
      break;
    case kLockSlotOwner:
      LockSlot(*table, threadId);
      break;
    case kLockCriticalSection:
      criticalSection_.Lock(platform::CurrentThreadId());
      break;
    default:
      break;
  }
}

bool LockObject::TryLock(LockMode mode) {
  const SlotTable* table = ActiveTable();
  if (table == nullptr) return true;
  if (mode != kLockMutex && mode != kLockSlots && mode != kLockSlotsAlt) return false;
  if (!exclusive_.TryLock(platform::CurrentThreadId())) return false;
  // Counted only once the lock is held, so a refused attempt leaves the count alone and calls for
  // no Unlock.
  entryCount_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void LockObject::Unlock(LockMode mode, uint32_t threadId) {
  const SlotTable* table = ActiveTable();
  if (table == nullptr) return;
  switch (mode) {
    case kLockMutex:
    case kLockSlots:
    case kLockSlotsAlt:
      exclusive_.Unlock(platform::CurrentThreadId());
      break;
    case kLockSemaphore:
      semaphore_.Release();
      break;
    case kLockSlotOwner:
      UnlockSlot(*table, threadId);
      break;
    case kLockCriticalSection:
      criticalSection_.Unlock(platform::CurrentThreadId());
      break;
    default:
      break;
  }
  LeaveEntry();
}

void LockObject::LeaveEntry() {
  int32_t count = entryCount_.load(std::memory_order_relaxed);
  // A plain decrement could go below 0 after an unmatched Unlock. When the exchange fails, count
  // is reloaded and tested against 0 again.
  while (count > 0 &&
         !entryCount_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
  }
}

void LockObject::LockSlot(const SlotTable& table, uint32_t threadId) {
  const uint32_t self = platform::CurrentThreadId();
  std::unique_lock<std::mutex> hold(slotMutex_);
  const int32_t slot = table.Find(threadId != 0 ? threadId : self);
  // A thread without a slot passes without waiting, so this mode protects nothing for unregistered
  // threads.
  if (slot < 0) return;
  SlotTable::Owners& owners = table.owners[slot];
  for (uint32_t& place : owners.queue) {
    if (place == 0) {
      place = self;
      break;
    }
  }
  owners.owned = true;
  ++owners.count;
  // With T1 inside, the queue is T1 and the count 1. T2 makes it T1, T2 with count 2 and waits, as
  // the first place is not its own. When T1 unlocks, T2 moves to the front with count 1 and goes
  // on. If T1 locks again instead, it finds itself in front and passes.
  slotChanged_.wait(hold, [&] {
    return !owners.owned || owners.count <= 1 || owners.queue[0] == 0 || owners.queue[0] == self;
  });
}

void LockObject::UnlockSlot(const SlotTable& table, uint32_t threadId) {
  const uint32_t self = platform::CurrentThreadId();
  {
    std::lock_guard<std::mutex> hold(slotMutex_);
    const int32_t slot = table.Find(threadId != 0 ? threadId : self);
    if (slot < 0) return;
    SlotTable::Owners& owners = table.owners[slot];
    if (owners.count < 1) return;
    // Moves each waiting id one place forward, so the next thread finds itself in place 0, which
    // its wait condition tests.
    std::memmove(owners.queue, owners.queue + 1, sizeof owners.queue - sizeof owners.queue[0]);
    owners.queue[kOwnerListLength - 1] = 0;
    if (--owners.count == 0) {
      owners.owned = false;
      owners.queue[0] = 0;
    }
  }
  // Waiters of all slots share this condition variable, so waking just one could pick a thread of
  // another slot and leave the right one asleep.
  slotChanged_.notify_all();
}

void SetLockCreationHook(LockCreationHook hook) {
  gCreationHook.store(hook, std::memory_order_release);
}

namespace {

// Created on first use and never destroyed: code running in other objects'
// destructors at exit may still lock them.
LockObject& MakeGlobalLock(int which) {
  static LockObject* const locks[3] = {new LockObject, new LockObject, new LockObject};
  return *locks[which];
}

}  // namespace

LockObject& GeneralLock() { return MakeGlobalLock(0); }
LockObject& SecondLock() { return MakeGlobalLock(1); }
LockObject& WorkerLock() { return MakeGlobalLock(2); }

// Asking for one lock is enough, since all three are elements of the same static array and are
// built in order by its initialiser.
void CreateGlobalLocks() { MakeGlobalLock(0); }

}  // namespace orbenta
