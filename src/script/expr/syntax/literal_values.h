#pragma once

// The values that literal elements hold, and the few things the element tree
// and the parser do with them. Everything the expression tree needs of the
// value types goes through here.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/values/machine_number.h"

namespace orbenta {

class VariableItem;
class XNumber;

// The value of a literal element, read like a unique_ptr<VariableItem>. A
// number literal whose record is just a machine number keeps the number
// alone (a parsed script holds a great many such literals); its record is
// made when something first asks for it, and kept. Several threads may ask
// at once; the value never changes once made, except by assignment.
class LiteralValue {
 public:
  LiteralValue() noexcept = default;
  ~LiteralValue();
  LiteralValue(const LiteralValue&) = delete;
  LiteralValue& operator=(const LiteralValue&) = delete;
  LiteralValue& operator=(std::unique_ptr<VariableItem>&& item) noexcept;
  LiteralValue& operator=(std::nullptr_t) noexcept;

  // Holds the number alone: the record it stands for is a value item with an
  // unnamed number value of that token position.
  void SetMachine(const MachineNumber& number, int32_t tokenPosition) noexcept;
  // The number of a literal held alone, while no record has been made of it.
  bool Machine(MachineNumber& number, int32_t& tokenPosition) const noexcept;
  // A copy: the number alone, or a copy of the record.
  void CopyFrom(const LiteralValue& source);

  explicit operator bool() const noexcept { return compact_ || item_.load(std::memory_order_acquire) != nullptr; }
  // The record, made now for a number held alone.
  VariableItem* get() const;
  VariableItem& operator*() const { return *get(); }
  VariableItem* operator->() const { return get(); }
  void reset() noexcept { *this = nullptr; }
  friend bool operator==(const LiteralValue& value, std::nullptr_t) noexcept { return !value; }

 private:
  // The number alone, packed: an element holds one whether it is a literal or not.
  enum class Held : uint8_t { kNone, kInt, kInt64, kDouble };
  mutable std::atomic<VariableItem*> item_{nullptr};
  int64_t bits_ = 0;  // the integer, or the double's bits
  int32_t tokenPosition_ = 0;
  Held held_ = Held::kNone;
  bool compact_ = false;  // held_ stands for the value
};

// A value item holding a number read from a number text (a long text becomes
// an extreme number), negated when asked.
std::unique_ptr<VariableItem> MakeNumberLiteral(std::string_view numberText, bool negate);
// The same into a literal element's value, held as the number alone where
// the record would hold nothing else.
void SetNumberLiteral(LiteralValue& value, std::string_view numberText, bool negate);
// The number of a literal whose copy is just a machine number: a value item
// with an unnamed number value of a machine kind without the missing-number
// mark; false for any other value.
bool LiteralMachineNumber(const LiteralValue& value, MachineNumber& number, int32_t& tokenPosition);

// A value item holding a string.
std::unique_ptr<VariableItem> MakeTextLiteral(std::string_view text);

// A new item copied from a literal's value.
std::unique_ptr<VariableItem> CopyLiteralValue(const VariableItem& source);

// The text of a literal's value: a number's text, a string's characters; empty
// for a value without either.
std::string LiteralText(const VariableItem& value);

// The literal's value as a number (a string is read as a number text). False,
// and `out` left alone, for a value that is neither a number nor a string.
bool LiteralNumber(const VariableItem& value, XNumber& out);

// a op b for a two-operand operator code, through the values' operators; a
// new item, empty when the values have no answer.
std::unique_ptr<VariableItem> CombineLiteralValues(int32_t code, const VariableItem& a, const VariableItem& b);

// Two literal values are equal when the values' equality operator says so.
bool LiteralValuesEqual(const VariableItem& a, const VariableItem& b);

}  // namespace orbenta
