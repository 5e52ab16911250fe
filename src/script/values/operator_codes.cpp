/*
 * Answers questions about an operator code from its row in the operator table: the spelling, the
 * plain operator and, through the row's family, the kind of result. No list of codes is kept here,
 * so a change to a row reaches all these functions.
 */
#include "script/values/operator_codes.h"

#include "script/values/operator_table.h"

namespace orbenta {

std::string_view OperatorSpelling(int32_t code) noexcept { return OperatorRowOf(code).spelling; }

const char* OperatorSymbol(int32_t code) noexcept {
  // The family decides, not the spelling: a code that has a spelling but none of these five
  // families still gives "?".
  const OperatorFamily family = OperatorRowOf(code).family;
  const bool applied = family == OperatorFamily::kValue || family == OperatorFamily::kTruth ||
                       family == OperatorFamily::kCompound || family == OperatorFamily::kNot ||
                       family == OperatorFamily::kStep;
  // The spellings are literals, so each view ends with its zero.
  return applied ? OperatorSpelling(code).data() : "?";
}

bool IsValueResultOperator(int32_t code) noexcept { return OperatorRowOf(code).family == OperatorFamily::kValue; }

bool IsTruthResultOperator(int32_t code) noexcept { return OperatorRowOf(code).family == OperatorFamily::kTruth; }

bool IsCompoundOperator(int32_t code) noexcept { return OperatorRowOf(code).family == OperatorFamily::kCompound; }

int32_t PlainOperatorOf(int32_t code) noexcept { return IsCompoundOperator(code) ? OperatorRowOf(code).plain : code; }

}  // namespace orbenta
