#pragma once

// ThreadMemoTable: a thread's table of memos, a fixed number of slots that a
// hash picks, made when the thread first looks into it. A thread that never
// does (a worker, a graph's sampler) carries one pointer in its thread-local
// block instead of the whole table, which every thread start would clear.

#include <cstddef>
#include <memory>

namespace orbenta {

template <class Memo, std::size_t kSlots>
class ThreadMemoTable {
 public:
  constexpr ThreadMemoTable() = default;
  ThreadMemoTable(const ThreadMemoTable&) = delete;
  ThreadMemoTable& operator=(const ThreadMemoTable&) = delete;

  // The slot of the hash; its memo value-initialised until a user writes it.
  Memo& Slot(std::size_t hash) {
    if (!slots_) [[unlikely]] slots_ = std::make_unique<Memo[]>(kSlots);
    return slots_[hash % kSlots];
  }

 private:
  std::unique_ptr<Memo[]> slots_;
};

}  // namespace orbenta
