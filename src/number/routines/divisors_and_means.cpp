// Means, greatest common divisor and least common multiple of number-model
// values.

#include "number/routines/divisors_and_means.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "funclib/calculation_refused.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "extnum/operation_context.h"
#include "funclib/result_size.h"
#include "number/routines/whole_numbers.h"
#include "funclib/xfunclib.h"
#include "kernel/division.h"
#include "kernel/gcd.h"
#include "kernel/multiplication.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"
#include "runtime/orbcoverflow_error.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

// |x| by the number model's product, so that the smallest int widens instead
// of wrapping.
void MakeMagnitude(XNumber& x) {
  if (!(x < 0)) return;
  x *= *NewIntNumber(-1);
}

bool IsFinite(const XNumber& x) {
  if (x.kind != __xnDoubleNumber) return true;
  return std::isfinite(x.fNumber);
}

// Whether x leaves no remainder by 1, by the number model's remainder.
bool IsWholeNumber(XNumber& x) {
  const XNumber* remainder = x % *NewIntNumber(1);
  return remainder != nullptr && remainder->marked == 0 && *remainder == 0;
}

}  // namespace

namespace routines {

std::unique_ptr<XNumber> GeometricMean(XFuncLib& library, const NumberList& list) {
  const auto count = static_cast<int32_t>(list.size());
  if (count == 0) return NewIntNumber(0);
  auto product = NewIntNumber(1);
  for (const auto& item : list) *product *= *item;
  const std::unique_ptr<XNumber> degree = NewIntNumber(count);
  return NumberRadical(library, *product, *degree, 0);
}

std::unique_ptr<XNumber> Gcd(const XNumber& a, const XNumber& b) {
  XNumber x(a);
  XNumber y(b);
  MakeMagnitude(x);
  MakeMagnitude(y);
  while (x > 0 && y > 0) {
    // A remainder that is not below its divisor means the operation failed
    // (the number model has reported why); going on would repeat for ever.
    if (x > y) {
      x %= y;
      if (!(x < y) && !RunStopRequested()) throw CalculationRefused("The remainder of a division failed");
    } else {
      y %= x;
      if (!(y < x) && !RunStopRequested()) throw CalculationRefused("The remainder of a division failed");
    }
  }
  auto result = std::make_unique<XNumber>(x);
  *result += y;
  return result;
}

std::unique_ptr<XNumber> Lcm(XFuncLib& library, const NumberList& list) {
  if (list.empty()) return NewIntNumber(0);
  for (const auto& item : list) {
    // No candidate is a multiple of 0, of an infinity or of a NaN.
    if (*item == 0) throw CalculationRefused("The least common multiple of a list holding 0 does not exist");
    if (!IsFinite(*item)) throw CalculationRefused("The least common multiple needs finite numbers");
    // The search tries whole candidates, which a fraction like 0.3 held in
    // binary never divides.
    XNumber copy(*item);
    if (!IsWholeNumber(copy) && !RunStopRequested()) throw CalculationRefused("The least common multiple needs whole numbers");
  }
  // The first whole candidate that every item divides is the least common
  // multiple of their magnitudes: on the kernels it is had at once, from the
  // products and greatest common divisors; the search stays the second implementation.
  if (funclib_detail::OnKernels()) {
    if (RunStopRequested()) return NewIntNumber(1);  // as the search answers a stopped run
    std::vector<kernel::Natural> items;
    uint64_t digits = 0;
    for (const auto& item : list) {
      std::optional<kernel::Natural> magnitude = WholeMagnitude(*item);
      if (!magnitude) break;
      digits += funclib_detail::DigitsForBits(magnitude->BitLength(), kDigitCapacity10);
      items.push_back(std::move(*magnitude));
    }
    if (items.size() == list.size()) {
      const int32_t baseCode = RunningDigitCapacity();
      funclib_detail::KernelTask task;
      task.kind = funclib_detail::KernelTaskKind::kLeastCommonMultiple;
      task.baseCode = baseCode;
      task.naturals = std::move(items);
      std::optional<funclib_detail::KernelTaskAnswer> found = funclib_detail::RunKernelTask(
          digits >= funclib_detail::kKernelHelperDigits ? &library : nullptr, digits, std::move(task));
      if (!found) return NewIntNumber(1);
      const std::optional<kernel::Natural> least = std::move(found->naturals.at(0));
      // The search's candidate is an int; a multiple beyond the int range is
      // given exact, whatever the overflow settings.
      const bool beyondInt = !least->FitsUInt64() || least->ToUInt64() > std::numeric_limits<int32_t>::max();
      return WholeNumberOf(*least, beyondInt);
    }
  }
  auto result = NewIntNumber(1);
  XNumber candidate;
  while (!RunStopRequested()) {
    XNumber::Step(candidate, 1);
    bool multipleOfAll = true;
    for (const auto& item : list) {
      XNumber* remainder = candidate % *item;
      if (remainder == nullptr || remainder->marked != 0) {
        throw CalculationRefused("The remainder of a division failed");
      }
      if (!(*remainder == 0)) {
        multipleOfAll = false;
        break;
      }
    }
    if (multipleOfAll) {
      *result = candidate;
      break;
    }
  }
  return result;
}

std::unique_ptr<ExtNumber> ExtAbs(XFuncLib& library, const ExtNumber* x) {
  if (!IsValidPointer(x)) throw std::bad_alloc();
  return library.numberOps->Abs(x);
}

std::unique_ptr<XNumber> NumberAbs(const XNumber& x) {
  auto result = std::make_unique<XNumber>(x);
  MakeMagnitude(*result);
  return result;
}

std::unique_ptr<ExtNumber> ExtLcm(XFuncLib& library, const ExtNumber* a, const ExtNumber* b) {
  if (!IsValidPointer(a) || !IsValidPointer(b)) throw std::bad_alloc();
  const ExtNumberOperation& ops = *library.numberOps;
  const std::unique_ptr<ExtNumber> divisor = library.ExtGcd(a, b);
  if (!divisor) return nullptr;
  // Both zero: no division by the zero divisor.
  if (ops.IsZero(divisor.get())) return ops.Copy(&library.ExtZero());
  const std::unique_ptr<ExtNumber> quotient = library.Divide(a, divisor.get(), 0, OpFlagNone, kDivideIntegerQuotient);
  if (!quotient) return nullptr;
  return library.Multiplication(quotient.get(), b, OpFlagNone);
}

std::unique_ptr<XNumber> NumberLcm(XFuncLib& library, const XNumber& a, const XNumber& b) {
  const std::unique_ptr<XNumber> divisor = Gcd(a, b);
  if (*divisor == 0) return NewIntNumber(0);
  XNumber quotient(a);
  XNumber factor(b);
  std::unique_ptr<XNumber> result = TakeAnswer(quotient, quotient / *divisor);
  return TakeAnswer(*result, *result * factor);
}

int32_t IntLcm(int32_t a, int32_t b) {
  const int32_t divisor = XFuncLib::IntGcd(a, b);
  if (divisor == 0) return 0;
  // INT_MIN / -1 is the one quotient that leaves 32 bits.
  const int64_t product = int64_t{b} * (int64_t{a} / int64_t{divisor});
  if (product < std::numeric_limits<int32_t>::min() || product > std::numeric_limits<int32_t>::max()) {
    throw orbcoverflow_error("The least common multiple leaves 32 bits", orbcoverflow_error::kMultiplication, a, b);
  }
  return static_cast<int32_t>(product);
}

}  // namespace routines
}  // namespace orbenta
