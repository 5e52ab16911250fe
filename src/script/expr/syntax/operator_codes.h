#pragma once

// The operators of the script language as the parser reads them: their
// priorities and the tokens that spell them. The codes and spellings are the
// values' (script/values/operator_codes.h).
//
// Priorities decide the order of evaluation: the higher first, equal ones from
// left to right. They are the language's own and differ from C in places: "-"
// binds tighter than "+" (16 against 15), "/" tighter than "*" (20 against 19),
// "%" looser than both (13), and "!" (14) looser than the arithmetic operators.

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/values/operator_codes.h"

namespace orbenta {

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
