/*
 * Gives built-in branches their shared services: numeric arguments, int conversion, error lines
 * and the final result item. An argument goes from Evaluate through NumberOfItem to a copy the
 * branch owns, and its precisions gather in argumentDigits_. CarryArgumentPrecisions therefore
 * belongs after the arguments have been read. NoteCallStart has to run before the first
 * evaluation, since ReportCallError compares the thread's error count with the one noted there.
 */
#include "script/builtins/builtin_call.h"

#include <string>
#include <utility>

#include "number/library_numbers.h"
#include "number/number_record.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

// The pointer is borrowed from the item and is good only while the item lives, which is why
// NumberArgument returns a copy.
const XNumber* NumberOfItem(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value) return nullptr;
  const XVariable& value = *item->value;
  if (value.kind != kValueNumber || !value.number || value.noNumber != 0) return nullptr;
  return value.number.get();
}

void BuiltinCall::ReportFunctionCause(unsigned message, std::initializer_list<std::string_view> subjects) {
  ReportCallError(0, ApplicationErrorReporter().FilledMessage(message, subjects));
}

void BuiltinCall::ReportCallError(int32_t errorType, std::string_view cause) {
  ScriptErrorReporter& reporter = ApplicationErrorReporter();
  // With 3 errors noted at the start and 4 now, an argument has already reported its own error, so
  // this line is left out.
  if (errorsAtStart_ && ScriptErrorReporter::ErrorsOfThisThread() != *errorsAtStart_) return;
  const std::string name(Name());
  if (cause.empty()) {
    reporter.ReportFunctionError(name.c_str(), Line(), errorType);
  } else {
    reporter.ReportFunctionCause(name.c_str(), Line(), cause);
  }
}

void BuiltinCall::NoteCallStart() { errorsAtStart_ = ScriptErrorReporter::ErrorsOfThisThread(); }

bool BuiltinCall::EvaluateMachine(int32_t index, MachineNumber& /*number*/, int32_t& /*tokenPosition*/,
                                  std::unique_ptr<VariableItem>& item) {
  item = Evaluate(index);
  return false;
}

std::unique_ptr<VariableItem> BuiltinCall::EvaluateElement(const EquationElement& element) {
  EquationItem* expression = CallingExpression();
  return expression != nullptr ? EvalArgument(*expression, element) : nullptr;
}

std::unique_ptr<XNumber> BuiltinCall::NumberArgument(int32_t index) {
  const std::unique_ptr<VariableItem> item = Evaluate(index);
  const XNumber* number = NumberOfItem(item.get());
  if (number == nullptr) return nullptr;
  argumentDigits_.Raise(ExactDigitsOf(*number));
  return std::make_unique<XNumber>(*number);
}

std::optional<int32_t> BuiltinCall::FittingInt(const XNumber& number) {
  std::optional<int32_t> value = number.ToFittingInt();
  if (!value) ReportFunctionError(0);
  return value;
}

std::optional<int32_t> BuiltinCall::FittingInt(const XNumber& number, std::string_view what) {
  std::optional<int32_t> value = number.ToFittingInt();
  if (!value) {
    std::string text;
    // The cause line still needs its second subject when the number yields no text.
    if (!number.GetValue(text)) text.assign(1, '?');
    ReportFunctionCause(kErrorMessageBeyondInt, {what, text});
  }
  return value;
}

void BuiltinCall::CarryArgumentPrecisions(XNumber& number) const { CarryLargerPrecisions(number, argumentDigits_); }

bool BuiltinCall::EvaluateNumberList(NumberList& list) {
  list.clear();
  const int32_t count = Count();
  // A negative count cast to size_t would ask for an enormous reservation, so it counts as 0.
  list.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<XNumber> number = NumberArgument(i);
    if (!number) {
      list.clear();
      return false;
    }
    list.push_back(std::move(number));
  }
  return true;
}

// Defined here and not in the header, where XVariable and VariableItem are only declared:
// unique_ptr needs the complete types to delete them.
BuiltinResult::BuiltinResult() = default;
BuiltinResult::~BuiltinResult() = default;
BuiltinResult::BuiltinResult(BuiltinResult&&) noexcept = default;
BuiltinResult& BuiltinResult::operator=(BuiltinResult&&) noexcept = default;

std::unique_ptr<VariableItem> MakeResultItem(BuiltinResult&& result) {
  if (result.item) return std::move(result.item);
  auto item = std::make_unique<VariableItem>();
  if (result.value) {
    item->value = std::move(result.value);
  } else {
    item->value = std::make_unique<XVariable>();
    // The number is moved only when there is no text, so a branch that set both loses the number
    // with the result.
    if (result.text) {
      item->value->kind = kValueText;
      item->value->text = std::move(result.text);
    } else {
      item->value->number = std::move(result.number);
    }
  }
  item->kind = kItemValue;
  return item;
}

}  // namespace orbenta
