#include "graph/formula_function.h"

#include <cmath>
#include <exception>

#include "number/number_record.h"
#include "script/builtins/builtin_call.h"
#include "script/expr/equation_item.h"
#include "script/values/variable_item.h"

namespace orbenta::graph {

FormulaFunction::FormulaFunction(const GraphRecord& record) : record_(record) {}

bool FormulaFunction::Drawable() const { return record_.equation && record_.equation->elements; }

std::unique_ptr<XNumber> FormulaFunction::Evaluate(const XNumber& x) {
  if (!Drawable()) return nullptr;
  ++samples_;
  capture_.Clear();
  std::unique_ptr<VariableItem> item;
  {
    const platform::ScopedFailureCapture capture(capture_);
    try {
      item = record_.equation->CalcValue(record_.variable, x);
    } catch (const std::exception& error) {
      capture_.Fail(error.what());
    }
  }
  if (capture_.Failed()) {
    if (firstError_.empty()) firstError_ = capture_.Text();
    return nullptr;
  }
  const XNumber* number = NumberOfItem(item.get());
  if (number == nullptr || number->marked != 0) return nullptr;
  if (number->kind == __xnDoubleNumber && !std::isfinite(number->fNumber)) return nullptr;
  ++valued_;
  return std::make_unique<XNumber>(*number);
}

}  // namespace orbenta::graph
