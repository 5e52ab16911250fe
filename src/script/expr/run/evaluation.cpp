// Evaluation by priority: an element list is reduced by applying its
// operators, the highest priority first and equal priorities from left to
// right, until one value is left. An expression that cannot be computed
// (unknown variables, variables holding formulas) becomes a formula instead.
//
// The list is only read: what the reduction learns (computed values, used-up
// positions) lives beside it, so a stored expression is evaluated as it
// stands, without a copy, and several threads may evaluate one expression at
// once. The order of the operators, what each operand is and the facts that
// decide whether a list can be computed come from the list's compiled form
// (compiled_lists.h); the neighbours of a position are kept in a linked list.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "number/number_record.h"
#include "platform/message_box.h"
#include "platform/stack_room.h"
#include "runtime/cpu_throttle.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "runtime/slot_buffer.h"
#include "runtime/thread_memo_table.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/run/list_evaluation_seam.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/name_ids.h"
#include "script/values/type_errors.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

// An evaluation goes one bracket level deeper only with this much stack left;
// the parser's nesting limit keeps ordinary expressions far from it.
constexpr size_t kEvaluationStackReserve = 64 * 1024;

inline void Trace(const char* text) {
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

std::atomic<ListEvaluation> expr_detail::gListEvaluation{nullptr};

void InstallListEvaluation(ListEvaluation evaluation) noexcept {
  expr_detail::gListEvaluation.store(evaluation, std::memory_order_release);
}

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
    Trace("EquationItem: CalcFunc(.): execution");
    ThrottleCpu(true);
    // A statement of a hundred thousand operators takes seconds: a stop ends
    // it between two steps.
    if (RunStopRequested()) return Stop();
    Apply(position, computable);
    if (Stopped()) return;
    Trace("EquationItem: CalcFunc(.): del useless values");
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

// A reduction of a list nested this deep would leave the thread too little stack.
void CheckStackRoom(EquationItem& expression) {
  if (platform::StackRoomBytes() >= kEvaluationStackReserve) return;
  ReportValueError(ValueError::kNestedTooDeeply);
  expression.SetError(kEquationNestedTooDeeply);
  throw EvaluationAbandoned("expression nested too deeply");
}

EvalValue Conclude(EquationItem& expression, const CompiledList& compiled, Reduction& reduction);

}  // namespace

