// The entries of the expression evaluation: a statement, condition,
// returned value or list runs its machine program (machine_program.h), a
// list its program gives back is reduced into its formula (list_formula.cpp),
// and a formula definition is stored as written.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "number/number_record.h"
#include "platform/stack_room.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/run/list_evaluation_seam.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/run/variable_change.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/name_ids.h"
#include "script/values/type_errors.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// An evaluation goes one bracket level deeper only with this much stack left;
// the parser's nesting limit keeps ordinary expressions far from it.
constexpr size_t kEvaluationStackReserve = 64 * 1024;

inline void Trace(const char* text) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  if (__builtin_expect(trace.Enabled(), 0)) trace.Write(text);
}

}  // namespace

std::atomic<ListEvaluation> expr_detail::gListEvaluation{nullptr};

void InstallListEvaluation(ListEvaluation evaluation) noexcept {
  expr_detail::gListEvaluation.store(evaluation, std::memory_order_release);
}

namespace {

// A reduction of a list nested this deep would leave the thread too little stack.
void CheckStackRoom(EquationItem& expression) {
  if (platform::StackRoomBytes() >= kEvaluationStackReserve) return;
  ReportValueError(ValueError::kNestedTooDeeply);
  expression.SetError(kEquationNestedTooDeeply);
  throw EvaluationAbandoned("expression nested too deeply");
}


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
         !compiled->machineCalls && RunMachineProgram<ProgramRun::kList>(expression, *compiled, value))) {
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
    if (RunMachineProgram<ProgramRun::kList>(expression, *compiled, value, &slow)) {
      Trace("EquationItem: CalcFunc(.): finish");
      return EvalValue::Held(value.number, value.name, value.tokenPosition);
    }
    if (slow.value) return std::move(*slow.value);
    if (slow.stopped) return stop();
  }
  // Given back by its program (a list that cannot be computed, a stop, too
  // little stack), or a list with missing elements, which has none.
  return ReducedListValue(expression, *compiled, use, stopped);
}

}  // namespace

EvalValue EvaluateList(EquationItem& expression, const EquationElementList& list, bool* roomFound, ValueUse use) {
  return EvaluateListOrStop(expression, list, roomFound, use, nullptr);
}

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
    if (RunMachineProgram<kLoop ? ProgramRun::kLoop : ProgramRun::kWhole>(expression, program, value, &slow))
        [[likely]] {
      return ProgramEnd::kValue;
    }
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
    if (RunMachineProgram<kLoop ? ProgramRun::kLoop : ProgramRun::kWhole>(expression, program, value)) [[likely]] {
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
    return RunMachineProgram<ProgramRun::kWhole>(expression, program, value) ? ProgramEnd::kValue
                                                                             : ProgramEnd::kGivenBack;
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

// CalcEquation's evaluation, with its value as the evaluation holds it; of
// `list` when given (what EquationItem::ListToEvaluate gave). `use` says
// whether the value is read.
EvalValue EvaluateExpression(EquationItem& expression, const EquationElementList* list = nullptr,
                             ValueUse use = ValueUse::kRead) {
  if (list == nullptr && InstalledListEvaluation() == nullptr) [[likely]] {
    if (const CompiledList* program = WholeProgram(expression)) return ProgramValue(expression, *program, use);
    if (expression.TakeFirstPackedEvaluation()) return EvaluateFirst(expression, use);
  }
  return EvaluateWhole(expression, list, use);
}

}  // namespace

std::unique_ptr<VariableItem> CalcEquation(EquationItem& expression) {
  return EvaluateExpression(expression).TakeItem();
}

