/*
 * Connects the evaluator of expressions to the test dispatcher. For each call the installed caller
 * builds an adapter on the stack and passes it to the dispatcher, which reads the name, the count
 * and the arguments back through it. An argument is evaluated when the dispatcher asks for it, not
 * before.
 */
#pragma once

// A function caller for tests that evaluate whole expressions: call elements
// go to the dispatcher with their argument blocks, evaluated in the calling
// expression. Installed for the life of the object.

#include <memory>
#include <string_view>

#include "fake_call.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/compile/function_calls.h"

namespace orbenta::test {

// Holds references and owns nothing, so the expression and the call element must outlive it.
class TestExpressionCall : public BuiltinCall {
 public:
  TestExpressionCall(EquationItem& expression, EquationElement& call) : expression_(expression), call_(call) {}

  std::string_view Name() const override { return call_.items ? std::string_view(call_.items->name) : call_.name; }
  int32_t Count() const override { return call_.items ? static_cast<int32_t>(call_.items->Size()) : 0; }
  int32_t Line() const override { return expression_.line; }
  std::unique_ptr<VariableItem> Evaluate(int32_t index) override {
    const EquationElement* argument = Argument(index);
    return argument != nullptr ? EvalArgument(expression_, *argument) : nullptr;
  }
  const EquationElement* Argument(int32_t index) const override {
    // The sign is checked before the cast, which would turn -1 into a huge index.
    return call_.items && index >= 0 ? call_.items->At(static_cast<size_t>(index)) : nullptr;
  }
  EquationItem* CallingExpression() const override { return &expression_; }
  std::unique_ptr<VariableItem> FindVariable(std::string_view name) override {
    // The qualified name reaches the free function; the bare name would find this member.
    return orbenta::FindVariable(expression_, name);
  }

 private:
  EquationItem& expression_;
  EquationElement& call_;
};

// Remembers the caller installed before it and puts it back at the end, so nested objects must end
// in reverse order. A copy would restore the old caller too early, hence no copying.
class ScopedTestFunctionCaller : public FunctionCaller, public TestDispatcher {
 public:
  ScopedTestFunctionCaller() : previous_(FunctionCallerInstance()) { SetFunctionCaller(this); }
  ~ScopedTestFunctionCaller() override { SetFunctionCaller(previous_); }
  ScopedTestFunctionCaller(const ScopedTestFunctionCaller&) = delete;
  ScopedTestFunctionCaller& operator=(const ScopedTestFunctionCaller&) = delete;

  std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) override {
    TestExpressionCall builtin(expression, call);
    return Call(builtin);
  }

 private:
  FunctionCaller* previous_;
};

}  // namespace orbenta::test
