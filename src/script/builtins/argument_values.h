#pragma once

// Reading evaluated arguments of built-ins: the value of a plain operand and
// the text of a value.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/run_control.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

// The value of an operand of value kind; null for an array, a formula or no
// operand at all.
inline const XVariable* PlainValue(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value) return nullptr;
  return item->value.get();
}

// The text of a plain operand's value (a text as it is, a number as scripts
// show it); nothing for a reference, an operand without a value, or while the
// run is being stopped.
inline std::optional<std::string> TextOfItem(const VariableItem* item) {
  const XVariable* value = PlainValue(item);
  if (value == nullptr) return std::nullopt;
  std::string text;
  if (!value->GetValue(text)) return std::nullopt;
  return text;
}

// TextOfItem of an operand the caller owns and drops after: a text value's
// text is taken over, not copied.
inline std::optional<std::string> TakeTextOfItem(VariableItem* item) {
  if (RunStopRequested()) return std::nullopt;
  if (item != nullptr && item->kind == kItemValue && item->value && item->value->kind == kValueText &&
      item->value->text) {
    return item->value->text.Take();
  }
  return TextOfItem(item);
}

// A text value that holds a text: that text; nothing for any other value.
inline const std::string* StringOfItem(const VariableItem* item) {
  const XVariable* value = PlainValue(item);
  if (value == nullptr || value->kind != kValueText || !value->text) return nullptr;
  return &*value->text;
}

// The text of a plain operand as TextOfItem gives it, read in place when the
// value is a text: `made` keeps a number's text for as long as the view is
// used.
inline std::optional<std::string_view> TextViewOfItem(const VariableItem* item, std::string& made) {
  if (RunStopRequested()) return std::nullopt;
  if (const std::string* text = StringOfItem(item)) return std::string_view(*text);
  std::optional<std::string> text = TextOfItem(item);
  if (!text) return std::nullopt;
  made = std::move(*text);
  return std::string_view(made);
}

}  // namespace orbenta
