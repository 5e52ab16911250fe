#include "script/values/operator_codes.h"

#include <array>

namespace orbenta {

namespace {

// Position n holds the spelling of code n; position 0 is no code.
constexpr std::array<std::string_view, kLastOperatorCode + 1> kSpellings = {
    "", "=", ",", "==", "<", ">", "<=", ">=", "!", "!=", "+", "-", "*", "/", "%", "^",
    "", "'", "$", "++", "--", "+=", "-=", "*=", "/=", "^=", "&", "|", "&&", "||",
};

constexpr bool IsCode(int32_t code) { return code >= kFirstOperatorCode && code <= kLastOperatorCode; }

}  // namespace

std::string_view OperatorSpelling(int32_t code) noexcept {
  return IsCode(code) ? kSpellings[static_cast<size_t>(code)] : std::string_view();
}

const char* OperatorSymbol(int32_t code) noexcept {
  const bool applied = IsValueResultOperator(code) || IsTruthResultOperator(code) || IsCompoundOperator(code) ||
                       code == kOperatorNot || code == kOperatorIncrement || code == kOperatorDecrement;
  // The spellings are literals, so each view ends with its zero.
  return applied ? OperatorSpelling(code).data() : "?";
}

bool IsValueResultOperator(int32_t code) noexcept {
  return (code >= kOperatorAdd && code <= kOperatorPower) || code == kOperatorBitAnd || code == kOperatorBitOr;
}

bool IsTruthResultOperator(int32_t code) noexcept {
  return (code >= kOperatorEqual && code <= kOperatorGreaterOrEqual) || code == kOperatorNotEqual ||
         code == kOperatorAnd || code == kOperatorOr;
}

bool IsCompoundOperator(int32_t code) noexcept {
  return code >= kOperatorAddAssign && code <= kOperatorPowerAssign;
}

int32_t PlainOperatorOf(int32_t code) noexcept {
  switch (code) {
    case kOperatorAddAssign: return kOperatorAdd;
    case kOperatorSubtractAssign: return kOperatorSubtract;
    case kOperatorMultiplyAssign: return kOperatorMultiply;
    case kOperatorDivideAssign: return kOperatorDivide;
    case kOperatorPowerAssign: return kOperatorPower;
    default: return code;
  }
}

}  // namespace orbenta
