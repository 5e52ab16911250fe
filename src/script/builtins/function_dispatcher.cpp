#include "script/builtins/function_dispatcher.h"

#include <exception>
#include <new>
#include <string>

#include "funclib/calculation_refused.h"
#include "funclib/long_operation_seam.h"
#include "extnum/operation_context.h"
#include "platform/message_box.h"
#include "runtime/alloc_strategy.h"
#include "runtime/orbcoverflow_error.h"
#include "script/builtins/builtin_table.h"
#include "script/expr/evaluation_errors.h"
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

// Runs a call: the item `make` answers, or null when an error ended the call
// and was shown (an argument's error already shown is not shown again).
template <class Make>
std::unique_ptr<VariableItem> Guarded(Make make) {
  const ScopedAllocStrategy strategy(kStrategyProcessHeap);
  try {
    return make();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
    // An argument's evaluation ended with an error already shown: no second box.
  } catch (const orbcoverflow_error& error) {
    ShowCalculationError(error.BuildMessage());
  } catch (const CalculationRefused& error) {
    ShowCalculationError(error.what());
  } catch (const LongOperationUnavailable& error) {
    ShowCalculationError(error.what());
  } catch (const BuiltinNotAvailable& error) {
    ShowCalculationError(error.what());
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kUnexpectedErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<VariableItem> FunctionDispatcher::Call(BuiltinCall& call) {
  return Guarded([&] {
    BuiltinResult result;
    if (IsBuiltinName(call.Name())) {
      RunBuiltin(call, result);
    } else {
      result.value = CallUserFunction(call);
    }
    return MakeResultItem(std::move(result));
  });
}

bool FunctionDispatcher::CallHeld(BuiltinCall& call, HeldResult& held, std::unique_ptr<VariableItem>& item) {
  held.set = false;
  item = Guarded([&]() -> std::unique_ptr<VariableItem> {
    BuiltinResult result;
    if (IsBuiltinName(call.Name())) {
      RunBuiltin(call, result);
    } else {
      result.value = CallUserFunctionHeld(call, held);
      if (held.set) return nullptr;
    }
    return MakeResultItem(std::move(result));
  });
  return held.set && item == nullptr;
}

}  // namespace orbenta
