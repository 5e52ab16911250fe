// The formula of a list that cannot be computed: the list is reduced by
// applying its operators in their compiled order (the highest priority
// first, equal priorities from left to right) where they can be applied, and
// deferring the others into the formula (unknown variables, variables
// holding formulas). A machine program hands over the list where one of its
// steps found no value (DeferredListValue), an evaluation a list its program
// gave back (ReducedListValue).
//
// The list is only read: what the reduction learns (computed values, used-up
// positions) lives beside it, so a stored expression is reduced as it
// stands, without a copy, and several threads may reduce one expression at
// once. The order of the operators, what each operand is and the facts that
// decide whether a list can be computed come from the list's compiled form
// (compiled_lists.h); the neighbours of a position are kept in a linked list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "runtime/cpu_throttle.h"
#include "runtime/run_control.h"
#include "runtime/slot_buffer.h"
#include "runtime/thread_memo_table.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"

namespace orbenta {

namespace {

inline void TraceReduction(const char* text) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  if (__builtin_expect(trace.Enabled(), 0)) trace.Write(text);
}

bool IsOperand(const EquationElement& element) { return element.kind != kElementOperator; }

// The operators of one operand: "!" before it, "++" and "--" after it (x++)
// or before it (++x).
bool IsUnaryCode(int32_t code) {
  return code == kOperatorNot || code == kOperatorIncrement || code == kOperatorDecrement;
}

// ---- Whether a list can be computed ----------------------------------------------------------

// The facts of a list that its names decide, read now: whether a name is
// known, and whether a known variable holds a formula. `lasting` is cleared
// when a name was answered by no table (a constant, or nothing).
bool ReadComputable(const EquationItem& expression, const CompiledList& compiled, bool& lasting) {
  bool knownVariables = false;
  bool formulaVariables = false;
  lasting = true;
  for (const FactName& name : compiled.names) {
    if (knownVariables && formulaVariables) break;
    int32_t kind = kItemValue;
    bool inTable = false;
    if (FindVariableKind(expression, name.id, *name.text, kind, inTable)) {
      knownVariables = true;
      if (name.variable && kind == kItemFormula) formulaVariables = true;
    }
    if (!inTable) lasting = false;
  }
  return ((knownVariables || compiled.literals || (compiled.assignment && compiled.callListSize == 0 && compiled.calls)) &&
          !formulaVariables) ||
         (formulaVariables && knownVariables && compiled.calcFunctions);
}

// Whether a list of a frozen expression can be computed, kept per thread
// between its evaluations while the tables its names are looked up in keep
// their shapes (the names they hold with the kinds of their items).
struct ComputableMemo {
  const CompiledList* list = nullptr;
  uint64_t serial = 0;
  NamesStamp stamp;
  bool computable = false;
};
constexpr size_t kComputableMemos = 256;
constinit thread_local ThreadMemoTable<ComputableMemo, kComputableMemos> tComputableMemos;

}  // namespace

bool IsComputable(const EquationItem& expression, const CompiledList& compiled) {
  bool lasting = false;
  if (compiled.serial == 0) return ReadComputable(expression, compiled, lasting);
  const NamesStamp stamp = CurrentNamesStamp(expression.scope);
  ComputableMemo& memo = tComputableMemos.Slot(reinterpret_cast<uintptr_t>(&compiled) / alignof(CompiledList));
  if (memo.list == &compiled && memo.serial == compiled.serial && memo.stamp == stamp) return memo.computable;
  const bool computable = ReadComputable(expression, compiled, lasting);
  if (lasting) memo = ComputableMemo{&compiled, compiled.serial, stamp, computable};
  return computable;
}

namespace {

// ---- The reduction of one level ---------------------------------------------------------------

class Reduction {
 public:
  Reduction(EquationItem& expression, const ElementSequence& elements, const CompiledList& compiled,
            ValueUse use = ValueUse::kRead)
      : expression_(expression), e_(elements), compiled_(compiled), slots_(elements.size()), use_(use) {
    // The positions still in play, linked to their neighbours; a missing
    // element is out of play from the start.
    int previous = -1;
    for (size_t i = 0; i < e_.size(); ++i) {
      if (!e_[i]) {
        slots_[i].consumed = true;
        continue;
      }
      slots_[i].prev = previous;
      if (previous >= 0) slots_[static_cast<size_t>(previous)].next = static_cast<int>(i);
      previous = static_cast<int>(i);
    }
  }

