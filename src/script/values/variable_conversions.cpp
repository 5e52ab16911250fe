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

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without the blanks before it; a text that does not start with a
// number (blanks aside) is refused as the texts too large to read are.
std::string_view NumberStart(std::string_view text) {
  if (!values_detail::ReadNumberText(text).found) {
    const bool cut = text.size() > kQuotedTextLength;
    throw NumberTextError("number text: \"" + std::string(text.substr(0, kQuotedTextLength)) + (cut ? "..." : "") +
                          "\" is no number");
  }
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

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
      return FromText(NumberStart(*value->text), kDigitCapacityLibrary);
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
      return values_detail::NumberTextToDouble(values_detail::ReadNumberText(NumberStart(*value->text)));
    default:
      SetErrorCode(kErrorNotANumberOrText);
      return 0.0;
  }
}

}  // namespace orbenta
