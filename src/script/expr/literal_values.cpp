#include "script/expr/literal_values.h"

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

}  // namespace

std::unique_ptr<VariableItem> MakeNumberLiteral(std::string_view numberText, bool negate) {
  std::unique_ptr<VariableItem> item = NewValueItem();
  item->value->kind = kValueNumber;
  item->value->number = std::make_unique<XNumber>();
  const std::string text(numberText);
  XNumber::AssignNumber(item->value->number.get(), text.c_str(), kArgText, false);
  if (negate) item->value->number->Negate();
  return item;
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
