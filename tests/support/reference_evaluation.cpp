#include "support/reference_evaluation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "runtime/cpu_throttle.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/run/list_evaluation_seam.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/interp/script_library.h"
#include "script/values/variable_item.h"
#include "support/reference_body_walk.h"

namespace orbenta::test {
namespace {

void Trace(const char* text) {
  TraceLog& trace = GlobalTraceLog();
  if (trace.Enabled()) trace.Write(text);
}

bool IsOperand(const EquationElement& element) { return element.kind != kElementOperator; }

// A list reduced by its operators in their compiled order (the highest
// priority first, equal ones from the left), each applied to value items
// by the operator application, the operand it leaves standing holding the
// value. From the first operator that gives no value (from the first
// operator of a list that cannot be computed) the engine's reduction builds
// the list's formula, as for every list.
class Reduction {
 public:
  Reduction(EquationItem& expression, const CompiledList& compiled, ValueUse use, bool* stopped)
      : expression_(expression),
        compiled_(compiled),
        elements_(*compiled.list->items),
        use_(use),
        stopped_(stopped),
        positions_(elements_.size()) {
    int previous = -1;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      if (!elements_[i]) {
        positions_[i].out = true;
        continue;
      }
      positions_[i].prev = previous;
      if (previous >= 0) positions_[static_cast<std::size_t>(previous)].next = static_cast<int>(i);
      previous = static_cast<int>(i);
    }
  }

  EvalValue Run() {
    if (elements_.size() == 1) {
      EquationElement& only = *elements_.front();
      if (only.GetOperatorCode() != 0) return {};
      Operand operand;
      operand.element = &only;
      return AsItem(FetchOperand(expression_, operand, nullptr));
    }
    Trace("EquationItem: CalcFunc(.): init values");
    if (RunStopRequested()) return Stop();
    computable_ = IsComputable(expression_, compiled_);
    const std::vector<uint32_t>& order = compiled_.order;
    for (std::size_t step = 0; step < order.size(); ++step) {
      Trace("EquationItem: CalcFunc(.): execution");
      ThrottleCpu(true);
      if (RunStopRequested()) return Stop();
      const int position = static_cast<int>(order[step]);
      const int32_t code = elements_[order[step]]->codes.front();
      int left = OperandNear(At(position).prev);
      int right = OperandNear(At(position).next);
      const bool stepCode = code == kOperatorIncrement || code == kOperatorDecrement;
      const bool postfix = stepCode && left >= 0;
      if (code == kOperatorNot || (stepCode && !postfix)) left = -1;
      if (postfix) right = -1;
      const bool unary = code == kOperatorNot || stepCode;
      EvalValue value;
      if (computable_ && (unary ? (left >= 0 || right >= 0) : (left >= 0 && right >= 0))) {
        const Operand leftOperand = left >= 0 ? OperandAt(left) : Operand{};
        const Operand rightOperand = right >= 0 ? OperandAt(right) : Operand{};
        OperandsFound found;
        value = ApplyOperator(expression_, left >= 0 ? &leftOperand : nullptr, right >= 0 ? &rightOperand : nullptr,
                              code, found, step + 1 == order.size() ? use_ : ValueUse::kRead);
        if (found.stopped) return Stop();
      }
      Trace("EquationItem: CalcFunc(.): del useless values");
      if (!value) return Finish(step);
      At(left >= 0 ? left : right).value = AsItem(std::move(value));
      if (left >= 0 && right >= 0) Remove(right);
      Remove(position);
    }
    return Finish(order.size());
  }

 private:
  struct Position {
    EvalValue value;  // what an operator computed for it
    int prev = -1;    // the neighbours still in play
    int next = -1;
    bool out = false;
  };

  static EvalValue AsItem(EvalValue value) { return EvalValue::Of(value.TakeItem()); }

  Position& At(int position) { return positions_[static_cast<std::size_t>(position)]; }

  EvalValue Stop() {
    if (stopped_ == nullptr) throw EvaluationAbandoned("the run is stopped");
    *stopped_ = true;
    return {};
  }

  int OperandNear(int neighbour) const {
    return neighbour >= 0 && IsOperand(*elements_[static_cast<std::size_t>(neighbour)]) ? neighbour : -1;
  }

  // The operand's computed value, or the operand itself with the prefix
  // codes written right before it.
  Operand OperandAt(int position) {
    Operand operand;
    const auto p = static_cast<std::size_t>(position);
    operand.element = elements_[p].get();
    if (positions_[p].value) {
      operand.computed = positions_[p].value.item.get();
    } else if (p > 0 && elements_[p - 1] && elements_[p - 1]->kind == kElementOperator) {
      operand.prefixes = elements_[p - 1]->TrailingCodes();
    }
    return operand;
  }

  void Remove(int position) {
    Position& removed = At(position);
    removed.out = true;
    removed.value = EvalValue{};
    if (removed.prev >= 0) At(removed.prev).next = removed.next;
    if (removed.next >= 0) At(removed.next).prev = removed.prev;
  }

  // The list's value once the steps before `step` applied and `step`
  // (when there is one) gave no value: the values in play go to the
  // engine's reduction, which defers that step into the formula, goes on
  // (deferring every step of a list that cannot be computed), and gives the
  // value or the formula.
  EvalValue Finish(std::size_t step) {
    std::vector<ProgramPosition> values;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      if (positions_[i].out || !positions_[i].value) continue;
      ProgramPosition& value = values.emplace_back();
      value.position = static_cast<int>(i);
      value.value = std::move(positions_[i].value);
    }
    return DeferredListValue(expression_, compiled_, step, values, use_, computable_, stopped_);
  }

  EquationItem& expression_;
  const CompiledList& compiled_;
  const ElementSequence& elements_;
  ValueUse use_;
  bool* stopped_;
  bool computable_ = true;
  std::vector<Position> positions_;
};

EvalValue EvaluateReferenceList(EquationItem& expression, const CompiledList& list, ValueUse use, bool* stopped) {
  return Reduction(expression, list, use, stopped).Run();
}

}  // namespace

void UseEvaluation(Evaluation evaluation) {
  const bool reference = evaluation == Evaluation::kReference;
  InstallListEvaluation(reference ? &EvaluateReferenceList : nullptr);
  SetReferenceBodyWalk(reference ? &WalkBody : nullptr);
}

Evaluation CurrentEvaluation() {
  return InstalledListEvaluation() != nullptr ? Evaluation::kReference : Evaluation::kCompiled;
}

}  // namespace orbenta::test
