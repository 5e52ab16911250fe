#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace orbenta {

// A vector the users of one thread lend each other: a statement evaluated
// again and again reuses the storage of the one before.
template <class T>
class LentVector {
 public:
  LentVector() {
    std::vector<std::vector<T>>& pool = Pool();
    if (!pool.empty()) {
      vector_ = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~LentVector() {
    vector_.clear();
    std::vector<std::vector<T>>& pool = Pool();
    if (pool.size() < kKept) pool.push_back(std::move(vector_));
  }
  LentVector(const LentVector&) = delete;
  LentVector& operator=(const LentVector&) = delete;

  std::vector<T>& operator*() { return vector_; }
  const std::vector<T>& operator*() const { return vector_; }
  std::vector<T>* operator->() { return &vector_; }
  const std::vector<T>* operator->() const { return &vector_; }
  T& operator[](size_t i) { return vector_[i]; }
  const T& operator[](size_t i) const { return vector_[i]; }

 private:
  // Enough for the nesting of ordinary expressions; deeper levels allocate.
  static constexpr size_t kKept = 64;
  static std::vector<std::vector<T>>& Pool() {
    thread_local std::vector<std::vector<T>> pool;
    return pool;
  }
  std::vector<T> vector_;
};

// A few objects on the stack, value-initialised, only as many as asked for;
// more in a vector lent by the thread's pool.
template <class T, size_t kInPlace>
class SlotBuffer {
 public:
  explicit SlotBuffer(size_t size) : size_(size) {
    if (size <= kInPlace) {
      data_ = std::launder(reinterpret_cast<T*>(inPlace_));
      std::uninitialized_value_construct_n(data_, size);
    } else {
      lent_.emplace();
      (*lent_)->resize(size);
      data_ = (*lent_)->data();
    }
  }
  ~SlotBuffer() {
    if (!lent_) std::destroy_n(data_, size_);
  }
  SlotBuffer(const SlotBuffer&) = delete;
  SlotBuffer& operator=(const SlotBuffer&) = delete;

  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  std::span<T> Items() { return {data_, size_}; }

 private:
  alignas(T) unsigned char inPlace_[kInPlace * sizeof(T)];
  T* data_ = nullptr;
  size_t size_;
  std::optional<LentVector<T>> lent_;
};

}  // namespace orbenta
