#include "script/expr/run/expression_run.h"
#include "script/interp/script_function_caller.h"

#include <algorithm>
#include <array>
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
#include "script/builtins/builtin_table.h"
#include "script/builtins/math_builtins.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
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

constexpr const char* kRecursionTooDeepText = "The user functions are nested too deeply for the stack";

// The parameter and local tables and the result of a function, set aside for
// the length of one call: the call starts with empty tables and no result,
// and the caller's are back on every way out. Tables to set aside are needed
// only for a call that finds the function's own in use (a recursion); they
// come from the function's spare tables and go back there emptied, so a
// recursion allocates no table at each call.
class FunctionFrame {
 public:
  // With `bindLater` the parameters stay until SetAsideAndBind.
  FunctionFrame(ScriptFunction& function, bool bindLater) : function_(function) {
    ++function.runningCalls;
    if (!bindLater) {
      savedParams_ = SetAside(function.params);
      paramsAside_ = true;
    }
    savedLocals_ = SetAside(function.locals);
    savedResult_ = std::move(function.result);
    savedHeld_ = function.heldResult;
    function.heldResult = nullptr;
  }
  ~FunctionFrame() {
    // The call's parameters leave their records for the next call; with no
    // caller's parameters to put back, the exchange is only an emptying.
    if (boundInPlace_) {
      if (!function_.params.UnbindNumbersInPlace(function_.paramNames.size())) RestoreIdleParams();
    } else if (reboundCount_ != 0) {
      const std::span<const VariableTable::NumberBinding> saved(callersNumbers_.values, reboundCount_);
      if (!function_.params.RestoreNumbersInPlace(saved)) RestoreCallersParams(saved);
    } else if (paramsAside_ && !savedParams_) {
      function_.params.GiveBackEntries(function_.spareParams);
    } else if (paramsAside_) {
      function_.params.GiveBackEntries(function_.spareParams, savedParams_.get());
      GiveBack(std::move(savedParams_));
    }
    if (savedLocals_) {
      function_.locals.SwapWithOwn(*savedLocals_);
      savedLocals_->Clear();
      GiveBack(std::move(savedLocals_));
    } else if (!function_.locals.Empty()) {
      function_.locals.Clear();
    }
    function_.result = std::move(savedResult_);
    function_.heldResult = savedHeld_;
    --function_.runningCalls;
  }
  FunctionFrame(const FunctionFrame&) = delete;
  FunctionFrame& operator=(const FunctionFrame&) = delete;

  // Sets the parameters aside and binds them to the numbers, in one step
  // (a frame made with `bindLater`).
  void SetAsideAndBind(std::span<const VariableTable::NumberBinding> bindings) {
    // An idle function's parameters, only their names, take the numbers
    // where they stand: nothing is set aside. A recursion finds them bound.
    if (function_.runningCalls == 1 && function_.params.BindNumbersInPlace(bindings)) {
      boundInPlace_ = true;
      return;
    }
    BindElsewhere(bindings);
  }
  // The same for the function's parameters, one number each at most
  // kParametersInPlace, the bindings made only where they are not bound in
  // place.
  void SetAsideAndBind(std::span<const MachineArgumentValue> numbers) {
    if (function_.runningCalls == 1 &&
        function_.params.BindNumbersInPlace(std::span<const NameId>(function_.paramIds), numbers)) {
      boundInPlace_ = true;
      return;
    }
    BindElsewhere(numbers);
  }

