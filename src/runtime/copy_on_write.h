#pragma once

// CopyOnWrite<T>: a value that copies share until one of them changes it, so
// that a copy takes no time and no memory whatever the value's size. A change
// through Mutable() or Set() first gives the changing copy a value of its own
// when another copy shares it.
//
// Copies may live in different threads (a plotting thread's copy of a
// variable, a worker's copy of a number): the count of sharers is atomic, and
// the value is changed in place only by its last sharer, which every other
// sharer has let go of by then (acquire/release on the count). `BlockBase` is
// a base of the shared block: the allocator the block is made with.

#include <atomic>
#include <cstdint>
#include <utility>

namespace orbenta {

struct PlainBlock {};

template <typename T, typename BlockBase = PlainBlock>
class CopyOnWrite {
 public:
  CopyOnWrite() noexcept = default;
  explicit CopyOnWrite(T value) : block_(new Block(std::move(value))) {}
  CopyOnWrite(const CopyOnWrite& other) noexcept : block_(other.block_) { Hold(); }
  CopyOnWrite(CopyOnWrite&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~CopyOnWrite() { Release(block_); }

  CopyOnWrite& operator=(const CopyOnWrite& other) noexcept {
    if (block_ != other.block_) {
      Block* const previous = block_;
      block_ = other.block_;
      Hold();
      Release(previous);
    }
    return *this;
  }
  CopyOnWrite& operator=(CopyOnWrite&& other) noexcept {
    if (this != &other) {
      Release(block_);
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }

  // The value; null when there is none.
  const T* get() const noexcept { return block_ != nullptr ? &block_->value : nullptr; }
  bool has_value() const noexcept { return block_ != nullptr; }
  // Whether another copy shares the value.
  bool Shared() const noexcept { return block_ != nullptr && !Own(); }

  // The value to change in place: a copy of its own first when it is shared,
  // a new T when there is none.
  T& Mutable() {
    if (block_ == nullptr) {
      block_ = new Block(T());
    } else if (!Own()) {
      Block* const made = new Block(block_->value);
      Release(block_);
      block_ = made;
    }
    return block_->value;
  }
  // A new value; the block is reused when held alone.
  void Set(T value) {
    if (block_ != nullptr && Own()) {
      block_->value = std::move(value);
      return;
    }
    Block* const made = new Block(std::move(value));
    Release(block_);
    block_ = made;
  }
  // The value handed over: moved out when held alone, else copied (a new T
  // when there is none). None remains.
  T Take() {
    if (block_ == nullptr) return T();
    T taken = Own() ? std::move(block_->value) : block_->value;
    Clear();
    return taken;
  }
  void Clear() noexcept {
    Release(block_);
    block_ = nullptr;
  }

 private:
  struct Block : public BlockBase {
    explicit Block(T made) : value(std::move(made)) {}
    std::atomic<int64_t> sharers{1};
    T value;
  };

  bool Own() const noexcept { return block_->sharers.load(std::memory_order_acquire) == 1; }
  void Hold() noexcept {
    if (block_ != nullptr) block_->sharers.fetch_add(1, std::memory_order_relaxed);
  }
  static void Release(Block* block) noexcept {
    if (block != nullptr && block->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }

  Block* block_ = nullptr;
};

}  // namespace orbenta
