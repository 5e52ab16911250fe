// The root: XFuncLib::Radical, the front. Exact fractions as decimals,
// degrees 0, 1 and negative, negative radicands and zero; then the root on
// the kernels, every digit right, or on the digit loops (digit_loops.h) when
// the arithmetic is theirs or the kernels cannot take the radicand.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "extnum/exponent_value.h"
#include "funclib/digit_loops.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/real_work.h"
#include "funclib/root_internal.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using funclib_detail::HasExponent;
using funclib_detail::QueueWarning;
using funclib_detail::RequireOperand;
using funclib_detail::TraceOn;
using funclib_detail::TraceOperands;
using root_detail::kRootWarningDigits;
using root_detail::RootWarningValue;
using root_detail::ZeroOf;

namespace {

// A root without a value (an even root of a negative number): reported as a
// calculation error, the run stopped, and a zero that records both operands.
std::unique_ptr<ExtNumber> RootError(XFuncLib& library, const ExtNumber& number, const ExtNumber& degree,
                                     int32_t messageIndex) {
  return funclib_detail::OperationError(library, number, degree, messageIndex, {});
}

// The value of a number with its exponent moved into the digits.
std::unique_ptr<ExtNumber> ExponentApplied(const ExtNumberOperation& ops, const ExtNumber& number) {
  std::unique_ptr<ExtNumber> value = ops.Copy(&number);
  if (HasExponent(number)) {
    const int32_t e = number.GetMantissa();
    value->ClearExponent();
    if (e != 0) ops.MoveMantissa(value.get(), e, false);
  }
  return value;
}

// The n-th root on the kernels, to the precision's fraction digits (twice as
// many for a radicand below 1, as the digit method gives them), every digit
// right; or, for the degree −n, its reciprocal to the precision's digits.
// None when the radicand's exponent is beyond the kernels' reach.
std::optional<std::unique_ptr<ExtNumber>> KernelRadical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                                        int64_t n, int32_t precision, bool reciprocal = false) {
  const std::optional<kernel::ScaledNumber> value = funclib_detail::ScaledValueOf(x);
  if (!value) return std::nullopt;
  OperationFrame frame(library.threads, kOperationRadical);
  frame.SetStage("Radical: start");
  const OperationScope operation(library);
  int64_t p = funclib_detail::OperandDigits(library, x, &d, 1, precision);
  if (!reciprocal && kernel::CompareMagnitudeWithOne(*value) < 0) p *= 2;
  kernel::RealRequest request;
  request.kind = reciprocal ? kernel::RealKind::kRootReciprocal : kernel::RealKind::kRoot;
  request.x = *value;
  request.degree = static_cast<uint64_t>(n);
  request.fractionDigits = std::max<int64_t>(p, 0);
  frame.SetStage("Radical: calc digits");
  funclib_detail::RealAnswer answer = funclib_detail::EvaluateReal(library, request, x.DigitCapacity);
  switch (answer.outcome) {
    case funclib_detail::RealOutcome::kStopped: return std::unique_ptr<ExtNumber>();
    case funclib_detail::RealOutcome::kDomain: return RootError(library, x, d, kMessageEvenRootOfNegative);
    case funclib_detail::RealOutcome::kSize: return RootError(library, x, d, kMessagePowerTooLarge);
    case funclib_detail::RealOutcome::kValue: break;
  }
  std::unique_ptr<ExtNumber> root = std::move(answer.value);
  const int32_t z = CountLeadingZeros(root.get());
  if (!reciprocal && z + kRootWarningDigits > p) {
    QueueWarning(library, kMessageRadicalPrecision, *root,
                 RootWarningValue(z, p, operation->DelMoreMuch, operation->DivExact, operation->LogExact,
                                  operation->OutputDigitExact));
  }
  frame.SetStage("Radical: finish");
  DelNulls(root.get());
  return root;
}

// A whole degree: its value when it fits in 64 bits, and whether it is odd
// (every digit base is even, so the last integer digit tells).
struct WholeDegree {
  std::optional<int64_t> value;
  bool odd = false;
};

WholeDegree WholeDegreeOf(const ExtNumber& degree) {
  WholeDegree whole;
  whole.value = ExponentValue::FromNumber(&degree).Abs().ToInt64();
  if (degree.LeftL() > 0 && degree.LeftL() <= degree.Left().size()) {
    whole.odd = degree.Left()[degree.LeftL() - 1].value % 2 != 0;
  }
  return whole;
}

