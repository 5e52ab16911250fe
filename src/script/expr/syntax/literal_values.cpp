#include "script/expr/syntax/literal_values.h"

#include <algorithm>
#include <bit>
#include <string>

#include "number/number_record.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

std::unique_ptr<VariableItem> NewValueItem() {
  auto item = std::make_unique<VariableItem>();
  item->kind = kItemValue;
  item->value = std::make_unique<XVariable>();
  return item;
}

// The value operations take their source as non-const: copying a value that
// carries the missing-number mark releases the source's number. A literal of
// a parsed tree never carries the mark, so reading it this way changes nothing.
VariableItem& Readable(const VariableItem& item) { return const_cast<VariableItem&>(item); }

// A value item holding an unnamed number value of that token position.
std::unique_ptr<VariableItem> MachineLiteralItem(const MachineNumber& number, int32_t tokenPosition) {
  std::unique_ptr<VariableItem> item = NewValueItem();
  item->value->kind = kValueNumber;
  item->value->number = std::make_unique<XNumber>();
  number.Write(*item->value->number);
  item->value->tokenPosition = tokenPosition;
  return item;
}

// Whether a number record holds nothing but what MachineNumber::Write gives
// a fresh record: its number alone then stands for it.
bool JustMachineNumber(const XNumber& number, MachineNumber& machine) {
  if (!MachineNumber::Read(number, machine)) return false;
  XNumber fresh;
  machine.Write(fresh);
  return number.kind == fresh.kind && number.iNumber == fresh.iNumber && number.uiNumber == fresh.uiNumber &&
         number.lNumber == fresh.lNumber && number.ulNumber == fresh.ulNumber &&
         number.i64Number == fresh.i64Number && number.ui64Number == fresh.ui64Number &&
         std::bit_cast<uint64_t>(number.fNumber) == std::bit_cast<uint64_t>(fresh.fNumber) &&
         number.intType == fresh.intType && !number.fraction && !number.xtNumber && !number.result &&
         number.extremeOnOverflow == fresh.extremeOnOverflow && number.marked == fresh.marked;
}

}  // namespace

// ---- LiteralValue ------------------------------------------------------------------------------

LiteralValue::~LiteralValue() { delete item_.load(std::memory_order_acquire); }

LiteralValue& LiteralValue::operator=(std::unique_ptr<VariableItem>&& item) noexcept {
  delete item_.exchange(item.release(), std::memory_order_acq_rel);
  compact_ = false;
  held_ = Held::kNone;
  return *this;
}

LiteralValue& LiteralValue::operator=(std::nullptr_t) noexcept { return *this = std::unique_ptr<VariableItem>(); }

void LiteralValue::SetMachine(const MachineNumber& number, int32_t tokenPosition) noexcept {
  *this = nullptr;
  if (number.kind == __xnDoubleNumber) {
    held_ = Held::kDouble;
    bits_ = std::bit_cast<int64_t>(number.real);
  } else {
    held_ = number.intType == kIntTypeInt64 ? Held::kInt64 : Held::kInt;
    bits_ = number.integer;
  }
  tokenPosition_ = tokenPosition;
  compact_ = true;
}

bool LiteralValue::Machine(MachineNumber& number, int32_t& tokenPosition) const noexcept {
  // Once its record is made, the record is read: it may be changed in place.
  if (!compact_ || item_.load(std::memory_order_acquire) != nullptr) return false;
  switch (held_) {
    case Held::kDouble:
      number = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, std::bit_cast<double>(bits_)};
      break;
    case Held::kInt64:
      number = MachineNumber{__xnIntNumber, kIntTypeInt64, bits_, 0.0};
      break;
    default:
      number = MachineNumber{__xnIntNumber, kIntTypeInt, bits_, 0.0};
      break;
  }
  tokenPosition = tokenPosition_;
  return true;
}

void LiteralValue::CopyFrom(const LiteralValue& source) {
  MachineNumber number;
  int32_t tokenPosition = 0;
  if (source.Machine(number, tokenPosition)) {
    SetMachine(number, tokenPosition);
  } else if (const VariableItem* item = source.get()) {
    *this = CopyLiteralValue(*item);
  } else {
    *this = nullptr;
  }
}

