#include "app/calculator_operation.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "extnum/calculation_errors.h"
#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "extnum/operation_context.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "number/routines/factorials.h"
#include "number/routines/powers.h"
#include "runtime/alloc_strategy.h"
#include "runtime/run_control.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"
#include "ui/event_wait.h"
#include "ui/qt_text.h"
#include "ui/thread_handoff.h"

namespace orbenta::app {
namespace {

using namespace std::chrono_literals;

// How long one wait for the workers of a stopped operation lasts before the next.
constexpr auto kWorkerParkStep = 50ms;

int32_t DigitCount(uint64_t count) {
  return static_cast<int32_t>(std::min<uint64_t>(count, std::numeric_limits<int32_t>::max()));
}

// The first calculation error the library reported after `first` records: a division by zero, a
// logarithm of 0, ... Its text is the library's message.
std::optional<QString> CalculationError(size_t first) {
  std::optional<QString> text;
  size_t index = 0;
  ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
    if (index++ < first || text || record.type != kErrorRecordCalculationError) return;
    text = ui::AnsiToQString(record.text.value_or(std::string()));
  });
  return text;
}

void SetExtremeResult(const ExtNumberOperation& ops, const ExtNumber& number, CalculatorResult& result) {
  result.kind = CalculatorResult::Kind::kValue;
  result.text = ui::AnsiToQString(ops.ToText(&number, false));
  result.integerDigits = DigitCount(number.LeftL());
  result.fractionDigits = DigitCount(number.rightL);
}

void SetNumberResult(const XNumber& number, CalculatorResult& result) {
  std::string text;
  if (!number.GetValue(text)) return;  // the run is being stopped: no text
  result.kind = CalculatorResult::Kind::kValue;
  result.text = ui::AnsiToQString(text);
  // Counted as the library counts an extreme number's digits: a value of another kind as the
  // extreme number it makes.
  std::unique_ptr<ExtNumber> made;
  const ExtNumber* extreme = number.xtNumber.get();
  if (number.kind != __xnExtNumber || extreme == nullptr) {
    made = number.MakeExtNumber();
    extreme = made.get();
  }
  if (extreme != nullptr) {
    result.integerDigits = DigitCount(extreme->LeftL());
    result.fractionDigits = DigitCount(extreme->rightL);
  }
}

// A stop asked for a calculation that has ended is cleared, so that neither the next calculation
// nor the next script run starts stopped. A run in progress keeps its own flags.
void ClearEndedStop() {
  RunControl* control = InstalledRunControl();
  if (control != nullptr && control->running.load() == 0) control->stop.store(0);
}

// After a stop (the user's, or a calculation error's): the workers of the operation finish the job
// they have first, with the flag still set so they end it soon.
void ParkWorkersAfterStop() {
  if (!RunStopRequested()) return;
  if (XFuncLib* library = FuncLibInstance()) {
    while (!library->threads.WaitForIdleWorkers(kWorkerParkStep)) {
    }
  }
  ClearEndedStop();
}

}  // namespace