namespace {

// EvaluateList; with `stopped`, a stop sets it and gives no value instead of
// the exception.
EvalValue EvaluateListOrStop(EquationItem& expression, const EquationElementList& list, bool* roomFound,
                             ValueUse use, bool* stopped) {
  if (!list.items) return {};
  Trace("EquationItem: CalcFunc(.): init");
  const ElementSequence& elements = *list.items;
  if (elements.empty() || !elements.front()) return {};
  if (roomFound == nullptr || !*roomFound) {
    CheckStackRoom(expression);
    if (roomFound != nullptr) *roomFound = true;
  }
  const auto stop = [stopped]() -> EvalValue {
    if (stopped == nullptr) throw EvaluationAbandoned("the run is stopped");
    *stopped = true;
    return {};
  };
  // A list of a hundred thousand elements takes tens of milliseconds to
  // compile and as long to lay out for its reduction: a stop ends it before
  // and while it is compiled, as it ends the reduction before its first step.
  if (elements.size() > 1 && RunStopRequested()) return stop();
  std::optional<ListForm> form;
  try {
    form.emplace(expression, list);
  } catch (const CompileStopped&) {
    return stop();
  }
  const ListForm& compiled = *form;

  // A formula definition: &name = expression.
  if (compiled->formulaDefinition) {
    if (elements.size() < 3 || !elements[1] || elements[1]->kind != kElementVariable || elements[1]->name.empty() ||
        !elements[2] || elements[2]->codes.empty() || elements[2]->codes.front() != kOperatorAssign) {
      return {};
    }
    FormulaPtr formula = NewFormula();
    formula->elements = std::make_unique<EquationElementList>();
    formula->elements->items = std::make_unique<ElementSequence>();
    for (size_t i = 3; i < elements.size(); ++i) {
      if (elements[i]) formula->elements->Append(std::make_unique<EquationElement>(*elements[i]));
    }
    const std::string& text = expression.text;
    const size_t assign = text.find('=');
    if (assign != std::string::npos) {
      const size_t end = text.find(';', assign + 1);
      formula->text = text.substr(assign + 1, end == std::string::npos ? std::string::npos : end - assign - 1);
    }
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->SetFormula(std::move(formula));
    SetVariable(expression, elements[1]->name, *item);
    return EvalValue::Of(std::move(item));
  }
  // A list that is no expression (compiled_lists.h): a syntax error, with
  // nothing evaluated.
  if (compiled->illFormed) [[unlikely]] {
    Trace("EquationItem: CalcFunc(.): init values");
    expression.SetError(kEquationSyntaxError);
    Trace("EquationItem: CalcFunc(.): finish");
    return {};
  }
  if (const ListEvaluation standIn = InstalledListEvaluation()) [[unlikely]] {
    return standIn(expression, *compiled, use, stopped);
  }

  // One operand: its value.
  if (elements.size() == 1) {
    EquationElement& only = *elements.front();
    if (only.GetOperatorCode() != 0) return {};
    // A machine number straight from the compiled operand (the signs are
    // the element's negate mark alone), or a call of a built-in on its
    // machine path (a user function's is fetched below).
    MachineValue value;
    if (FetchLoneOperand(expression, *compiled, value) ||
        (compiled->operands.front().kind == OperandForm::kCall && compiled->machineSuits &&
         !compiled->machineCalls && RunMachineList(expression, *compiled, value))) {
      return EvalValue::Held(value.number, value.name, value.tokenPosition);
    }
    Operand operand;
    operand.element = &only;
    operand.compiled = &compiled->operands.front();
    return FetchOperand(expression, operand, nullptr);
  }

  Trace("EquationItem: CalcFunc(.): init values");
  if (RunStopRequested()) return stop();
  if (compiled->machineSuits) {
    MachineValue value;
    SlowValue slow;
    slow.use = use;
    if (RunMachineList(expression, *compiled, value, &slow)) {
      Trace("EquationItem: CalcFunc(.): finish");
      return EvalValue::Held(value.number, value.name, value.tokenPosition);
    }
    if (slow.value) return std::move(*slow.value);
    if (slow.stopped) return stop();
  }
  // Given back by its program (a list that cannot be computed, a stop, too
  // little stack), or a list with missing elements, which has none: the
  // reduction defers what it cannot apply into the formula.
  const bool computable = IsComputable(expression, *compiled);
  Reduction reduction(expression, elements, *compiled, use);
  reduction.StopQuietly(stopped);
  reduction.Run(computable);
  if (reduction.Stopped()) return {};
  return Conclude(expression, *compiled, reduction);
}

}  // namespace

EvalValue EvaluateList(EquationItem& expression, const EquationElementList& list, bool* roomFound, ValueUse use) {
  return EvaluateListOrStop(expression, list, roomFound, use, nullptr);
}

EvalValue DeferredListValue(EquationItem& expression, const CompiledList& compiled, size_t deferred,
                            std::span<ProgramPosition> values, ValueUse use, bool computable, bool* stopped) {
  Reduction reduction(expression, *compiled.list->items, compiled, use);
  reduction.StopQuietly(stopped);
  reduction.DeferFrom(deferred, values, computable);
  if (reduction.Stopped()) return {};
  return Conclude(expression, compiled, reduction);
}

