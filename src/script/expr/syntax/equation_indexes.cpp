// The index tuple of an indexed element, for an array-element assignment.

#include <string>

#include "runtime/number_text.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/literal_values.h"
#include "script/values/variable_item.h"

namespace orbenta {

// The tuple has one entry per index, in order. A null index, one without a sub-list, or an
// evaluation that returns nothing gives 0 instead of shortening the tuple. Results are converted
// through their text.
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
