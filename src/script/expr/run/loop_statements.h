#pragma once

// How the loop of a body's steps (body_run.h) evaluates its statements and
// conditions. The loop looks at the stop and
// turns the throttle before each statement, and at the stack's room once;
// a statement whose whole list is a machine program, one that calls user
// functions too, then runs it without those looks of its own. Any other
// statement the loop hands to CalcStatement's and CalcCondition's path.
// The trace log changes none of these paths: they write its lines as they
// go.

#include <cstdint>
#include <memory>
#include <string>

namespace orbenta {

class EquationItem;
class KeptWindow;
class XVariable;
struct CompiledList;
struct HeldResult;

// Whether the stack, from the caller's frame, leaves the room the machine
// programs need; asked once by a loop that runs at one depth.
bool LoopStatementsFit();

// CalcStatement, as the loop runs it. `carried`: the statement's whole
// program where the loop's step carries it (checked to stand for the
// expression as it is), run straight; null: looked for.
void RunLoopStatement(EquationItem& statement, const CompiledList* carried = nullptr);
// CalcCondition, as the loop runs it; once the run is to
// stop, what it answers counts for nothing: the loop looks at the stop
// after it.
bool LoopConditionHolds(EquationItem& condition, const CompiledList* carried = nullptr);

// What a loop's run of an expression by its program (machine_program.cpp)
// answers: done, or what it leaves to the general evaluation
// (expression_run.h), which the caller then runs as a loop evaluates.
enum class LoopRun : uint8_t {
  kRan,      // ran; a condition's value is false
  kHolds,    // a condition ran to a true value
  kAside,    // no program that runs alone, or the trace log is written: EvaluationRun::kLoop, looked for
  kCalling,  // a program that calls user functions, the trace log not written: kLoop with the program
  kSlow,     // the machine numbers could not take a step: kLoopSlow with the program
  kFailed,   // an exception ended it, answered as an evaluation answers it; a condition is false
};
// The run of a loop's statement or condition by its program alone, as
// RunLoopStatement and LoopConditionHolds run it; `program`: the carried
// program in, the program found out.
LoopRun RunLoopExpression(EquationItem& expression, const CompiledList*& program);
// RunLoopStatement of a program the loop found to stand for its expression
// (carried, the expression frozen as when its body compiled) and to run
// alone: no call of a user function, the machine numbers held and the
// trace log not written.
void RunStandingStatement(EquationItem& statement, const CompiledList& program);
// Its run by the program in the caller's window (variable_slots.h), which
// may be open already for the programs run before it and is left open
// where the program ran; closed where it did not. What is left is the
// caller's, with `program`.
LoopRun RunStandingStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window);
// RunStandingStatement of a lean program (CarriedProgram::lean), run
// straight on its variables' numbers first.
LoopRun RunLeanStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window);
// The run of a statement whose carried program stands and calls user
// functions, the trace log not written; `lean`: the program is lean
// (CarriedProgram::leanCall), run straight on its numbers first.
LoopRun RunStandingCallingStatement(EquationItem& statement, const CompiledList& program, bool lean = false);
// A standing condition's run in the caller's window, as RunStandingStatement
// takes it.
LoopRun StandingConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window);
// The same of a lean program (CarriedProgram::lean), run straight first;
// `framed`: the program only reads locals and parameters of the
// condition's function (CarriedProgram::framed), read from the frame of its
// running depth first.
LoopRun LeanConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window,
                           bool framed = false);
// The end of a pass of a `for` whose step and test stand: its third part
// `step` run as RunStandingStatement runs it, then, where the step's
// program ran it alone, its test. The pass answers the test's
// LoopRun where the step ran (kEnds, kHolds, or what is left of the test);
// otherwise what is left of the step, whose error the caller reports
// before it evaluates the test itself. The caller gives both their line and
// scope first.
enum class ForPass : uint8_t {
  kEnds,
  kHolds,
  // kStepAside + LoopRun of the step that did not run.
  kStepAside = 8,
};
[[gnu::always_inline]] inline ForPass TestPass(LoopRun test) { return static_cast<ForPass>(test); }
[[gnu::always_inline]] inline ForPass StepAside(LoopRun step) {
  return static_cast<ForPass>(static_cast<uint8_t>(ForPass::kStepAside) + static_cast<uint8_t>(step));
}
[[gnu::always_inline]] inline bool IsStepAside(ForPass pass) { return pass >= ForPass::kStepAside; }
// The LoopRun of the test, or with IsStepAside of the step.
[[gnu::always_inline]] inline LoopRun PassRun(ForPass pass) {
  return static_cast<LoopRun>(static_cast<uint8_t>(pass) & (static_cast<uint8_t>(ForPass::kStepAside) - 1));
}
// `testReadsStep`: the test's operand that reads the variable the step
// changes (BodyStep::testReadsThird), which takes the value stored without
// a fetch; -1 for none. `leanStep`, `leanTest`: whether the step's and the
// test's programs are lean.
ForPass StandingStepThenTest(EquationItem& step, const CompiledList& stepProgram, EquationItem& test,
                             const CompiledList& testProgram, int testReadsStep, KeptWindow& window, bool leanStep,
                             bool leanTest);
// StandingStepThenTest of lean programs that count (BodyStep::counts): in
// the open window, taken at once first.
ForPass CountingStepThenTest(EquationItem& step, const CompiledList& stepProgram, EquationItem& test,
                             const CompiledList& testProgram, int testReadsStep, KeptWindow& window);
// CalcResult in a loop of a `return` whose carried program stands, the
// trace log not written, for a caller that takes the value held: true with
// `result` (null before) what CalcResult answers (left null, with `held`
// set, for a machine number); false, nothing changed, where the program
// gave its list back and CalcResult is to answer. `framed` as the carried
// program's (CarriedProgram).
bool StandingReturnValue(EquationItem& value, const CompiledList& program, HeldResult& held,
                         std::unique_ptr<XVariable>& result, bool framed = false);

// The statements of the form `t = t + "text"` whose text was appended where
// the variable stands, on this thread: the tests compare the count with the
// trace log on and off.
uint64_t TextsAppendedInPlace() noexcept;

}  // namespace orbenta
