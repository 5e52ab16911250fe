#pragma once

// The machine program of a compiled list (compiled_lists.h), internal to the
// expression engine: see machine_program.cpp.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/run_control.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/machine_number.h"

namespace orbenta {

class EquationItem;
struct CompiledList;
class StraightProgram;

// A list's value as the program gives it: a machine number, the name of
// the variable it was read from (null for a computed value or a literal)
// and its token position, as a held value of the reduction carries them.
struct MachineValue {
  MachineNumber number;
  const std::string* name = nullptr;
  int32_t tokenPosition = 0;
};

// What a program's run gives where the list's value is no machine number:
// from the step the machine numbers could not take on, the program went on
// in place, applying the operators as the reduction applies them (values
// that are no machine numbers through the value operators), and `value` is
// the list's value. (Made only then: a statement runs over and over.)
struct SlowValue {
  std::optional<EvalValue> value;
  // The run was stopped at a step still to apply: the list has no value.
  bool stopped = false;
  // Whether the list's value is read (the last operator's use).
  ValueUse use = ValueUse::kRead;
};

// The machine program of a whole frozen expression whose form is kept, of
// more than one element, when the program may run: what EvaluateList would
// find for it and run first. Null for any other expression, which takes the
// general path. The program is the form's, and the form is read through the
// pointer its expression drops before freeing it.
[[gnu::always_inline]] inline const CompiledList* WholeProgram(const EquationItem& expression) {
  if (expression.frozenSerial == 0) return nullptr;
  const CompiledExpression* form = CompiledForm(expression);
  if (form == nullptr) return nullptr;
  const CompiledList* program = form->WholeProgram();
  if (program == nullptr || program->list != expression.elements.Built()) return nullptr;
  return program;
}

// Whether a machine number is true as a condition's value.
inline bool MachineNumberIsTrue(const MachineNumber& number) {
  return number.kind == __xnIntNumber ? number.integer != 0 : (std::isnan(number.real) || number.real != 0.0);
}

// A condition's test of its machine number; false once the run is to stop.
inline bool MachineNumberHolds(const MachineNumber& number) {
  if (RunStopRequested()) return false;
  return MachineNumberIsTrue(number);
}

// Where a program's run is asked for, which sets the lines of the trace
// log it writes beside its steps' and the looks it takes first.
enum class ProgramRun : uint8_t {
  // A list within an evaluation: EvaluateList writes the list's own lines
  // around the steps' (the list's end where it went on in place).
  kList,
  // A whole expression's list, with the lines EvaluateExpression writes
  // around it.
  kWhole,
  // A whole statement, condition or returned value of a loop of
  // statements, as kWhole: the loop has looked at the stop and the stack's
  // room and turned the throttle for it. One that calls user functions
  // needs `slow`.
  kLoop,
};

// Runs the list's machine program: true with `out` the list's value, as the
// reduction would give it and with every change the reduction would make.
// With `slow`, a step whose operands are not both machine numbers (or whose
// answer the number model must give) is applied in place and the program
// goes on: false then with `slow->value` the list's value, or with
// `slow->stopped`. False with nothing changed where the list is given back
// to the reduction: without `slow`, at such a step; with it, only where the
// list cannot be computed (the reduction defers it into a formula) and no
// user function was called. Only with `slow` does the program call user
// functions. While the trace log is written, the program writes the lines
// of the reduction's steps and those `kRun` names; a program that gives
// its list back leaves no lines. `Code` is a CompiledList, or a
// statement's StraightProgram read from its packed block (kWhole, no
// `slow`), which calls no user functions.
template <ProgramRun kRun, class Code = CompiledList>
bool RunMachineProgram(EquationItem& expression, const Code& code, MachineValue& out, SlowValue* slow = nullptr);

// What an evaluation or a program's run does with an exception it caught:
// a failed allocation and exceptions of no standard kind go on, an
// abandoned evaluation ends quietly, any other failure is shown in a
// message box.
void AnswerEvaluationException();
// The lists whose programs ran on this thread (to their ends, on the
// machine numbers or going on in place): the tests compare the count with
// the trace log on and off.
uint64_t MachineListsRun() noexcept;

// Of those, the statements and conditions a loop of statements ran by
// their programs (RunMachineProgram<ProgramRun::kLoop>).
uint64_t LoopListsRun() noexcept;
// While one stands, the lists run on this thread are not counted: lists
// evaluated again only for the trace log's lines of a step that the
// program or the reduction leaves out (an element's fetch before a store).
class ReplayedListRuns {
 public:
  ReplayedListRuns() noexcept;
  ~ReplayedListRuns();
  ReplayedListRuns(const ReplayedListRuns&) = delete;
  ReplayedListRuns& operator=(const ReplayedListRuns&) = delete;

 private:
  uint64_t runs_;
};

// A list of one literal or one variable that holds a machine number: true
// with `out` its value straight from the compiled operand, its signs
// applied, as the reduction would give it, and the lines of its fetch
// written; false, with nothing read, for any other list. The caller has
// looked at the stop and the stack's room. `framed`: the variable is a
// local or a parameter of the expression's function, read from the frame
// of its running depth where it may (CarriedProgram::framed).
bool FetchLoneOperand(EquationItem& expression, const CompiledList& list, MachineValue& out, bool framed = false);

}  // namespace orbenta
