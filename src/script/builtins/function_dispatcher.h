#pragma once

// The dispatcher of function calls. A name in the library's list of built-in
// names runs the branch of the first row of the chain with that name (so a
// built-in always wins over a user function of the same name); any other name
// is a call of a user function of the running script.

#include <cstdint>
#include <memory>
#include <string_view>

#include "runtime/alloc_strategy.h"
#include "script/builtins/builtin_call.h"
#include "script/expr/compile/function_calls.h"

namespace orbenta {

class VariableItem;
class XVariable;

// The title and the prefix of the box that shows a calculation error.
inline constexpr const char* kCalculationErrorCaption = "Calculation error";
inline constexpr const char* kCalculationErrorPrefix = "Calculation error: ";
// The title of the box that shows any other error of a call.
inline constexpr const char* kUnexpectedErrorCaption = "Orbenta Error";

// The guard of every call, in the handler of the exception that ended it:
// an error not shown yet is shown in a message box or reported on script
// line `line` as a calculation error; std::bad_alloc passes on.
[[gnu::cold]] void ShowCallFailure(int32_t line);

class FunctionDispatcher {
 public:
  virtual ~FunctionDispatcher() = default;

  // Evaluates one call: a new item that the caller owns (the empty number
  // value when the call produced nothing), or null when an error ended the
  // call and was shown in a message box. Runs with the process-heap
  // allocation strategy. std::bad_alloc passes to the caller.
  std::unique_ptr<VariableItem> Call(BuiltinCall& call);
  // Call, handing a user function's computed machine number back without a
  // record: true with `held` set; else false with `item` what Call answers.
  bool CallHeld(BuiltinCall& call, HeldResult& held, std::unique_ptr<VariableItem>& item);

 protected:
  // The user-function path: runs the script's function of the call's name
  // with the call's arguments and answers its result value; null when the
  // function returned nothing or there is no such function.
  virtual std::unique_ptr<XVariable> CallUserFunction(BuiltinCall& call) = 0;
  // The same, answering null with `held` set where the function handed a
  // machine number back without a record.
  virtual std::unique_ptr<XVariable> CallUserFunctionHeld(BuiltinCall& call, HeldResult& /*held*/) {
    return CallUserFunction(call);
  }
  // CallHeld of a name that is no built-in's, with `run` (answering the
  // user function's result value) in the place of CallUserFunctionHeld:
  // under the same guard, with the same answers. Compiled into its caller.
  template <class Run>
  [[gnu::always_inline]] bool CallUserHeld(BuiltinCall& call, HeldResult& held, std::unique_ptr<VariableItem>& item,
                                           Run run) {
    return GuardUserCall([&call] { return call.Line(); }, held, item, run);
  }
  // CallUserHeld where the call's script line is `line()`, asked only
  // where an error ended the call.
  template <class Line, class Run>
  [[gnu::always_inline]] bool GuardUserCall(Line line, HeldResult& held, std::unique_ptr<VariableItem>& item,
                                            Run run) {
    held.set = false;
    item.reset();
    const ScopedAllocStrategy strategy(kStrategyProcessHeap);
    try {
      std::unique_ptr<XVariable> value = run();
      // A number handed back held needs no result.
      if (held.set) return true;
      BuiltinResult result;
      result.value = std::move(value);
      item = MakeResultItem(std::move(result));
    } catch (...) {
      ShowCallFailure(line());
      item.reset();
      return held.set;
    }
    return false;
  }
};


// Runs the chain for a built-in name: the count test of its row (with the
// report line where the row asks for it) and its branch. A name without a row
// ("pi", "e") leaves the result empty.
void RunBuiltin(BuiltinCall& call, BuiltinResult& result);

// A compiled call of `name` with one argument on the machine path of its
// built-in (FunctionCaller::CallMachineBuiltin): the value CallHeld holds
// for it, with the argument evaluated inside the same operation; false
// where CallHeld would take another path. While the trace log is written,
// where CallHeld runs the branch, the lines the branch's routine writes
// follow the argument's (MachineBuiltin::traceLines).
bool RunMachineCall(const MachineBuiltin& path, std::string_view name, MachineArgument& argument,
                    MachineNumber& out);

}  // namespace orbenta