// A working copy's digit counts of quotients, roots and logarithms: those of
// the number it stands for (the library's copies do not carry them).
void KeepOwnDigitCounts(ExtNumber& copy, const ExtNumber& of) {
  copy.divPrecision = of.divPrecision;
  copy.rootPrecision = of.rootPrecision;
  copy.logPrecision = of.logPrecision;
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Radical(const ExtNumber* number, const ExtNumber* degree, int32_t precision,
                                             int16_t resume, int32_t flags) {
  const OperationScope operation(*this);
  if (TraceOn()) TraceOperands("XFuncLib: Radical ([%], { % }) : init", number, degree);
  RequireOperand(number);
  RequireOperand(degree);
  // Working copies in normal form, exact fractions as decimals: "0.5", ".5"
  // and 1/2 have the same root.
  if (funclib_detail::MarkedExactFraction(*number) || funclib_detail::MarkedExactFraction(*degree)) {
    const std::unique_ptr<ExtNumber> x = funclib_detail::MarkedExactFraction(*number)
                                             ? funclib_detail::SignedFractionDecimal(*this, *number)
                                             : numberOps->Copy(number);
    const std::unique_ptr<ExtNumber> d = funclib_detail::MarkedExactFraction(*degree)
                                             ? funclib_detail::SignedFractionDecimal(*this, *degree)
                                             : numberOps->Copy(degree);
    if (!x || !d) return nullptr;
    return Radical(x.get(), d.get(), precision, resume, flags);
  }
  const std::unique_ptr<ExtNumber> normal = numberOps->Copy(number);
  KeepOwnDigitCounts(*normal, *number);
  DelNulls(normal.get());
  const ExtNumber& x = *normal;
  const ExtNumber& d = RequireOperand(degree);
  const ExtNumberOperation& ops = *numberOps;
  if (precision == 0) precision = operation->RadExact;

  // Degrees 0, 1 and negative.
  if (ops.IsZero(&d)) return ops.FromInt(1, x.DigitCapacity);
  const std::unique_ptr<ExtNumber> one = ops.FromInt(1, d.DigitCapacity);
  if (ops.Compare(&d, one.get()) == kExtEqual) return ops.Copy(&x);
  if (d.sign < 0) {
    // The reciprocal of the root of |degree|.
    const std::unique_ptr<ExtNumber> positive = ops.Abs(&d);
    KeepOwnDigitCounts(*positive, d);
    if (operation->OnKernels() && !ops.IsZero(&x)) {
      const std::unique_ptr<ExtNumber> magnitude = ExponentApplied(ops, *positive);
      const WholeDegree m =
          funclib_detail::HasFractionValue(ops, *magnitude) ? WholeDegree{} : WholeDegreeOf(*magnitude);
      if (m.value && *m.value >= 2 && (x.sign > 0 || m.odd)) {
        if (std::optional<std::unique_ptr<ExtNumber>> root = KernelRadical(*this, x, d, *m.value, precision, true)) {
          return std::move(*root);
        }
      }
    }
    const std::unique_ptr<ExtNumber> root = Radical(&x, positive.get(), precision, resume, flags);
    if (!root) return nullptr;
    const std::unique_ptr<ExtNumber> unit = ops.FromInt(1, root->DigitCapacity);
    return Divide(unit.get(), root.get(), precision, OpFlagNone, kDivideQuotient);
  }

  const std::unique_ptr<ExtNumber> degreeValue = ExponentApplied(ops, d);
  const bool integerDegree = !funclib_detail::HasFractionValue(ops, *degreeValue);
  const WholeDegree whole = integerDegree ? WholeDegreeOf(*degreeValue) : WholeDegree{};

  // A negative radicand: an odd root is the negated root of |x|; an even one
  // has no value.
  if (x.sign < 0 && !ops.IsZero(&x)) {
    if (!integerDegree || !whole.odd) return RootError(*this, x, d, kMessageEvenRootOfNegative);
    // |x| is x's stand-in: it keeps x's own digit counts (setexact).
    const std::unique_ptr<ExtNumber> magnitude = ops.Abs(&x);
    KeepOwnDigitCounts(*magnitude, x);
    return funclib_detail::NegatedIf(Radical(magnitude.get(), &d, precision, resume, flags), true);
  }
  if (ops.IsZero(&x)) return ZeroOf(x.DigitCapacity);

  // On the kernels every digit of the root is right, whatever the settings
  // of the digit methods say; the digit methods stay the second implementation.
  if (operation->OnKernels() && integerDegree && whole.value && *whole.value >= 2) {
    if (std::optional<std::unique_ptr<ExtNumber>> root = KernelRadical(*this, x, d, *whole.value, precision)) {
      return std::move(*root);
    }
  }
  const int64_t n = integerDegree ? whole.value.value_or(DigitLoops::kDegreeBeyond64Bits) : 0;

  return InstalledDigitLoops("A root")
      .Radical(*this, x, d, *degreeValue, integerDegree, n, precision, resume, flags);
}

}  // namespace orbenta
