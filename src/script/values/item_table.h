#pragma once

// The element table of an array whose elements are items of their own: one owned item or none
// per entry. Entries never set take no memory, so a table of many entries of which a few are
// set costs what those few take.

#include <cstddef>
#include <memory>

#include "platform/zeroed_memory.h"

namespace orbenta {

class VariableItem;

class ItemTable {
 public:
  ItemTable() noexcept = default;
  // `count` absent entries; std::bad_alloc when the memory is refused.
  explicit ItemTable(std::size_t count);
  ~ItemTable();
  ItemTable(ItemTable&& other) noexcept;
  ItemTable& operator=(ItemTable&& other) noexcept;
  ItemTable(const ItemTable&) = delete;
  ItemTable& operator=(const ItemTable&) = delete;

  std::size_t size() const noexcept { return size_; }
  // Entries the table holds room for: growing up to them moves nothing.
  std::size_t capacity() const noexcept { return room_.size(); }
  void reserve(std::size_t count) { room_.Grow(count); }
  // Shrinking releases the items beyond the new size; growing adds absent entries.
  void resize(std::size_t count);
  void clear() noexcept;

  VariableItem* operator[](std::size_t i) const noexcept { return room_[i]; }
  // The entry holds `item` (null: none); its item before is released.
  void Reset(std::size_t i, std::unique_ptr<VariableItem> item) noexcept;
  std::unique_ptr<VariableItem> Take(std::size_t i) noexcept;

 private:
  void ReleaseFrom(std::size_t first) noexcept;

  // Every entry at or beyond size_ is null.
  platform::ZeroedTable<VariableItem*> room_;
  std::size_t size_ = 0;
};

}  // namespace orbenta