namespace {

// The list's value once its reduction has run.
EvalValue Conclude(EquationItem& expression, const CompiledList& compiled, Reduction& reduction) {
  const ElementSequence& elements = *compiled.list->items;
  if (reduction.LeftoverOperands() != (reduction.AllApplied() ? 1 : 0)) {
    // Operands without an operator between them ("sin(x) 2").
    expression.SetError(kEquationSyntaxError);
    Trace("EquationItem: CalcFunc(.): finish");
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
  Trace("EquationItem: CalcFunc(.): finish");
  return answer;
}

}  // namespace

bool LoneMachineValue(EquationItem& expression, const EquationElementList& list, const CompiledList& form,
                      bool* roomFound, MachineValue& value) {
  if (form.list != &list || form.operands.size() != 1 || InstalledListEvaluation() != nullptr) return false;
  // Too little room on the stack: EvaluateList reports it.
  if (roomFound == nullptr || !*roomFound) {
    if (platform::StackRoomBytes() < kEvaluationStackReserve) return false;
    if (roomFound != nullptr) *roomFound = true;
  }
  if (__builtin_expect(!Tracing(), 1)) return FetchLoneOperand(expression, form, value);
  TraceLog::Hold hold(expr_detail::ExpressionTraceLog());
  Trace("EquationItem: CalcFunc(.): init");
  if (FetchLoneOperand(expression, form, value)) return true;
  hold.Drop();
  return false;
}

std::unique_ptr<VariableItem> CalcList(EquationItem& expression, const EquationElementList* list) {
  if (list == nullptr) throw std::bad_alloc();
  return EvaluateList(expression, *list).TakeItem();
}

// What an evaluation does with an exception it caught: a failed allocation
// and exceptions of no standard kind go on, an abandoned evaluation ends
// quietly, any other failure is shown in a message box.
void AnswerEvaluationException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

namespace {

enum class ProgramEnd {
  kValue,      // ran to its end: `value` is the list's value
  kGivenBack,  // nothing changed: the reduction evaluates the list
  kFailed,     // an exception or a stop ended it, answered as the evaluation answers it: no value
  kSlow,       // it went on in place: `slowValue` holds the list's value
};

// A whole expression's program with a slow value: kSlow with `slowValue`
// the list's value where the machine numbers could not take a step (`use`
// the value's). With `kLoop`, a statement, condition or `return` of a loop
// of statements, which has looked at the stop and the stack's room and
// turned the throttle.
template <bool kLoop>
[[gnu::always_inline]] inline ProgramEnd RunSlowProgramHere(EquationItem& expression, const CompiledList& program,
                                                            MachineValue& value, EvalValue& slowValue, ValueUse use) {
  try {
    SlowValue slow;
    slow.use = use;
    const bool ran = kLoop ? (program.machineCalls ? RunStatementCallingList(expression, program, value, slow)
                                                   : RunStatementMachineList(expression, program, value, &slow))
                           : RunWholeMachineList(expression, program, value, &slow);
    if (ran) [[likely]] return ProgramEnd::kValue;
    if (slow.stopped) return ProgramEnd::kFailed;
    if (!slow.value) return ProgramEnd::kGivenBack;
    slowValue = std::move(*slow.value);
    return ProgramEnd::kSlow;
  } catch (...) {
    AnswerEvaluationException();
    return ProgramEnd::kFailed;
  }
}
template <bool kLoop>
[[gnu::noinline]] ProgramEnd RunSlowProgram(EquationItem& expression, const CompiledList& program, MachineValue& value,
                                            EvalValue& slowValue, ValueUse use) {
  return RunSlowProgramHere<kLoop>(expression, program, value, slowValue, use);
}

// A whole expression's program, as RunSlowProgramHere leaves it. One that
// calls no user function runs first on the machine numbers alone, and only
// where they cannot take a step again with a slow value.
template <bool kLoop>
[[gnu::always_inline]] inline ProgramEnd RunProgramHere(EquationItem& expression, const CompiledList& program,
                                                        MachineValue& value, EvalValue& slowValue,
                                                        ValueUse use = ValueUse::kRead) {
  if (program.machineCalls) return RunSlowProgramHere<kLoop>(expression, program, value, slowValue, use);
  try {
    if (kLoop ? RunStatementMachineList(expression, program, value) : RunWholeMachineList(expression, program, value))
        [[likely]] {
      return ProgramEnd::kValue;
    }
  } catch (...) {
    AnswerEvaluationException();
    return ProgramEnd::kFailed;
  }
  return RunSlowProgram<kLoop>(expression, program, value, slowValue, use);
}
template <bool kLoop = false>
[[gnu::noinline]] ProgramEnd RunProgram(EquationItem& expression, const CompiledList& program, MachineValue& value,
                                        EvalValue& slowValue, ValueUse use = ValueUse::kRead) {
  return RunProgramHere<kLoop>(expression, program, value, slowValue, use);
}

// EvaluateExpression's evaluation on the general path; `once`, when given,
// a list built for this evaluation alone, which it reduces.
EvalValue EvaluateWhole(EquationItem& expression, const EquationElementList* list, ValueUse use = ValueUse::kRead,
                        std::unique_ptr<EquationElementList> once = nullptr) {
  Trace("EquationItem: CalcEquation: init");
  try {
    if (list == nullptr) list = once != nullptr ? once.get() : expression.ListToEvaluate(once);
    if (list == nullptr) return {};
    Trace("EquationItem: CalcEquation: start");
    bool stopped = false;
    EvalValue result = EvaluateListOrStop(expression, *list, nullptr, use, &stopped);
    if (stopped) return {};
    // A tree built for this evaluation goes now: a variable's name the value
    // carries must not point into it.
    if (once != nullptr && result.held && result.name != nullptr) result.name = &InternedName(*result.name);
    Trace("EquationItem: CalcEquation: finish");
    return result;
  } catch (...) {
    AnswerEvaluationException();
    return {};
  }
}

// The first evaluation of a frozen expression whose tree is only packed
// (EquationItem::TakeFirstPackedEvaluation): the program of a flat list
// runs read from the block (StraightProgram), without building the tree.
// kGivenBack where there is none or it gives its list back: the list is
// then built for this evaluation alone.
ProgramEnd RunStraight(EquationItem& expression, MachineValue& value) {
  StraightProgram program;
  if (!program.Read(expression.elements)) return ProgramEnd::kGivenBack;
  try {
    return RunStraightProgram(expression, program, value) ? ProgramEnd::kValue : ProgramEnd::kGivenBack;
  } catch (...) {
    AnswerEvaluationException();
    return ProgramEnd::kFailed;
  }
}

// EvaluateExpression at the first evaluation of a packed tree.
[[gnu::noinline]] EvalValue EvaluateFirst(EquationItem& expression, ValueUse use) {
  MachineValue value;
  switch (RunStraight(expression, value)) {
    case ProgramEnd::kValue:
      return EvalValue::Held(value.number, value.name, value.tokenPosition);
    case ProgramEnd::kFailed:
      return {};
    case ProgramEnd::kSlow:  // not without a slow value
    case ProgramEnd::kGivenBack:
      break;
  }
  std::unique_ptr<EquationElementList> once = expression.elements.BuildOnceUnlessStopped();
  if (once == nullptr) return {};
  return EvaluateWhole(expression, nullptr, use, std::move(once));
}

// EvaluateExpression of a whole program.
[[gnu::always_inline]] inline EvalValue ProgramValue(EquationItem& expression, const CompiledList& program,
                                                     ValueUse use) {
  MachineValue value;
  EvalValue slowValue;
  switch (program.machineCalls ? RunProgram(expression, program, value, slowValue, use)
                               : RunProgramHere<false>(expression, program, value, slowValue, use)) {
    case ProgramEnd::kValue:
      return EvalValue::Held(value.number, value.name, value.tokenPosition);
    case ProgramEnd::kSlow:
      return slowValue;
    case ProgramEnd::kFailed:
      return {};
    case ProgramEnd::kGivenBack:
      break;
  }
  return EvaluateWhole(expression, program.list, use);
}

}  // namespace

EvalValue EvaluateExpression(EquationItem& expression, const EquationElementList* list, ValueUse use) {
  if (list == nullptr && InstalledListEvaluation() == nullptr) [[likely]] {
    if (const CompiledList* program = WholeProgram(expression)) return ProgramValue(expression, *program, use);
    if (expression.TakeFirstPackedEvaluation()) return EvaluateFirst(expression, use);
  }
  return EvaluateWhole(expression, list, use);
}

std::unique_ptr<VariableItem> CalcEquation(EquationItem& expression) {
  return EvaluateExpression(expression).TakeItem();
}

namespace {

constinit thread_local uint64_t tTextsAppended = 0;

// `t = t + "x"` with t a text variable, written without signs: the text is
// appended to t's text where it stands, as copying t out and the joined
// text back in would leave it. False, with nothing done, for
// anything else.
bool AppendsTextInPlace(EquationItem& expression, const EquationElementList& list) {
  if (!list.items) return false;
  const ElementSequence& e = *list.items;
  if (e.size() != 5 || !e[0] || !e[1] || !e[2] || !e[3] || !e[4]) return false;
  const EquationElement& target = *e[0];
  const EquationElement& added = *e[4];
  // Most statements of five elements add no text literal: asked first, and
  // of a number held alone without making its record.
  MachineNumber number;
  int32_t tokenPosition = 0;
  if (added.kind != kElementLiteral || added.value.Machine(number, tokenPosition)) return false;
  const VariableItem* literal = added.value.get();
  if (literal == nullptr || literal->kind != kItemValue || !literal->value || literal->value->kind != kValueText ||
      !literal->value->text) {
    return false;
  }
  const auto isOperator = [](const EquationElement& element, int32_t code) {
    return element.kind == kElementOperator && element.codes.size() == 1 && element.codes.front() == code;
  };
  if (target.kind != kElementVariable || target.name.empty() || target.negate != 0 ||
      !isOperator(*e[1], kOperatorAssign) || e[2]->kind != kElementVariable || e[2]->name != target.name ||
      e[2]->negate != 0 || !isOperator(*e[3], kOperatorAdd) || added.negate != 0 || RunStopRequested()) {
    return false;
  }
  const CompiledExpression* form = &list == expression.elements.Built() ? FormForEvaluation(expression) : nullptr;
  const NameId id = form != nullptr ? form->Root()->operands.front().id : InternName(target.name);
  if (AppendVariableText(expression, id, target.name, *literal->value->text) != VariableTable::Access::kDone) {
    return false;
  }
  if (__builtin_expect(Tracing(), 0)) TraceTextAppend();
  ++tTextsAppended;
  return true;
}

}  // namespace

namespace {

// The text of a statement's value that the trace log's line of the
// statement shows, where `shown` asks for it.
void ShowValue(EvalValue& value, std::string* shown) {
  if (shown == nullptr || !value) return;
  const std::unique_ptr<VariableItem> item = value.TakeItem();
  if (item && item->value) item->value->GetValue(*shown);
}
void ShowHeld(const MachineValue& value, std::string* shown) {
  if (shown == nullptr) return;
  EvalValue held = EvalValue::Held(value.number, value.name, value.tokenPosition);
  ShowValue(held, shown);
}

// The text of the variable a text was appended to, as the assignment's value.
void ShowAppended(EquationItem& expression, const EquationElementList& list, std::string* shown) {
  if (shown == nullptr) return;
  if (const std::unique_ptr<VariableItem> item = FindVariable(expression, (*list.items)[0]->name);
      item && item->value) {
    item->value->GetValue(*shown);
  }
}

// Whether a program's run ended the statement, its value shown; false
// where the list is to be reduced.
bool ProgramEnded(ProgramEnd end, const MachineValue& value, EvalValue& slowValue, std::string* shown) {
  switch (end) {
    case ProgramEnd::kValue:
      ShowHeld(value, shown);
      return true;
    case ProgramEnd::kSlow:
      ShowValue(slowValue, shown);
      return true;
    case ProgramEnd::kFailed:
      return true;
    case ProgramEnd::kGivenBack:
      break;
  }
  return false;
}

// CalcStatement; with `shown`, the value is read (not given to the
// variable it is stored into) and its text put there.
[[gnu::always_inline]] inline void RunStatement(EquationItem& statement, std::string* shown) {
  const ValueUse use = shown != nullptr ? ValueUse::kRead : ValueUse::kDropped;
  if (InstalledListEvaluation() != nullptr) [[unlikely]] {
    EvalValue value = EvaluateWhole(statement, nullptr, use);
    return ShowValue(value, shown);
  }
  MachineValue value;
  EvalValue slowValue;
  if (const CompiledList* program = WholeProgram(statement)) {
    if (program->appendsText && AppendsTextInPlace(statement, *program->list)) {
      return ShowAppended(statement, *program->list, shown);
    }
    const ProgramEnd end = program->machineCalls ? RunProgram(statement, *program, value, slowValue, use)
                                                 : RunProgramHere<false>(statement, *program, value, slowValue, use);
    if (ProgramEnded(end, value, slowValue, shown)) return;
    EvalValue whole = EvaluateWhole(statement, program->list, use);
    return ShowValue(whole, shown);
  }
  std::unique_ptr<EquationElementList> once;
  const EquationElementList* list = nullptr;
  if (statement.TakeFirstPackedEvaluation()) {
    if (ProgramEnded(RunStraight(statement, value), value, slowValue, shown)) return;
    once = statement.elements.BuildOnceUnlessStopped();
    if (once == nullptr) return;
    list = once.get();
  } else {
    list = statement.ListToEvaluate(once);
  }
  if (list != nullptr && AppendsTextInPlace(statement, *list)) {
    return ShowAppended(statement, *list, shown);
  }
  EvalValue reduced = EvaluateExpression(statement, list, use);
  ShowValue(reduced, shown);
}

}  // namespace

void CalcStatement(EquationItem& statement) { RunStatement(statement, nullptr); }

void CalcStatementShowing(EquationItem& statement, std::string& shown) { RunStatement(statement, &shown); }

namespace {

// CalcInto's assignment of an evaluation's value.
bool AssignValue(EvalValue& value, XVariable& target) {
  if (!value.held) {
    const std::unique_ptr<VariableItem> item = value.TakeItem();
    if (item == nullptr || item->value == nullptr) return false;
    target = *item->value;
    return true;
  }
  // XVariable's assignment from the record of a held number.
  if (RunStopRequested()) return true;
  target.kind = kValueNumber;
  if (!target.number) target.number = std::make_unique<XNumber>();
  value.number.AssignTo(*target.number);
  target.tokenPosition = value.tokenPosition;
  if (value.name != nullptr) target.name = *value.name;
  if (target.nameRef) target.name = *target.nameRef;
  return true;
}

// The kept text of a variable's name a function's value carries back: the
// name met last on this thread is at hand, the text deciding.
const std::string* KeptNameOf(const std::string& name) {
  thread_local const std::string* lastName = nullptr;
  thread_local const std::string* lastKept = nullptr;
  if (&name != lastName || *lastKept != name) {
    lastKept = &InternedName(name);
    lastName = &name;
  }
  return lastKept;
}

}  // namespace

bool CalcInto(EquationItem& expression, XVariable& target) {
  EvalValue value = EvaluateExpression(expression);
  return AssignValue(value, target);
}

namespace {

// A returned machine number handed back held. A value read from a variable
// carries the variable's name, as the record would: the kept text of it,
// since the name's text lives with the function, which may go before the
// caller is done with the value.
void Hold(HeldResult& held, const MachineNumber& number, const std::string* name, int32_t tokenPosition) {
  held.set = true;
  held.number = number;
  held.tokenPosition = tokenPosition;
  held.name = name != nullptr ? KeptNameOf(*name) : nullptr;
}

// CalcResult's value of an evaluation: held where it may be, else a record.
// A stop leaves the record empty, as CalcInto leaves it.
std::unique_ptr<XVariable> ResultOf(EvalValue& value, HeldResult* held) {
  if (held != nullptr && value.held && !RunStopRequested()) {
    Hold(*held, value.number, value.name, value.tokenPosition);
    return nullptr;
  }
  auto result = std::make_unique<XVariable>();
  AssignValue(value, *result);
  return result;
}

}  // namespace

std::unique_ptr<XVariable> CalcResult(EquationItem& expression, HeldResult* held) {
  EvalValue value = EvaluateExpression(expression);
  return ResultOf(value, held);
}

namespace {

// The condition test of a number value (XVariable::operator!=(0)): false
// while the run is being stopped; a NaN differs from 0.
bool NumberHolds(const MachineNumber& number) { return MachineNumberHolds(number); }

// The condition test of an evaluation's value.
bool ValueHolds(EvalValue& value) {
  if (!value.held) {
    const std::unique_ptr<VariableItem> item = value.TakeItem();
    return item != nullptr && item->value != nullptr && (*item->value != 0);
  }
  return NumberHolds(value.number);
}

}  // namespace

namespace {

// Whether a condition holds whose program's run ended so.
bool ProgramEndHolds(ProgramEnd end, EquationItem& condition, const CompiledList& program,
                     const MachineValue& machine, EvalValue& value) {
  switch (end) {
    case ProgramEnd::kValue:
      return NumberHolds(machine.number);
    case ProgramEnd::kFailed:
      return false;
    case ProgramEnd::kSlow:
      break;
    case ProgramEnd::kGivenBack:
      value = EvaluateWhole(condition, program.list);
      break;
  }
  return ValueHolds(value);
}

// CalcCondition of a whole program; with `kLoop`, as RunProgramHere takes it.
template <bool kLoop = false>
bool ProgramConditionHolds(EquationItem& condition, const CompiledList& program) {
  MachineValue machine;
  EvalValue value;
  return ProgramEndHolds(program.machineCalls ? RunProgram<kLoop>(condition, program, machine, value)
                                             : RunProgramHere<kLoop>(condition, program, machine, value),
                         condition, program, machine, value);
}

}  // namespace

bool CalcCondition(EquationItem& condition) {
  if (InstalledListEvaluation() == nullptr) [[likely]] {
    if (const CompiledList* program = WholeProgram(condition)) return ProgramConditionHolds(condition, *program);
  }
  EvalValue value = EvaluateExpression(condition);
  return ValueHolds(value);
}

uint64_t TextsAppendedInPlace() noexcept { return tTextsAppended; }

bool LoopStatementsFit() {
  // The programs' own frames and their reserve above the loop's.
  constexpr size_t kLoopFrames = 16 * 1024;
  return platform::StackRoomBytes() >= kEvaluationStackReserve + kLoopFrames;
}

namespace {

// CalcStatement of a loop's statement whose whole list is a program, as
// RunStatement runs it; with `shown` as there.
template <bool kCalls>
void RunLoopProgramStatement(EquationItem& statement, const CompiledList& program, std::string* shown) {
  if (program.appendsText && AppendsTextInPlace(statement, *program.list)) {
    return ShowAppended(statement, *program.list, shown);
  }
  const ValueUse use = shown != nullptr ? ValueUse::kRead : ValueUse::kDropped;
  MachineValue value;
  EvalValue slowValue;
  const ProgramEnd end = kCalls ? RunProgramHere<true>(statement, program, value, slowValue, use)
                                : RunProgram<true>(statement, program, value, slowValue, use);
  if (ProgramEnded(end, value, slowValue, shown)) return;
  EvalValue whole = EvaluateWhole(statement, program.list, use);
  ShowValue(whole, shown);
}

void RunInLoop(EquationItem& statement, std::string* shown) {
  const CompiledList* program = WholeProgram(statement);
  if (program == nullptr) {
    if (shown == nullptr) return CalcStatement(statement);
    return RunStatement(statement, shown);
  }
  if (program->machineCalls) return RunLoopProgramStatement<true>(statement, *program, shown);
  RunLoopProgramStatement<false>(statement, *program, shown);
}

}  // namespace

void RunLoopStatementAside(EquationItem& statement) { RunInLoop(statement, nullptr); }

void RunLoopStatementCalling(EquationItem& statement, const CompiledList& program) {
  // RunLoopProgramStatement without a value to show.
  if (program.appendsText && AppendsTextInPlace(statement, *program.list)) return;
  MachineValue value;
  EvalValue slowValue;
  if (RunSlowProgramHere<true>(statement, program, value, slowValue, ValueUse::kDropped) != ProgramEnd::kGivenBack) {
    return;
  }
  EvaluateWhole(statement, program.list, ValueUse::kDropped);
}

void RunLoopStatementSlow(EquationItem& statement, const CompiledList& program) {
  MachineValue value;
  EvalValue slowValue;
  if (RunSlowProgram<true>(statement, program, value, slowValue, ValueUse::kDropped) != ProgramEnd::kGivenBack) return;
  EvaluateWhole(statement, program.list, ValueUse::kDropped);
}

void RunLoopStatementShowing(EquationItem& statement, std::string& shown) { RunInLoop(statement, &shown); }

bool LoopConditionHoldsAside(EquationItem& condition) {
  const CompiledList* program = WholeProgram(condition);
  if (program == nullptr) return CalcCondition(condition);
  return ProgramConditionHolds<true>(condition, *program);
}

bool LoopConditionHoldsCalling(EquationItem& condition, const CompiledList& program) {
  return ProgramConditionHolds<true>(condition, program);
}

bool LoopConditionHoldsSlow(EquationItem& condition, const CompiledList& program) {
  MachineValue machine;
  EvalValue value;
  return ProgramEndHolds(RunSlowProgram<true>(condition, program, machine, value, ValueUse::kRead), condition, program,
                         machine, value);
}

namespace {

// The compiled list of a whole frozen expression of one element whose form
// is kept, when that element is a literal or a variable (`return n`).
const CompiledList* LoneOperandList(const EquationItem& expression) {
  if (expression.frozenSerial == 0) return nullptr;
  const CompiledExpression* form = CompiledForm(expression);
  const EquationElementList* list = expression.elements.Built();
  if (form == nullptr || list == nullptr || !list->items || list->items->size() != 1) return nullptr;
  const CompiledList* root = form->Root();
  if (root == nullptr || root->list != list || root->operands.size() != 1) return nullptr;
  return root;
}

// FetchLoneOperand of a returned value, with the lines of the trace log
// its evaluation writes around the fetch; none where nothing is fetched.
bool FetchReturnedOperand(EquationItem& value, const CompiledList& lone, MachineValue& machine) {
  if (__builtin_expect(!Tracing(), 1)) return FetchLoneOperand(value, lone, machine);
  TraceLog::Hold hold(expr_detail::ExpressionTraceLog());
  Trace("EquationItem: CalcEquation: init");
  Trace("EquationItem: CalcEquation: start");
  Trace("EquationItem: CalcFunc(.): init");
  if (FetchLoneOperand(value, lone, machine)) {
    Trace("EquationItem: CalcEquation: finish");
    return true;
  }
  hold.Drop();
  return false;
}

// A returned machine number, held where the caller takes it so and the run
// goes on; else its record (empty once the run is stopped).
std::unique_ptr<XVariable> ReturnedNumber(HeldResult* held, const MachineValue& value) {
  if (RunStopRequested()) return std::make_unique<XVariable>();
  if (held != nullptr) {
    Hold(*held, value.number, value.name, value.tokenPosition);
    return nullptr;
  }
  EvalValue evaluated = EvalValue::Held(value.number, value.name, value.tokenPosition);
  return ResultOf(evaluated, held);
}

// LoopReturnValue of a value whose whole list is the program.
std::unique_ptr<XVariable> ProgramReturnValue(EquationItem& value, const CompiledList& program, HeldResult* held) {
  MachineValue machine;
  if (!program.machineCalls) {
    try {
      if (RunStatementMachineList(value, program, machine)) [[likely]] return ReturnedNumber(held, machine);
    } catch (...) {
      AnswerEvaluationException();
      return std::make_unique<XVariable>();
    }
  }
  EvalValue evaluated;
  switch (program.machineCalls ? RunSlowProgramHere<true>(value, program, machine, evaluated, ValueUse::kRead)
                               : RunSlowProgram<true>(value, program, machine, evaluated, ValueUse::kRead)) {
    case ProgramEnd::kValue:
      return ReturnedNumber(held, machine);
    case ProgramEnd::kSlow:
      return ResultOf(evaluated, held);
    case ProgramEnd::kFailed:
      return std::make_unique<XVariable>();
    case ProgramEnd::kGivenBack:
      break;
  }
  evaluated = EvaluateWhole(value, program.list);
  return ResultOf(evaluated, held);
}

}  // namespace

std::unique_ptr<XVariable> LoopReturnValue(EquationItem& value, HeldResult* held, const CompiledList* carried) {
  const CompiledList* program = carried == nullptr ? WholeProgram(value) : carried;
  if (program != nullptr) return ProgramReturnValue(value, *program, held);
  MachineValue machine;
  if (const CompiledList* lone = LoneOperandList(value)) {
    if (FetchReturnedOperand(value, *lone, machine)) return ReturnedNumber(held, machine);
  }
  return CalcResult(value, held);
}

}  // namespace orbenta
