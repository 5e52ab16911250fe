#pragma once

// Calls met during evaluation. A call element (a built-in name or a user
// function of the script) goes to the dispatcher, which the engine installs
// once at start-up; the evaluator only knows this interface.

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "script/values/machine_number.h"

namespace orbenta {

class EquationElement;
class EquationItem;
class VariableItem;

// The value of a user function's `return` handed back as a machine number
// without a record: a computed number (a variable's value carries its name
// and goes in a record), with the token position its record would carry.
struct HeldResult {
  bool set = false;
  MachineNumber number;
  int32_t tokenPosition = 0;
};

class FunctionCaller {
 public:
  virtual ~FunctionCaller() = default;

  // Evaluates one call element of `expression`: call.items->name is the
  // called name, call.items->items its argument blocks in order (each a block
  // whose sub-list is the argument's expression; evaluate them with
  // expression.EvalArgument / EvalArgumentNumber). Returns a new item that the
  // caller owns; null when the call ended with an error that has already been
  // shown, which abandons the statement.
  virtual std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) = 0;
  // CallFunction for an evaluation that holds machine numbers: true, with
  // `held` set, when the call's value is a machine number a user function
  // handed back without a record; else false, with `item` what CallFunction
  // answers.
  virtual bool CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                                std::unique_ptr<VariableItem>& item);
};

// Installs the dispatcher for the whole process; null removes it. The caller
// keeps the object alive while expressions are evaluated.
void SetFunctionCaller(FunctionCaller* caller) noexcept;
FunctionCaller* FunctionCallerInstance() noexcept;

// Raised by a call while no dispatcher is installed.
class FunctionCallerMissing : public std::logic_error {
 public:
  FunctionCallerMissing() : std::logic_error("function calls are not available: the dispatcher is not started") {}
};

}  // namespace orbenta