 private:
  [[gnu::always_inline]] void BindElsewhere(std::span<const MachineArgumentValue> numbers) {
    // Only the parameters' own slots are written.
    union Slots {
      Slots() {}
      VariableTable::NumberBinding values[kParametersInPlace];
    } bindings;
    for (size_t j = 0; j < numbers.size(); ++j) {
      std::construct_at(&bindings.values[j],
                        VariableTable::NumberBinding{function_.paramNames[j].c_str(), function_.paramIds[j],
                                                     numbers[j].number, numbers[j].tokenPosition});
    }
    BindElsewhere(std::span<const VariableTable::NumberBinding>(bindings.values, numbers.size()));
  }
  // SetAsideAndBind of a function that is running or whose parameters are
  // not only their names.
  [[gnu::noinline]] void BindElsewhere(std::span<const VariableTable::NumberBinding> bindings) {
    // A recursion finds its caller's numbers bound: they wait in the frame.
    if (function_.runningCalls > 1 && bindings.size() <= kParametersInPlace && !bindings.empty() &&
        function_.params.RebindNumbersInPlace(
            bindings, std::span<VariableTable::NumberBinding>(callersNumbers_.values, bindings.size()))) {
      reboundCount_ = bindings.size();
      return;
    }
    if (function_.params.Empty()) {
      paramsAside_ = true;
      function_.params.BindNumbers(bindings, function_.spareParams);
      return;
    }
    savedParams_ = SpareTable();
    paramsAside_ = true;
    function_.params.BindNumbers(bindings, function_.spareParams, savedParams_.get());
  }
  // An empty table of the frame's own.
  std::unique_ptr<VariableTable> SpareTable() {
    if (function_.spareTables.empty()) return std::make_unique<VariableTable>();
    std::unique_ptr<VariableTable> own = std::move(function_.spareTables.back());
    function_.spareTables.pop_back();
    return own;
  }
  // Moves the entries of the function's table into a table of the frame's
  // own; an empty table has nothing to set aside.
  std::unique_ptr<VariableTable> SetAside(VariableTable& table) {
    if (table.Empty()) return nullptr;
    std::unique_ptr<VariableTable> own = SpareTable();
    table.SwapWithOwn(*own);
    return own;
  }
  // The end of a call bound in place whose parameters changed more than
  // their numbers: the idle names come back under the lock that takes the
  // call's entries, as they were set aside by a binding that is not in place.
  void RestoreIdleParams() noexcept {
    ReplaceParams([this](VariableTable& idle) {
      for (const std::string& name : function_.paramNames) idle.AddItem(name.c_str(), nullptr);
    });
  }
  // The end of a recursive call bound where its caller's numbers stood,
  // whose parameters changed more than their numbers: new entries of the
  // names take the caller's numbers.
  void RestoreCallersParams(std::span<const VariableTable::NumberBinding> saved) noexcept {
    ReplaceParams([saved](VariableTable& callers) {
      for (const VariableTable::NumberBinding& binding : saved) {
        callers.AddAndSetNumber(binding.name, binding.number, binding.tokenPosition);
      }
    });
  }
  // The call's parameter entries give way to those `fill` makes in a table
  // of the frame's own, under the lock that takes the call's entries.
  void ReplaceParams(FunctionRef<void(VariableTable&)> fill) noexcept {
    std::unique_ptr<VariableTable> replacement;
    try {
      replacement = SpareTable();
      fill(*replacement);
    } catch (const std::bad_alloc&) {
      // Without memory for the entries the table is only emptied.
      replacement.reset();
    }
    function_.params.GiveBackEntries(function_.spareParams, replacement.get());
    if (replacement) {
      replacement->Clear();
      GiveBack(std::move(replacement));
    }
  }
  // Keeps an emptied table for the next recursion, up to a bound.
  void GiveBack(std::unique_ptr<VariableTable> own) noexcept {
    constexpr size_t kSpareTables = 64;
    if (function_.spareTables.size() >= kSpareTables) return;
    try {
      function_.spareTables.push_back(std::move(own));
    } catch (const std::bad_alloc&) {
      // The table goes instead.
    }
  }

  ScriptFunction& function_;
  std::unique_ptr<VariableTable> savedParams_;
  // The parameters the call found are set aside (savedParams_, null when
  // there were none): the call's own are given back at its end.
  bool paramsAside_ = false;
  // The parameters were bound where they stood (BindNumbersInPlace).
  bool boundInPlace_ = false;
  // The parameters were bound where the caller's numbers stood
  // (RebindNumbersInPlace): how many, and the caller's numbers.
  size_t reboundCount_ = 0;
  union CallersNumbers {
    CallersNumbers() {}
    VariableTable::NumberBinding values[kParametersInPlace];
  } callersNumbers_;
  std::unique_ptr<VariableTable> savedLocals_;
  std::unique_ptr<XVariable> savedResult_;
  HeldResult* savedHeld_ = nullptr;
};

// The function's entry on the interpreter's call stack for the length of the call.
class CallStackEntry {
 public:
  CallStackEntry(ScriptLibrary& interpreter, ScriptFunction& function) : interpreter_(interpreter) {
    interpreter_.PushCall(function);
  }
  ~CallStackEntry() { interpreter_.PopCall(); }
  CallStackEntry(const CallStackEntry&) = delete;
  CallStackEntry& operator=(const CallStackEntry&) = delete;

