#pragma once

// How the loop of a body's steps (body_run.h) evaluates its statements and
// conditions. The loop looks at the stop and
// turns the throttle before each statement, and at the stack's room once;
// a statement whose whole list is a machine program, one that calls user
// functions too, then runs it without those looks of its own. Any other
// statement takes CalcStatement's and CalcCondition's path. The trace log
// changes none of these paths: they write its lines as they go.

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
// The end of a pass of a `for`: its third part `step` run as
// RunLoopStatement runs it, then, where the step's program ran it alone
// (it called no user function), its test as LoopConditionHolds runs it.
// The caller gives both their line and scope first; where the step took
// another path, it reports the step's error and evaluates the test itself.
enum class ForPass : uint8_t { kHolds, kEnds, kStepAside };
// `testReadsStep`, where both are carried: the test's operand that reads
// the variable the step changes (BodyStep::testReadsThird), which takes the
// value stored without a fetch; -1 for none.
ForPass LoopStepThenTest(EquationItem& step, const CompiledList* stepCarried, EquationItem& test,
                         const CompiledList* testCarried, int testReadsStep);
// RunLoopStatement, LoopConditionHolds and LoopStepThenTest of programs the
// loop found to stand for their expressions (carried, the expression frozen
// as when its body compiled) and to run alone: no call of a user function,
// the machine numbers held and the trace log not written.
void RunStandingStatement(EquationItem& statement, const CompiledList& program);
// The same in the caller's window (variable_slots.h), which may be open
// already for the programs run before it and is left open where the program
// ran; closed where it did not.
void RunStandingStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window);
// RunStandingStatement of a lean program (CarriedProgram::lean), run
// straight on its variables' numbers first.
void RunLeanStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window);
// RunLoopStatement of a statement whose carried program stands and calls
// user functions, the trace log not written; `lean`: the program is lean
// (CarriedProgram::leanCall), run straight on its numbers first.
void RunStandingCallingStatement(EquationItem& statement, const CompiledList& program, bool lean = false);
// LoopConditionHolds in the caller's window, as RunStandingStatement takes
// it; of a lean program (CarriedProgram::lean), run straight first.
bool StandingConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window);
// `framed`: the program only reads locals and parameters of the
// condition's function (CarriedProgram::framed), read from the frame of its
// running depth first.
bool LeanConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window,
                        bool framed = false);
// `leanStep`, `leanTest`: whether the step's and the test's programs are lean.
ForPass StandingStepThenTest(EquationItem& step, const CompiledList& stepProgram, EquationItem& test,
                             const CompiledList& testProgram, int testReadsStep, KeptWindow& window, bool leanStep,
                             bool leanTest);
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
