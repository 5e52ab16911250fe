#pragma once

// A call's result described with its kind, so that a text "5" and a number 5
// differ: "int:5", "uint:5", "double:2.5", "ext:123...", "text:abc",
// "text:<none>", "empty" (a number value holding no number), "ref:7", "null".

#include <string>

#include "number/number_record.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {

inline std::string DescribeResult(const VariableItem* item) {
  if (item == nullptr) return "null";
  if (item->kind == kItemFormula) return "formula";
  if (item->kind == kItemArray) return "array";
  if (!item->value) return "no value";
  const XVariable& value = *item->value;
  if (value.kind == kValueText) return "text:" + (value.text ? *value.text : std::string("<none>"));
  if (value.kind == kValueReference) return "ref:" + std::to_string(value.refKind);
  if (!value.number || value.noNumber != 0) return "empty";
  std::string text;
  value.number->GetValue(text);
  switch (value.number->kind) {
    case __xnIntNumber:
      return (value.number->intType == kIntTypeUInt || value.number->intType == kIntTypeULong ? "uint:" : "int:") +
             text;
    case __xnDoubleNumber:
      return "double:" + text;
    case __xnIntFraction:
      return "fraction:" + text;
    default:
      return "ext:" + text;
  }
}

}  // namespace orbenta::test
