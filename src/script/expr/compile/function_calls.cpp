// The dispatcher of the calls met in expressions, and what a dispatcher does
// where it does not say otherwise.

#include "script/expr/compile/function_calls.h"

#include <atomic>

#include "script/values/variable_item.h"

namespace orbenta {

namespace {

std::atomic<FunctionCaller*> gFunctionCaller{nullptr};

}  // namespace

bool FunctionCaller::CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& /*held*/,
                                      std::unique_ptr<VariableItem>& item, const CompiledList* /*arguments*/) {
  item = CallFunction(expression, call);
  return false;
}

bool FunctionCaller::CallUserNumbers(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                                     std::span<const MachineArgumentValue> /*numbers*/,
                                     const void* /*builtinNames*/, HeldResult& held,
                                     std::unique_ptr<VariableItem>& item) {
  // The arguments change nothing: evaluated again.
  return CallFunctionHeld(expression, call, held, item, arguments);
}

void SetFunctionCaller(FunctionCaller* caller) noexcept { gFunctionCaller.store(caller, std::memory_order_release); }

FunctionCaller* FunctionCallerInstance() noexcept { return gFunctionCaller.load(std::memory_order_acquire); }


}  // namespace orbenta
