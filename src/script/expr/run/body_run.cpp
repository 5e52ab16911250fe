// The loop that runs a body's step list (compile/body_program.h). Calls of
// user functions recurse through the dispatcher, and an `include` statement
// runs the included file's body through the context's callback.

#include "script/expr/run/body_run.h"

#include <optional>
#include <string>
#include <vector>

#include "funclib/xfunclib.h"
#include "platform/failure_capture.h"
#include "runtime/cpu_throttle.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/expr/compile/body_program.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/run/variable_slots.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_item.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

StatementLine::StatementLine(int32_t line, bool writes) : library_(writes ? FuncLibInstance() : nullptr) {
  if (library_ == nullptr) return;
  previous_ = library_->currentLine.load(std::memory_order_relaxed);
  library_->currentLine.store(line, std::memory_order_relaxed);
}

StatementLine::~StatementLine() {
  if (library_ != nullptr) library_->currentLine.store(previous_, std::memory_order_relaxed);
}

namespace {

// What a loop's run of a statement by its program left, evaluated as a
// loop evaluates it; `program` the one the run found.
[[gnu::noinline]] void RunLeftStatement(EquationItem& statement, LoopRun left, const CompiledList* program) {
  switch (left) {
    case LoopRun::kAside:
      CalcStatement<EvaluationRun::kLoop>(statement);
      break;
    case LoopRun::kCalling:
      CalcStatement<EvaluationRun::kLoop>(statement, nullptr, program);
      break;
    case LoopRun::kSlow:
      CalcStatement<EvaluationRun::kLoopSlow>(statement, nullptr, program);
      break;
    default:
      break;
  }
}

// The same of a condition: whether it holds.
[[gnu::noinline]] bool LeftConditionHolds(EquationItem& condition, LoopRun left, const CompiledList* program) {
  switch (left) {
    case LoopRun::kAside:
      return CalcCondition<EvaluationRun::kLoop>(condition);
    case LoopRun::kCalling:
      return CalcCondition<EvaluationRun::kLoop>(condition, program);
    case LoopRun::kSlow:
      return CalcCondition<EvaluationRun::kLoopSlow>(condition, program);
    default:
      return left == LoopRun::kHolds;
  }
}

// RunLeftStatement and LeftConditionHolds where something is left, the
// program read from `program()` only then.
template <typename Program>
[[gnu::always_inline]] inline void FinishStatement(EquationItem& statement, LoopRun run, const Program& program) {
  if (run != LoopRun::kRan) [[unlikely]] RunLeftStatement(statement, run, program());
}

template <typename Program>
[[gnu::always_inline]] inline bool AnswerHolds(EquationItem& condition, LoopRun run, const Program& program) {
  if (run <= LoopRun::kHolds) [[likely]] return run == LoopRun::kHolds;
  return LeftConditionHolds(condition, run, program());
}

// A standing condition run in `window` (StandingConditionHolds), what it
// left evaluated.
[[gnu::always_inline]] inline bool StandingHolds(EquationItem& condition, const CarriedProgram& carried,
                                                 KeptWindow& window, bool framed = false) {
  const LoopRun run = carried.lean ? LeanConditionHolds(condition, *carried.list, window, framed)
                                   : StandingConditionHolds(condition, *carried.list, window);
  return AnswerHolds(condition, run, [&] { return carried.list; });
}

}  // namespace

void RunLoopStatement(EquationItem& statement, const CompiledList* carried) {
  const LoopRun run = RunLoopExpression(statement, carried);
  FinishStatement(statement, run, [&] { return carried; });
}

bool LoopConditionHolds(EquationItem& condition, const CompiledList* carried) {
  const LoopRun run = RunLoopExpression(condition, carried);
  return AnswerHolds(condition, run, [&] { return carried; });
}

void RunStandingStatement(EquationItem& statement, const CompiledList& program) {
  KeptWindow window;
  FinishStatement(statement, RunStandingStatement(statement, program, window), [&] { return &program; });
}

namespace {

// StatementLine for a loop of statements: the line of each statement in
// turn, and the caller's line again when the loop ends.
class LoopLine {
 public:
  explicit LoopLine(bool writes) {
    XFuncLib* library = writes ? FuncLibInstance() : nullptr;
    if (library != nullptr) line_ = &library->currentLine;
    previous_ = line_->load(std::memory_order_relaxed);
  }
  ~LoopLine() { line_->store(previous_, std::memory_order_relaxed); }
  LoopLine(const LoopLine&) = delete;
  LoopLine& operator=(const LoopLine&) = delete;

  void Set(int32_t line) const { line_->store(line, std::memory_order_relaxed); }

 private:
  // The library's line, or, where the loop gives none, one nobody reads.
  std::atomic<int32_t> unread_{0};
  std::atomic<int32_t>* line_ = &unread_;
  int32_t previous_ = 0;
};

// The run's stop as RunControl::StopRequested reads it. The calling
// thread's own stop and failure capture are put in place around whole
// computations and stay while a body runs: whether it has either is looked
// up once.
class StopLook {
 public:
  explicit StopLook(const RunControl& control)
      : stop_(control.stop),
        ownerLooks_(run_detail::tThreadStop != nullptr || platform::ThreadFailureCapture() != nullptr) {}

