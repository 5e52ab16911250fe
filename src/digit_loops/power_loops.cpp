// The whole power on the digit loops: the base-100 digits of a large
// exponent (QuickCalc), shares of the product on the workers, squaring
// (QuickDegree) or one product per step, each step cut as the settings say.

#include <memory>
#include <vector>

#include "digit_loops/loops.h"
#include "digit_loops/power_threads.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/xfunclib.h"

namespace orbenta::digit_loops {

using funclib_detail::OnKernels;
using funclib_detail::Trace;
using power_detail::Product;
using power_detail::UnitIn;

namespace {

// The base-100 digit method: the radix, and how far the exponent must exceed it.
constexpr int32_t kQuickCalcRadix = 100;
constexpr int32_t kQuickCalcDigitsBeyondZeros = 3;

// Integer powers that stay on the digit loops' methods (their steps are cut)
// go to the workers from this exponent on when the products run on the
// kernels. Measured (bench_kernel --threads): 1.5^30 cut to 50 digits takes
// 0.04 ms on one thread and 0.08-0.14 ms on four workers, 1.5^3000 about the
// same either way, 1.5^30000 241 ms on one thread and 42-49 ms on four.
constexpr int32_t kLeastExponentForWorkers = 10'000;

// The base-100 digit method for a large integer exponent e = Σ di·100^i:
// b^e = (…((b^dm)^100 × b^dm-1)^100 × …) × b^d0, each power by StepExponent.
std::unique_ptr<ExtNumber> PowerByRadixDigits(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                              const ExtNumber& e, int32_t flags) {
  frame.SetStage("Exponent: quick exponent");
  const ExtNumberOperation& ops = *library.numberOps;
  const std::unique_ptr<ExtNumber> radix = ops.FromInt(kQuickCalcRadix, e.DigitCapacity);
  std::vector<std::unique_ptr<ExtNumber>> digits;
  if (!library.ToRadixDigits(&e, radix.get(), digits)) return nullptr;
  const size_t count = digits.size();
  frame.SetTotal(static_cast<int32_t>(count));
  const std::unique_ptr<ExtNumber> one = UnitIn(library, e.DigitCapacity);
  std::unique_ptr<ExtNumber> power = library.StepExponent(&b, digits[count - 1].get(), flags);
  for (size_t i = 1; i < count && power; ++i) {
    frame.SetProgress(static_cast<int32_t>(i));
    power = library.StepExponent(power.get(), radix.get(), flags);
    if (!power) return nullptr;
    const ExtNumber& digit = *digits[count - 1 - i];
    std::unique_ptr<ExtNumber> term;
    switch (ops.Compare(&digit, one.get())) {
      case kExtGreater:
        term = library.StepExponent(&b, &digit, flags);
        break;
      case kExtEqual:
        term = ops.Copy(&b);
        break;
      default:
        term = UnitIn(library, b.DigitCapacity);
        break;
    }
    power = Product(library, power.get(), term.get());
  }
  return power;
}

}  // namespace

std::unique_ptr<ExtNumber> IntegerPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                        const ExtNumber& e, int32_t count, int32_t flags) {
  const OperationScope operation(library);
  const ExtNumberOperation& ops = *library.numberOps;
  const std::unique_ptr<ExtNumber> radix = ops.FromInt(kQuickCalcRadix, e.DigitCapacity);
  if (operation->QuickCalc && operation->QuickCalcDegree && ops.Compare(&e, radix.get()) == kExtGreater &&
      static_cast<int64_t>(e.LeftL()) - kQuickCalcDigitsBeyondZeros > ops.CountZerosAtPoint(&e)) {
    return PowerByRadixDigits(library, frame, b, e, flags);
  }

  Trace("XFuncLib: Exponent: init values");
  frame.SetStage("Exponent: calculation");
  std::unique_ptr<ExtNumber> power;
  bool posted = false;
  // With products on the kernels a short power is over before the workers
  // would have taken their shares: it stays on this thread.
  const bool threaded = operation->UsingThreads && operation->IsStepThreads;
  if (threaded && !(OnKernels() && count < kLeastExponentForWorkers)) {
    Trace("XFuncLib: Exponent: Start Threads");
    frame.SetStage("Exponent: thread exponent");
    power = PowerOnWorkers(library, b, e, count, posted);
    if (posted) Trace("XFuncLib: Exponent: Finish Threads");
  }
  if (!posted) {
    Trace("XFuncLib: Exponent: start calculate");
    if (operation->QuickDegree) {
      power = library.QuickExponent(&b, &e);
    } else {
      power = library.StepExponent(&b, &e, flags);
      Trace("XFuncLib: Exponent: finish calculate");
    }
  }
  if (!power) return nullptr;
  Trace("XFuncLib: Exponent: Dell nulls");
  DelNulls(power.get());
  frame.SetStage("Exponent: finish");
  Trace("XFuncLib: Exponent: Finish");
  return power;
}

}  // namespace orbenta::digit_loops
