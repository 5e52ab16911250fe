/*
 * Owns the items behind a table of raw pointers, so entries are deleted here by hand. Shrinking,
 * clearing, destruction and move assignment share one release loop, which writes null over each
 * pointer it deletes.
 */
#include "script/values/item_table.h"

#include <utility>

#include "script/values/variable_item.h"

namespace orbenta {

ItemTable::ItemTable(std::size_t count) : room_(count), size_(count) {}

ItemTable::~ItemTable() { clear(); }

ItemTable::ItemTable(ItemTable&& other) noexcept
    : room_(std::move(other.room_)), size_(std::exchange(other.size_, 0)) {}

ItemTable& ItemTable::operator=(ItemTable&& other) noexcept {
  if (this != &other) {
    clear();
    room_ = std::move(other.room_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ItemTable::resize(std::size_t count) {
  if (count < size_) {
    // Must run while size_ still has the old count, which bounds the release loop. Shrinking from
    // 5 to 2 nulls entries 2 to 4, so growing back to 5 finds them absent.
    ReleaseFrom(count);
  } else {
    room_.Grow(count);
  }
  size_ = count;
}

void ItemTable::clear() noexcept {
  ReleaseFrom(0);
  size_ = 0;
}

void ItemTable::ReleaseFrom(std::size_t first) noexcept {
  // Only entries that hold an item are written: the others may be pages never touched.
  for (std::size_t i = first; i < size_; ++i) {
    if (room_[i] != nullptr) delete std::exchange(room_[i], nullptr);
  }
}

void ItemTable::Reset(std::size_t i, std::unique_ptr<VariableItem> item) noexcept {
  delete std::exchange(room_[i], item.release());
}

std::unique_ptr<VariableItem> ItemTable::Take(std::size_t i) noexcept {
  return std::unique_ptr<VariableItem>(std::exchange(room_[i], nullptr));
}

}  // namespace orbenta
