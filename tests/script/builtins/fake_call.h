#pragma once

// A call of a function as the dispatcher sees it, with prepared argument
// values: each argument is made anew whenever it is evaluated, and the
// evaluations and report lines are counted.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builtin_test_support.h"
#include "script/builtins/builtin_call.h"
#include "script/builtins/function_dispatcher.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {

using ArgumentMaker = std::function<std::unique_ptr<VariableItem>()>;

inline ArgumentMaker Arg(const std::string& text) {
  return [text] {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->number = NumberFrom(text);
    return item;
  };
}

inline ArgumentMaker Text(const std::string& text) {
  return [text] {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->kind = kValueText;
    item->value->text = text;
    return item;
  };
}

// A number value without a number.
inline ArgumentMaker Empty() {
  return [] {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    return item;
  };
}

class FakeCall : public BuiltinCall {
 public:
  FakeCall(std::string name, std::vector<ArgumentMaker> arguments, int32_t line = 6)
      : evaluations(arguments.size(), 0), name_(std::move(name)), arguments_(std::move(arguments)), line_(line) {}

  std::string_view Name() const override { return name_; }
  int32_t Count() const override { return static_cast<int32_t>(arguments_.size()); }
  int32_t Line() const override { return line_; }
  std::unique_ptr<VariableItem> Evaluate(int32_t index) override {
    ++evaluations.at(static_cast<size_t>(index));
    return arguments_.at(static_cast<size_t>(index))();
  }
  const EquationElement* Argument(int32_t) const override { return nullptr; }
  std::unique_ptr<VariableItem> FindVariable(std::string_view) override { return nullptr; }
  void ReportCallError(int32_t errorType, std::string_view cause) override {
    reports.push_back(errorType);
    BuiltinCall::ReportCallError(errorType, cause);
  }

  std::vector<int> evaluations;  // per argument
  std::vector<int32_t> reports;  // error types of the report lines

 private:
  std::string name_;
  std::vector<ArgumentMaker> arguments_;
  int32_t line_;
};

// A dispatcher whose user functions answer a prepared value.
class TestDispatcher : public FunctionDispatcher {
 public:
  std::function<std::unique_ptr<XVariable>(BuiltinCall&)> userFunction;
  std::vector<std::string> userCalls;

 protected:
  std::unique_ptr<XVariable> CallUserFunction(BuiltinCall& call) override {
    userCalls.emplace_back(call.Name());
    return userFunction ? userFunction(call) : nullptr;
  }
};

// The value of a result item: "empty" for the empty number value, "text:..."
// for a text, else the number's value text; "null" for no item.
inline std::string ResultText(const XFuncLib& library, const VariableItem* item) {
  if (item == nullptr) return "null";
  if (!item->value) return "no value";
  const XVariable& value = *item->value;
  if (value.kind == kValueText) return "text:" + value.text.value_or("");
  if (value.kind != kValueNumber) return "reference";
  if (!value.number) return "empty";
  return ValueText(library, *value.number);
}

}  // namespace orbenta::test
