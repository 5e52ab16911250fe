#pragma once

// The settings one operation computes with: digit base, precisions and
// methods. An operation reads them once, when it starts, and everything it
// calls - on its own thread and on the workers it posts to - reads the same
// values. A change of the options while it runs reaches the next operation,
// never the digits of this one.
//
// OperationScope holds the running operation's context for the calling
// thread. The outermost scope on a thread takes the settings record's values;
// an inner scope joins it, or puts a changed copy in place for the calls
// within it (a logarithm's guard digits for its roots, say), which no other
// thread sees. A worker runs its job under the context of the operation that
// posted it (WorkerBatch::Prepare).
//
// Every operation that reads a setting opens a scope at its top and reads the
// scope: `const OperationScope operation(*this); ... operation->DivExact`.

#include <atomic>
#include <cstdint>
#include <optional>

#include "extnum/ext_number.h"

namespace orbenta {

class ProgramOptions;

// The two implementations of the long operations: the number kernels (every
// digit right; what the program computes with) and the digit loops, digit
// searches and series (the methods the settings choose; the second
// implementation, which the tests compare with). An operation computes on one
// of them throughout.
enum class LongArithmetic : uint8_t { kKernels, kDigitLoops };

// What a run gives the operations that start in it. The library is one (the
// published one, SetPublishedRunValues); tests make others.
struct RunValues {
  // The digit base of the run's numbers (option TypeNumber): the base in which
  // the shared constants, pi, e and the digit products were made. Written by
  // the start-up and at the start of a run, while no calculation runs; read
  // by every calculating thread through its operation context.
  std::atomic<int32_t> DigitCapacity{kDigitCapacity10};
  // The arithmetic new operations compute on: the kernels; the tests of the digit
  // loops switch their library to those.
  std::atomic<LongArithmetic> arithmetic{LongArithmetic::kKernels};
};

// Fields are named after the options they come from.
struct OperationContext {
  // The digit base of new numbers: the run's base (RunValues::DigitCapacity),
  // in which the shared constants were made.
  int32_t DigitCapacity = 0;
  // The exponent kind that new numbers with an exponent get.
  int32_t mantissaType = 1;
  // The arithmetic of the long operations: the run's (RunValues::arithmetic).
  LongArithmetic arithmetic = LongArithmetic::kKernels;

  // Precisions in fraction digits; 0 is none.
  int32_t DivExact = 0;
  int32_t RadExact = 0;
  int32_t LogExact = 0;
  int32_t SummExact = 0;
  int32_t SubtractExact = 0;
  int32_t DelMoreExist = 0;  // non-zero: products and power steps are cut
  int32_t DelMoreMuch = 0;   // a product's fraction digits
  int32_t DelMoreStep = 0;   // fraction digits kept after each step of a power
  int32_t TrigonometricExact = 0;  // terms of a trigonometric series
  int32_t OutputDigitExact = 12;   // significant digits of a double written out
  // Fraction digits of a number converted into another base: DigitRightTransform,
  // or as many as the decimal ones carry when TransformAsOptionExact.
  int32_t DigitRightTransform = 0;
  bool TransformAsOptionExact = false;

  // Methods.
  bool ExtremeTrigonometric = false;
  bool QuickCalc = false;
  bool QuickCalcRadical = false;
  bool QuickCalcDegree = false;
  bool QuickRadical = false;
  bool QuickDegree = false;
  int32_t AlternateRootIndex = 0;
  int32_t FastRootIndex = 0;

  // Calculation workers.
  bool UsingThreads = false;
  bool IsStepThreads = false;
  bool IsRadicalThreads = false;
  bool IsLogarifmThreads = false;
  int32_t IsFuncThreads = 0;
  int32_t StepThreads = 0;
  int32_t RadicalThreads = 0;
  int32_t LogarifmThreads = 0;
  int32_t FuncThreads = 0;
  int32_t ExponentThreadMethodType = 0;
  int32_t RadicalThreadMethodType = 0;
  int32_t LogarifmThreadMethodType = 0;

  // The settings record's values now, with the given digit base and arithmetic.
  static OperationContext FromSettings(const ProgramOptions& options, int32_t digitCapacity,
                                       LongArithmetic arithmetic = LongArithmetic::kKernels);

  bool OnKernels() const noexcept { return arithmetic == LongArithmetic::kKernels; }

  // The same context with the roots' precision raised to at least `digits`,
  // and the product cuts too when products are cut: the powers of a
  // logarithm's digits multiply roots whose errors must stay below its last
  // digit.
  OperationContext WithRootDigits(int32_t digits) const;
};

class OperationScope {
 public:
  // Joins the operation running on this thread, or starts one with the
  // settings record, the digit base of the run (a library) and its arithmetic.
  explicit OperationScope(const RunValues& run);
  // The same with the published run values (base 10 when there are none).
  OperationScope();
  // Runs the calls within the scope under `context`.
  explicit OperationScope(const OperationContext& context);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

  const OperationContext& context() const noexcept { return *current_; }
  const OperationContext* operator->() const noexcept { return current_; }

 private:
  void Enter(const OperationContext* joined, int32_t digitCapacity, LongArithmetic arithmetic);

  std::optional<OperationContext> own_;  // set when this scope started the context
  const OperationContext* current_ = nullptr;
  const OperationContext* previous_ = nullptr;
};

// The context of the operation running on the calling thread; null outside any.
const OperationContext* RunningOperationContext() noexcept;

// The digit base of new numbers: the running operation's, else the published
// run's base (std::logic_error when there is none). Cheaper than a scope for
// the many small creations outside any operation.
int32_t RunningDigitCapacity();

// The arithmetic of the running operation, else the published run's (the kernels
// when there is none).
LongArithmetic RunningArithmetic();

// The run values of the published library (SetFuncLibInstance publishes
// them); null before the start-up.
const RunValues* PublishedRunValues() noexcept;
void SetPublishedRunValues(const RunValues* run) noexcept;

}  // namespace orbenta
