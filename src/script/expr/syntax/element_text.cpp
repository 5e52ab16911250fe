// The text form of element trees. Every argument, index and item is a block of
// its own, so the call sin(x) is written sin((x)) and the group (x+1) ((x+1)).

#include <optional>
#include <string>
#include <string_view>

#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta {

namespace {

// Whether writing `right` straight after `left` would make the tokenizer read
// a two-character operator across the seam ("a-" then "-5").
bool WouldFuse(std::string_view left, std::string_view right) {
  if (left.empty() || right.empty()) return false;
  const char pair[2] = {left.back(), right.front()};
  const std::optional<int32_t> code = OperatorCodeOf(std::string_view(pair, 2));
  return code.has_value() || std::string_view(pair, 2) == "%=";
}

void AppendJoined(std::string& text, std::string_view piece) {
  if (WouldFuse(text, piece)) text += ' ';
  text += piece;
}

// The text of an item block's contents: the expression inside it.
std::string ItemText(const EquationElement* item) {
  if (item == nullptr || !item->items) return std::string();
  return item->items->ToText();
}

}  // namespace

std::string EquationElement::ToText() const {
  std::string text;
  if (negate && kind != kElementOperator) text.push_back('-');
  switch (kind) {
    case kElementLiteral:
      if (value) text += LiteralText(*value);
      break;
    case kElementVariable:
      text += name;
      break;
    case kElementOperator:
      for (const int32_t code : codes) AppendJoined(text, OperatorSpelling(code));
      break;
    case kElementCall: {
      text += items && !items->name.empty() ? items->name : name;
      text += '(';
      bool first = true;
      if (items && items->items) {
        for (const std::unique_ptr<EquationElement>& argument : *items->items) {
          if (!argument) continue;
          if (!first) text += ", ";
          text += argument->ToText();
          first = false;
        }
      }
      text += ')';
      break;
    }
    case kElementBlock:
    case kElementKind6:
      text += '(';
      if (items) text += items->ToText();
      text += ')';
      break;
    case kElementIndexed:
      text += name;
      if (indexes) {
        for (const std::unique_ptr<EquationElement>& index : *indexes) {
          text += '[';
          text += ItemText(index.get());
          text += ']';
        }
      }
      break;
    default:
      break;
  }
  return text;
}

std::string EquationElementList::ToText() const {
  std::string text;
  if (!items) return text;
  for (const std::unique_ptr<EquationElement>& element : *items) {
    if (element) AppendJoined(text, element->ToText());
  }
  return text;
}

}  // namespace orbenta
