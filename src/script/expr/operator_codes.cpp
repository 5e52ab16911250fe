#include "script/expr/operator_codes.h"

#include <array>

namespace orbenta {

namespace {

struct OperatorEntry {
  std::string_view spelling;
  uint8_t priority;
};

// Position n holds code n; position 0 is no code.
constexpr std::array<OperatorEntry, kLastOperatorCode + 1> kOperators = {{
    {"", 0},
    {"=", 2},
    {",", 1},
    {"==", 9},
    {"<", 10},
    {">", 10},
    {"<=", 10},
    {">=", 10},
    {"!", 14},
    {"!=", 9},
    {"+", 15},
    {"-", 16},
    {"*", 19},
    {"/", 20},
    {"%", 13},
    {"^", 24},
    {"", 0},
    {"'", 0},
    {"$", 0},
    {"++", 22},
    {"--", 22},
    {"+=", 2},
    {"-=", 2},
    {"*=", 2},
    {"/=", 2},
    {"^=", 2},
    {"&", 8},
    {"|", 6},
    {"&&", 5},
    {"||", 4},
}};

constexpr bool IsCode(int32_t code) { return code >= kFirstOperatorCode && code <= kLastOperatorCode; }

}  // namespace

std::string_view OperatorSpelling(int32_t code) {
  return IsCode(code) ? kOperators[static_cast<size_t>(code)].spelling : std::string_view();
}

uint8_t OperatorPriority(int32_t code) {
  return IsCode(code) ? kOperators[static_cast<size_t>(code)].priority : 0;
}

std::optional<int32_t> OperatorCodeOf(std::string_view token) {
  if (token.empty()) return std::nullopt;
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    if (kOperators[static_cast<size_t>(code)].spelling == token) return code;
  }
  return std::nullopt;
}

bool IsPrefixOperatorCode(int32_t code) { return code == kOperatorAdd || code == kOperatorSubtract || code == kOperatorNot; }

}  // namespace orbenta
