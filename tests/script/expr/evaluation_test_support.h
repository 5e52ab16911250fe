#pragma once

// Fixtures for the evaluator's tests: expressions run as statements of the
// main program or of a user function, a recording dispatcher for calls, and
// the texts of values.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expr_test_support.h"
#include "number/number_record.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/expression_run.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {

// The text of an evaluation's result: "null", "formula:" and the formula's
// element text, "array", or the value's own text ("<empty>" when it gives none).
inline std::string ResultText(const VariableItem* item) {
  if (item == nullptr) return "null";
  if (item->kind == kItemFormula) {
    return "formula:" + (item->formula && item->formula->elements ? item->formula->elements->ToText() : "?");
  }
  if (item->kind == kItemArray) return "array";
  if (!item->value) return "<no value>";
  if (item->value->kind == kValueReference && item->value->refKind == kRefFormula) {
    const EquationItem* formula = item->value->Formula();
    return "formula:" + (formula && formula->elements ? formula->elements->ToText() : "?");
  }
  std::string text = "<empty>";
  item->value->GetValue(text);
  return text;
}

// Calls by name: each handler gets the expression and the call element.
class FakeCaller : public FunctionCaller {
 public:
  using Handler = std::function<std::unique_ptr<VariableItem>(EquationItem&, EquationElement&)>;

  std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) override {
    const std::string name = call.items ? call.items->name : call.name;
    calls.push_back(name);
    const auto handler = handlers.find(name);
    if (handler == handlers.end()) {
      auto empty = std::make_unique<VariableItem>();
      empty->value = std::make_unique<XVariable>();
      return empty;
    }
    return handler->second(expression, call);
  }

  std::map<std::string, Handler> handlers;
  std::vector<std::string> calls;
};

class EvaluationTest : public ExpressionTest {
 protected:
  EvaluationTest() : previousCaller_(FunctionCallerInstance()) {
    SetFunctionCaller(&caller_);
    ApplicationErrorReporter().ClearErrorRecords();
  }
  ~EvaluationTest() override {
    SetFunctionCaller(previousCaller_);
    ApplicationErrorReporter().ClearErrorRecords();
  }

  // Parses the statement (it must parse cleanly) and evaluates it in `scope`.
  std::unique_ptr<VariableItem> Run(std::string_view text, ScriptFunction* scope = nullptr) {
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.item->error, 0) << text;
    parsed.item->scope = scope;
    return CalcEquation(*parsed.item);
  }
  std::string RunText(std::string_view text, ScriptFunction* scope = nullptr) {
    return ResultText(Run(text, scope).get());
  }

  // The text of a variable as the main program sees it; "null" when unknown.
  std::string Variable(std::string_view name, ScriptFunction* scope = nullptr) {
    EquationItem expression;
    expression.scope = scope;
    return ResultText(FindVariable(expression, name).get());
  }

  // The texts of the calculation errors recorded so far.
  std::vector<std::string> ErrorTexts() {
    std::vector<std::string> texts;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      if (record.text) texts.push_back(*record.text);
    });
    return texts;
  }

  ScriptFunction* Function(std::string name) {
    DefineUserFunction(name);
    return script_.FindFunction(name).get();
  }

  // A statement parsed and frozen as a script's line is, run in `scope`
  // (nullptr: the main program).
  static std::unique_ptr<EquationItem> FrozenStatement(const char* text, ScriptFunction* scope) {
    auto statement = std::make_unique<EquationItem>();
    EXPECT_EQ(statement->SetEquation(text), 1) << text;
    EXPECT_EQ(statement->error, 0) << text << " parses cleanly";
    statement->Freeze();
    statement->scope = scope;
    return statement;
  }

  static std::unique_ptr<VariableItem> IntItem(int32_t number) {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    *item->value = number;
    return item;
  }

  void SetGlobal(const char* name, int32_t number) {
    std::unique_ptr<VariableItem> item = IntItem(number);
    script_.globals.AddItem(name, item.get());
  }

  FakeCaller caller_;

 private:
  FunctionCaller* previousCaller_;
};

}  // namespace orbenta::test
