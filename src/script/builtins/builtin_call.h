#pragma once

// One call of a built-in function as its branch sees it: the name, the
// argument elements (evaluated only when the branch asks), the calling
// expression's line and names; and what the branch leaves behind.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "number/library_numbers.h"
#include "number/number_record.h"

namespace orbenta {

class EquationElement;
class EquationItem;
struct MachineNumber;
class VariableItem;
class XNumber;
class XVariable;

class BuiltinCall {
 public:
  virtual ~BuiltinCall() = default;

  // The called name.
  virtual std::string_view Name() const = 0;
  // The number of argument elements.
  virtual int32_t Count() const = 0;
  // The calling expression's line (0-based), for error reports.
  virtual int32_t Line() const = 0;
  // Evaluates argument `index` (0-based) in the calling expression: a new
  // item, or null when nothing came back. Each call evaluates anew.
  virtual std::unique_ptr<VariableItem> Evaluate(int32_t index) = 0;
  // Argument `index` as written (a block element); null when absent.
  virtual const EquationElement* Argument(int32_t index) const = 0;
  // Evaluate, giving the value without an item when it is a machine number
  // (with the token position of the value it came from); otherwise false
  // and the item Evaluate gives in `item`.
  virtual bool EvaluateMachine(int32_t index, MachineNumber& number, int32_t& tokenPosition,
                               std::unique_ptr<VariableItem>& item);
  // Evaluates an element found inside an argument as written (an item of a
  // braced list, as EvalArgument (expr/run/expression_run.h) does for a block) in the
  // calling expression; null when nothing came back, and for a call without
  // a calling expression.
  virtual std::unique_ptr<VariableItem> EvaluateElement(const EquationElement& element);
  // A copy of a variable as the calling expression sees it; null when unknown.
  virtual std::unique_ptr<VariableItem> FindVariable(std::string_view name) = 0;
  // Writes this call's one report line "In function NAME exist errors, Line:
  // N" (N 1-based), followed by ": " and the message of `errorType` when it
  // is an error type, through the application's script-error reporter.
  void ReportFunctionError(int32_t errorType) { ReportCallError(errorType, {}); }
  // The same line followed by ": " and why: errmsg text `message` with its
  // "%1", "%2", ... replaced by the subjects.
  void ReportFunctionCause(unsigned message, std::initializer_list<std::string_view> subjects = {});
  // Writes the line of ReportFunctionError (for `cause` empty) or of
  // ReportFunctionCause (`cause` its text), unless an error was reported on
  // this thread since the call began (NoteCallStart): then the call failed
  // because of an argument, whose error stands for it.
  virtual void ReportCallError(int32_t errorType, std::string_view cause);
  // Marks the beginning of the call for ReportCallError; without it every
  // error of the call is written.
  void NoteCallStart();
  // The expression that holds the call; null when the call comes from
  // elsewhere. A user function's body changes its scope, which the
  // dispatcher puts back after the call.
  virtual EquationItem* CallingExpression() const { return nullptr; }

  // Argument `index` evaluated, as a new copy of its number; null when it is
  // not a numeric argument (an item of kind value holding a number value
  // that holds a number).
  std::unique_ptr<XNumber> NumberArgument(int32_t index);
  // A number used as an index, a size or a count: its whole part
  // (XNumber::ToFittingInt). A value beyond the int range is a script error
  // of this call: its report line, and none.
  std::optional<int32_t> FittingInt(const XNumber& number);
  // The same, the error line followed by why: `what` (such as "the length")
  // and the number, beyond the int range.
  std::optional<int32_t> FittingInt(const XNumber& number, std::string_view what);
  // Evaluates every argument once, in order, into `list`. False, with the
  // list cleared, at the first argument that is not a numeric argument; the
  // arguments after it are not evaluated.
  bool EvaluateNumberList(NumberList& list);

  // Gives an extreme `number` the larger of its own and the per-number
  // precisions of the numeric arguments evaluated so far, field by field.
  void CarryArgumentPrecisions(XNumber& number) const;

 private:
  // The largest per-number precisions of the numeric arguments evaluated so far.
  ExactDigits argumentDigits_;
  // The errors of the thread when the call began; none noted: every error is written.
  std::optional<uint64_t> errorsAtStart_;
};

// The number inside an item that is a numeric argument; null otherwise.
const XNumber* NumberOfItem(const VariableItem* item);

// What a branch leaves for the common tail. With nothing set the call yields
// the empty number value (a number value holding no number).
struct BuiltinResult {
  // A numeric result; an extreme one carries the per-number precisions of the
  // arguments (BuiltinCall::CarryArgumentPrecisions).
  std::unique_ptr<XNumber> number;
  std::optional<std::string> text;     // a text result (wins over the number)
  std::unique_ptr<XVariable> value;    // a complete result value (wins over both)
  std::unique_ptr<VariableItem> item;  // a complete result item (wins over everything)

  BuiltinResult();
  ~BuiltinResult();
  BuiltinResult(BuiltinResult&&) noexcept;
  BuiltinResult& operator=(BuiltinResult&&) noexcept;
};

// The common tail: the call's result as a new item that the caller owns.
std::unique_ptr<VariableItem> MakeResultItem(BuiltinResult&& result);

// A branch: computes the call of its name into `result`. The dispatcher has
// already tested the argument count.
using BuiltinBranch = void (*)(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
