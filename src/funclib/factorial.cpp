#include "funclib/factorial.h"

#include <cstdint>
#include <optional>

#include "extnum/ext_number_operation.h"
#include "funclib/kernel_road.h"
#include "funclib/result_size.h"
#include "funclib/xfunclib.h"
#include "kernel/factorial.h"
#include "runtime/run_control.h"

namespace orbenta {

using funclib_detail::KernelRoadOn;

std::unique_ptr<ExtNumber> ExtFactorial(XFuncLib& library, const ExtNumber& x) {
  std::unique_ptr<ExtNumber> product = library.numberOps->Copy(&library.ExtOne());
  if (library.numberOps->IsZero(&x)) return product;
  // A whole x of 3 or more: x!, the product the loop makes, in the counter's
  // base (below 3 the loop hands out a copy of the counter itself).
  const std::optional<uint64_t> whole = funclib_detail::WholeValue(x);
  if (whole && *whole >= 3) {
    const uint64_t bits = kernel::FactorialBitsBound(*whole);
    const int32_t baseCode = library.ExtZero().DigitCapacity;
    funclib_detail::RefuseBitsBeyondMemory("The factorial", bits, baseCode);
    const uint64_t digits = funclib_detail::DigitsForBits(bits, baseCode);
    if (KernelRoadOn()) {
      std::optional<DigitArray> factorial = funclib_detail::RunKernelWork(
          digits >= funclib_detail::kKernelHelperDigits ? &library : nullptr, digits,
          [n = *whole, baseCode](funclib_detail::KernelSteps& steps) {
            const kernel::Natural value = kernel::Factorial(n);
            steps.Done(1);
            return funclib_detail::DigitsOfNatural(value, baseCode);
          });
      if (!factorial) return product;  // the run was stopped: the product so far
      return funclib_detail::ScaledNumber(std::move(*factorial), 0, 1, baseCode);
    }
  }
  std::unique_ptr<ExtNumber> counter = library.numberOps->Copy(&library.ExtZero());
  do {
    library.numberOps->Increment(counter.get());
    std::unique_ptr<ExtNumber> next = library.Multiplication(product.get(), counter.get(), OpFlagNone);
    if (!next) break;  // the run was stopped: the product so far
    product = std::move(next);
  } while (!RunStopRequested() && library.numberOps->Compare(counter.get(), &x) == kExtLess);
  return product;
}

}  // namespace orbenta
