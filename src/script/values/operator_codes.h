#pragma once

// The operator codes of the script language as the values know them. The
// expression engine applies an operator to two operands by its code; the
// values pass the same codes to the formula algebra.

#include <cstdint>

namespace orbenta {

enum ValueOperatorCode : int32_t {
  kOpEqual = 3,             // ==
  kOpLess = 4,              // <
  kOpGreater = 5,           // >
  kOpLessOrEqual = 6,       // <=
  kOpGreaterOrEqual = 7,    // >=
  kOpNot = 8,               // !
  kOpNotEqual = 9,          // !=
  kOpAdd = 10,              // +
  kOpSubtract = 11,         // -
  kOpMultiply = 12,         // *
  kOpDivide = 13,           // /
  kOpModulo = 14,           // %
  kOpPower = 15,            // ^
  kOpIncrement = 19,        // ++
  kOpDecrement = 20,        // --
  kOpAddAssign = 21,        // +=
  kOpSubtractAssign = 22,   // -=
  kOpMultiplyAssign = 23,   // *=
  kOpDivideAssign = 24,     // /=
  kOpPowerAssign = 25,      // ^=
  kOpBitAnd = 26,           // &
  kOpBitOr = 27,            // |
  kOpLogicalAnd = 28,       // &&
  kOpLogicalOr = 29,        // ||
};

// The spelling of a code ("+", "&&"); "?" for a code the values do not know.
const char* OperatorSymbol(int32_t code) noexcept;

// The arithmetic and bitwise codes, whose answer is a value.
bool IsValueResultOperator(int32_t code) noexcept;
// The comparisons and the logical and/or, whose answer is a truth value.
bool IsTruthResultOperator(int32_t code) noexcept;
// The compound assignments +=, -=, *=, /=, ^=.
bool IsCompoundOperator(int32_t code) noexcept;
// The plain operator of a compound assignment (kOpAddAssign gives kOpAdd);
// any other code is returned as it is.
int32_t PlainOperatorOf(int32_t code) noexcept;

}  // namespace orbenta
