// Extreme numbers and doubles made of script values.

#include <new>
#include <string>
#include <string_view>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"
#include "script/values/value_text.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// The error code of a value that is neither a number nor a text.
constexpr int32_t kErrorNotANumberOrText = 8;

// Texts longer than this are cut where a refusal quotes them.
constexpr size_t kQuotedTextLength = 40;

// The range covers codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

namespace values_detail {

// Accepts one number with only blanks around it and returns the part without them: "  12 " gives
// "12", while "12 x" throws NumberTextError. The result is a view into the caller's characters, so
// it must not outlive them.
std::string_view WholeNumberText(std::string_view text) {
  const NumberText number = ReadNumberText(text);
  std::string_view rest = text.substr(number.found ? number.end : 0);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (!number.found || !rest.empty()) {
    const bool cut = text.size() > kQuotedTextLength;
    throw NumberTextError("The text \"" + std::string(text.substr(0, kQuotedTextLength)) + (cut ? "..." : "") +
                          "\" is not a number");
  }
  // Needs no bounds check, because a number was found and so a non-blank character stops the loop.
  size_t first = 0;
  while (IsBlank(text[first])) ++first;
  // number.end counts from the start of the text, so the skipped blanks are subtracted to get a
  // length.
  return text.substr(first, number.end - first);
}

}  // namespace values_detail

// The caller owns the result. Null comes with an error code set, for a kind that is neither number
// nor text; an invalid pointer or absent text throws std::bad_alloc instead.
std::unique_ptr<ExtNumber> ExtNumberOperation::FromVariable(const XVariable* value) const {
  if (!IsValidPointer(value)) throw std::bad_alloc();
  switch (value->kind) {
    case kValueNumber: {
      if (!IsValidPointer(value->number.get())) throw std::bad_alloc();
      auto number = std::make_unique<ExtNumber>();
      value->number->ToExtNumber(*number);
      return number;
    }
    case kValueText:
      if (!value->text) throw std::bad_alloc();
      return FromText(values_detail::WholeNumberText(*value->text), kDigitCapacityLibrary);
    default:
      SetErrorCode(kErrorNotANumberOrText);
      return nullptr;
  }
}

double ExtNumberOperation::VariableToDouble(const XVariable* value) const {
  if (!IsValidPointer(value)) throw std::bad_alloc();
  switch (value->kind) {
    case kValueNumber: {
      if (!IsValidPointer(value->number.get())) throw std::bad_alloc();
      double result = 0.0;
      value->number->ToDouble(result);
      return result;
    }
    case kValueText:
      if (!value->text) throw std::bad_alloc();
      return values_detail::NumberTextToDouble(values_detail::ReadNumberText(values_detail::WholeNumberText(*value->text)));
    default:
      SetErrorCode(kErrorNotANumberOrText);
      // A value of 0 can also be a genuine result, so only the error code tells the two apart.
      return 0.0;
  }
}

}  // namespace orbenta
