#pragma once

// The calculator's work: one operation of the arithmetic library on two numbers typed as text. It
// runs on a thread of its own, so a long operation never holds up the window and can be stopped.
// The library stops through the run control the scripts use; the calculator is therefore never
// used while a script runs.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/thread.h"
#include "ui/event_wait.h"

namespace orbenta::app {

// The operations in the order of the calculator's list.
enum CalculatorOperation : int {
  kCalcSummation = 0,
  kCalcSubtraction = 1,
  kCalcMultiplication = 2,
  kCalcDivide = 3,
  kCalcMod = 4,
  kCalcExponent = 5,
  kCalcRadical = 6,
  kCalcFactorial = 7,
  kCalcLogarifm = 8,
  kCalcTetration = 9,
  kCalcDoubleFactorial = 10,
};
inline constexpr int kCalculatorOperationCount = 11;

struct CalculatorRequest {
  int operation = kCalcSummation;
  // The two operands as ANSI text; the first is always the operation's first argument.
  std::string first;
  std::string second;
  // Fraction digits of the quotient, the root and the logarithm, as the settings give them at the
  // click.
  int32_t divPrecision = 0;
  int32_t radPrecision = 0;
  int32_t logPrecision = 0;
};

struct CalculatorResult {
  enum class Kind {
    kValue,     // `text` is the result
    kNoResult,  // the library gave none
    kStopped,   // the user stopped the operation
    kError,     // `text` says what went wrong (a division by zero, a number text out of range, ...)
  };
  Kind kind = Kind::kNoResult;
  QString text;
  // Digits of the result's integer and fraction parts as the library counts them in its digit base;
  // a number value that is no extreme number counts as the extreme number it makes.
  int32_t integerDigits = 0;
  int32_t fractionDigits = 0;
  // When the operation began (after the operands were read).
  std::chrono::steady_clock::time_point started;
};

// Runs the request on the calling thread with the published library. The operands are made from
// the texts whatever the operation: A and B as extreme numbers in the library's digit base, X1
// and X2 as number values.
CalculatorResult Calculate(const CalculatorRequest& request);

// One calculation at a time on a thread of its own; its end arrives as `finished` on the GUI
// thread.
class CalculatorRun : public QObject {
  Q_OBJECT

 public:
  explicit CalculatorRun(QObject* parent = nullptr);
  ~CalculatorRun() override;  // StopAndWait

  // Starts a calculation; false, with the reason in `error`, while one runs or when the system
  // refused the thread.
  bool Start(CalculatorRequest request, std::string* error = nullptr);
  // True from Start until the end has been delivered.
  bool Running() const { return running_; }
  // Asks the operation to stop at its next check.
  void Stop();
  // Stops the calculation and waits for its thread, on the GUI thread in a local event loop (the
  // operation may be asking the user something). Harmless without one.
  void StopAndWait();

 Q_SIGNALS:
  void finished(const orbenta::app::CalculatorResult& result);

 private:
  struct Shared {
    std::atomic<bool> stopRequested{false};
    ui::Latch done;  // opened when the thread has finished its work and calls nothing more
  };

  platform::Thread thread_;
  std::shared_ptr<Shared> shared_;
  bool running_ = false;
  // Counts the calculations started; an end is delivered only for the latest one.
  uint64_t generation_ = 0;
};

}  // namespace orbenta::app
