#include "script/expr/run/expression_run.h"
#include "script/interp/script_function_caller.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "funclib/calculation_refused.h"
#include "platform/failure_capture.h"
#include "platform/stack_room.h"
#include "runtime/function_ref.h"
#include "runtime/slot_buffer.h"
#include "runtime/thread_memo_table.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/math_builtins.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/interp/function_copies.h"
#include "script/interp/script_function.h"
#include "script/interp/script_library.h"
#include "script/values/machine_number.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// The stack a call leaves for the body of the innermost function and for
// showing the error; below it a deeper call would overflow the thread's stack.
constexpr size_t kStackReserveBytes = 128 * 1024;

// A few parameters are bound from the stack.
constexpr size_t kParametersInPlace = 4;

// The frames of a recursion's deeper calls a function keeps when it ends.
constexpr size_t kKeptFrames = 64;

constexpr const char* kRecursionTooDeepText = "The user functions are nested too deeply for the stack";

// One call's frame (ScriptFunction::FrameAt): the frame of the call's depth,
// whose parameters hold only their names while no call runs in it. The call
// binds its parameters there; its end leaves the names alone again and the
// locals empty, whatever way it ends. A recursion takes the frame below:
// nothing of its caller's is set aside or put back.
class CallFrame {
 public:
  explicit CallFrame(ScriptFunction& function)
      : function_(function), frame_(function.FrameAt(function.runningCalls)) {
    ++function.runningCalls;
  }
  ~CallFrame() {
    if (boundInPlace_) {
      if (!frame_.params.UnbindNumbersInPlace(function_.paramNames.size())) RestoreIdleParams();
    } else if (aside_) {
      frame_.params.GiveBackEntries(function_.spareParams, aside_.get());
    }
    if (!frame_.locals.Empty()) frame_.locals.Clear();
    // After a deep recursion the idle function keeps the frames of the
    // first depths only.
    if (--function_.runningCalls == 0 && function_.frames.size() > kKeptFrames) [[unlikely]] {
      function_.frames.resize(kKeptFrames);
    }
  }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  FunctionScope& Frame() const { return frame_; }

  // Binds the parameters to the numbers, one each: where the frame's
  // parameters are their names only, the numbers are bound where they stand.
  void BindNumbers(std::span<const MachineArgumentValue> numbers) {
    if (frame_.params.BindNumbersInPlace(std::span<const NameId>(function_.paramIds), numbers)) [[likely]] {
      boundInPlace_ = true;
      return;
    }
    BindNumbersAside(numbers);
  }
  // Sets the frame's parameters aside for the call, which then binds its
  // own into the emptied table (the end of the call puts them back).
  VariableTable& SetAside() {
    aside_ = std::make_unique<VariableTable>();
    frame_.params.SwapWithOwn(*aside_);
    return frame_.params;
  }

 private:
  // BindNumbers of a frame whose parameters are not their names only, or
  // while the run is being stopped.
  [[gnu::noinline]] void BindNumbersAside(std::span<const MachineArgumentValue> numbers) {
    SlotBuffer<VariableTable::NumberBinding, kParametersInPlace> bindings(numbers.size());
    for (size_t j = 0; j < numbers.size(); ++j) {
      bindings[j] = VariableTable::NumberBinding{function_.paramNames[j].c_str(), function_.paramIds[j],
                                                 numbers[j].number, numbers[j].tokenPosition};
    }
    aside_ = std::make_unique<VariableTable>();
    frame_.params.BindNumbers(bindings.Items(), function_.spareParams, aside_.get());
  }
  // The end of a call bound in place whose parameters changed more than
  // their numbers: the names alone come back, under the lock that takes the
  // call's entries.
  void RestoreIdleParams() noexcept {
    std::unique_ptr<VariableTable> idle;
    try {
      idle = std::make_unique<VariableTable>();
      for (const std::string& name : function_.paramNames) idle->AddItem(name.c_str(), nullptr);
    } catch (const std::bad_alloc&) {
      // Without memory for the entries the table is only emptied.
      idle.reset();
    }
    frame_.params.GiveBackEntries(function_.spareParams, idle.get());
  }

  ScriptFunction& function_;
  FunctionScope& frame_;
  // The parameters were bound where they stood (BindNumbersInPlace).
  bool boundInPlace_ = false;
  // What the frame's parameters held, set aside for a call not bound in place.
  std::unique_ptr<VariableTable> aside_;
};

