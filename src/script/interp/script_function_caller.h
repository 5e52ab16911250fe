#pragma once

// The dispatcher as expressions reach it: a call element of an expression
// becomes a BuiltinCall; built-in names run their branch, any other name runs
// the user function of that name of the running script.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "script/builtins/function_dispatcher.h"
#include "script/expr/compile/function_calls.h"

namespace orbenta {

struct CompiledList;
class EquationElement;
class EquationItem;
class ScriptFunction;
class ScriptLibrary;

// One call element of an expression. Its arguments are the call's argument
// blocks, evaluated in the expression.
class ExpressionCall : public BuiltinCall {
 public:
  // `arguments`: the compiled form of the call's argument list, or null.
  ExpressionCall(EquationItem& expression, EquationElement& call, const CompiledList* arguments = nullptr);

  std::string_view Name() const override;
  int32_t Count() const override;
  int32_t Line() const override;
  std::unique_ptr<VariableItem> Evaluate(int32_t index) override;
  bool EvaluateMachine(int32_t index, MachineNumber& number, int32_t& tokenPosition,
                       std::unique_ptr<VariableItem>& item) override;
  const EquationElement* Argument(int32_t index) const override;
  std::unique_ptr<VariableItem> FindVariable(std::string_view name) override;
  EquationItem* CallingExpression() const override { return &expression_; }
  // The compiled form of the call's argument list; null where the call has none.
  const CompiledList* Arguments() const { return arguments_; }

 private:
  EquationItem& expression_;
  EquationElement& call_;
  const CompiledList* arguments_;
  // Whether EvaluateMachine found room on the stack at the frame `roomFoundAt_`.
  uintptr_t roomFoundAt_ = 0;
  bool roomFound_ = false;
};

// Calls a user function in a frame of its own. The arguments are evaluated
// first, each once and in order, in the caller's scope. The call binds the
// parameters in the frame of its depth (ScriptFunction::FrameAt), whose
// names the body sees, and its end leaves the frame as it found it on every
// way out, so a recursive call never touches its caller's bindings. A
// parameter without an argument holds the empty number value; arguments
// beyond the parameters are evaluated and not bound. The calling
// expression's scope is the one it had before. Answers the value of the
// function's `return`; null when it ran none. A call that would leave too
// little of the thread's stack stops the run and raises CalculationRefused.
// A call of the run thread's has the function on the interpreter's call stack
// for its length.
// With `held`, a `return` whose value is a computed machine number hands it
// back there without a record: `held` set and null answered.
std::unique_ptr<XVariable> CallScriptFunction(ScriptLibrary& interpreter, ScriptFunction& function,
                                              BuiltinCall& call, HeldResult* held = nullptr);

// The process's dispatcher.
class ScriptFunctionCaller : public FunctionCaller, public FunctionDispatcher {
 public:
  std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) override;
  bool CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                        std::unique_ptr<VariableItem>& item, const CompiledList* arguments) override;
  const MachineBuiltin* MachineBuiltinOfCall(std::string_view name) const override;
  bool CallMachineBuiltin(const MachineBuiltin& path, std::string_view name, MachineArgument& argument,
                          MachineNumber& out) const override;
  bool MayCallUser(std::string_view name) const override;
  const void* BuiltinNamesMark() const override;
  bool CallUserNumbers(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                       std::span<const MachineArgumentValue> numbers, const void* builtinNames, HeldResult& held,
                       std::unique_ptr<VariableItem>& item) override;

 protected:
  // The function of the call's name in the published interpreter; null (the
  // empty number value) when there is none.
  std::unique_ptr<XVariable> CallUserFunction(BuiltinCall& call) override;
  std::unique_ptr<XVariable> CallUserFunctionHeld(BuiltinCall& call, HeldResult& held) override;

};

// Installs the process's dispatcher as the expression engine's function
// caller. The engine start-up calls it; calling it again changes nothing.
void InstallFunctionDispatcher();

}  // namespace orbenta