  // Applies or defers every operator, in the compiled order. `computable`
  // false defers them all.
  void Run(bool computable) {
    for (const uint32_t position : compiled_.order) {
      Step(position, computable);
      if (Stopped()) return;
    }
  }

  // A stop ends the reduction by an exception, or, where `stopped` is given,
  // sets it and ends the reduction at once: a caller that takes a stop so
  // spares a stopped recursion an exception at every level.
  void StopQuietly(bool* stopped) { stopped_ = stopped; }
  bool Stopped() const { return stopped_ != nullptr && *stopped_; }

  // Goes on from the step `deferred`, which found an operand without a
  // value: the steps before it applied, taking their positions out of play
  // as they do here, and the positions still in play hold `values`. That
  // step is deferred, the others apply or defer (`computable` false defers
  // them all). With `deferred` the number of steps every step applied.
  void DeferFrom(size_t deferred, std::span<ProgramPosition> values, bool computable) {
    int32_t code = 0;
    int left = -1;
    int right = -1;
    for (size_t k = 0; k < deferred; ++k) {
      Sides(compiled_.order[k], code, left, right);
      if (left >= 0 && right >= 0) Consume(static_cast<size_t>(right), false);
      Consume(compiled_.order[k], false);
    }
    for (ProgramPosition& value : values) {
      Slot& slot = slots_[static_cast<size_t>(value.position)];
      if (slot.consumed) continue;
      slot.value = std::move(value.value);
      slot.fetched = value.fetched;
    }
    if (deferred == compiled_.order.size()) return;
    Sides(compiled_.order[deferred], code, left, right);
    Defer(compiled_.order[deferred], code, left, right);
    for (size_t k = deferred + 1; k < compiled_.order.size() && !Stopped(); ++k) {
      Step(compiled_.order[k], computable);
    }
  }

  bool AllApplied() const { return allApplied_; }
  // The target of an assignment whose value was deferred; -1 when none.
  int Target() const { return target_; }

  // Operands left standing: one when the list was one expression.
  int LeftoverOperands() const {
    int count = 0;
    for (size_t i = 0; i < e_.size(); ++i) {
      if (!slots_[i].consumed && IsOperand(*e_[i]) && static_cast<int>(i) != target_) ++count;
    }
    return count;
  }

  // The value of a list whose operators were all applied: a copy of the last
  // position holding a computed value. A held number and a plain text move:
  // the reduction ends here, and their copies would be themselves; the copy
  // takes an extreme number over.
  EvalValue Value() {
    for (size_t i = e_.size(); i-- > 0;) {
      if (slots_[i].consumed || !slots_[i].value) continue;
      if (slots_[i].value.held || slots_[i].fetched || IsPlainTextItem(slots_[i].value.item.get())) {
        return std::move(slots_[i].value);
      }
      return slots_[i].value.Taken();
    }
    return {};
  }

  // The formula of the deferred positions, in list order.
  FormulaPtr Formula();

 private:
  struct Slot {
    EvalValue value;  // the value computed for this position
    // `value` is the operand's own, fetched by a machine program before it
    // deferred a step: taken by the operand's fetch, dropped where the
    // operator defers.
    bool fetched = false;
    int prev = -1;                        // the neighbours still in play
    int next = -1;
    bool consumed = false;  // used up: out of play
    bool keep = false;      // part of the formula the reduction returns
  };

  void Step(size_t position, bool computable) {
    TraceReduction("EquationItem: CalcFunc(.): execution");
    ThrottleCpu(true);
    // A statement of a hundred thousand operators takes seconds: a stop ends
    // it between two steps.
    if (RunStopRequested()) return Stop();
    Apply(position, computable);
    if (Stopped()) return;
    TraceReduction("EquationItem: CalcFunc(.): del useless values");
  }

  void Stop() {
    if (stopped_ == nullptr) throw EvaluationAbandoned("the run is stopped");
    *stopped_ = true;
  }

  // The operand next to `position` that the operator would take; -1 when the
  // neighbour in play is missing or is an operator.
  int Neighbour(int neighbour) const {
    if (neighbour < 0 || !IsOperand(*e_[static_cast<size_t>(neighbour)])) return -1;
    return neighbour;
  }