namespace {

constinit thread_local uint64_t tTextsAppended = 0;

// The lines of the trace log the reduction writes for a whole statement
// `t = t + "text"` whose variable holds a text.
void TraceTextAppend() {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  const auto write = [&trace](std::initializer_list<const char*> lines) {
    for (const char* line : lines) trace.Write(line);
  };
  write({"EquationItem: CalcEquation: init", "EquationItem: CalcEquation: start", "EquationItem: CalcFunc(.): init",
         "EquationItem: CalcFunc(.): init values", "EquationItem: CalcFunc(.): execution",
         "EquationItem: CalcFunc(..) : init", "EquationItem: CalcFunc(..) : init values"});
  TraceVariableFetch();
  TraceLiteralFetch();
  write({"EquationItem: CalcFunc(..) : calc expression", "EquationItem: CalcFunc(..) : calc values",
         "EquationItem: CalcFunc(..) : finish", "EquationItem: CalcFunc(.): del useless values",
         "EquationItem: CalcFunc(.): execution", "EquationItem: CalcFunc(..) : init",
         "EquationItem: CalcFunc(..) : init values"});
  TraceVariableFetch();
  TraceVariableChange(nullptr, MachineNumber{}, MachineNumber{});
  write({"EquationItem: CalcFunc(.): del useless values", "EquationItem: CalcFunc(.): finish",
         "EquationItem: CalcEquation: finish"});
}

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

namespace {

// The assignment of an evaluation's value to a record.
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
// A stop leaves the record empty.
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

namespace {

// The condition test of an evaluation's value.
bool ValueHolds(EvalValue& value) {
  if (!value.held) {
    const std::unique_ptr<VariableItem> item = value.TakeItem();
    return item != nullptr && item->value != nullptr && (*item->value != 0);
  }
  return MachineNumberHolds(value.number);
}

}  // namespace

namespace {

// Whether a condition holds whose program's run ended so.
bool ProgramEndHolds(ProgramEnd end, EquationItem& condition, const CompiledList& program,
                     const MachineValue& machine, EvalValue& value) {
  switch (end) {
    case ProgramEnd::kValue:
      return MachineNumberHolds(machine.number);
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

}  // namespace

template <EvaluationRun kRun>
void CalcStatement(EquationItem& statement, std::string* shown, const CompiledList* program) {
  if constexpr (kRun == EvaluationRun::kAlone) {
    if (shown == nullptr) [[likely]] return RunStatement(statement, nullptr);
    RunStatement(statement, shown);
  } else if constexpr (kRun == EvaluationRun::kLoop) {
    if (program == nullptr) program = WholeProgram(statement);
    if (program == nullptr) return RunStatement(statement, shown);
    if (program->machineCalls) return RunLoopProgramStatement<true>(statement, *program, shown);
    RunLoopProgramStatement<false>(statement, *program, shown);
  } else {
    MachineValue value;
    EvalValue slowValue;
    if (RunSlowProgram<true>(statement, *program, value, slowValue, ValueUse::kDropped) != ProgramEnd::kGivenBack) {
      return;
    }
    EvaluateWhole(statement, program->list, ValueUse::kDropped);
  }
}

template void CalcStatement<EvaluationRun::kAlone>(EquationItem&, std::string*, const CompiledList*);
template void CalcStatement<EvaluationRun::kLoop>(EquationItem&, std::string*, const CompiledList*);
template void CalcStatement<EvaluationRun::kLoopSlow>(EquationItem&, std::string*, const CompiledList*);

template <EvaluationRun kRun>
bool CalcCondition(EquationItem& condition, const CompiledList* program) {
  if constexpr (kRun == EvaluationRun::kAlone) {
    if (InstalledListEvaluation() == nullptr) [[likely]] {
      if (const CompiledList* whole = WholeProgram(condition)) return ProgramConditionHolds(condition, *whole);
    }
    EvalValue value = EvaluateExpression(condition);
    return ValueHolds(value);
  } else if constexpr (kRun == EvaluationRun::kLoop) {
    if (program == nullptr) program = WholeProgram(condition);
    if (program == nullptr) return CalcCondition(condition);
    return ProgramConditionHolds<true>(condition, *program);
  } else {
    MachineValue machine;
    EvalValue value;
    return ProgramEndHolds(RunSlowProgram<true>(condition, *program, machine, value, ValueUse::kRead), condition,
                           *program, machine, value);
  }
}

template bool CalcCondition<EvaluationRun::kAlone>(EquationItem&, const CompiledList*);
template bool CalcCondition<EvaluationRun::kLoop>(EquationItem&, const CompiledList*);
template bool CalcCondition<EvaluationRun::kLoopSlow>(EquationItem&, const CompiledList*);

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

// CalcResult in a loop of a value whose whole list is the program.
std::unique_ptr<XVariable> ProgramReturnValue(EquationItem& value, const CompiledList& program, HeldResult* held) {
  MachineValue machine;
  if (!program.machineCalls) {
    try {
      if (RunMachineProgram<ProgramRun::kLoop>(value, program, machine)) [[likely]] return ReturnedNumber(held, machine);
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

template <EvaluationRun kRun>
std::unique_ptr<XVariable> CalcResult(EquationItem& value, HeldResult* held, const CompiledList* program) {
  static_assert(kRun != EvaluationRun::kLoopSlow);
  if constexpr (kRun == EvaluationRun::kLoop) {
    if (program == nullptr) program = WholeProgram(value);
    if (program != nullptr) return ProgramReturnValue(value, *program, held);
    MachineValue machine;
    if (const CompiledList* lone = LoneOperandList(value)) {
      if (FetchReturnedOperand(value, *lone, machine)) return ReturnedNumber(held, machine);
    }
  }
  EvalValue evaluated = EvaluateExpression(value);
  return ResultOf(evaluated, held);
}

template std::unique_ptr<XVariable> CalcResult<EvaluationRun::kAlone>(EquationItem&, HeldResult*, const CompiledList*);
template std::unique_ptr<XVariable> CalcResult<EvaluationRun::kLoop>(EquationItem&, HeldResult*, const CompiledList*);

}  // namespace orbenta