CalculatorResult Calculate(const CalculatorRequest& request) {
  CalculatorResult result;
  result.started = std::chrono::steady_clock::now();
  XFuncLib& library = FuncLib();
  const size_t recordsBefore = ApplicationErrorReporter().ErrorRecordCount();
  try {
    // The digit base follows the settings, as at the start of a run; then the whole click is one
    // operation: operands, operation and result text compute with the settings of this moment.
    library.BuildDigitProductTable();
    const OperationScope operation(library);
    const ExtNumberOperation& ops = *library.numberOps;
    const std::unique_ptr<ExtNumber> a = ops.FromText(request.first, kDigitCapacityLibrary);
    const std::unique_ptr<ExtNumber> b = ops.FromText(request.second, kDigitCapacityLibrary);
    XNumber x1;
    x1 = request.first.c_str();
    XNumber x2;
    x2 = request.second.c_str();

    result.started = std::chrono::steady_clock::now();
    std::unique_ptr<ExtNumber> extreme;
    std::unique_ptr<XNumber> value;
    switch (request.operation) {
      case kCalcSummation: extreme = library.Summation(a.get(), b.get(), OpFlagNone); break;
      case kCalcSubtraction: extreme = library.Subtraction(a.get(), b.get()); break;
      case kCalcMultiplication: extreme = library.Multiplication(a.get(), b.get(), OpFlagNone); break;
      case kCalcDivide:
        extreme = library.Divide(a.get(), b.get(), request.divPrecision, OpFlagNone, kDivideQuotient);
        break;
      case kCalcMod: extreme = library.Mod(a.get(), b.get(), OpFlagNone); break;
      case kCalcExponent: extreme = library.Exponent(a.get(), b.get()); break;
      case kCalcRadical: extreme = library.Radical(a.get(), b.get(), request.radPrecision, 0, OpFlagNone); break;
      case kCalcFactorial: value = routines::Factorial(x1); break;
      case kCalcLogarifm: extreme = library.Logarifm(a.get(), b.get(), request.logPrecision, 0, OpFlagNone); break;
      case kCalcTetration: value = routines::Tetration(&x1, &x2); break;
      case kCalcDoubleFactorial: value = routines::DoubleFactorial(x1); break;
      default: break;
    }
    if (const std::optional<QString> error = CalculationError(recordsBefore)) {
      result.kind = CalculatorResult::Kind::kError;
      result.text = *error;
    } else if (extreme) {
      SetExtremeResult(ops, *extreme, result);
    } else if (value) {
      SetNumberResult(*value, result);
    }
  } catch (const std::exception& error) {
    result.kind = CalculatorResult::Kind::kError;
    result.text = ui::Utf8ToQString(error.what());
  }
  return result;
}

CalculatorRun::CalculatorRun(QObject* parent) : QObject(parent) {}

CalculatorRun::~CalculatorRun() { StopAndWait(); }

bool CalculatorRun::Start(CalculatorRequest request, std::string* error) {
  if (running_) {
    if (error) *error = "a calculation is under way";
    return false;
  }
  if (FuncLibInstance() == nullptr) {
    if (error) *error = "the engine has not started";
    return false;
  }
  // The previous calculation's thread has told its end; joining it cannot wait on the GUI.
  if (thread_.Joinable()) thread_.Join();
  ClearEndedStop();

  auto shared = std::make_shared<Shared>();
  shared_ = shared;
  const uint64_t generation = ++generation_;
  QPointer<CalculatorRun> self(this);
  auto body = [shared, self, generation, request = std::move(request)] {
    CalculatorResult result;
    {
      const ScopedAllocStrategy strategy(kStrategyProcessHeap);
      result = Calculate(request);
      ParkWorkersAfterStop();
    }
    if (shared->stopRequested.load() && result.kind != CalculatorResult::Kind::kError) {
      result.kind = CalculatorResult::Kind::kStopped;
    }
    ui::PostToThreadOf(
        QCoreApplication::instance(),
        [self, generation, result] {
          // A stop asked between the thread's own clearing and this delivery is cleared here.
          ClearEndedStop();
          if (self.isNull() || !self->running_ || self->generation_ != generation) return;
          self->running_ = false;
          Q_EMIT self->finished(result);
        });
    shared->done.Open();
  };
  const uint64_t configured = App().options.StackSizeExecution;
  const size_t stackBytes = configured > std::numeric_limits<size_t>::max() ? std::numeric_limits<size_t>::max()
                                                                          : static_cast<size_t>(configured);
  running_ = true;
  if (!thread_.Start(std::move(body), stackBytes)) {
    running_ = false;
    shared_.reset();
    if (error) *error = thread_.StartError();
    return false;
  }
  return true;
}

void CalculatorRun::Stop() {
  if (!running_ || !shared_) return;
  shared_->stopRequested.store(true);
  if (RunControl* control = InstalledRunControl()) control->Stop();
}

void CalculatorRun::StopAndWait() {
  if (!thread_.Joinable()) return;
  Stop();
  if (const std::shared_ptr<Shared> shared = shared_) shared->done.Wait();
  thread_.Join();
  ClearEndedStop();
  // The end of this calculation is not delivered any more.
  running_ = false;
}

}  // namespace orbenta::app