  [[gnu::always_inline]] bool operator()() const {
    return stop_.load(std::memory_order_relaxed) != 0 || (ownerLooks_ && ThreadStopRequested());
  }

 private:
  const std::atomic<uint8_t>& stop_;
  bool ownerLooks_;
};

// Loop passes are handed to the throttle in batches, counted on each thread.
constexpr uint32_t kPassesPerThrottle = 16;
constinit thread_local uint32_t tPassesToThrottle = kPassesPerThrottle;

[[gnu::always_inline]] inline void CountPass() {
  if (--tPassesToThrottle == 0) [[unlikely]] {
    tPassesToThrottle = kPassesPerThrottle;
    GlobalCpuThrottle().ThrottlePasses(kPassesPerThrottle);
  }
}

// An error the evaluation found (an expression that cannot be reduced) is
// reported like a parse error; the run goes on with the next statement.
void ReportEvaluationError(EquationItem& expression, const ScriptItem& item) {
  if (expression.error != 0) [[unlikely]] {
    ApplicationErrorReporter().ReportExpressionError(expression.error, item.line);
    expression.error = 0;
  }
}

// The value of a function's `return` whose program stands, the expression
// given its line and scope: a machine number goes to `held` (`result` left
// null), any other value to `result`. False, with nothing run, where a lone
// operand's value is no machine number: CalcResult answers then.
[[gnu::always_inline]] inline bool StandingReturn(const BodyStep& step, EquationItem& expression, HeldResult& held,
                                                  std::unique_ptr<XVariable>& result) {
  if (step.returnsLone) {
    MachineValue value;
    if (!FetchLoneOperand(expression, *step.program.list, value, step.program.framed)) return false;
    if (RunStopRequested()) {
      result = std::make_unique<XVariable>();
      return true;
    }
    held.set = true;
    held.number = value.number;
    held.tokenPosition = value.tokenPosition;
    held.name = step.returnedName;
    return true;
  }
  if (!StandingReturnValue(expression, *step.program.list, held, result, step.program.framed)) {
    result = CalcResult<EvaluationRun::kLoop>(expression, &held, step.program.list);
  }
  ReportEvaluationError(expression, *step.item);
  return true;
}

class BodyRun {
 public:
  explicit BodyRun(const BodyRunContext& context)
      : context_(context), trace_(GlobalTraceLog()), stopped_(context.control), scope_(context.scope) {}
  BodyRun(const BodyRun&) = delete;
  BodyRun& operator=(const BodyRun&) = delete;

  // Runs the body's compiled list of steps.
  bool Run(const BodyProgram& program);

 private:
  bool Stopped() const { return stopped_(); }
  bool Parked() const { return context_.control.PauseRequested() && context_.control.ParkWhilePaused(); }
  // CountPass and Parked, with the window closed before the throttle's turn
  // and a pause. ParkWhilePaused answers a stop that comes while paused.
  [[gnu::always_inline]] bool ParkedInWindow(KeptWindow& window) {
    if (--tPassesToThrottle == 0) [[unlikely]] {
      window.Close();
      tPassesToThrottle = kPassesPerThrottle;
      GlobalCpuThrottle().ThrottlePasses(kPassesPerThrottle);
    }
    if (context_.control.PauseRequested()) [[unlikely]] {
      window.Close();
      return context_.control.ParkWhilePaused();
    }
    return false;
  }
  // Evaluates an expression of an item with the item's line and the call's
  // scope: for its value, for its effects only, or for its truth as a
  // condition. An empty part (for (;;), return;) has no value: a false
  // condition.
  // `carried`: the program the step carries for the expression.
  std::unique_ptr<VariableItem> Evaluate(EquationItem* expression, const ScriptItem& item);
  void Execute(EquationItem* expression, const ScriptItem& item, const CarriedProgram& carried = {});
  // `alone`: the carried program runs alone (BodyStep::runsAlone).
  bool Holds(EquationItem* expression, const ScriptItem& item, const CarriedProgram& carried = {},
             bool alone = false);
  // Whether the carried program of a step that runs alone stands for its
  // expression and may run straight now.
  bool Standing(const EquationItem& expression, const CarriedProgram& carried) const {
    return loopLine_ != nullptr && expression.frozenSerial == carried.serial && !trace_.Enabled();
  }
  // The program a step carries for its expression while the expression is
  // frozen as it was when the body compiled; null once it was given another tree.
  static const CompiledList* Carried(const CarriedProgram& carried, const EquationItem& expression) {
    return expression.frozenSerial == carried.serial ? carried.list : nullptr;
  }
  // Before and after an evaluation: the expression takes the line and the
  // scope; an error the evaluation found is reported.
  void Prepare(EquationItem& expression, const ScriptItem& item) const;
  void ReportError(EquationItem& expression, const ScriptItem& item) const;
  std::unique_ptr<VariableItem> EvaluatePart(const ScriptItem& item, std::size_t part);
  // Evaluates a part and releases its value.
  void ExecutePart(const ScriptItem& item, std::size_t part);
  // The value of a function's `return`: a new record, or null
  // with `held` set (CalcResult).
  std::unique_ptr<XVariable> EvaluateResult(const ScriptItem& item, std::size_t part, HeldResult* held);
  bool ConditionHolds(const ScriptItem& item, std::size_t part, const CarriedProgram& carried = {},
                      bool alone = false);
  // EvaluateResult of a `return` met by the compiled list's loop.
  std::unique_ptr<XVariable> LoopResult(const BodyStep& step);
  // LoopResult of a `return` whose program stands, while the loop may run
  // it straight.
  std::unique_ptr<XVariable> StandingResult(const BodyStep& step);
  static std::string ConditionText(const ScriptItem& item) {
    return item.expressions.empty() ? std::string() : item.expressions[0]->text;
  }

