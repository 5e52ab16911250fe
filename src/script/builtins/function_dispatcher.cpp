#include "script/builtins/function_dispatcher.h"

#include <exception>
#include <new>
#include <string>

#include "extnum/calculation_errors.h"
#include "extnum/ext_number_operation.h"
#include "funclib/calculation_refused.h"
#include "extnum/operation_context.h"
#include "platform/message_box.h"
#include "runtime/alloc_strategy.h"
#include "runtime/orbcoverflow_error.h"
#include "runtime/trace_log.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/math_builtins.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/values/machine_number.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// A name whose row has no branch in this program.
class BuiltinNotAvailable : public std::runtime_error {
 public:
  explicit BuiltinNotAvailable(std::string_view name)
      : std::runtime_error("The built-in function " + std::string(name) + " is not available") {}
};

void ShowCalculationError(const std::string& message) {
  platform::ShowMessageBox(kCalculationErrorPrefix + message, kCalculationErrorCaption, platform::MessageButtons::Ok,
                           platform::MessageIcon::Warning);
}

// A call refused: the box, and the calculation error of its line in the
// report; the run goes on.
void ReportRefusal(const char* text, int32_t line) {
  ShowCalculationError(text);
  ReportCalculationRecord(kErrorRecordCalculationError, text, line, nullptr, 0);
}

}  // namespace

void RunBuiltin(BuiltinCall& call, BuiltinResult& result) {
  const BuiltinRow* row = FindBuiltinRow(call.Name());
  if (row == nullptr) return;
  if (!row->Accepts(call.Count())) {
    if (row->reportsWrongCount) call.ReportFunctionError(0);
    return;
  }
  if (row->branch == nullptr) throw BuiltinNotAvailable(call.Name());
  // A built-in is one operation: every calculation of it reads the settings
  // as they were when it started.
  const OperationScope operation;
  row->branch(call, result);
  if (result.number) call.CarryArgumentPrecisions(*result.number);
}

namespace {

// Runs a call on script line `line`: the item `make` answers, or null when
// an error ended the call and was shown (an argument's error already shown is
// not shown again).
template <class Make>
std::unique_ptr<VariableItem> Guarded(int32_t line, Make make) {
  const ScopedAllocStrategy strategy(kStrategyProcessHeap);
  try {
    return make();
  } catch (...) {
    ShowCallFailure(line);
  }
  return nullptr;
}

}  // namespace

void ShowCallFailure(int32_t line) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
    // An argument's evaluation ended with an error already shown: no second box.
  } catch (const orbcoverflow_error& error) {
    ShowCalculationError(error.BuildMessage());
  } catch (const CalculationRefused& error) {
    // Refused work is a calculation error of its line in the report too, as
    // an operator's refusal is.
    ReportRefusal(error.what(), line);
  } catch (const NumberTextError& error) {
    // A text that is no number, or one too long to read, is refused alike.
    ReportRefusal(error.what(), line);
  } catch (const BuiltinNotAvailable& error) {
    ShowCalculationError(error.what());
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kUnexpectedErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

std::unique_ptr<VariableItem> FunctionDispatcher::Call(BuiltinCall& call) {
  return Guarded(call.Line(), [&] {
    BuiltinResult result;
    if (IsBuiltinName(call.Name())) {
      call.NoteCallStart();
      RunBuiltin(call, result);
    } else {
      result.value = CallUserFunction(call);
    }
    return MakeResultItem(std::move(result));
  });
}

namespace {

// A call whose first argument has been evaluated already: its branch reads
// that value instead of evaluating the argument a second time.
class FirstArgumentGiven final : public BuiltinCall {
 public:
  FirstArgumentGiven(BuiltinCall& call, std::unique_ptr<VariableItem> first)
      : call_(call), first_(std::move(first)) {}

  std::string_view Name() const override { return call_.Name(); }
  int32_t Count() const override { return call_.Count(); }
  int32_t Line() const override { return call_.Line(); }
  std::unique_ptr<VariableItem> Evaluate(int32_t index) override {
    if (index == 0 && !given_) {
      given_ = true;
      return std::move(first_);
    }
    return call_.Evaluate(index);
  }
  const EquationElement* Argument(int32_t index) const override { return call_.Argument(index); }
  std::unique_ptr<VariableItem> EvaluateElement(const EquationElement& element) override {
    return call_.EvaluateElement(element);
  }
  std::unique_ptr<VariableItem> FindVariable(std::string_view name) override { return call_.FindVariable(name); }
  void ReportCallError(int32_t errorType, std::string_view cause) override { call_.ReportCallError(errorType, cause); }
  EquationItem* CallingExpression() const override { return call_.CallingExpression(); }

 private:
  BuiltinCall& call_;
  std::unique_ptr<VariableItem> first_;
  bool given_ = false;
};

// A built-in of one argument with a path on machine numbers: its value for
// a machine-number argument is held, without a record; any other argument
// goes to its branch. False, with nothing evaluated, where the path does
// not serve (another count, the trace log, the settings).
bool RunMachineBuiltin(BuiltinCall& call, HeldResult& held, BuiltinResult& result) {
  const MachineBuiltin* machine = MachineBuiltinOf(call.Name());
  if (machine == nullptr || call.Count() != 1 || GlobalTraceLog().Enabled()) return false;
  // One operation, as RunBuiltin makes it, around the argument too.
  const OperationScope operation;
  if (!machine->answers()) return false;
  MachineNumber x;
  int32_t tokenPosition = 0;
  std::unique_ptr<VariableItem> argument;
  if (call.EvaluateMachine(0, x, tokenPosition, argument)) {
    held.number = machine->value(x);
    held.tokenPosition = 0;
    held.set = true;
    return true;
  }
  FirstArgumentGiven given(call, std::move(argument));
  RunBuiltin(given, result);
  return true;
}

}  // namespace

bool RunMachineCall(const MachineBuiltin& path, std::string_view name, MachineArgument& argument,
                    MachineNumber& out) {
  if (!IsBuiltinName(name)) return false;
  const bool tracing = GlobalTraceLog().Enabled();
  if (tracing && path.traceLines == nullptr) return false;
  const OperationScope operation;
  MachineNumber x;
  if (!path.answers() || !argument.Evaluate(x)) return false;
  out = path.value(x);
  // The branch's lines follow its argument's.
  if (tracing) path.traceLines(x);
  return true;
}

bool FunctionDispatcher::CallHeld(BuiltinCall& call, HeldResult& held, std::unique_ptr<VariableItem>& item) {
  if (!IsBuiltinName(call.Name())) {
    return CallUserHeld(call, held, item, [&] { return CallUserFunctionHeld(call, held); });
  }
  held.set = false;
  item = Guarded(call.Line(), [&]() -> std::unique_ptr<VariableItem> {
    call.NoteCallStart();
    BuiltinResult result;
    if (!RunMachineBuiltin(call, held, result)) {
      RunBuiltin(call, result);
    } else if (held.set) {
      return nullptr;
    }
    return MakeResultItem(std::move(result));
  });
  return held.set && item == nullptr;
}

}  // namespace orbenta
