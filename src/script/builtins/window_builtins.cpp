// Branches of the window and message built-ins.

#include "script/builtins/window_builtins.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "number/number_results.h"
#include "number/number_record.h"
#include "script/builtins/argument_values.h"
#include "script/builtins/script_windows.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

// Serves the window and message built-ins: each branch unpacks its script arguments into handles,
// ints or a message record, passes them to the current ScriptWindows, and wraps the answer as a
// handle, a number or a shared reference. The helpers answer nothing for an argument of the wrong
// kind, and the branch then returns with its result untouched. Handle kinds link the calls:
// createwindow gives a kRefScriptWindow, which creategraphwindow takes as parent; getwindowid
// turns the graph window into the kRefWindow that the show, hide and message calls ask for.
std::optional<uint64_t> HandleOf(const VariableItem* item, int32_t kind) {
  const XVariable* value = PlainValue(item);
  return value != nullptr ? value->Handle(kind) : std::nullopt;
}

// The id is copied out, so the evaluated item may end with this function.
std::optional<uint64_t> WindowArgument(BuiltinCall& call) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  return HandleOf(item.get(), kRefWindow);
}

// The message record of a message value; null for any other value.
std::shared_ptr<ScriptMessage> MessageOf(const VariableItem* item) {
  const XVariable* value = PlainValue(item);
  if (value == nullptr) return nullptr;
  // The cast is unchecked: it holds because GetmessageBranch stores a ScriptMessage under
  // kRefMessage, so nothing else may be stored under that kind. The result shares ownership, so
  // the record outlives the item it was read from.
  return std::static_pointer_cast<ScriptMessage>(value->SharedReference(kRefMessage));
}

std::unique_ptr<XVariable> HandleValue(int32_t kind, uint64_t id) {
  auto value = std::make_unique<XVariable>();
  value->SetHandle(kind, id);
  return value;
}

// Takes uint32_t, since an int32_t parameter would turn 3000000000 negative.
std::unique_ptr<XNumber> UnsignedNumber(uint32_t value) {
  auto number = std::make_unique<XNumber>();
  *number = value;
  return number;
}

// Evaluates the arguments from `first` on as ints; nothing when one is not a
// number.
template <size_t N>
std::optional<std::array<int32_t, N>> IntArguments(BuiltinCall& call, int32_t first) {
  std::array<int32_t, N> values{};
  for (size_t i = 0; i < N; ++i) {
    // With N = 4 and first = 1 this reads arguments 1 to 4. The first failure ends the loop, so
    // the arguments after it are not evaluated.
    const std::unique_ptr<XNumber> number = call.NumberArgument(first + static_cast<int32_t>(i));
    if (!number) return std::nullopt;
    // A number without a fitting int fails the whole read, so callers never see a partly filled
    // array.
    const std::optional<int32_t> value = call.FittingInt(*number);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return values;
}

}  // namespace

void ShowwindowBranch(BuiltinCall& call, BuiltinResult&) {
  if (const std::optional<uint64_t> window = WindowArgument(call)) CurrentScriptWindows()->ShowWindow(*window);
}

void HidewindowBranch(BuiltinCall& call, BuiltinResult&) {
  if (const std::optional<uint64_t> window = WindowArgument(call)) CurrentScriptWindows()->HideWindow(*window);
}

void CreatewindowBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<std::array<int32_t, 4>> frame = IntArguments<4>(call, 0);
  if (!frame) return;
  const auto [x, y, w, h] = *frame;
  const std::optional<uint64_t> window = CurrentScriptWindows()->CreateScriptWindow(x, y, w, h);
  if (!window) return;
  result.value = HandleValue(kRefScriptWindow, *window);
  // The assignment that receives the window lists it under its array's name.
  if (EquationItem* expression = call.CallingExpression()) expression->windowCreated = 1;
}