// The function's entry on the interpreter's call stack for the length of a
// call of the run thread's; another thread's calls are not the script's.
class CallStackEntry {
 public:
  CallStackEntry(ScriptLibrary& interpreter, ScriptFunction& function)
      : interpreter_(interpreter.RunsOnThisThread() ? &interpreter : nullptr) {
    if (interpreter_ != nullptr) [[likely]] interpreter_->PushCall(function);
  }
  // A call known to be the run thread's.
  struct OnRunThread {};
  CallStackEntry(ScriptLibrary& interpreter, ScriptFunction& function, OnRunThread) : interpreter_(&interpreter) {
    interpreter.PushCall(function);
  }
  ~CallStackEntry() {
    if (interpreter_ != nullptr) [[likely]] interpreter_->PopCall();
  }
  CallStackEntry(const CallStackEntry&) = delete;
  CallStackEntry& operator=(const CallStackEntry&) = delete;

 private:
  ScriptLibrary* interpreter_;
};

// The calling expression's scope and line, put back after the call: the rest
// of the statement looks names up where it did before.
class ExpressionStateRestore {
 public:
  explicit ExpressionStateRestore(EquationItem* expression)
      : expression_(expression),
        scope_(expression != nullptr ? expression->scope : nullptr),
        line_(expression != nullptr ? expression->line : 0) {}
  ~ExpressionStateRestore() {
    if (expression_ == nullptr) return;
    expression_->scope = scope_;
    expression_->line = line_;
  }
  ExpressionStateRestore(const ExpressionStateRestore&) = delete;
  ExpressionStateRestore& operator=(const ExpressionStateRestore&) = delete;

 private:
  EquationItem* expression_;
  FunctionScope* scope_;
  int32_t line_;
};

ScriptFunctionCaller gDispatcher;

// The function a call's name found at its last lookup on this thread, kept
// while the interpreter's function tables keep their generation: a call
// element calling again (a loop, a recursion) finds its function without
// walking the tables. Weak: a memo keeps no function of a cleared run alive.
struct NamedCalleeMemo {
  const char* nameData = nullptr;  // where the call's name stood
  uint64_t generation = 0;
  std::weak_ptr<ScriptFunction> function;
};
constexpr size_t kCalleeMemos = 64;

// Whether the function has the call's name: a short name is compared here,
// without a call of the library's.
bool NamedSo(const ScriptFunction& function, std::string_view name) {
  constexpr size_t kShortName = 16;
  const std::string& own = function.name;
  if (own.size() != name.size()) return false;
  if (name.size() > kShortName) return own == name;
  for (size_t i = 0; i < name.size(); ++i) {
    if (own[i] != name[i]) return false;
  }
  return true;
}

std::shared_ptr<ScriptFunction> FindCallee(const ScriptLibrary& interpreter, std::string_view name) {
  constinit thread_local ThreadMemoTable<NamedCalleeMemo, kCalleeMemos> memos;
  const uint64_t generation = interpreter.FunctionsGeneration();
  NamedCalleeMemo& memo = memos.Slot(reinterpret_cast<uintptr_t>(name.data()) / alignof(std::max_align_t));
  if (memo.nameData == name.data() && memo.generation == generation && generation != 0) {
    // The text at that place may have changed since: the name decides.
    std::shared_ptr<ScriptFunction> function = memo.function.lock();
    if (function && NamedSo(*function, name)) return function;
  }
  std::shared_ptr<ScriptFunction> function = interpreter.FindFunction(name);
  if (function) memo = NamedCalleeMemo{name.data(), generation, function};
  return function;
}

// A call of a machine program: its arguments' numbers are given.
class GivenNumbersCall final : public ExpressionCall {
 public:
  GivenNumbersCall(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                   std::span<const MachineArgumentValue> numbers)
      : ExpressionCall(expression, call, arguments), numbers_(numbers) {}

  std::span<const MachineArgumentValue> Numbers() const { return numbers_; }

  bool EvaluateMachine(int32_t index, MachineNumber& number, int32_t& tokenPosition,
                       std::unique_ptr<VariableItem>& item) override {
    if (index < 0 || static_cast<size_t>(index) >= numbers_.size()) {
      return ExpressionCall::EvaluateMachine(index, number, tokenPosition, item);
    }
    number = numbers_[static_cast<size_t>(index)].number;
    tokenPosition = numbers_[static_cast<size_t>(index)].tokenPosition;
    return true;
  }

