#pragma once

// SharedText: the text of a script value, or none. Copies share one text and
// a change to one of them first gives it a text of its own, so that `t = s`
// of a long text takes no time and no memory whatever its length.
//
// Reads go through the const accessors; every change goes through Mutable()
// or an assignment. Two values sharing a text may live in different threads
// (a plotting thread's copy of a variable): the count of sharers is atomic,
// and a text is changed in place only when this value is its last sharer, at
// which point every other sharer has let go of it (acquire/release on the
// count).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orbenta {

class SharedText {
 public:
  SharedText() noexcept = default;
  SharedText(std::nullopt_t) noexcept {}  // NOLINT: as std::optional converts
  explicit SharedText(std::string text) : block_(new Block(std::move(text))) {}
  SharedText(const SharedText& other) noexcept : block_(other.block_) { Hold(); }
  SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~SharedText() { Release(); }

  SharedText& operator=(const SharedText& other) noexcept {
    if (block_ != other.block_) {
      Block* const previous = block_;
      block_ = other.block_;
      Hold();
      Release(previous);
    }
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  // A new text of this value's own; a text this value held alone is reused.
  SharedText& operator=(std::string text) {
    if (Own()) {
      block_->text = std::move(text);
    } else {
      Block* const made = new Block(std::move(text));
      Release();
      block_ = made;
    }
    return *this;
  }
  SharedText& operator=(const char* text) { return *this = std::string(text); }
  SharedText& operator=(std::optional<std::string> text) {
    if (text) return *this = std::move(*text);
    reset();
    return *this;
  }
  SharedText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }

  bool has_value() const noexcept { return block_ != nullptr; }
  explicit operator bool() const noexcept { return block_ != nullptr; }
  // The text; only while has_value().
  const std::string& operator*() const noexcept { return block_->text; }
  const std::string* operator->() const noexcept { return &block_->text; }
  void reset() noexcept {
    Release();
    block_ = nullptr;
  }

  // The text to change in place: a copy of it first when it is shared. Only
  // while has_value().
  std::string& Mutable() {
    if (!Own()) {
      Block* const made = new Block(block_->text);
      Release();
      block_ = made;
    }
    return block_->text;
  }
  // The text handed over: moved out when this value held it alone, else
  // copied. The value has no text afterwards. Only while has_value().
  std::string Take() {
    std::string taken = Own() ? std::move(block_->text) : block_->text;
    reset();
    return taken;
  }
  // A copy of the text as an optional, for callers that keep it apart.
  std::optional<std::string> Copied() const {
    return block_ != nullptr ? std::optional<std::string>(block_->text) : std::nullopt;
  }
  std::string value_or(std::string fallback) const { return block_ != nullptr ? block_->text : std::move(fallback); }
  // Whether another value shares the text.
  bool Shared() const noexcept { return block_ != nullptr && !Own(); }

  friend bool operator==(const SharedText& text, std::string_view other) noexcept {
    return text.block_ != nullptr && text.block_->text == other;
  }
  friend bool operator==(const SharedText& text, std::nullopt_t) noexcept { return text.block_ == nullptr; }

 private:
  struct Block {
    explicit Block(std::string value) : text(std::move(value)) {}
    std::atomic<int64_t> sharers{1};
    std::string text;
  };

  bool Own() const noexcept { return block_ != nullptr && block_->sharers.load(std::memory_order_acquire) == 1; }
  void Hold() noexcept {
    if (block_ != nullptr) block_->sharers.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept { Release(block_); }
  static void Release(Block* block) noexcept {
    if (block != nullptr && block->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
  }

  Block* block_ = nullptr;
};

}  // namespace orbenta
