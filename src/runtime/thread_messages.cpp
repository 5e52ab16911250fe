/*
 * Keeps messages that threads leave for each other in one vector, in posting order. The functions
 * that touch the vector first build a SlotGuard, which takes the calling thread's slot and frees
 * it on return. The mutex is held just while slot data is read or changed; the busy mark in the
 * slot is what protects the vector for the rest of the call.
 */
#include "runtime/thread_messages.h"

#include "platform/thread_id.h"

namespace orbenta {
namespace {

// Holds the table's slot lock for the calling thread.
class SlotGuard {
 public:
  SlotGuard(ThreadMessageTable& table, uint32_t kind)
      : table_(table), threadId_(platform::CurrentThreadId()), kind_(kind) {
    // The thread id and kind are kept as members because ReleaseThrSlot finds the slot by exactly
    // this pair.
    table_.AcquireThrSlot(threadId_, kind_, 1);
  }
  ~SlotGuard() { table_.ReleaseThrSlot(threadId_, kind_); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  ThreadMessageTable& table_;
  uint32_t threadId_;
  uint32_t kind_;
};

}  // namespace

void ThreadMessageTable::SetMainThreadId(uint32_t id) {
  std::lock_guard lock(slotMutex_);
  mainThreadId_ = id;
}

int32_t ThreadMessageTable::PostThrMessage(uint64_t thread, int32_t key, intptr_t value) {
  SlotGuard guard(*this, kTableKind);
  thrMessages_.push_back(ThrMessage{thread, key, value});
  return 1;
}

int32_t ThreadMessageTable::TakeThrMessage(int32_t key, intptr_t& value) {
  const uint64_t self = platform::CurrentThreadId();
  SlotGuard guard(*this, kTableKind);
  for (size_t i = 0; i < thrMessages_.size(); ++i) {
    if (thrMessages_[i].thread == self && thrMessages_[i].key == key) {
      value = thrMessages_[i].value;
      thrMessages_.erase(thrMessages_.begin() + static_cast<std::ptrdiff_t>(i));
      // The index counts the entries of other threads and keys too. With entries for threads 5, 7,
      // 7, the first match for thread 7 returns 1.
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t ThreadMessageTable::RemoveThrMessages(uint64_t thread, int32_t key) {
  SlotGuard guard(*this, kTableKind);
  if (thrMessages_.empty()) {
    return -1;
  }
  // The answer is 1 even when no entry matched; -1 stands for an empty table alone.
  std::erase_if(thrMessages_, [&](const ThrMessage& m) { return m.thread == thread && m.key == key; });
  return 1;
}

int32_t ThreadMessageTable::RemoveThrMessageAt(int32_t index) {
  SlotGuard guard(*this, kTableKind);
  if (thrMessages_.empty() || index < 0 || static_cast<size_t>(index) >= thrMessages_.size()) {
    return -1;
  }
  thrMessages_.erase(thrMessages_.begin() + index);
  return 1;
}

// Skips slots last taken by the asking thread, so its own hold never counts against it.
uint32_t ThreadMessageTable::BusyOfOtherSlot(uint32_t threadId, uint32_t kind) const {
  for (const ThrSlot& slot : thrSpin_) {
    if (slot.threadId != threadId && slot.kind == kind) {
      return slot.busy;
    }
  }
  return 0;
}

int32_t ThreadMessageTable::AcquireThrSlot(uint32_t threadId, uint32_t kind, uint32_t busy) {
  std::unique_lock lock(slotMutex_);
  ThrSlot& slot = thrSpin_[threadId == mainThreadId_ ? 0 : 1];
  // One test under the mutex: the other slot of this kind is free, and so is
  // our own slot, which the threads other than the main one share.
  slotFreed_.wait(lock, [&] {
    // A thread that already holds its slot passes the second test at once. Holds are not counted,
    // so the first release frees the slot however often it was taken.
    return BusyOfOtherSlot(threadId, kind) == 0 && (slot.busy == 0 || slot.threadId == threadId);
  });
  slot = ThrSlot{threadId, kind, busy};
  return 1;
}

uint32_t ThreadMessageTable::IsThrSlotBusy(uint32_t threadId, uint32_t kind) const {
  std::lock_guard lock(slotMutex_);
  return BusyOfOtherSlot(threadId, kind);
}

int32_t ThreadMessageTable::ReleaseThrSlot(uint32_t threadId, uint32_t kind) {
  std::lock_guard lock(slotMutex_);
  for (ThrSlot& slot : thrSpin_) {
    if (slot.threadId == threadId && slot.kind == kind) {
      // Thread id and kind stay in the slot; busy alone decides whether it is held.
      slot.busy = 0;
      // Waiters may wait for different slots or kinds, so waking just one could pick a thread that
      // still cannot go on.
      slotFreed_.notify_all();
      return 1;
    }
  }
  return 0;
}

// Frees the slot whichever thread holds it; an index other than 0 or 1 changes nothing and still
// answers 1.
int32_t ThreadMessageTable::ClearThrSlot(int32_t index) {
  std::lock_guard lock(slotMutex_);
  if (index >= 0 && index < 2) {
    thrSpin_[index].busy = 0;
    slotFreed_.notify_all();
  }
  return 1;
}

size_t ThreadMessageTable::MessageCount() {
  SlotGuard guard(*this, kTableKind);
  return thrMessages_.size();
}

ThrSlot ThreadMessageTable::Slot(int32_t index) const {
  std::lock_guard lock(slotMutex_);
  return index >= 0 && index < 2 ? thrSpin_[index] : ThrSlot{};
}

}  // namespace orbenta