  // A `switch` met: its value, and the child it goes in at: the first `case`
  // whose value equals it (numbers only), else the first `default`. The
  // step of the entry, or the step after the switch.
  uint32_t EnterSwitch(ScriptItem& item, uint32_t switchIndex);
  // An `if`'s test, with its line of the trace log.
  bool IfHolds(const BodyStep& step);
  // A `for` met: its first part and its test, with the loop variable's line.
  bool ForEntryHolds(const ScriptItem& item);
  // A pass of a `for` ended: its third part and its test, with the loop
  // variable's line. (The loops that call it look at the stop after it.)
  bool ForPassFollows(const BodyStep& step);
  // ForPassFollows's third part and test: one call where both are
  // programs that run alone.
  bool StepThenTestHolds(const BodyStep& step);
  // A statement met.
  void RunStatement(ScriptItem& item, const CarriedProgram& carried = {});
  // With the lines of the trace log and the statement's value in them.
  [[gnu::noinline]] void RunStatementTraced(ScriptItem& item);
  // The index of the step after `index` of the compiled list, or
  // kReturned where the function's `return` ends the call, or kRefused
  // where an `else` refuses the run.
  static constexpr uint32_t kReturned = UINT32_MAX;
  static constexpr uint32_t kRefused = UINT32_MAX - 1;
  uint32_t RunStep(const BodyStep& step, uint32_t index);
  // RunStep of a step whose programs run alone, or of a statement or a
  // `return` whose program calls user functions, while the loop may run
  // them straight (the loop's paths taken, the trace log not written): a
  // statement, a test, the end of a `for`'s pass or a function's `return`,
  // whose programs stand run them straight and set `index` to the next step.
  // False for any other: RunStep runs it. The programs that run alone take
  // their variables in `window`, left open for the steps after; it is
  // closed before any other.
  bool RunStandingStep(const BodyStep& step, uint32_t& index, KeptWindow& window);
  // A statement whose program stands, run straight with its line, scope and
  // error report; one that runs alone takes its variables in `window`
  // (KeptWindow), which the one that does not finds closed.
  void RunStraight(const BodyStep& step, ScriptItem& item, EquationItem& statement, KeptWindow& window);
  // The same for a statement whose expression has its line and scope
  // already (RunPlainPasses).
  void RunPrepared(const BodyStep& step, ScriptItem& item, EquationItem& statement, KeptWindow& window);
  // A `for` or a `while` met (kFor, kWhile) whose programs run alone, run
  // straight while they stand, in `window`: the `for`'s first part, then
  // the test; whether the loop goes into its first pass; nullopt, with
  // nothing run, where a program no longer stands.
  std::optional<bool> StandingEntryHolds(const BodyStep& step, KeptWindow& window);
  // The end of a loop's pass (kForNext, kLoopTest) whose programs run alone,
  // run straight while they stand, in `window`: whether the loop goes on to
  // another pass; nullopt, with nothing run, where a program no longer
  // stands; `window` is left open where the programs ran. `prepared`: its
  // expressions have their line and scope already.
  std::optional<bool> StandingPassFollows(const BodyStep& step, KeptWindow& window, bool prepared = false);
  // The passes of a loop whose steps all run alone (BodyStep::closesPlainPass)
  // after the pass end at `passEnd` went back to its first step: each step
  // with the looks Run gives it, while their programs stand. The step where
  // Run goes on, or kBroken where a pause or a stop ended the run. The
  // programs take their variables in `window`, Run's.
  static constexpr uint32_t kBroken = UINT32_MAX - 2;
  uint32_t RunPlainPasses(uint32_t passEnd, KeptWindow& window);
  // Meets and runs each statement of a run in turn, as the list's loop
  // meets and runs its steps; returns early once the run is stopped.
  [[gnu::noinline]] void RunStatements(const StatementRun& run);
  void WriteTrace(std::string_view text, std::string_view detail) const {
    if (trace_.Enabled()) trace_.WriteConcat(text, detail);
  }
  // Traces the global variable named before the first "=" of a loop part.
  void TraceLoopVariable(std::string_view format, const std::string& part) const {
    if (trace_.Enabled()) WriteLoopVariable(format, part);
  }
  void WriteLoopVariable(std::string_view format, const std::string& part) const;

