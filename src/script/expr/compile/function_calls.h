#pragma once

// Calls met during evaluation. A call element (a built-in name or a user
// function of the script) goes to the dispatcher, which the engine installs
// once at start-up; the evaluator only knows this interface.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "script/values/machine_number.h"

namespace orbenta {

struct CompiledList;
class EquationElement;
class EquationItem;
class VariableItem;
struct MachineBuiltin;

// The argument of a call on a built-in's machine path: its value as a
// machine number, or false where it is none (nothing changed then).
class MachineArgument {
 public:
  virtual bool Evaluate(MachineNumber& number) = 0;

 protected:
  ~MachineArgument() = default;
};

// An argument's value as a machine number, with the token position of the
// value it came from.
struct MachineArgumentValue {
  MachineNumber number;
  int32_t tokenPosition = 0;
};

// The value of a user function's `return` handed back as a machine number
// without a record, with the token position and the name its record would
// carry: a variable's value carries the variable's name, kept for the life
// of the process (the function's own text of it may go first).
struct HeldResult {
  bool set = false;
  MachineNumber number;
  int32_t tokenPosition = 0;
  const std::string* name = nullptr;
};

// The user function a compiled call found at its last lookup, kept by the
// dispatcher for the call's next run: it holds while the interpreter's
// function tables keep the generation they had then (a number no other
// contents of the tables ever get). Only the run thread keeps and reads it
// (another thread calls copies of its own). A copy keeps nothing.
class CalleeMemo {
 public:
  CalleeMemo() = default;
  CalleeMemo(const CalleeMemo&) noexcept {}
  CalleeMemo& operator=(const CalleeMemo&) noexcept {
    generation_.store(0, std::memory_order_relaxed);
    return *this;
  }

  // The function kept for `generation` (0: none); null where none is kept.
  [[gnu::always_inline]] void* Find(uint64_t generation) const noexcept {
    if (generation == 0 || generation_.load(std::memory_order_relaxed) != generation) return nullptr;
    return callee_.load(std::memory_order_relaxed);
  }
  void Keep(uint64_t generation, void* callee) const noexcept {
    callee_.store(callee, std::memory_order_relaxed);
    generation_.store(generation, std::memory_order_relaxed);
  }

 private:
  mutable std::atomic<uint64_t> generation_{0};
  mutable std::atomic<void*> callee_{nullptr};
};

class FunctionCaller {
 public:
  virtual ~FunctionCaller() = default;

  // Evaluates one call element of `expression`: call.items->name is the
  // called name, call.items->items its argument blocks in order (each a block
  // whose sub-list is the argument's expression; evaluate them with
  // EvalArgument / EvalArgumentNumber of expr/run/expression_run.h). Returns a new item that the
  // caller owns; null when the call ended with an error that has already been
  // shown, which abandons the statement.
  virtual std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) = 0;
  // CallFunction for an evaluation that holds machine numbers: true, with
  // `held` set, when the call's value is a machine number a user function
  // handed back without a record; else false, with `item` what CallFunction
  // answers. `arguments`, where the evaluation has it, is the compiled form
  // of the call's argument list, for EvalArgumentMachine.
  virtual bool CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                                std::unique_ptr<VariableItem>& item, const CompiledList* arguments = nullptr);
  // The path on machine numbers of a call of `name` with one argument, where
  // the name's built-in has one; null for any other name.
  virtual const MachineBuiltin* MachineBuiltinOfCall(std::string_view /*name*/) const { return nullptr; }
  // A call of `name` with one argument on its built-in's machine path: true
  // with `out` its value, as CallFunctionHeld would hold it; false, with the
  // argument evaluated at most on its own machine path, where the call takes
  // CallFunctionHeld (the settings, a name that is no built-in's now, an
  // argument that is no machine number). While the trace log is written it
  // writes the lines of CallFunctionHeld's call of the built-in's branch
  // after those of the argument's evaluation.
  virtual bool CallMachineBuiltin(const MachineBuiltin& /*path*/, std::string_view /*name*/,
                                  MachineArgument& /*argument*/, MachineNumber& /*out*/) const {
    return false;
  }
  // Whether a call of `name` may go to a user function: a name that is no
  // built-in's now. A machine program takes such a call as one of its steps.
  virtual bool MayCallUser(std::string_view /*name*/) const { return false; }
  // The list of built-in names MayCallUser answers from now: while it stays
  // the same, so does every answer. Null for none to rely on.
  virtual const void* BuiltinNamesMark() const { return nullptr; }
  // A call of a user function from a machine program, its arguments
  // evaluated already: `numbers` are their values with their token positions,
  // one for each argument of the call; `builtinNames` is the mark under which
  // MayCallUser answered for the call. As CallFunctionHeld: true with `held`
  // set, else false with `item` the call's value (null after an error that
  // was shown).
  virtual bool CallUserNumbers(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                               std::span<const MachineArgumentValue> numbers, const void* builtinNames,
                               HeldResult& held, std::unique_ptr<VariableItem>& item);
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
