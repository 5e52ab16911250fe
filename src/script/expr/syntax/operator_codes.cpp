#include "script/expr/syntax/operator_codes.h"

#include "script/values/operator_table.h"

namespace orbenta {

uint8_t OperatorPriority(int32_t code) { return OperatorRowOf(code).priority; }

std::optional<int32_t> OperatorCodeOf(std::string_view token) {
  if (token.empty()) return std::nullopt;
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    if (OperatorSpelling(code) == token) return code;
  }
  return std::nullopt;
}

bool IsPrefixOperatorCode(int32_t code) { return code == kOperatorAdd || code == kOperatorSubtract || code == kOperatorNot; }

}  // namespace orbenta