  // The operand at a position as the operator application takes it. The
  // prefixes written right before it belong to its own value.
  Operand OperandAt(int position) {
    Operand operand;
    const auto p = static_cast<size_t>(position);
    operand.element = e_[p].get();
    operand.compiled = &compiled_.operands[p];
    if (slots_[p].fetched) {
      operand.taken = &slots_[p].value;
      return operand;
    }
    if (slots_[p].value) operand.held = &slots_[p].value;
    if (operand.held == nullptr && p > 0 && e_[p - 1] && e_[p - 1]->kind == kElementOperator) {
      operand.prefixes = e_[p - 1]->TrailingCodes();
    }
    return operand;
  }

  // The operator's code and the operands it takes; -1 for none.
  void Sides(size_t position, int32_t& code, int& left, int& right) const {
    code = e_[position]->codes.front();
    left = Neighbour(slots_[position].prev);
    right = Neighbour(slots_[position].next);
    const bool postfix = (code == kOperatorIncrement || code == kOperatorDecrement) && left >= 0;
    if (code == kOperatorNot || ((code == kOperatorIncrement || code == kOperatorDecrement) && !postfix)) left = -1;
    if (postfix) right = -1;
  }

  void Apply(size_t position, bool computable) {
    int32_t code = 0;
    int left = -1;
    int right = -1;
    Sides(position, code, left, right);
    const bool operandsExist = IsUnaryCode(code) ? (left >= 0 || right >= 0) : (left >= 0 && right >= 0);

    EvalValue value;
    if (operandsExist && computable) {
      const Operand leftOperand = left >= 0 ? OperandAt(left) : Operand{};
      const Operand rightOperand = right >= 0 ? OperandAt(right) : Operand{};
      OperandsFound found;
      // The last operator gives the list's value.
      const ValueUse use = position == compiled_.order.back() ? use_ : ValueUse::kRead;
      value = ApplyOperator(expression_, left >= 0 ? &leftOperand : nullptr, right >= 0 ? &rightOperand : nullptr,
                            code, found, use);
      if (found.stopped) return Stop();
    }

    if (value) {
      // The operand that carries the value on: the left one, or the single
      // operand of a unary operator.
      const int keeper = left >= 0 ? left : right;
      slots_[static_cast<size_t>(keeper)].value = std::move(value);
      slots_[static_cast<size_t>(keeper)].fetched = false;
      if (left >= 0 && right >= 0) Consume(static_cast<size_t>(right), false);
      Consume(position, false);
      return;
    }
    Defer(position, code, left, right);
  }

  // The operator deferred into the formula, with its operands.
  void Defer(size_t position, int32_t code, int left, int right) {
    allApplied_ = false;
    if (code == kOperatorAssign) {
      if (left >= 0 && target_ < 0 && !slots_[static_cast<size_t>(left)].value) target_ = left;
      if (right >= 0) Consume(static_cast<size_t>(right), true);
      return;  // the "=" itself stays out of the formula
    }
    if (left >= 0) Consume(static_cast<size_t>(left), true);
    if (right >= 0) Consume(static_cast<size_t>(right), true);
    Consume(position, true);
  }

  // Takes a position out of play.
  void Consume(size_t position, bool keep) {
    Slot& slot = slots_[position];
    slot.consumed = true;
    slot.keep = keep;
    if (!keep || slot.fetched) slot.value = EvalValue{};
    slot.fetched = false;
    if (slot.prev >= 0) slots_[static_cast<size_t>(slot.prev)].next = slot.next;
    if (slot.next >= 0) slots_[static_cast<size_t>(slot.next)].prev = slot.prev;
  }

