#pragma once

// The operator codes of the script language and their spellings. The parser
// reads operators into these codes (script/expr/operator_codes.h adds their
// priorities), the expression engine applies an operator to two operands by
// its code, and the values pass the same codes to the formula algebra.

#include <cstdint>
#include <string_view>

namespace orbenta {

enum OperatorCode : int32_t {
  kOperatorAssign = 1,          // =
  kOperatorComma = 2,           // ,
  kOperatorEqual = 3,           // ==
  kOperatorLess = 4,            // <
  kOperatorGreater = 5,         // >
  kOperatorLessOrEqual = 6,     // <=
  kOperatorGreaterOrEqual = 7,  // >=
  kOperatorNot = 8,             // !
  kOperatorNotEqual = 9,        // !=
  kOperatorAdd = 10,            // +
  kOperatorSubtract = 11,       // -
  kOperatorMultiply = 12,       // *
  kOperatorDivide = 13,         // /
  kOperatorRemainder = 14,      // %
  kOperatorPower = 15,          // ^
  kOperatorUnused = 16,         // no spelling
  kOperatorApostrophe = 17,     // '
  kOperatorDollar = 18,         // $
  kOperatorIncrement = 19,      // ++
  kOperatorDecrement = 20,      // --
  kOperatorAddAssign = 21,      // +=
  kOperatorSubtractAssign = 22, // -=
  kOperatorMultiplyAssign = 23, // *=
  kOperatorDivideAssign = 24,   // /=
  kOperatorPowerAssign = 25,    // ^=
  kOperatorBitAnd = 26,         // &
  kOperatorBitOr = 27,          // |
  kOperatorAnd = 28,            // &&
  kOperatorOr = 29,             // ||
};

inline constexpr int32_t kFirstOperatorCode = kOperatorAssign;
inline constexpr int32_t kLastOperatorCode = kOperatorOr;

// The spelling of a code; empty for code 16 and for codes outside 1..29.
std::string_view OperatorSpelling(int32_t code) noexcept;

// The spelling of a code that the values apply ("+", "&&"), for their
// messages; "?" for any other code.
const char* OperatorSymbol(int32_t code) noexcept;

// The arithmetic and bitwise codes, whose answer is a value.
bool IsValueResultOperator(int32_t code) noexcept;
// The comparisons and the logical and/or, whose answer is a truth value.
bool IsTruthResultOperator(int32_t code) noexcept;
// The compound assignments +=, -=, *=, /=, ^=.
bool IsCompoundOperator(int32_t code) noexcept;
// The plain operator of a compound assignment (kOperatorAddAssign gives
// kOperatorAdd); any other code is returned as it is.
int32_t PlainOperatorOf(int32_t code) noexcept;

}  // namespace orbenta