  const BodyRunContext& context_;
  TraceLog& trace_;
  const StopLook stopped_;
  FunctionScope* const scope_;
  // The compiled list runs: its loop keeps the statement's line, and where
  // the stack leaves room its statements take the loop's paths.
  const LoopLine* loopLine_ = nullptr;
  const BodyProgram* program_ = nullptr;
  // The child each `switch` of the compiled list went in at, by the switch's index.
  std::vector<uint32_t> switchEntries_;
};

void BodyRun::WriteLoopVariable(std::string_view format, const std::string& part) const {
  std::string name = part.substr(0, part.find('='));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  std::string valueText = "<null>";
  if (!name.empty()) {
    if (std::unique_ptr<XVariable> value = context_.globals.GetValueCopy(name.c_str())) value->GetValue(valueText);
  }
  trace_.WriteFormatted(format, name, valueText);
}

[[gnu::always_inline]] inline void BodyRun::Prepare(EquationItem& expression, const ScriptItem& item) const {
  expression.line = item.line;
  expression.scope = scope_;
}

void BodyRun::ReportError(EquationItem& expression, const ScriptItem& item) const {
  ReportEvaluationError(expression, item);
}

std::unique_ptr<VariableItem> BodyRun::Evaluate(EquationItem* expression, const ScriptItem& item) {
  if (expression == nullptr || !expression->elements) return nullptr;
  Prepare(*expression, item);
  const StatementLine statementLine(item.line, context_.statementLines);
  std::unique_ptr<VariableItem> value = CalcEquation(*expression);
  ReportError(*expression, item);
  return value;
}

[[gnu::always_inline]] inline void BodyRun::Execute(EquationItem* expression, const ScriptItem& item,
                                                   const CarriedProgram& carried) {
  if (expression == nullptr || !expression->elements) return;
  Prepare(*expression, item);
  if (loopLine_ != nullptr) {
    loopLine_->Set(item.line);
    RunLoopStatement(*expression, Carried(carried, *expression));
    ReportError(*expression, item);
    return;
  }
  const StatementLine statementLine(item.line, context_.statementLines);
  CalcStatement(*expression);
  ReportError(*expression, item);
}

[[gnu::always_inline]] inline bool BodyRun::Holds(EquationItem* expression, const ScriptItem& item,
                                                 const CarriedProgram& carried, bool alone) {
  if (alone && expression != nullptr && Standing(*expression, carried)) [[likely]] {
    Prepare(*expression, item);
    loopLine_->Set(item.line);
    bool holds = false;
    {
      KeptWindow window;
      holds = StandingHolds(*expression, carried, window, carried.framed);
    }
    ReportError(*expression, item);
    return holds;
  }
  if (expression == nullptr || !expression->elements) return false;
  Prepare(*expression, item);
  if (loopLine_ != nullptr) {
    loopLine_->Set(item.line);
    const bool holds = LoopConditionHolds(*expression, Carried(carried, *expression));
    ReportError(*expression, item);
    return holds;
  }
  const StatementLine statementLine(item.line, context_.statementLines);
  const bool holds = CalcCondition(*expression);
  ReportError(*expression, item);
  return holds;
}

std::unique_ptr<VariableItem> BodyRun::EvaluatePart(const ScriptItem& item, std::size_t part) {
  if (part >= item.expressions.size()) return nullptr;
  return Evaluate(item.expressions[part].get(), item);
}

std::unique_ptr<XVariable> BodyRun::EvaluateResult(const ScriptItem& item, std::size_t part, HeldResult* held) {
  EquationItem* expression = part < item.expressions.size() ? item.expressions[part].get() : nullptr;
  if (expression == nullptr || !expression->elements) return std::make_unique<XVariable>();
  Prepare(*expression, item);
  const StatementLine statementLine(item.line, context_.statementLines);
  std::unique_ptr<XVariable> result = CalcResult(*expression, held);
  ReportError(*expression, item);
  return result;
}

std::unique_ptr<XVariable> BodyRun::LoopResult(const BodyStep& step) {
  const ScriptItem& item = *step.item;
  EquationItem* expression = item.expressions.empty() ? nullptr : item.expressions[0].get();
  if (expression == nullptr || !expression->elements) return std::make_unique<XVariable>();
  Prepare(*expression, item);
  loopLine_->Set(item.line);
  // A lone operand's list is no program: looked for as any value's.
  std::unique_ptr<XVariable> result = CalcResult<EvaluationRun::kLoop>(
      *expression, *context_.held, step.returnsLone ? nullptr : Carried(step.program, *expression));
  ReportError(*expression, item);
  return result;
}

[[gnu::always_inline]] inline std::unique_ptr<XVariable> BodyRun::StandingResult(const BodyStep& step) {
  const ScriptItem& item = *step.item;
  EquationItem& expression = *item.expressions[0];
  HeldResult* held = *context_.held;
  std::unique_ptr<XVariable> result;
  if (held == nullptr || expression.frozenSerial != step.program.serial) return LoopResult(step);
  Prepare(expression, item);
  loopLine_->Set(item.line);
  // A lone operand's number straight from it, held; a value that is no
  // machine number takes the value's path.
  if (!StandingReturn(step, expression, *held, result)) return LoopResult(step);
  return result;
}

[[gnu::always_inline]] inline void BodyRun::ExecutePart(const ScriptItem& item, std::size_t part) {
  if (part < item.expressions.size()) Execute(item.expressions[part].get(), item);
}

[[gnu::always_inline]] inline bool BodyRun::ConditionHolds(const ScriptItem& item, std::size_t part,
                                                          const CarriedProgram& carried, bool alone) {
  return part < item.expressions.size() && Holds(item.expressions[part].get(), item, carried, alone);
}

bool BodyRun::IfHolds(const BodyStep& step) {
  const ScriptItem& item = *step.item;
  // The line names the condition as it read before its evaluation; its
  // text is copied only while the trace log is written.
  std::optional<std::string> formula;
  if (trace_.Enabled()) formula = ConditionText(item);
  const bool holds = ConditionHolds(item, 0, step.program, step.runsAlone);
  if (trace_.Enabled()) {
    if (!formula) formula = ConditionText(item);
    WriteTrace(holds ? "ScriptLibrary: Start : key if: yes : formula " : "ScriptLibrary: Start : key if: no : formula ",
               *formula);
  }
  return holds;
}

bool BodyRun::ForEntryHolds(const ScriptItem& item) {
  ExecutePart(item, 0);
  const bool holds = ConditionHolds(item, 1);
  if (!item.expressions.empty()) {
    TraceLoopVariable("ScriptLibrary: Start : key for, variable [%]={%}", item.expressions[0]->text);
  }
  return holds;
}

[[gnu::always_inline]] inline bool BodyRun::ForPassFollows(const BodyStep& forStep) {
  const ScriptItem& item = *forStep.item;
  if (!StepThenTestHolds(forStep)) return false;
  if (item.expressions.size() > 2) {
    TraceLoopVariable("ScriptLibrary: Start: key for, change variable of cicle [%]={%}", item.expressions[2]->text);
  }
  return true;
}

[[gnu::always_inline]] inline bool BodyRun::StepThenTestHolds(const BodyStep& forStep) {
  const ScriptItem& item = *forStep.item;
  EquationItem* step = item.expressions.size() > 2 ? item.expressions[2].get() : nullptr;
  EquationItem* test = item.expressions.size() > 1 ? item.expressions[1].get() : nullptr;
  if (loopLine_ == nullptr || step == nullptr || !step->elements || test == nullptr || !test->elements) {
    ExecutePart(item, 2);
    return ConditionHolds(item, 1, forStep.program);
  }
  Prepare(*step, item);
  Prepare(*test, item);
  loopLine_->Set(item.line);
  const CompiledList* stepProgram = Carried(forStep.third, *step);
  const LoopRun stepRun = RunLoopExpression(*step, stepProgram);
  if (stepRun == LoopRun::kRan) [[likely]] {
    const CompiledList* testProgram = Carried(forStep.program, *test);
    const LoopRun testRun = RunLoopExpression(*test, testProgram);
    const bool holds = AnswerHolds(*test, testRun, [&] { return testProgram; });
    ReportError(*test, item);
    return holds;
  }
  FinishStatement(*step, stepRun, [&] { return stepProgram; });
  ReportError(*step, item);
  return Holds(test, item, forStep.program);
}

[[gnu::always_inline]] inline void BodyRun::RunStatement(ScriptItem& item, const CarriedProgram& carried) {
  if (!trace_.Enabled()) {
    Execute(item.expression.get(), item, carried);
    return;
  }
  RunStatementTraced(item);
}

void BodyRun::RunStatementTraced(ScriptItem& item) {
  WriteTrace("ScriptLibrary: Start: Execute ", item.expression ? item.expression->text : "<empty>");
  // The statement takes the path it takes without the log.
  std::string valueText = "<null>";
  EquationItem* expression = item.expression.get();
  if (expression != nullptr && expression->elements) {
    Prepare(*expression, item);
    if (loopLine_ != nullptr) {
      loopLine_->Set(item.line);
      CalcStatement<EvaluationRun::kLoop>(*expression, &valueText);
    } else {
      const StatementLine statementLine(item.line, context_.statementLines);
      CalcStatement(*expression, &valueText);
    }
    ReportError(*expression, item);
  }
  trace_.WriteFormatted("ScriptLibrary: Start: Execute ([%]), value {%}", item.expression ? item.expression->text : "",
                        valueText);
}

uint32_t BodyRun::EnterSwitch(ScriptItem& item, uint32_t switchIndex) {
  WriteTrace("ScriptLibrary: Start : key switch", "");
  const std::unique_ptr<VariableItem> value = EvaluatePart(item, 0);
  std::optional<std::size_t> entry;
  std::optional<std::size_t> fallback;
  for (std::size_t i = 0; i < item.children.size() && !entry; ++i) {
    ScriptItem& child = *item.children[i];
    if (child.Keyword() == kKeywordDefault && !fallback) fallback = i;
    if (child.Keyword() != kKeywordCase) continue;
    const std::unique_ptr<VariableItem> caseValue = EvaluatePart(child, 0);
    if (value && value->value && caseValue && caseValue->value && *value->value == *caseValue->value) entry = i;
    if (Stopped()) break;
  }
  if (!entry) entry = fallback;
  const SwitchTable& table = program_->Switches()[switchIndex];
  if (!entry) return table.end;
  if (switchEntries_.size() <= switchIndex) switchEntries_.resize(program_->Switches().size());
  switchEntries_[switchIndex] = static_cast<uint32_t>(*entry);
  return table.entries[*entry];
}

uint32_t BodyRun::RunStep(const BodyStep& step, uint32_t index) {
  ScriptItem& item = *step.item;
  using Op = BodyStep::Op;
  switch (step.op) {
    case Op::kStatement:
      RunStatement(item, step.program);
      break;
    case Op::kStatements:
      RunStatements(program_->Runs()[step.target]);
      break;
    case Op::kFor:
      if (!ForEntryHolds(item)) return step.target;
      break;
    case Op::kForNext:
      if (ForPassFollows(step)) return step.target;
      break;
    case Op::kWhile:
      WriteTrace("ScriptLibrary: Start : key while", "");
      if (!ConditionHolds(item, 0)) return step.target;
      break;
    case Op::kDo:
      WriteTrace("ScriptLibrary: Start : key do", "");
      break;
    case Op::kLoopTest:
      if (ConditionHolds(item, 0, step.program, step.runsAlone)) return step.target;
      break;
    case Op::kIf:
      if (!IfHolds(step)) return step.target;
      break;
    case Op::kElseIf:
      if (!ConditionHolds(item, 0, step.program, step.runsAlone)) return step.target;
      WriteTrace("ScriptLibrary: Start : key if: yes : formula ", ConditionText(item));
      break;
    case Op::kElse:
    case Op::kNothing:
      break;
    case Op::kElseSkipped:
      WriteTrace("ScriptLibrary: Start : key else", "");
      break;
    case Op::kBreak:
      WriteTrace("ScriptLibrary: Start : key break", "");
      return step.target;
    case Op::kContinue:
    case Op::kJump:
      return step.target;
    case Op::kReturn:
      if (context_.result != nullptr) {
        *context_.result = loopLine_ != nullptr ? LoopResult(step) : EvaluateResult(item, 0, *context_.held);
        WriteTrace("ScriptLibrary: Start : key return", "");
        return kReturned;
      }
      ExecutePart(item, 0);
      WriteTrace("ScriptLibrary: Start : key return", "");
      break;
    case Op::kInclude:
      WriteTrace("ScriptLibrary: Start : key include", "");
      if (item.include != nullptr) context_.runInclude(*item.include);
      break;
    case Op::kSwitch:
      return EnterSwitch(item, step.target);
    case Op::kCase:
      WriteTrace("ScriptLibrary: Start : key case", "");
      break;
    case Op::kRefuse:
      return kRefused;
    case Op::kSeenCheck: {
      const SeenCheck& check = program_->SeenChecks()[step.target];
      if (switchEntries_[check.switchIndex] > check.lastIf) return kRefused;
      break;
    }
  }
  return index + 1;
}

[[gnu::always_inline]] inline void BodyRun::RunStraight(const BodyStep& step, ScriptItem& item,
                                                      EquationItem& statement, KeptWindow& window) {
  Prepare(statement, item);
  RunPrepared(step, item, statement, window);
}

[[gnu::always_inline]] inline void BodyRun::RunPrepared(const BodyStep& step, ScriptItem& item,
                                                      EquationItem& statement, KeptWindow& window) {
  loopLine_->Set(item.line);
  if (step.runsAlone) {
    if (step.program.lean) [[likely]] {
      FinishStatement(statement, RunLeanStatement(statement, *step.program.list, window),
                      [&] { return step.program.list; });
    } else {
      FinishStatement(statement, RunStandingStatement(statement, *step.program.list, window),
                      [&] { return step.program.list; });
    }
  } else {
    // Its calls run outside the window.
    window.Close();
    FinishStatement(statement, RunStandingCallingStatement(statement, *step.program.list, step.program.leanCall),
                    [&] { return step.program.list; });
  }
  ReportError(statement, item);
}

[[gnu::always_inline]] inline bool BodyRun::RunStandingStep(const BodyStep& step, uint32_t& index,
                                                          KeptWindow& window) {
  ScriptItem& item = *step.item;
  // The expressions a step carries programs for stay the item's from the
  // link on: only their trees change.
  switch (step.op) {
    case BodyStep::Op::kStatement: {
      EquationItem& statement = *item.expression;
      if (statement.frozenSerial != step.program.serial) [[unlikely]] return false;
      RunStraight(step, item, statement, window);
      ++index;
      return true;
    }
    case BodyStep::Op::kFor:
    case BodyStep::Op::kWhile: {
      const std::optional<bool> holds = StandingEntryHolds(step, window);
      if (!holds) [[unlikely]] return false;
      index = *holds ? index + 1 : step.target;
      return true;
    }
    case BodyStep::Op::kForNext:
    case BodyStep::Op::kLoopTest: {
      const std::optional<bool> follows = StandingPassFollows(step, window);
      if (!follows) [[unlikely]] return false;
      index = *follows ? step.target : index + 1;
      return true;
    }
    case BodyStep::Op::kIf:
    case BodyStep::Op::kElseIf: {
      EquationItem& test = *item.expressions[0];
      if (test.frozenSerial != step.program.serial) [[unlikely]] return false;
      Prepare(test, item);
      loopLine_->Set(item.line);
      const bool holds = StandingHolds(test, step.program, window, step.program.framed);
      ReportError(test, item);
      index = holds ? index + 1 : step.target;
      return true;
    }
    case BodyStep::Op::kReturn:
      if (context_.result == nullptr) return false;
      window.Close();
      *context_.result = StandingResult(step);
      index = kReturned;
      return true;
    default:
      return false;
  }
}

std::optional<bool> BodyRun::StandingEntryHolds(const BodyStep& step, KeptWindow& window) {
  ScriptItem& item = *step.item;
  const bool isFor = step.op == BodyStep::Op::kFor;
  EquationItem& test = *item.expressions[isFor ? 1 : 0];
  if (test.frozenSerial != step.program.serial ||
      (isFor && item.expressions[0]->frozenSerial != step.third.serial)) [[unlikely]] {
    return std::nullopt;
  }
  if (isFor) {
    EquationItem& first = *item.expressions[0];
    Prepare(first, item);
    loopLine_->Set(item.line);
    if (step.third.lean) {
      FinishStatement(first, RunLeanStatement(first, *step.third.list, window), [&] { return step.third.list; });
    } else {
      FinishStatement(first, RunStandingStatement(first, *step.third.list, window), [&] { return step.third.list; });
    }
    ReportError(first, item);
  } else {
    WriteTrace("ScriptLibrary: Start : key while", "");
  }
  Prepare(test, item);
  loopLine_->Set(item.line);
  const bool holds = StandingHolds(test, step.program, window);
  ReportError(test, item);
  if (isFor) TraceLoopVariable("ScriptLibrary: Start : key for, variable [%]={%}", item.expressions[0]->text);
  return holds;
}

[[gnu::always_inline]] inline std::optional<bool> BodyRun::StandingPassFollows(const BodyStep& step,
                                                                              KeptWindow& window, bool prepared) {
  ScriptItem& item = *step.item;
  if (step.op == BodyStep::Op::kLoopTest) {
    EquationItem& test = *item.expressions[0];
    if (test.frozenSerial != step.program.serial) [[unlikely]] return std::nullopt;
    if (!prepared) Prepare(test, item);
    loopLine_->Set(item.line);
    const bool holds = StandingHolds(test, step.program, window, step.program.framed);
    ReportError(test, item);
    return holds;
  }
  EquationItem& third = *item.expressions[2];
  EquationItem& test = *item.expressions[1];
  if (third.frozenSerial != step.third.serial || test.frozenSerial != step.program.serial) [[unlikely]] {
    return std::nullopt;
  }
  if (!prepared) {
    Prepare(third, item);
    Prepare(test, item);
  }
  loopLine_->Set(item.line);
  const ForPass pass =
      step.counts ? CountingStepThenTest(third, *step.third.list, test, *step.program.list, step.testReadsThird, window)
                  : StandingStepThenTest(third, *step.third.list, test, *step.program.list, step.testReadsThird,
                                         window, step.third.lean, step.program.lean);
  if (pass <= ForPass::kHolds) [[likely]] {
    ReportError(test, item);
    if (pass == ForPass::kEnds) return false;
  } else if (IsStepAside(pass)) {
    window.Close();
    FinishStatement(third, PassRun(pass), [&] { return step.third.list; });
    ReportError(third, item);
    if (!Holds(&test, item, step.program)) return false;
  } else {
    const bool holds = LeftConditionHolds(test, PassRun(pass), step.program.list);
    ReportError(test, item);
    if (!holds) return false;
  }
  TraceLoopVariable("ScriptLibrary: Start: key for, change variable of cicle [%]={%}", third.text);
  return true;
}

uint32_t BodyRun::RunPlainPasses(uint32_t passEnd, KeptWindow& window) {
  const BodyStep* const steps = program_->Steps().data();
  const BodyStep& end = steps[passEnd];
  // The passes call no user function, so nothing they run gives their
  // expressions another line or scope: those are given once for them all.
  for (uint32_t k = end.target; k < passEnd; ++k) Prepare(*steps[k].item->expression, *steps[k].item);
  ScriptItem& endItem = *end.item;
  if (end.op == BodyStep::Op::kLoopTest) {
    Prepare(*endItem.expressions[0], endItem);
  } else {
    Prepare(*endItem.expressions[1], endItem);
    Prepare(*endItem.expressions[2], endItem);
  }
  // The programs of the passes take their variables in one window, closed
  // before the throttle's turn and a pause.
  for (;;) {
    for (uint32_t k = end.target; k < passEnd; ++k) {
      const BodyStep& step = steps[k];
      ScriptItem& item = *step.item;
      EquationItem& statement = *item.expression;
      // A step whose program no longer stands goes back to Run, its looks not yet taken.
      if (statement.frozenSerial != step.program.serial || trace_.Enabled()) [[unlikely]] return k;
      if (ParkedInWindow(window)) [[unlikely]] return kBroken;
      try {
        RunPrepared(step, item, statement, window);
      } catch (...) {
        window.Close();
        if (Stopped()) return kBroken;
        throw;
      }
      if (Stopped()) [[unlikely]] return kBroken;
    }
    if (trace_.Enabled()) [[unlikely]] return passEnd;
    const std::optional<bool> follows = StandingPassFollows(end, window, true);
    if (!follows) [[unlikely]] return passEnd;
    if (Stopped()) [[unlikely]] return kBroken;
    if (!*follows) return passEnd + 1;
  }
}

void BodyRun::RunStatements(const StatementRun& run) {
  const ScriptItemList& list = *run.list;
  const uint32_t end = run.first + run.count;
  for (uint32_t k = run.first; k < end; ++k) {
    ScriptItem& item = *list[k];
    CountPass();
    if (Parked()) return;
    if (trace_.Enabled()) {
      trace_.WriteConcat("ScriptLibrary: Start: get script item :", item.text.empty() ? "<empty>" : item.text.view());
    }
    try {
      RunStatement(item);
    } catch (...) {
      if (Stopped()) return;
      throw;
    }
    if (Stopped()) return;
  }
}

// Where a statement runs from here: RunStep, Execute, RunLoopStatement,
// which runs the statement's machine program (machine_program.cpp);
// docs/engineering.md, "How scripts run".
bool BodyRun::Run(const BodyProgram& program) {
  if (trace_.Enabled()) {
    trace_.WriteConcat("ScriptLibrary: Start: init", "");
    trace_.WriteConcat("ScriptLibrary: Start: init 2", "");
  }
  const std::vector<BodyStep>& steps = program.Steps();
  const uint32_t end = static_cast<uint32_t>(steps.size());
  program_ = &program;
  uint32_t index = 0;
  if (Stopped()) index = end;
  const LoopLine line(context_.statementLines);
  if (context_.roomKnown || LoopStatementsFit()) {
    loopLine_ = &line;
  }
  // The programs of consecutive steps that run straight take their
  // variables in one window, closed before the throttle's turn, a pause and
  // any other step.
  KeptWindow window;
  while (index < end) {
    const BodyStep& step = steps[index];
    if (step.meets) {
      if (ParkedInWindow(window)) [[unlikely]] break;
      if (trace_.Enabled()) [[unlikely]] {
        window.Close();
        const ScriptItem& item = *step.item;
        trace_.WriteConcat("ScriptLibrary: Start: get script item :", item.text.empty() ? "<empty>" : item.text.view());
      }
    }
    try {
      if (!(step.runsStraight && loopLine_ != nullptr && !trace_.Enabled() && RunStandingStep(step, index, window))) {
        window.Close();
        index = RunStep(step, index);
      }
    } catch (...) {
      window.Close();
      // Once stop is set, values are no longer copied: an operation that
      // fails for want of one ends with the run, not as an error of it,
      // but for the test at the end of a loop's pass.
      if (step.op != BodyStep::Op::kForNext && step.op != BodyStep::Op::kLoopTest && Stopped()) break;
      throw;
    }
    if (index >= kRefused) [[unlikely]] return index == kReturned;
    if (Stopped()) [[unlikely]] break;
    if (step.closesPlainPass && index == step.target && loopLine_ != nullptr) {
      index = RunPlainPasses(static_cast<uint32_t>(&step - steps.data()), window);
      if (index == kBroken) break;
    }
  }
  window.Close();
  WriteTrace("ScriptLibrary: Start : finish", "");
  return true;
}

}  // namespace