  EquationItem& expression_;
  const ElementSequence& e_;
  const CompiledList& compiled_;
  // Enough for nearly every statement on the stack.
  static constexpr size_t kSlotsInPlace = 8;
  SlotBuffer<Slot, kSlotsInPlace> slots_;
  ValueUse use_;  // whether the list's value is read
  bool* stopped_ = nullptr;
  bool allApplied_ = true;
  int target_ = -1;
};

// A copy of an operand for a formula with prefix codes applied that the
// formula leaves no operator to carry: "-" as a negate mark, "!" as a block
// of its own, the code written last innermost.
std::unique_ptr<EquationElement> WithPrefixes(std::unique_ptr<EquationElement> operand,
                                              std::span<const int32_t> prefixes) {
  for (auto code = prefixes.rbegin(); code != prefixes.rend(); ++code) {
    if (*code == kOperatorSubtract) {
      operand->negate ^= 1;
    } else if (*code == kOperatorNot) {
      auto block = std::make_unique<EquationElement>();
      block->kind = kElementBlock;
      block->items = std::make_unique<EquationElementList>();
      auto notElement = std::make_unique<EquationElement>();
      notElement->kind = kElementOperator;
      notElement->codes.push_back(kOperatorNot);
      block->items->Append(std::move(notElement));
      block->items->Append(std::move(operand));
      operand = std::move(block);
    }
  }
  return operand;
}

FormulaPtr Reduction::Formula() {
  FormulaPtr formula = NewFormula();
  for (size_t i = 0; i < e_.size(); ++i) {
    const EquationElement* element = e_[i].get();
    if (element == nullptr || !slots_[i].keep || !slots_[i].consumed) continue;
    element->copyMark = 1;
    std::unique_ptr<EquationElement> copy;
    // A kept value becomes part of the formula as an item.
    if (slots_[i].value.held) slots_[i].value = EvalValue::Of(slots_[i].value.TakeItem());
    VariableItem* computed = slots_[i].value.item.get();
    if (computed != nullptr && computed->kind == kItemFormula && computed->formula) {
      // A part that was itself left a formula stands in brackets.
      copy = std::make_unique<EquationElement>();
      copy->kind = kElementBlock;
      copy->items = std::make_unique<EquationElementList>();
      copy->items->items = std::make_unique<ElementSequence>();
      if (computed->formula->elements && computed->formula->elements->items) {
        *copy->items->items = CopySequence(*computed->formula->elements->items);
      }
    } else if (computed != nullptr) {
      auto value = std::make_unique<VariableItem>();
      value->Copy(*computed);
      copy = LiteralElement(std::move(value));
    } else {
      copy = std::make_unique<EquationElement>(*element);
      copy->result.reset();
      // The prefixes of an operand whose operator stays out of the formula
      // (the "=" of a deferred assignment) go with the operand.
      const EquationElement* before = i > 0 ? e_[i - 1].get() : nullptr;
      if (IsOperand(*element) && before != nullptr && before->kind == kElementOperator &&
          !(slots_[i - 1].keep && slots_[i - 1].consumed)) {
        copy = WithPrefixes(std::move(copy), before->TrailingCodes());
      }
    }
    // An operator whose right operand stands as its computed value keeps no
    // prefixes: the value has them already.
    if (element->kind == kElementOperator && copy->codes.size() > 1 && i + 1 < e_.size() && slots_[i + 1].value) {
      copy->codes.resize(1);
    }
    element->copyMark = 0;
    formula->elements->Append(std::move(copy));
  }
  return formula;
}

// The list's value once its reduction has run.
EvalValue Conclude(EquationItem& expression, const CompiledList& compiled, Reduction& reduction) {
  const ElementSequence& elements = *compiled.list->items;
  if (reduction.LeftoverOperands() != (reduction.AllApplied() ? 1 : 0)) {
    // Operands without an operator between them: only a list with missing
    // elements comes this far with them (CompiledList::illFormed).
    expression.SetError(kEquationSyntaxError);
    TraceReduction("EquationItem: CalcFunc(.): finish");
    return {};
  }

  EvalValue answer;
  if (reduction.AllApplied()) {
    answer = reduction.Value();
    if (!answer) throw std::bad_alloc();
  } else {
    auto item = std::make_unique<VariableItem>();
    item->kind = kItemFormula;
    item->formula = reduction.Formula();
    if (reduction.Target() >= 0 && !RunStopRequested()) {
      const auto target = static_cast<size_t>(reduction.Target());
      StoreAssignment(expression, *elements[target], false, *item, &compiled.operands[target]);
    }
    answer = EvalValue::Of(std::move(item));
  }
  TraceReduction("EquationItem: CalcFunc(.): finish");
  return answer;
}

}  // namespace

EvalValue DeferredListValue(EquationItem& expression, const CompiledList& compiled, size_t deferred,
                            std::span<ProgramPosition> values, ValueUse use, bool computable, bool* stopped) {
  Reduction reduction(expression, *compiled.list->items, compiled, use);
  reduction.StopQuietly(stopped);
  reduction.DeferFrom(deferred, values, computable);
  if (reduction.Stopped()) return {};
  return Conclude(expression, compiled, reduction);
}

EvalValue ReducedListValue(EquationItem& expression, const CompiledList& compiled, ValueUse use, bool* stopped) {
  const bool computable = IsComputable(expression, compiled);
  Reduction reduction(expression, *compiled.list->items, compiled, use);
  reduction.StopQuietly(stopped);
  reduction.Run(computable);
  if (reduction.Stopped()) return {};
  return Conclude(expression, compiled, reduction);
}

}  // namespace orbenta
