#pragma once

// The operators of the script language: their codes, spellings and priorities.
//
// Priorities decide the order of evaluation: the higher first, equal ones from
// left to right. They are the language's own and differ from C in places: "-"
// binds tighter than "+" (16 against 15), "/" tighter than "*" (20 against 19),
// "%" looser than both (13), and "!" (14) looser than the arithmetic operators.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbenta {

enum EquationOperatorCode : int32_t {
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
std::string_view OperatorSpelling(int32_t code);

// The priority of a code; 0 for codes 16, 17, 18 and outside 1..29.
uint8_t OperatorPriority(int32_t code);

// The code of an operator token, or none when the token spells no operator.
// "%=" spells none: the language has no remainder assignment.
std::optional<int32_t> OperatorCodeOf(std::string_view token);

// Codes that may stand in an operator element after its operator, as prefixes
// of the right operand: "+" (no change), "-" (negation) and "!" (logical not).
bool IsPrefixOperatorCode(int32_t code);

// Postfix increment and decrement end their operator element: an operator
// token after them starts a new one (x++ + 1).
inline constexpr bool IsPostfixOperatorCode(int32_t code) {
  return code == kOperatorIncrement || code == kOperatorDecrement;
}

}  // namespace orbenta