bool RunBodyProgram(const BodyProgram& program, const BodyRunContext& context) {
  BodyRun run(context);
  return run.Run(program);
}

bool RunLoneReturn(const BodyProgram& program, RunControl& control, FunctionScope& scope,
                   std::unique_ptr<XVariable>& result, HeldResult* held, bool statementLines) {
  const BodyStep& step = program.Steps().front();
  if (held == nullptr) return false;
  const ScriptItem& item = *step.item;
  EquationItem& expression = *item.expressions[0];
  if (expression.frozenSerial != step.program.serial || expr_detail::TraceOn()) [[unlikely]] return false;
  // The looks the loop takes before its one step.
  const StopLook stopped(control);
  if (stopped()) [[unlikely]] return true;
  CountPass();
  if (control.PauseRequested() && control.ParkWhilePaused()) [[unlikely]] return true;
  const LoopLine line(statementLines);
  try {
    expression.line = item.line;
    expression.scope = &scope;
    line.Set(item.line);
    if (!StandingReturn(step, expression, *held, result)) {
      result = CalcResult<EvaluationRun::kLoop>(expression, held);
      ReportEvaluationError(expression, item);
    }
  } catch (...) {
    // As the loop ends a run stopped in its step.
    if (stopped()) return true;
    throw;
  }
  return true;
}

}  // namespace orbenta
