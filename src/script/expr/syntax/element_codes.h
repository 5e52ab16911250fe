/*
 * Stores a short run of int32 codes inside the object while they fit and in an array it owns once
 * they do not. The capacity tells which storage is live; data() chooses by it, and iteration,
 * indexing and comparison all go through data(). Additions and copies make room through Reserve,
 * the one place that allocates, while a move takes over the other object's storage and leaves it
 * empty but usable. Pointers and iterators do not survive growth.
 */
#pragma once

// ElementCodes: the operator codes of an element, a vector of int32 that
// keeps up to two codes in place (an operator and one prefix of its right
// operand, as nearly every element has) and more on the heap. A parsed
// script holds a great many elements; most hold no code at all.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace orbenta {

class ElementCodes {
 public:
  using value_type = int32_t;
  using size_type = std::size_t;
  using reference = int32_t&;
  using const_reference = const int32_t&;
  using iterator = int32_t*;
  using const_iterator = const int32_t*;

  ElementCodes() noexcept : inPlace_{} {}
  ElementCodes(std::initializer_list<int32_t> codes) : ElementCodes() { Assign(codes.begin(), codes.size()); }
  ElementCodes(const ElementCodes& other) : ElementCodes() { Assign(other.data(), other.size()); }
  ElementCodes(ElementCodes&& other) noexcept : ElementCodes() { Take(other); }
  ~ElementCodes() { Release(); }

  ElementCodes& operator=(const ElementCodes& other) {
    if (this != &other) Assign(other.data(), other.size());
    return *this;
  }
  ElementCodes& operator=(ElementCodes&& other) noexcept {
    if (this != &other) {
      // The old array has to go first: Take overwrites the pointer without freeing it.
      Release();
      Take(other);
    }
    return *this;
  }
  ElementCodes& operator=(std::initializer_list<int32_t> codes) {
    Assign(codes.begin(), codes.size());
    return *this;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  int32_t* data() noexcept { return OnHeap() ? heap_ : inPlace_; }
  const int32_t* data() const noexcept { return OnHeap() ? heap_ : inPlace_; }
  int32_t* begin() noexcept { return data(); }
  int32_t* end() noexcept { return data() + size_; }
  const int32_t* begin() const noexcept { return data(); }
  const int32_t* end() const noexcept { return data() + size_; }
  int32_t& operator[](std::size_t i) noexcept { return data()[i]; }
  const int32_t& operator[](std::size_t i) const noexcept { return data()[i]; }
  int32_t& front() noexcept { return data()[0]; }
  const int32_t& front() const noexcept { return data()[0]; }
  // Needs at least one code; with size 0 the index would wrap around.
  int32_t& back() noexcept { return data()[size_ - 1]; }
  const int32_t& back() const noexcept { return data()[size_ - 1]; }

  void push_back(int32_t code) {
    Reserve(static_cast<std::size_t>(size_) + 1);
    data()[size_++] = code;
  }
  // Shorter keeps the first codes; longer adds zeros.
  void resize(std::size_t size) {
    Reserve(size);
    // When shrinking, both ends of the fill are the same position, so nothing is written.
    std::fill(data() + std::min<std::size_t>(size, size_), data() + size, 0);
    size_ = static_cast<uint32_t>(size);
  }
  // Keeps the capacity, so a heap array is reused by later codes.
  void clear() noexcept { size_ = 0; }

  friend bool operator==(const ElementCodes& a, const ElementCodes& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const ElementCodes& a, const std::vector<int32_t>& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr uint32_t kInPlace = 2;

  bool OnHeap() const noexcept { return capacity_ > kInPlace; }
  void Release() noexcept {
    if (OnHeap()) delete[] heap_;
    capacity_ = kInPlace;
    size_ = 0;
  }
  void Reserve(std::size_t wanted) {
    if (wanted <= capacity_) return;
    // At least doubles, so repeated push_back calls go from 2 to 4 to 8. The result always exceeds
    // kInPlace, as OnHeap requires.
    const auto capacity = static_cast<uint32_t>(std::max<std::size_t>(wanted, 2 * std::size_t{capacity_}));
    auto* grown = new int32_t[capacity];
    // Copy before setting heap_: the pointer shares its bytes with the codes in place.
    std::copy_n(data(), size_, grown);
    if (OnHeap()) delete[] heap_;
    heap_ = grown;
    capacity_ = capacity;
  }
  void Assign(const int32_t* codes, std::size_t count) {
    Reserve(count);
    std::copy_n(codes, count, data());
    size_ = static_cast<uint32_t>(count);
  }
  void Take(ElementCodes& other) noexcept {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.OnHeap()) {
      heap_ = other.heap_;
    } else {
      std::memcpy(inPlace_, other.inPlace_, sizeof inPlace_);
    }
    // The source forgets the array without freeing it, so only one object deletes it.
    other.capacity_ = kInPlace;
    other.size_ = 0;
  }

  uint32_t size_ = 0;
  // Also says which union member is valid: inPlace_ at kInPlace, heap_ above it.
  uint32_t capacity_ = kInPlace;
  union {
    int32_t inPlace_[kInPlace];
    int32_t* heap_;
  };
};

}  // namespace orbenta
