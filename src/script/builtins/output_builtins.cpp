// Branches of the output and time built-ins.

#include "script/builtins/output_builtins.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "number/number_results.h"
#include "number/number_record.h"
#include "platform/clock.h"
#include "runtime/arithmetic_helpers.h"
#include "runtime/report_output.h"
#include "runtime/run_control.h"
#include "runtime/variable_rows.h"
#include "settings/app_context.h"
#include "script/builtins/argument_values.h"
#include "script/expr/syntax/equation_element.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

// sleep pauses in slices of this many milliseconds and ends early when the
// run is being stopped.
constexpr uint32_t kSleepSliceMs = 10;

std::mutex clockMutex;  // guards installedClock
MillisecondClock installedClock;

uint64_t ReadClock() {
  MillisecondClock clock;
  {
    std::lock_guard lock(clockMutex);
    clock = installedClock;
  }
  return clock ? clock() : platform::MillisecondTicks();
}

// The name a shown operand carries: its value's name, else the item's.
std::string RowNameOf(const VariableItem& item) {
  if (item.value && item.value->name && !item.value->name->empty()) return *item.value->name;
  if (item.name && !item.name->empty()) return *item.name;
  return std::string(kUnknownRowName);
}

// The first name in the elements, or in the arguments and brackets among
// them, that no variable has; empty when every name has one.
std::string FirstUnknownName(BuiltinCall& call, const EquationElementList& list) {
  for (size_t i = 0; i < list.Size(); ++i) {
    const EquationElement* element = list.At(i);
    if (element == nullptr) continue;
    if (element->kind == kElementVariable && !call.FindVariable(element->name)) return element->name;
    if ((element->kind == kElementCall || element->kind == kElementBlock) && element->items) {
      std::string name = FirstUnknownName(call, *element->items);
      if (!name.empty()) return name;
    }
  }
  return std::string();
}

// print's arguments gave no text: a name without a value among them is why;
// otherwise none of them is a number or a text.
void ReportNothingToPrint(BuiltinCall& call) {
  for (int32_t i = 0; i < call.Count(); ++i) {
    const EquationElement* argument = call.Argument(i);
    if (argument == nullptr || !argument->items) continue;
    const std::string name = FirstUnknownName(call, *argument->items);
    if (!name.empty()) {
      call.ReportFunctionCause(kErrorMessageNameHasNoValue, {name});
      return;
    }
  }
  call.ReportFunctionCause(kErrorMessageNothingToPrint);
}

std::string IndexText(std::span<const int32_t> tuple) {
  std::string text;
  for (const int32_t index : tuple) text += "[" + std::to_string(index) + "]";
  return text;
}

}  // namespace

MillisecondClock InstallMillisecondClock(MillisecondClock clock) {
  std::lock_guard lock(clockMutex);
  installedClock.swap(clock);
  return clock;
}

// ---- print -------------------------------------------------------------------------------

// Each argument's text followed by one blank. A call in which no argument
// gives a text writes no line: it is a script error of the call.
void PrintBranch(BuiltinCall& call, BuiltinResult& result) {
  // A text is read where its value holds it and a number's text is made
  // once; the line is the one copy of each piece.
  std::vector<std::unique_ptr<VariableItem>> items;
  std::vector<std::string> made;
  std::vector<std::string_view> pieces;
  items.reserve(static_cast<size_t>(std::max(call.Count(), 0)));
  made.reserve(items.capacity());
  for (int32_t i = 0; i < call.Count(); ++i) {
    items.push_back(call.Evaluate(i));
    made.emplace_back();
    const std::optional<std::string_view> text = TextViewOfItem(items.back().get(), made.back());
    if (text) pieces.push_back(*text);
  }
  if (RunStopRequested()) return;
  const bool anyText = !pieces.empty();
  size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size() + 1;
  std::string line;
  line.reserve(size);
  for (const std::string_view piece : pieces) {
    line += piece;
    line += ' ';
  }
  made.clear();
  items.clear();
  if (!anyText) {
    ReportNothingToPrint(call);
    return;
  }
  AppendOutputLine(line);
  result.number = NewIntNumber(0);
}