VariableItem* LiteralValue::get() const {
  VariableItem* item = item_.load(std::memory_order_acquire);
  if (item != nullptr || !compact_) return item;
  MachineNumber number;
  int32_t tokenPosition = 0;
  Machine(number, tokenPosition);
  std::unique_ptr<VariableItem> made = MachineLiteralItem(number, tokenPosition);
  if (item_.compare_exchange_strong(item, made.get(), std::memory_order_acq_rel)) return made.release();
  return item;  // another thread made it first
}

std::unique_ptr<VariableItem> MakeNumberLiteral(std::string_view numberText, bool negate) {
  std::unique_ptr<VariableItem> item = NewValueItem();
  item->value->kind = kValueNumber;
  item->value->number = std::make_unique<XNumber>();
  const std::string text(numberText);
  XNumber::AssignNumber(item->value->number.get(), text.c_str(), kArgText, false);
  if (negate) item->value->number->Negate();
  return item;
}

void SetNumberLiteral(LiteralValue& value, std::string_view numberText, bool negate) {
  // Up to nine decimal digits read as an int: the value is set without the
  // number record it would be read through (the record's text reading gives
  // the same int).
  constexpr size_t kIntDigits = 9;
  if (!numberText.empty() && numberText.size() <= kIntDigits &&
      std::all_of(numberText.begin(), numberText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int32_t whole = 0;
    for (const char c : numberText) whole = whole * 10 + (c - '0');
    // A fresh value record's token position, as MakeNumberLiteral's record has it.
    constexpr int32_t kFreshTokenPosition = 0;
    value.SetMachine(MachineNumber::Int(negate ? -whole : whole), kFreshTokenPosition);
    return;
  }
  std::unique_ptr<VariableItem> item = MakeNumberLiteral(numberText, negate);
  MachineNumber number;
  if (JustMachineNumber(*item->value->number, number)) {
    value.SetMachine(number, item->value->tokenPosition);
  } else {
    value = std::move(item);
  }
}

bool LiteralMachineNumber(const LiteralValue& value, MachineNumber& number, int32_t& tokenPosition) {
  if (value.Machine(number, tokenPosition)) return true;
  const VariableItem* literal = value.get();
  if (literal == nullptr || literal->kind != kItemValue || literal->name || !literal->value) return false;
  const XVariable& held = *literal->value;
  if (held.kind != kValueNumber || !held.number || held.noNumber != 0 || held.name ||
      !MachineNumber::Read(*held.number, number)) {
    return false;
  }
  tokenPosition = held.tokenPosition;
  return true;
}

std::unique_ptr<VariableItem> MakeTextLiteral(std::string_view text) {
  std::unique_ptr<VariableItem> item = NewValueItem();
  item->value->kind = kValueText;
  item->value->text = std::string(text);
  return item;
}

std::unique_ptr<VariableItem> CopyLiteralValue(const VariableItem& source) {
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(Readable(source));
  return copy;
}

std::string LiteralText(const VariableItem& value) {
  std::string text;
  if (value.value) value.value->GetValue(text);
  return text;
}

bool LiteralNumber(const VariableItem& value, XNumber& out) {
  if (!value.value) return false;
  XVariable& held = *Readable(value).value;
  if (held.kind != kValueNumber && held.kind != kValueText) return false;
  held.ToNumber(out);
  return true;
}

std::unique_ptr<VariableItem> CombineLiteralValues(int32_t code, const VariableItem& a, const VariableItem& b) {
  std::unique_ptr<VariableItem> left = CopyLiteralValue(a);
  std::unique_ptr<VariableItem> right = CopyLiteralValue(b);
  auto combined = std::make_unique<VariableItem>();
  if (VariableItem* answer = left->ApplyOperator(code, *right)) combined->Copy(*answer);
  return combined;
}

bool LiteralValuesEqual(const VariableItem& a, const VariableItem& b) {
  // The equality operator keeps its answer in its left operand: compare copies.
  std::unique_ptr<VariableItem> left = CopyLiteralValue(a);
  std::unique_ptr<VariableItem> right = CopyLiteralValue(b);
  const VariableItem* answer = *left == *right;
  if (answer == nullptr || !answer->value || answer->value->kind != kValueNumber || !answer->value->number) {
    return false;
  }
  int32_t truth = 0;
  answer->value->number->ToInt(truth);
  return truth != 0;
}

}  // namespace orbenta
