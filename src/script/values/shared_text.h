#pragma once

// SharedText: the text of a script value, or none. Copies share one text and
// a change to one of them first gives it a text of its own, so that `t = s`
// of a long text takes no time and no memory whatever its length.
//
// Reads go through the const accessors; every change goes through Mutable()
// or an assignment (runtime/copy_on_write.h).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/copy_on_write.h"

namespace orbenta {

class SharedText {
 public:
  SharedText() noexcept = default;
  SharedText(std::nullopt_t) noexcept {}  // NOLINT: as std::optional converts
  explicit SharedText(std::string text) : text_(std::move(text)) {}

  // A new text of this value's own; a text this value held alone is reused.
  SharedText& operator=(std::string text) {
    text_.Set(std::move(text));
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

  bool has_value() const noexcept { return text_.has_value(); }
  explicit operator bool() const noexcept { return text_.has_value(); }
  // The text; only while has_value().
  const std::string& operator*() const noexcept { return *text_.get(); }
  const std::string* operator->() const noexcept { return text_.get(); }
  void reset() noexcept { text_.Clear(); }

  // The text to change in place: a copy of it first when it is shared. Only
  // while has_value().
  std::string& Mutable() { return text_.Mutable(); }
  // The text handed over: moved out when this value held it alone, else
  // copied. The value has no text afterwards. Only while has_value().
  std::string Take() { return text_.Take(); }
  // A copy of the text as an optional, for callers that keep it apart.
  std::optional<std::string> Copied() const {
    return text_.has_value() ? std::optional<std::string>(*text_.get()) : std::nullopt;
  }
  std::string value_or(std::string fallback) const { return text_.has_value() ? *text_.get() : std::move(fallback); }
  // Whether another value shares the text.
  bool Shared() const noexcept { return text_.Shared(); }

  friend bool operator==(const SharedText& text, std::string_view other) noexcept {
    return text.text_.has_value() && *text.text_.get() == other;
  }
  friend bool operator==(const SharedText& text, std::nullopt_t) noexcept { return !text.text_.has_value(); }

 private:
  CopyOnWrite<std::string> text_;
};

}  // namespace orbenta