void PrintFormatted(BuiltinCall& call) {
  constexpr int32_t kFormatArgument = 1;
  constexpr std::string_view kPlaceholder = "%s";
  const std::unique_ptr<VariableItem> formatItem = call.Evaluate(kFormatArgument);
  if (!formatItem || formatItem->kind != kItemValue || !formatItem->value ||
      formatItem->value->kind != kValueText || !formatItem->value->text) {
    return;
  }
  std::string line = *formatItem->value->text;
  size_t searchFrom = 0;
  for (int32_t i = kFormatArgument + 1; i < call.Count(); ++i) {
    const std::optional<std::string> text = TextOfItem(call.Evaluate(i).get());
    if (!text) continue;
    const size_t at = line.find(kPlaceholder, searchFrom);
    if (at == std::string::npos) break;
    line.replace(at, kPlaceholder.size(), *text);
    // An inserted text is never searched for placeholders of its own.
    searchFrom = at + text->size();
  }
  AppendOutputLine(line);
}

// ---- showvar ------------------------------------------------------------------------------

int ShowVarValue(const XVariable& value, std::string_view name, std::string_view indexText) {
  std::string text;
  const bool hasText = value.GetValue(text);
  if (hasText && value.kind == kValueText && App().options.ShowvarQuote) text = "\"" + text + "\"";
  std::string rowName(name);
  rowName += indexText;
  return ShowVariableRow(rowName, hasText ? text : std::string());
}

void ShowVarArray(const VariableItem& item, std::string_view name, std::string_view indexText) {
  switch (item.kind) {
    case kItemValue:
      if (item.value) {
        ShowVarValue(*item.value, name, indexText);
      } else {
        ShowVariableRow(std::string(name) + std::string(indexText), {});
      }
      return;
    case kItemArray: {
      if (!item.array) return;
      int32_t dimensions = 0;
      item.array->GetDimensionCount(dimensions);
      if (dimensions <= 0) return;
      std::vector<int32_t> sizes(static_cast<size_t>(dimensions), 0);
      item.array->GetSizes(sizes);
      if (std::any_of(sizes.begin(), sizes.end(), [](int32_t size) { return size <= 0; })) return;
      std::vector<int32_t> tuple(sizes.size(), 0);
      do {
        if (RunStopRequested()) return;
        const std::unique_ptr<VariableItem> element = item.array->GetElement(tuple);
        const std::string elementIndex = std::string(indexText) + IndexText(tuple);
        if (element) {
          ShowVarArray(*element, name, elementIndex);
        } else {
          ShowVariableRow(std::string(name) + elementIndex, {});
        }
      } while (AdvanceIndexTuple(tuple.data(), sizes.data(), dimensions));
      return;
    }
    default:
      return;  // a formula has no value to show
  }
}

void ShowvarBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  if (RunStopRequested()) return;
  if (!item) {
    call.ReportFunctionError(0);
    return;
  }
  ShowVarArray(*item, RowNameOf(*item), {});
  result.number = NewIntNumber(0);
}

// ---- Time -----------------------------------------------------------------------------------

void GettimemsBranch(BuiltinCall&, BuiltinResult& result) {
  auto number = std::make_unique<XNumber>();
  *number = static_cast<uint32_t>(ReadClock());
  result.number = std::move(number);
}

// A number below INT_MAX pauses the thread for its whole milliseconds (a
// double cut toward zero); a count of 0 or below returns at once. The pause
// ends early when the run is being stopped.
void SleepBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<XNumber> number = call.NumberArgument(0);
  if (!number || !(*number < INT_MAX)) return;
  int32_t milliseconds = 0;
  number->ToInt(milliseconds);
  uint32_t left = milliseconds > 0 ? static_cast<uint32_t>(milliseconds) : 0;
  while (left > 0 && !RunStopRequested()) {
    const uint32_t slice = std::min(left, kSleepSliceMs);
    platform::SleepMilliseconds(slice);
    left -= slice;
  }
  result.number = NewIntNumber(0);
}

}  // namespace orbenta