 private:
  ScriptLibrary& interpreter_;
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
struct CalleeMemo {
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
  thread_local std::array<CalleeMemo, kCalleeMemos> memos;
  const uint64_t generation = interpreter.FunctionsGeneration();
  CalleeMemo& memo = memos[(reinterpret_cast<uintptr_t>(name.data()) / alignof(std::max_align_t)) % kCalleeMemos];
  if (memo.nameData == name.data() && memo.generation == generation && generation != 0) {
    // The text at that place may have changed since: the name decides.
    std::shared_ptr<ScriptFunction> function = memo.function.lock();
    if (function && NamedSo(*function, name)) return function;
  }
  std::shared_ptr<ScriptFunction> function = interpreter.FindFunction(name);
  if (function) memo = CalleeMemo{name.data(), generation, function};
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

// The body of a function whose parameters are bound, on the call stack for
// its length; the value of its `return`.
[[gnu::always_inline]] inline std::unique_ptr<XVariable> RunBound(ScriptLibrary& interpreter,
                                                                   const std::shared_ptr<ScriptFunction>& called,
                                                                   HeldResult* held) {
  ScriptFunction& function = *called;
  const CallStackEntry entry(interpreter, function);
  function.heldResult = held;
  interpreter.StartFunction(function);
  return std::move(function.result);
}

// CallScriptFunction with the arguments' numbers given, one for each
// parameter at least, and at most kParametersInPlace parameters.
[[gnu::always_inline]] inline std::unique_ptr<XVariable> CallWithNumbers(ScriptLibrary& interpreter, const std::shared_ptr<ScriptFunction>& called,
                                           EquationItem& calling, std::span<const MachineArgumentValue> numbers,
                                           HeldResult* held) {
  ScriptFunction& function = *called;
  RefuseDeepCall(interpreter);
  InternParamNames(function);
  const size_t parameters = function.paramNames.size();
  const ExpressionStateRestore expressionState(&calling);
  FunctionFrame frame(function, true);
  frame.SetAsideAndBind(numbers.first(parameters));
  return RunBound(interpreter, called, held);
}

}  // namespace

std::unique_ptr<XVariable> CallScriptFunction(ScriptLibrary& interpreter,
                                              const std::shared_ptr<ScriptFunction>& called, BuiltinCall& call,
                                              HeldResult* held) {
  ScriptFunction& function = *called;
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
  // Parameters that all get machine numbers are bound in one step, with
  // setting aside what the parameter table held.
  const size_t parameters = function.paramNames.size();
  const bool numbersOnly =
      parameters <= arguments.size() && parameters <= kArgumentsInPlace &&
      std::all_of(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(parameters),
                  [](const Argument& argument) { return argument.machine; });
  FunctionFrame frame(function, numbersOnly);
  if (numbersOnly) {
    SlotBuffer<VariableTable::NumberBinding, kArgumentsInPlace> bindings(parameters);
    for (size_t j = 0; j < parameters; ++j) {
      bindings[j] = VariableTable::NumberBinding{function.paramNames[j].c_str(), function.paramIds[j],
                                                 arguments[j].number, arguments[j].tokenPosition};
    }
    frame.SetAsideAndBind(bindings.Items());
  }
  std::unique_ptr<VariableItem> empty;
  for (size_t j = 0; j < parameters && !numbersOnly; ++j) {
    const char* name = function.paramNames[j].c_str();
    if (j < arguments.size() && arguments[j].machine) {
      function.params.AddAndSetNumber(name, function.paramIds[j], arguments[j].number, arguments[j].tokenPosition,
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
    function.params.AddAndSetItem(name, argument);
  }
  for (Argument& argument : arguments) argument.item.reset();
  return RunBound(interpreter, called, held);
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

// The user function of the call's name in the published interpreter, called;
// a machine program's call (`given`) hands its numbers over as they are.
std::unique_ptr<XVariable> CallUser(BuiltinCall& call, HeldResult* held, const GivenNumbersCall* given) {
  ScriptLibrary* interpreter = ScriptLibraryInstance();
  if (interpreter == nullptr) return nullptr;
  // The turn comes before the lookup: the functions of an ending run are not
  // cleared while a turn is held.
  const ScriptLibrary::UserCallTurn turn = interpreter->WaitUserCallTurn();
  if (!turn) return nullptr;
  const std::shared_ptr<ScriptFunction> function = FindCallee(*interpreter, call.Name());
  if (function == nullptr) return nullptr;
  if (given != nullptr) {
    const size_t parameters = function->paramNames.size();
    if (parameters <= given->Numbers().size() && parameters <= kParametersInPlace) {
      return CallWithNumbers(*interpreter, function, *given->CallingExpression(), given->Numbers(), held);
    }
  }
  return CallScriptFunction(*interpreter, function, call, held);
}

}  // namespace

bool ScriptFunctionCaller::CallUserNumbers(EquationItem& expression, EquationElement& call,
                                           const CompiledList* arguments, std::span<const MachineArgumentValue> numbers,
                                           const void* builtinNames, HeldResult& held,
                                           std::unique_ptr<VariableItem>& item) {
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
