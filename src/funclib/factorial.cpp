/*
 * Computes factorials of extreme numbers and the multinomial quotient built from them.
 * ExtFactorial hands a whole operand of 3 or more to a kernel task when kernels are on; other
 * operands, and whole ones with kernels off, go through a loop that multiplies by a counter
 * stepping by one. MultinomialExt multiplies the factorials of the listed operands into a divisor
 * and divides the factorial of the total by it. A stopped ExtFactorial still returns a number, so
 * a caller has to poll the run itself to tell a partial product from a finished one.
 */
#include "funclib/factorial.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/operation_support.h"
#include "funclib/result_size.h"
#include "funclib/worker_pool.h"
#include "funclib/xfunclib.h"
#include "kernel/factorial.h"
#include "runtime/run_control.h"

namespace orbenta {

using funclib_detail::OnKernels;

std::unique_ptr<ExtNumber> ExtFactorial(XFuncLib& library, const ExtNumber& x) {
  std::unique_ptr<ExtNumber> product = library.numberOps->Copy(&library.ExtOne());
  if (library.numberOps->IsZero(&x)) return product;
  // A whole x of 3 or more: x!, the product the loop makes, in the counter's
  // base (below 3 the loop hands out a copy of the counter itself).
  const std::optional<uint64_t> whole = funclib_detail::WholeValue(x);
  if (whole && *whole >= 3) {
    const uint64_t bits = kernel::FactorialBitsBound(*whole);
    const int32_t baseCode = library.ExtZero().DigitCapacity;
    // This check stands before the choice of route, so the loop is refused as well as the kernel
    // task.
    funclib_detail::RefuseBitsBeyondMemory("The factorial", bits, baseCode);
    const uint64_t digits = funclib_detail::DigitsForBits(bits, baseCode);
    if (OnKernels()) {
      funclib_detail::KernelTask task;
      task.kind = funclib_detail::KernelTaskKind::kFactorial;
      task.baseCode = baseCode;
      task.digitsOut = true;
      task.numbers.push_back(*whole);
      std::optional<funclib_detail::KernelTaskAnswer> factorial = funclib_detail::RunKernelTask(
          digits >= funclib_detail::kKernelHelperDigits ? &library : nullptr, digits, std::move(task));
      if (!factorial) return product;  // the run was stopped: the product so far
      return funclib_detail::ScaledNumber(std::move(factorial->digits.at(0)), 0, 1, baseCode);
    }
  }
  std::unique_ptr<ExtNumber> counter = library.numberOps->Copy(&library.ExtZero());
  // The body runs before the first comparison, so a negative x or 0.5 gives 1. For 2.5 the counter
  // goes 1, 2, 3 and the product is 6.
  do {
    library.numberOps->Increment(counter.get());
    std::unique_ptr<ExtNumber> next = library.Multiplication(product.get(), counter.get(), OpFlagNone);
    if (!next) break;  // the run was stopped: the product so far
    product = std::move(next);
  } while (!RunStopRequested() && library.numberOps->Compare(counter.get(), &x) == kExtLess);
  return product;
}

std::unique_ptr<ExtNumber> XFuncLib::MultinomialExt(const WorkerArgs* list, const ExtNumber* total) {
  if (list == nullptr) throw std::bad_alloc();
  const ExtNumber& all = funclib_detail::RequireOperand(total);
  const ExtNumberOperation& ops = *numberOps;
  const funclib_detail::RunPoll run;
  std::unique_ptr<ExtNumber> q = ops.FromInt(1, all.DigitCapacity);
  const size_t count = std::min<size_t>(static_cast<size_t>(list->count), list->operands.size());
  for (size_t i = 0; i < count; ++i) {
    const std::unique_ptr<ExtNumber> factorial = ExtFactorial(*this, funclib_detail::RequireOperand(list->operands[i]));
    // A null test alone would let the partial product of a stopped run into the divisor.
    if (!factorial || run.StopRequested()) return nullptr;
    q = Multiplication(q.get(), factorial.get(), OpFlagNoCut);
    if (!q) return nullptr;
  }
  const std::unique_ptr<ExtNumber> whole = ExtFactorial(*this, all);
  if (!whole || run.StopRequested()) return nullptr;
  // For operands 2 and 3 with total 5, q is 2 · 6 = 12 and the result 120 / 12 = 10. The total is
  // used as given and is not compared with the sum of the operands.
  std::unique_ptr<ExtNumber> result = Divide(whole.get(), q.get(), 0, OpFlagNone, kDivideQuotient);
  if (result) DelNulls(result.get());
  return result;
}

}  // namespace orbenta
