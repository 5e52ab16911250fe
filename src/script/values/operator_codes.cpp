#include "script/values/operator_codes.h"

namespace orbenta {

const char* OperatorSymbol(int32_t code) noexcept {
  switch (code) {
    case kOpEqual: return "==";
    case kOpLess: return "<";
    case kOpGreater: return ">";
    case kOpLessOrEqual: return "<=";
    case kOpGreaterOrEqual: return ">=";
    case kOpNot: return "!";
    case kOpNotEqual: return "!=";
    case kOpAdd: return "+";
    case kOpSubtract: return "-";
    case kOpMultiply: return "*";
    case kOpDivide: return "/";
    case kOpModulo: return "%";
    case kOpPower: return "^";
    case kOpIncrement: return "++";
    case kOpDecrement: return "--";
    case kOpAddAssign: return "+=";
    case kOpSubtractAssign: return "-=";
    case kOpMultiplyAssign: return "*=";
    case kOpDivideAssign: return "/=";
    case kOpPowerAssign: return "^=";
    case kOpBitAnd: return "&";
    case kOpBitOr: return "|";
    case kOpLogicalAnd: return "&&";
    case kOpLogicalOr: return "||";
    default: return "?";
  }
}

bool IsValueResultOperator(int32_t code) noexcept {
  return (code >= kOpAdd && code <= kOpPower) || code == kOpBitAnd || code == kOpBitOr;
}

bool IsTruthResultOperator(int32_t code) noexcept {
  return (code >= kOpEqual && code <= kOpGreaterOrEqual) || code == kOpNotEqual || code == kOpLogicalAnd ||
         code == kOpLogicalOr;
}

bool IsCompoundOperator(int32_t code) noexcept { return code >= kOpAddAssign && code <= kOpPowerAssign; }

int32_t PlainOperatorOf(int32_t code) noexcept {
  switch (code) {
    case kOpAddAssign: return kOpAdd;
    case kOpSubtractAssign: return kOpSubtract;
    case kOpMultiplyAssign: return kOpMultiply;
    case kOpDivideAssign: return kOpDivide;
    case kOpPowerAssign: return kOpPower;
    default: return code;
  }
}

}  // namespace orbenta
