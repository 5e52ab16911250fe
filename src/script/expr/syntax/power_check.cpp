// The parser's refusal of literal powers whose result would obviously exhaust
// the memory the program may use: base digits times exponent against the
// program memory size divided by kPowerDigitDivisor.

#include <string>

#include "extnum/ext_number.h"
#include "number/number_record.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "runtime/memory_sizes.h"
#include "runtime/text_conversion.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/expression_messages.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

// Bytes of program memory allowed per digit of a power's result.
constexpr uint64_t kPowerDigitDivisor = 16900;

bool IsValueLiteral(const EquationElement* element) {
  return element != nullptr && element->kind == kElementLiteral && element->value;
}

// The digits of the base: an extreme number's integer and fraction digits,
// else the characters of its int value in decimal (a minus sign counts).
int64_t BaseDigitCount(const XNumber& base) {
  if (base.kind == __xnExtNumber && base.xtNumber) {
    return static_cast<int64_t>(base.xtNumber->LeftL() + base.xtNumber->rightL);
  }
  int32_t value = 0;
  base.ToInt(value);
  return static_cast<int64_t>(std::to_string(value).size());
}

void ShowPowerWarning(const std::string& expressionText) {
  std::u16string message = ExpressionMessageText(kExpressionPowerText);
  const std::u16string shown = AnsiToWide(expressionText);
  for (size_t at = message.find(u'%'); at != std::u16string::npos; at = message.find(u'%', at + shown.size())) {
    message.replace(at, 1, shown);
  }
  std::u16string caption = ExpressionMessageText(kExpressionPowerCaption);
  // A language text is read up to its first NUL, as the box shows it.
  message.resize(std::u16string_view(message.c_str()).size());
  caption.resize(std::u16string_view(caption.c_str()).size());
  platform::ShowMessageBox(WideToAnsi(message, platform::kCodePageUtf8), WideToAnsi(caption, platform::kCodePageUtf8),
                           platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

}  // namespace

bool EquationItem::PowerTooLarge() {
  if (!elements || !elements->items) return false;
  const ElementSequence& level = *elements->items;
  const uint32_t sizeIndex = static_cast<uint32_t>(App().options.ProgramMemorySizeIndex64.get());
  const uint64_t limit = MemorySizeByIndex(sizeIndex) / kPowerDigitDivisor;
  for (size_t i = 1; i + 1 < level.size(); ++i) {
    const EquationElement* power = level[i].get();
    if (power == nullptr) continue;
    const int32_t code = power->GetOperatorCode();
    if (code != kOperatorPower && code != kOperatorPowerAssign) continue;
    const EquationElement* before = level[i - 1].get();
    const EquationElement* after = level[i + 1].get();
    if (!IsValueLiteral(before) || !IsValueLiteral(after)) continue;

    XNumber base;
    XNumber exponent;
    LiteralNumber(*before->value, base);
    LiteralNumber(*after->value, exponent);
    if (base.kind != __xnExtNumber && exponent.kind != __xnExtNumber) continue;

    // The exponent as written, with the signs standing between "^" and it.
    bool negative = false;
    bool logical = false;
    for (const int32_t prefix : power->TrailingCodes()) {
      if (prefix == kOperatorSubtract) negative = !negative;
      if (prefix == kOperatorNot) logical = true;
    }
    if (logical) continue;  // a truth value: 0 or 1
    int32_t power32 = 0;
    exponent.ToInt(power32);
    int64_t exponentValue = negative ? -int64_t{power32} : int64_t{power32};

    int64_t product = 0;
    const bool overflow = __builtin_mul_overflow(BaseDigitCount(base), exponentValue, &product);
    if (overflow || (product > 0 && static_cast<uint64_t>(product) > limit)) {
      ShowPowerWarning(text);
      SetError(kEquationPowerTooLarge);
      return true;
    }
  }
  return false;
}

}  // namespace orbenta
