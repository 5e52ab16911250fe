// Branches of the type, conversion and string built-ins.

#include "script/builtins/string_builtins.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "number/taken_numbers.h"
#include "runtime/number_text.h"
#include "runtime/run_control.h"
#include "runtime/text_tokens.h"
#include "script/builtins/argument_values.h"
#include "script/builtins/file_builtins.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/value_text.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"
#include "settings/app_context.h"

namespace orbenta {
namespace {

// The number of a number value that holds one; null otherwise.
const XNumber* NumberOfValue(const XVariable* value) {
  if (value == nullptr || value->kind != kValueNumber || !value->number || value->noNumber != 0) return nullptr;
  return value->number.get();
}

std::unique_ptr<XVariable> TextValue(std::optional<std::string> text) {
  auto value = std::make_unique<XVariable>();
  value->kind = kValueText;
  value->text = std::move(text);
  return value;
}

void SetFlag(BuiltinResult& result, bool flag) { result.number = NewIntNumber(flag ? 1 : 0); }

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The argument's text transformed byte by byte; the number 0 when it has none.
template <typename Transform>
void TransformText(BuiltinCall& call, BuiltinResult& result, Transform transform) {
  std::optional<std::string> text = TakeTextOfItem(call.Evaluate(0).get());
  if (!text) {
    result.number = NewIntNumber(0);
    return;
  }
  transform(*text);
  result.text = std::move(*text);
}

}  // namespace

// ---- Types and conversions --------------------------------------------------------------

void GettypeBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XVariable* value = PlainValue(item.get());
  int32_t code = 0;
  if (value != nullptr) {
    if (value->kind == kValueNumber) {
      const XNumber* number = NumberOfValue(value);
      code = number != nullptr ? static_cast<int32_t>(number->kind) : 0;
    } else {
      code = kTypeCodeOffset + value->kind;
    }
  }
  result.number = NewIntNumber(code);
}

void TonumberBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XVariable* value = PlainValue(item.get());
  auto number = NewIntNumber(0);
  if (const XNumber* source = NumberOfValue(value)) {
    *number = *source;
  } else if (value != nullptr && value->kind == kValueText && value->text) {
    // Read as toextnumber reads it: blanks around the number skipped, any
    // other text refused.
    *number = std::string(values_detail::WholeNumberText(*value->text)).c_str();
  }
  result.number = std::move(number);
}

// An extreme number of the value, or its double while extreme numbers are off.
void ToextnumberBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XVariable* value = PlainValue(item.get());
  if (value == nullptr) return;
  XFuncLib& library = FuncLib();
  auto number = std::make_unique<XNumber>();
  if (App().options.EnableExtNumber.get()) {
    std::unique_ptr<ExtNumber> extreme = library.numberOps->FromVariable(value);
    if (!extreme) return;
    if (!RunStopRequested()) TakeExtremeNumber(*number, std::move(extreme));
  } else {
    *number = library.numberOps->VariableToDouble(value);
  }
  result.number = std::move(number);
}

// A reference gives a text value without text.
void TostringBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XVariable* value = PlainValue(item.get());
  if (value == nullptr) return;
  // A file handle whose openfile failed reads as the system's reason.
  if (std::optional<std::string> reason = FailedOpenReason(*value)) {
    result.value = TextValue(std::move(reason));
    return;
  }
  std::string text;
  result.value = TextValue(value->GetValue(text) ? std::optional<std::string>(std::move(text)) : std::nullopt);
}

void IsintBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XNumber* number = NumberOfValue(PlainValue(item.get()));
  SetFlag(result, number != nullptr && number->kind == __xnIntNumber);
}

void IsfloatBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XNumber* number = NumberOfValue(PlainValue(item.get()));
  SetFlag(result, number != nullptr && number->kind == __xnDoubleNumber);
}

void IsstringBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  SetFlag(result, StringOfItem(item.get()) != nullptr);
}

void IsextnumberBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XNumber* number = NumberOfValue(PlainValue(item.get()));
  SetFlag(result, number != nullptr && number->kind == __xnExtNumber && number->xtNumber != nullptr);
}

// A double keeps its kind, cut toward zero through an int; an extreme number
// keeps its integer digits; integers and fractions stay.
void OnlyintBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const XNumber* number = NumberOfValue(PlainValue(item.get()));
  if (number == nullptr) {
    result.number = NewIntNumber(0);
    return;
  }
  auto cut = std::make_unique<XNumber>(*number);
  cut->Truncate(false);
  result.number = std::move(cut);
}

// ---- Trimming -----------------------------------------------------------------------------

void TrimBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::string* text = StringOfItem(item.get());
  if (text == nullptr) return;
  result.text = TrimBlanks(*text);
}

// Nothing left after the leading blanks yields the empty number value.
void LtrimBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::string* text = StringOfItem(item.get());
  if (text == nullptr) return;
  const auto first = std::find_if_not(text->begin(), text->end(), IsLineBlank);
  if (first == text->end()) return;
  result.text = std::string(first, text->end());
}

void RtrimBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::string* text = StringOfItem(item.get());
  if (text == nullptr) return;
  const auto last = std::find_if_not(text->rbegin(), text->rend(), IsLineBlank);
  result.text = std::string(text->begin(), last.base());
}

// ---- Characters and comparisons -----------------------------------------------------------

// The first byte as a signed 8-bit code: bytes above 127 give negative codes.
void AscBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::string* text = StringOfItem(item.get());
  const int32_t code = text != nullptr && !text->empty() ? static_cast<int8_t>((*text)[0]) : 0;
  result.number = NewIntNumber(code);
}

// Bytes compared as unsigned values: -1, 0 or 1; 0 when a text is missing.
void StrcmpBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> firstItem = call.Evaluate(0);
  const std::unique_ptr<VariableItem> secondItem = call.Evaluate(1);
  std::string firstMade;
  std::string secondMade;
  const std::optional<std::string_view> first = TextViewOfItem(firstItem.get(), firstMade);
  const std::optional<std::string_view> second = TextViewOfItem(secondItem.get(), secondMade);
  int32_t order = 0;
  if (first && second) {
    const int comparison = first->compare(*second);
    order = comparison < 0 ? -1 : (comparison > 0 ? 1 : 0);
  }
  result.number = NewIntNumber(order);
}

void StrlenBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  std::string made;
  const std::optional<std::string_view> text = TextViewOfItem(item.get(), made);
  const size_t length = text ? text->size() : 0;
  result.number = NewIntNumber(static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max())));
}

// The distance from `start` to the first occurrence of the part, as an
// unsigned int; 0 when the part is not found, also for a start outside the
// text.
void StrposBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<std::string> text = TextOfItem(call.Evaluate(0).get());
  const std::optional<std::string> part = TextOfItem(call.Evaluate(1).get());
  const std::unique_ptr<VariableItem> startItem = call.Evaluate(2);
  const XNumber* startNumber = NumberOfValue(PlainValue(startItem.get()));
  uint64_t distance = 0;
  const std::optional<int32_t> fitting = startNumber != nullptr ? call.FittingInt(*startNumber) : 0;
  if (!fitting) return;
  if (text && part && startNumber != nullptr) {
    const int32_t start = *fitting;
    if (start >= 0 && static_cast<size_t>(start) <= text->size()) {
      const size_t found = text->find(*part, static_cast<size_t>(start));
      if (found != std::string::npos) distance = found - static_cast<size_t>(start);
    }
  }
  auto number = std::make_unique<XNumber>();
  *number = distance;
  result.number = std::move(number);
}

// The bytes of a long text reversed between two looks at the stop.
constexpr size_t kReversedPiece = size_t{1} << 20;

