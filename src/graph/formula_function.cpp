/*
 * Computes a formula's y for one x at a time and counts the samples. Evaluate goes through
 * EvaluateInto, which compiles the formula on first use, runs it under a failure capture and
 * leaves either a number or null in y. The record is held by reference, so it must outlive this
 * object.
 */
#include "graph/formula_function.h"

#include <cmath>
#include <exception>

#include "number/number_record.h"
#include "script/builtins/builtin_call.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/machine_number.h"
#include "script/values/variable_item.h"

namespace orbenta::graph {

FormulaFunction::FormulaFunction(const GraphRecord& record) : record_(record) {}

bool FormulaFunction::Drawable() const { return record_.equation && record_.equation->elements; }

std::unique_ptr<XNumber> FormulaFunction::Evaluate(const XNumber& x) {
  std::unique_ptr<XNumber> y;
  EvaluateInto(x, y);
  return y;
}

void FormulaFunction::EvaluateInto(const XNumber& x, std::unique_ptr<XNumber>& y) {
  if (!Drawable()) {
    y.reset();
    return;
  }
  ++samples_;
  capture_.Clear();
  BoundFormula::Value value;
  {
    const platform::ScopedFailureCapture capture(capture_);
    try {
      // A constructor that throws leaves bound_ empty, so the next sample tries again.
      if (!bound_) bound_ = std::make_unique<BoundFormula>(*record_.equation, record_.variable);
      value = bound_->At(x);
    } catch (const std::exception& error) {
      capture_.Fail(error.what());
    }
  }
  if (capture_.Failed()) {
    if (firstError_.empty()) firstError_ = capture_.Text();
    y.reset();
    return;
  }
  if (value.held) {
    // An infinite or NaN double gives no value but is no error: firstError_ stays as it is.
    if (value.number.kind == __xnDoubleNumber && !std::isfinite(value.number.real)) {
      y.reset();
      return;
    }
    // A number held from an earlier sample takes the value: nothing is allocated.
    if (y) {
      y->extremeOnOverflow = 0;
      y->marked = 0;
    } else {
      y = std::make_unique<XNumber>();
    }
    value.number.AssignTo(*y);
  } else {
    const XNumber* number = NumberOfItem(value.item.get());
    if (number == nullptr || number->marked != 0 ||
        (number->kind == __xnDoubleNumber && !std::isfinite(number->fNumber))) {
      y.reset();
      return;
    }
    y = std::make_unique<XNumber>(*number);
  }
  // Reached only with a number in y, so a count of 0 means no sample gave one.
  ++valued_;
}

}  // namespace orbenta::graph