 private:
  std::span<const MachineArgumentValue> numbers_;
};

}  // namespace

ExpressionCall::ExpressionCall(EquationItem& expression, EquationElement& call, const CompiledList* arguments)
    : expression_(expression), call_(call), arguments_(arguments) {}

std::string_view ExpressionCall::Name() const {
  return call_.items ? std::string_view(call_.items->name) : std::string_view(call_.name);
}

int32_t ExpressionCall::Count() const { return call_.items ? static_cast<int32_t>(call_.items->Size()) : 0; }

int32_t ExpressionCall::Line() const { return expression_.line; }

std::unique_ptr<VariableItem> ExpressionCall::Evaluate(int32_t index) {
  const EquationElement* argument = Argument(index);
  if (argument == nullptr) return nullptr;
  return EvalArgument(expression_, *argument);
}

bool ExpressionCall::EvaluateMachine(int32_t index, MachineNumber& number, int32_t& tokenPosition,
                                     std::unique_ptr<VariableItem>& item) {
  const EquationElement* argument = Argument(index);
  if (argument == nullptr) {
    item.reset();
    return false;
  }
  // Arguments evaluated from one place stand at one depth of the stack: the
  // room found there for one holds for the next.
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (here != roomFoundAt_) roomFound_ = false;
  roomFoundAt_ = here;
  return EvalArgumentMachine(expression_, *argument, number, tokenPosition, item, &roomFound_, arguments_,
                                         static_cast<size_t>(index));
}

const EquationElement* ExpressionCall::Argument(int32_t index) const {
  if (!call_.items || index < 0) return nullptr;
  return call_.items->At(static_cast<size_t>(index));
}

std::unique_ptr<VariableItem> ExpressionCall::FindVariable(std::string_view name) {
  return orbenta::FindVariable(expression_, name);
}

namespace {

// RefuseDeepCall where the stack's room is too little.
[[gnu::noinline]] void RefuseDeepCallNow(ScriptLibrary& interpreter) {
  // Runaway recursion: the run ends here instead of the process. A thread
  // that keeps its failures to itself (a graph's plotting thread) fails its
  // own computation and leaves the script's run alone.
  if (platform::FailureCapture* capture = platform::ThreadFailureCapture()) {
    capture->Fail(kRecursionTooDeepText);
    throw CalculationRefused(kRecursionTooDeepText);
  }
  interpreter.Stop();
  throw CalculationRefused("The user functions are nested too deeply for the stack of the script; the run is stopped");
}

// A call that would leave too little of the thread's stack.
inline void RefuseDeepCall(ScriptLibrary& interpreter) {
  if (platform::StackRoomBytes() < kStackReserveBytes) [[unlikely]] RefuseDeepCallNow(interpreter);
}

// The ids of the parameter names, found at the first call.
[[gnu::noinline]] void InternParamNamesNow(ScriptFunction& function) {
  function.paramIds.clear();
  for (const std::string& name : function.paramNames) function.paramIds.push_back(InternName(name));
}
inline void InternParamNames(ScriptFunction& function) {
  if (function.paramIds.size() != function.paramNames.size()) [[unlikely]] InternParamNamesNow(function);
}

// The body of a function whose parameters are bound in the frame, on the
// call stack for its length; the value of its `return`.
template <class... OnThread>
[[gnu::always_inline]] inline std::unique_ptr<XVariable> RunBound(ScriptLibrary& interpreter, ScriptFunction& function,
                                                                   const CallFrame& frame, HeldResult* held,
                                                                   OnThread... onThread) {
  const CallStackEntry entry(interpreter, function, onThread...);
  CallResult result;
  result.held = held;
  // A body that is one `return` runs without the body's loop.
  if (!function.LoneReturn() || !interpreter.RunLoneReturnCall(function, frame.Frame(), result)) {
    interpreter.RunCall(function, frame.Frame(), result);
  }
  return std::move(result.value);
}

// CallScriptFunction with the arguments' numbers given, one for each
// parameter at least, and at most kParametersInPlace parameters.
[[gnu::always_inline]] inline std::unique_ptr<XVariable> CallWithNumbers(ScriptLibrary& interpreter,
                                                                          ScriptFunction& function,
                                                                          EquationItem& calling,
                                                                          std::span<const MachineArgumentValue> numbers,
                                                                          HeldResult* held) {
  RefuseDeepCall(interpreter);
  InternParamNames(function);
  const ExpressionStateRestore expressionState(&calling);
  CallFrame frame(function);
  frame.BindNumbers(numbers.first(function.paramNames.size()));
  return RunBound(interpreter, function, frame, held);
}

}  // namespace