// The parent is a script window or a graph window; any other value makes nothing.
void CreategraphwindowBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> parentItem = call.Evaluate(0);
  int32_t parentKind = kRefScriptWindow;
  // The script window kind is tried first; parentKind must follow whichever kind matched, because
  // the id alone does not tell CreateGraphWindow what the parent is.
  std::optional<uint64_t> parent = HandleOf(parentItem.get(), kRefScriptWindow);
  if (!parent) {
    parentKind = kRefGraphWindow;
    parent = HandleOf(parentItem.get(), kRefGraphWindow);
  }
  // Without a parent the four frame arguments are not evaluated at all.
  if (!parent) return;
  const std::optional<std::array<int32_t, 4>> frame = IntArguments<4>(call, 1);
  if (!frame) return;
  const auto [x, y, w, h] = *frame;
  const std::optional<uint64_t> graph = CurrentScriptWindows()->CreateGraphWindow(parentKind, *parent, x, y, w, h);
  if (graph) result.value = HandleValue(kRefGraphWindow, *graph);
}

void GetwindowidBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::optional<uint64_t> graph = HandleOf(item.get(), kRefGraphWindow);
  if (!graph) return;
  const std::optional<uint64_t> window = CurrentScriptWindows()->GraphWindowHandle(*graph);
  if (window) result.value = HandleValue(kRefWindow, *window);
}

void IswindowBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<uint64_t> window = WindowArgument(call);
  if (!window) return;
  // 0 means a window handle that IsWindow denies; an argument that is no window handle gives no
  // number at all.
  result.number = NewIntNumber(CurrentScriptWindows()->IsWindow(*window) ? 1 : 0);
}

void UpdatewindowBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<uint64_t> window = WindowArgument(call);
  if (!window) return;
  result.number = NewIntNumber(CurrentScriptWindows()->UpdateWindow(*window) ? 1 : 0);
}

void GetmessageBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::optional<uint64_t> window = WindowArgument(call);
  if (!window) return;
  std::optional<ScriptMessage> message = CurrentScriptWindows()->GetMessage(*window);
  if (!message) return;
  auto value = std::make_unique<XVariable>();
  // The record moves to the heap under shared ownership because getmsg's point may outlive the
  // message value it came from.
  value->SetReference(kRefMessage, std::make_shared<ScriptMessage>(*message));
  result.value = std::move(value);
}

void DispatchmessageBranch(BuiltinCall& call, BuiltinResult&) {
  // The evaluated item ends with this statement; the shared pointer keeps the record alive for the
  // dispatch below.
  const std::shared_ptr<ScriptMessage> message = MessageOf(call.Evaluate(0).get());
  if (message) CurrentScriptWindows()->DispatchMessage(*message);
}

void TranslatemessageBranch(BuiltinCall& call, BuiltinResult&) {
  const std::shared_ptr<ScriptMessage> message = MessageOf(call.Evaluate(0).get());
  if (message) CurrentScriptWindows()->TranslateMessage(*message);
}

// getmsg(m): the message code. getmsg(m, field): "window", "message",
// "wparam", "lparam", "time" or "point" of the message; any other field, or
// a field that is not a text, gives nothing. A point shares the message
// record, which it keeps alive.
void GetmsgBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::shared_ptr<ScriptMessage> message = MessageOf(call.Evaluate(0).get());
  if (!message) return;
  // With one argument the code is the answer.
  if (call.Count() < 2) {
    result.number = UnsignedNumber(message->message);
    return;
  }
  const std::unique_ptr<VariableItem> fieldItem = call.Evaluate(1);
  const std::string* field = StringOfItem(fieldItem.get());
  if (field == nullptr) return;
  if (*field == "window") {
    result.value = HandleValue(kRefWindow, message->window);
  } else if (*field == "message") {
    result.number = UnsignedNumber(message->message);
  } else if (*field == "wparam") {
    // Both parameters go out as kRefMessageParameter handles, not as numbers.
    result.value = HandleValue(kRefMessageParameter, message->wParam);
  } else if (*field == "lparam") {
    result.value = HandleValue(kRefMessageParameter, message->lParam);
  } else if (*field == "time") {
    result.number = UnsignedNumber(message->time);
  } else if (*field == "point") {
    auto value = std::make_unique<XVariable>();
    // The aliasing constructor points at the member but shares the message's count; a separate
    // owner of that address would try to delete memory inside the record.
    value->SetReference(kRefPoint, std::shared_ptr<void>(message, &message->point));
    result.value = std::move(value);
  }
}

}  // namespace orbenta
