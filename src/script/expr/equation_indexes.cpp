// The index tuple of an indexed element, for an array-element assignment.

#include <cstdlib>
#include <string>

#include "script/expr/equation_item.h"
#include "script/expr/literal_values.h"
#include "script/values/variable_item.h"

namespace orbenta {

namespace {

// The leading decimal int of a text, as the C library reads it: blanks, a
// sign, digits; 0 when it starts with none. Values beyond the int range are
// held at its ends.
int32_t LeadingInt(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

std::vector<int32_t> EquationItem::EvaluateIndexes(const ElementSequence& indexes) {
  std::vector<int32_t> tuple;
  tuple.reserve(indexes.size());
  for (const std::unique_ptr<EquationElement>& index : indexes) {
    int32_t value = 0;
    if (index && index->items) {
      const std::unique_ptr<VariableItem> item = CalcFunc(index->items.get());
      if (item) value = LeadingInt(LiteralText(*item));
    }
    tuple.push_back(value);
  }
  return tuple;
}

}  // namespace orbenta