std::unique_ptr<XVariable> CallScriptFunction(ScriptLibrary& interpreter, ScriptFunction& function,
                                              BuiltinCall& call, HeldResult* held) {
  RefuseDeepCall(interpreter);
  // Arguments that are machine numbers are bound without items.
  struct Argument {
    bool machine = false;
    MachineNumber number;
    int32_t tokenPosition = 0;
    std::unique_ptr<VariableItem> item;
  };
  // A few arguments stand on the stack; more take a vector.
  constexpr size_t kArgumentsInPlace = kParametersInPlace;
  SlotBuffer<Argument, kArgumentsInPlace> argumentSlots(static_cast<size_t>(std::max(call.Count(), 0)));
  const std::span<Argument> arguments = argumentSlots.Items();
  for (size_t i = 0; i < arguments.size(); ++i) {
    Argument& argument = arguments[i];
    argument.machine = call.EvaluateMachine(static_cast<int32_t>(i), argument.number, argument.tokenPosition,
                                            argument.item);
  }

  InternParamNames(function);
  const ExpressionStateRestore expressionState(call.CallingExpression());
  // Parameters that all get machine numbers are bound in one step.
  const size_t parameters = function.paramNames.size();
  const bool numbersOnly =
      parameters <= arguments.size() && parameters <= kArgumentsInPlace &&
      std::all_of(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(parameters),
                  [](const Argument& argument) { return argument.machine; });
  CallFrame frame(function);
  if (numbersOnly) {
    SlotBuffer<MachineArgumentValue, kArgumentsInPlace> numbers(parameters);
    for (size_t j = 0; j < parameters; ++j) {
      numbers[j] = MachineArgumentValue{arguments[j].number, arguments[j].tokenPosition};
    }
    frame.BindNumbers(numbers.Items());
  } else {
    VariableTable& params = frame.SetAside();
    std::unique_ptr<VariableItem> empty;
    for (size_t j = 0; j < parameters; ++j) {
      const char* name = function.paramNames[j].c_str();
      if (j < arguments.size() && arguments[j].machine) {
        params.AddAndSetNumber(name, function.paramIds[j], arguments[j].number, arguments[j].tokenPosition,
                               function.spareParams);
        continue;
      }
      VariableItem* argument = j < arguments.size() ? arguments[j].item.get() : nullptr;
      if (argument == nullptr) {
        // A parameter without an argument is bound to the empty value.
        if (!empty) {
          empty = std::make_unique<VariableItem>();
          empty->value = std::make_unique<XVariable>();
        }
        argument = empty.get();
      }
      // The parameter keeps its own name, whatever the argument was called.
      params.AddAndSetItem(name, argument);
    }
  }
  for (Argument& argument : arguments) argument.item.reset();
  return RunBound(interpreter, function, frame, held);
}

std::unique_ptr<VariableItem> ScriptFunctionCaller::CallFunction(EquationItem& expression, EquationElement& call) {
  ExpressionCall expressionCall(expression, call);
  return Call(expressionCall);
}

bool ScriptFunctionCaller::CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                                            std::unique_ptr<VariableItem>& item, const CompiledList* arguments) {
  ExpressionCall expressionCall(expression, call, arguments);
  return CallHeld(expressionCall, held, item);
}

const MachineBuiltin* ScriptFunctionCaller::MachineBuiltinOfCall(std::string_view name) const {
  return MachineBuiltinOf(name);
}

bool ScriptFunctionCaller::CallMachineBuiltin(const MachineBuiltin& path, std::string_view name,
                                              MachineArgument& argument, MachineNumber& out) const {
  return RunMachineCall(path, name, argument, out);
}

bool ScriptFunctionCaller::MayCallUser(std::string_view name) const { return !IsBuiltinName(name); }

const void* ScriptFunctionCaller::BuiltinNamesMark() const { return orbenta::BuiltinNamesMark(); }