// Written reversed straight from where the text lies, in pieces; a stop
// between them leaves no result.
void StrrevBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  std::string made;
  const std::optional<std::string_view> text = TextViewOfItem(item.get(), made);
  if (!text) {
    if (!RunStopRequested()) result.number = NewIntNumber(0);
    return;
  }
  std::string reversed(text->size(), '\0');
  for (size_t done = 0; done < text->size(); done += kReversedPiece) {
    if (done > 0 && RunStopRequested()) return;
    const size_t count = std::min(kReversedPiece, text->size() - done);
    const auto from = text->rbegin() + static_cast<std::ptrdiff_t>(done);
    std::copy(from, from + static_cast<std::ptrdiff_t>(count), reversed.begin() + static_cast<std::ptrdiff_t>(done));
  }
  result.text = std::move(reversed);
}

// Only the ASCII letters change case; every other byte stays.
void StrtolowerBranch(BuiltinCall& call, BuiltinResult& result) {
  TransformText(call, result, [](std::string& text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  });
}

void StrtoupperBranch(BuiltinCall& call, BuiltinResult& result) {
  TransformText(call, result, [](std::string& text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  });
}

// ---- Tokens and parts -----------------------------------------------------------------------

// The next token of the variable's text from the position the variable keeps;
// the new position is stored back into the variable. Each separator
// character is looked for in turn, and the first one found ends the token.
void StrtokBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> first = call.Evaluate(0);
  const XVariable* firstValue = PlainValue(first.get());
  const std::optional<std::string> text = TextOfItem(first.get());
  const std::optional<std::string> separators = TextOfItem(call.Evaluate(1).get());
  if (!text || !separators) {
    result.number = NewIntNumber(0);
    return;
  }
  size_t position = static_cast<size_t>(std::max(firstValue->tokenPosition, 0));
  std::optional<std::string> token = NextToken(*text, *separators, position, false);

  // The variable takes the new position; a value without a name (a literal)
  // has nowhere to keep it.
  const std::unique_ptr<VariableItem> again = call.Evaluate(0);
  EquationItem* expression = call.CallingExpression();
  if (expression != nullptr && again && again->kind == kItemValue && again->value && again->value->name &&
      !again->value->name->empty()) {
    again->value->tokenPosition = static_cast<int32_t>(std::min<size_t>(position, std::numeric_limits<int32_t>::max()));
    const std::string name = *again->value->name;
    SetVariable(*expression, name, *again);
  }
  result.value = TextValue(std::move(token));
}

// The bytes of the text from `start` on, at most `length` of them. Start and
// length are the whole parts of numbers (2.9 gives 2) or read from the start
// of texts ("3x" gives 3). A negative
// start or length, or a start past the end, gives an empty text.
void SubstrBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<std::string> text = TextOfItem(call.Evaluate(0).get());
  const std::unique_ptr<VariableItem> startItem = call.Evaluate(1);
  const std::optional<std::string> startText = TextOfItem(startItem.get());
  if (!text || !startText) return;
  const std::unique_ptr<VariableItem> lengthItem = call.Evaluate(2);
  const std::optional<std::string> lengthText = TextOfItem(lengthItem.get());
  if (!lengthText) return;
  // A number is read as its value, not from its text: the text of a large
  // one has an exponent ("1E+9" would read as 1), and one beyond the int
  // range is the call's error.
  const auto position = [&call](const VariableItem* item, const std::string& text,
                                std::string_view what) -> std::optional<int32_t> {
    const XNumber* number = NumberOfItem(item);
    if (number == nullptr) return LeadingInt(text);
    return call.FittingInt(*number, what);
  };
  const std::optional<int32_t> startValue = position(startItem.get(), *startText, "the start");
  if (!startValue) return;
  const std::optional<int32_t> lengthValue = position(lengthItem.get(), *lengthText, "the length");
  if (!lengthValue) return;
  const int32_t start = *startValue;
  const int32_t length = *lengthValue;
  if (start < 0 || length < 0 || static_cast<size_t>(start) >= text->size()) {
    result.text = std::string();
    return;
  }
  result.text = text->substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

}  // namespace orbenta
