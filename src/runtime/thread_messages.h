#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orbenta {

// One slot of the thread-message lock.
struct ThrSlot {
  uint32_t threadId = 0;
  uint32_t kind = 0;
  uint32_t busy = 0;
};

// One posted thread message; `thread` is the receiving thread's id.
struct ThrMessage {
  uint64_t thread = 0;
  int32_t key = 0;
  intptr_t value = 0;
};

// The application's table of thread messages with its two-slot lock: slot 0
// belongs to the main thread, slot 1 to any other. A thread waits while the
// other slot of its kind is busy; waiting and taking the slot are one step.
class ThreadMessageTable {
 public:
  explicit ThreadMessageTable(uint32_t mainThreadId = 0) : mainThreadId_(mainThreadId) {}

  void SetMainThreadId(uint32_t id);

  // Appends an entry; returns 1.
  int32_t PostThrMessage(uint64_t thread, int32_t key, intptr_t value);
  // Takes the first entry for the calling thread with the key: stores its
  // value, removes it and returns its former index; -1 when none matches.
  int32_t TakeThrMessage(int32_t key, intptr_t& value);
  // Removes every entry with that thread and key; 1, or -1 when the table is empty.
  int32_t RemoveThrMessages(uint64_t thread, int32_t key);
  // Removes the entry at the index; 1, or -1 when the table is empty or the index is outside it.
  int32_t RemoveThrMessageAt(int32_t index);

  // The slot lock.
  int32_t AcquireThrSlot(uint32_t threadId, uint32_t kind, uint32_t busy);
  uint32_t IsThrSlotBusy(uint32_t threadId, uint32_t kind) const;
  int32_t ReleaseThrSlot(uint32_t threadId, uint32_t kind);
  int32_t ClearThrSlot(int32_t index);

  size_t MessageCount();
  ThrSlot Slot(int32_t index) const;

 private:
  static constexpr uint32_t kTableKind = 1;

  uint32_t BusyOfOtherSlot(uint32_t threadId, uint32_t kind) const;  // needs slotMutex_

  uint32_t mainThreadId_;
  mutable std::mutex slotMutex_;  // guards thrSpin_ and mainThreadId_ changes
  std::condition_variable slotFreed_;
  ThrSlot thrSpin_[2];
  std::vector<ThrMessage> thrMessages_;  // guarded by the slot lock (kind 1)
};

}  // namespace orbenta