namespace {

// The user function of the call's name in the published interpreter, called:
// on the run thread the function itself, on any other thread the thread's copy
// of it. A machine program's call (`given`) hands its numbers over as they are.
[[gnu::always_inline]] inline std::unique_ptr<XVariable> CallUser(BuiltinCall& call, HeldResult* held,
                                                                    const GivenNumbersCall* given) {
  ScriptLibrary* interpreter = ScriptLibraryInstance();
  if (interpreter == nullptr) return nullptr;
  std::shared_ptr<ScriptFunction> found;
  ScriptFunction* function = nullptr;
  if (interpreter->RunsOnThisThread()) [[likely]] {
    // A compiled call of the run thread keeps its function: found again only
    // where the tables changed since. The run thread's calls run while the
    // tables stay (their clearing is the run's end), so the kept function
    // needs no owner of its own here.
    const CalleeMemo* memo = given != nullptr && given->Arguments() != nullptr ? &given->Arguments()->callee : nullptr;
    const uint64_t generation = interpreter->FunctionsGeneration();
    if (memo != nullptr) function = static_cast<ScriptFunction*>(memo->Find(generation));
    if (function == nullptr) {
      found = FindCallee(*interpreter, call.Name());
      if (found == nullptr) return nullptr;
      function = found.get();
      if (memo != nullptr) memo->Keep(generation, function);
    }
  } else {
    found = FindCallee(*interpreter, call.Name());
    if (found == nullptr) return nullptr;
    found = ThreadCopyOf(*interpreter, found);
    function = found.get();
  }
  if (given != nullptr) {
    const size_t parameters = function->paramNames.size();
    if (parameters <= given->Numbers().size() && parameters <= kParametersInPlace) {
      return CallWithNumbers(*interpreter, *function, *given->CallingExpression(), given->Numbers(), held);
    }
  }
  return CallScriptFunction(*interpreter, *function, call, held);
}

}  // namespace

bool ScriptFunctionCaller::CallUserNumbers(EquationItem& expression, EquationElement& call,
                                           const CompiledList* arguments, std::span<const MachineArgumentValue> numbers,
                                           const void* builtinNames, HeldResult& held,
                                           std::unique_ptr<VariableItem>& item) {
  // The run thread's call of the function it kept, while the built-in names
  // are those it was compiled under, each parameter given a number: from
  // here straight into the function's frame and body.
  if (arguments != nullptr && builtinNames != nullptr && builtinNames == orbenta::BuiltinNamesMark()) [[likely]] {
    ScriptLibrary* interpreter = ScriptLibraryInstance();
    if (interpreter != nullptr && interpreter->RunsOnThisThread()) [[likely]] {
      auto* function = static_cast<ScriptFunction*>(arguments->callee.Find(interpreter->FunctionsGeneration()));
      if (function != nullptr && function->paramNames.size() <= numbers.size() &&
          function->paramNames.size() <= kParametersInPlace) [[likely]] {
        return GuardUserCall([&expression] { return expression.line; }, held, item, [&] {
          RefuseDeepCall(*interpreter);
          InternParamNames(*function);
          const ExpressionStateRestore expressionState(&expression);
          CallFrame frame(*function);
          frame.BindNumbers(numbers.first(function->paramNames.size()));
          return RunBound(*interpreter, *function, frame, &held, CallStackEntry::OnRunThread{});
        });
      }
    }
  }
  GivenNumbersCall given(expression, call, arguments, numbers);
  // The name was no built-in's when the call was compiled: asked again only
  // where the list of built-in names is another now.
  if ((builtinNames == nullptr || builtinNames != orbenta::BuiltinNamesMark()) && IsBuiltinName(given.Name())) {
    return CallHeld(given, held, item);
  }
  return CallUserHeld(given, held, item, [&] { return CallUser(given, &held, &given); });
}

std::unique_ptr<XVariable> ScriptFunctionCaller::CallUserFunction(BuiltinCall& call) {
  return CallUser(call, nullptr, nullptr);
}

std::unique_ptr<XVariable> ScriptFunctionCaller::CallUserFunctionHeld(BuiltinCall& call, HeldResult& held) {
  return CallUser(call, &held, nullptr);
}

void InstallFunctionDispatcher() { SetFunctionCaller(&gDispatcher); }

}  // namespace orbenta
