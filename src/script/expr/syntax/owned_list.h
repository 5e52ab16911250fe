/*
 * Keeps a list of uniquely owned records in a single heap block: a small head with size and
 * capacity, then the pointers themselves. The list object is one pointer to that block, null while
 * there is no room. Growing goes through Grow, which moves the pointers into a new block, so
 * iterators and references to entries end there while the records stay at their addresses. Release
 * destroys the records and frees the block.
 */
#pragma once

// OwnedList: a list of owned records, read and grown like a
// vector<unique_ptr<T>>, kept in a pointer's room. A script holds a
// statement record for every line, and most statements have no parts and
// no children: an empty list allocates nothing and costs 8 bytes, not 24.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace orbenta {

template <typename T>
class OwnedList {
 public:
  using value_type = std::unique_ptr<T>;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  OwnedList() noexcept = default;
  ~OwnedList() { Release(); }
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  // Takes over the whole block, so iterators into the other list now refer to this one, and the
  // other is left empty.
  OwnedList(OwnedList&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  OwnedList& operator=(OwnedList&& other) noexcept {
    if (this != &other) {
      Release();
      head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
  }

  std::size_t size() const noexcept { return head_ != nullptr ? head_->size : 0; }
  bool empty() const noexcept { return size() == 0; }

  // Null without a block; end() then adds zero to null, so loops over an empty list run no rounds.
  iterator begin() noexcept { return Items(); }
  iterator end() noexcept { return Items() + size(); }
  const_iterator begin() const noexcept { return Items(); }
  const_iterator end() const noexcept { return Items() + size(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // Unchecked: the index must be below size(). Only at() throws.
  value_type& operator[](std::size_t index) noexcept { return Items()[index]; }
  const value_type& operator[](std::size_t index) const noexcept { return Items()[index]; }
  const value_type& at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("OwnedList::at");
    return Items()[index];
  }
  value_type& front() noexcept { return Items()[0]; }
  const value_type& front() const noexcept { return Items()[0]; }
  // The list must not be empty, or size() - 1 wraps round to a huge index.
  value_type& back() noexcept { return Items()[size() - 1]; }
  const value_type& back() const noexcept { return Items()[size() - 1]; }

  // Makes exactly the room asked for, without doubling; reserving one more before each push would
  // move all entries every time.
  void reserve(std::size_t capacity) {
    if (capacity > Capacity()) Grow(capacity);
  }
  void push_back(value_type item) {
    // Room doubles from one: 1, 2, 4, 8. The parameter already owns the record, so if Grow throws,
    // the record is destroyed and the list keeps its entries.
    if (size() == Capacity()) Grow(Capacity() == 0 ? 1 : 2 * Capacity());
    ::new (static_cast<void*>(Items() + head_->size)) value_type(std::move(item));
    ++head_->size;
  }
  // Gives back the room kept for growing.
  void shrink_to_fit() {
    // An empty list with reserved room reaches Grow(0), which frees the block.
    if (size() < Capacity()) Grow(size());
  }
  // Unlike a vector's clear, this gives up the reserved room too.
  void clear() noexcept { Release(); }

 private:
  struct Head {
    uint32_t size;
    uint32_t capacity;
  };
  // The entries follow the head, aligned as a pointer is.
  static constexpr std::size_t kItemsOffset =
      (sizeof(Head) + alignof(value_type) - 1) / alignof(value_type) * alignof(value_type);

  std::size_t Capacity() const noexcept { return head_ != nullptr ? head_->capacity : 0; }
  value_type* Items() const noexcept {
    return head_ != nullptr
               ? std::launder(reinterpret_cast<value_type*>(reinterpret_cast<char*>(head_) + kItemsOffset))
               : nullptr;
  }

  // Moves the entries into a block of room for `capacity` (at least their count).
  void Grow(std::size_t capacity) {
    // The head stores 32-bit counts, so a larger capacity would be cut short by the casts below.
    if (capacity > UINT32_MAX) throw std::length_error("OwnedList: too many entries");
    const std::size_t count = size();
    if (capacity == 0) {
      Release();
      return;
    }
    // Allocated before anything is moved, so a failure leaves the list unchanged. With 8-byte
    // pointers, room for 4 entries takes 8 + 4 * 8 = 40 bytes.
    void* block = ::operator new(kItemsOffset + capacity * sizeof(value_type));
    Head* head = ::new (block) Head{static_cast<uint32_t>(count), static_cast<uint32_t>(capacity)};
    auto* items = reinterpret_cast<value_type*>(static_cast<char*>(block) + kItemsOffset);
    value_type* old = Items();
    for (std::size_t i = 0; i < count; ++i) {
      ::new (static_cast<void*>(items + i)) value_type(std::move(old[i]));
      old[i].~value_type();
    }
    // The old entries are already destroyed, so just the raw memory is freed.
    if (head_ != nullptr) ::operator delete(head_);
    head_ = head;
  }

  void Release() noexcept {
    if (head_ == nullptr) return;
    // Detached first, so a record's destructor that reaches this list finds it empty.
    Head* head = std::exchange(head_, nullptr);
    auto* items = std::launder(reinterpret_cast<value_type*>(reinterpret_cast<char*>(head) + kItemsOffset));
    for (std::size_t i = 0; i < head->size; ++i) items[i].~value_type();
    ::operator delete(head);
  }

  Head* head_ = nullptr;
};

}  // namespace orbenta
