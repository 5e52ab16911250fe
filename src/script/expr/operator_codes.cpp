/*
 * Answers questions about operator codes: priorities come from a table indexed by code, and tokens
 * are matched against each code's spelling in turn. Codes outside the range get priority 0 without
 * touching the table.
 */
#include "script/expr/operator_codes.h"

#include <array>

namespace orbenta {

namespace {

// Position n holds the priority of code n; position 0 is no code.
constexpr std::array<uint8_t, kLastOperatorCode + 1> kPriorities = {
    0, 2, 1, 9, 10, 10, 10, 10, 14, 9, 15, 16, 19, 20, 13, 24, 0, 0, 0, 22, 22, 2, 2, 2, 2, 2, 8, 6, 5, 4,
};

constexpr bool IsCode(int32_t code) { return code >= kFirstOperatorCode && code <= kLastOperatorCode; }

}  // namespace

uint8_t OperatorPriority(int32_t code) { return IsCode(code) ? kPriorities[static_cast<size_t>(code)] : 0; }

std::optional<int32_t> OperatorCodeOf(std::string_view token) {
  // Code 16 has an empty spelling, which an empty token would otherwise match.
  if (token.empty()) return std::nullopt;
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    if (OperatorSpelling(code) == token) return code;
  }
  return std::nullopt;
}

bool IsPrefixOperatorCode(int32_t code) { return code == kOperatorAdd || code == kOperatorSubtract || code == kOperatorNot; }

}  // namespace orbenta
