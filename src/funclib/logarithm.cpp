// The logarithm: XFuncLib::Logarifm, the front. Exact fractions as
// decimals, the bases and numbers that have no logarithm; then the logarithm
// on the kernels, every digit right, or on the digit loops (digit_loops.h)
// when the arithmetic is theirs or the kernels cannot take an operand.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "funclib/digit_loops.h"
#include "funclib/kernel_work.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/real_work.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using funclib_detail::HasExponent;
using funclib_detail::MarkedExactFraction;
using funclib_detail::RequireOperand;
using funclib_detail::RunPoll;
using funclib_detail::SignedFractionDecimal;
using funclib_detail::TraceOn;
using funclib_detail::TraceOperands;

namespace {

// Provenance codes of an answer that has no value: the logarithm, no flags.
constexpr int32_t kSourceLogarithm = -3;
constexpr int32_t kLogarithmSourceFlags = 0;

// A logarithm without a value: reported as a calculation error, the run
// stopped, and a zero that records both operands.
std::unique_ptr<ExtNumber> LogarithmError(XFuncLib& library, const ExtNumber& number, const ExtNumber& base,
                                          int32_t messageIndex) {
  return funclib_detail::OperationError(library, number, base, messageIndex, {kSourceLogarithm, kLogarithmSourceFlags});
}

// The logarithm on the kernels (the natural one for the library's e as the
// base), every digit right. None when an exponent is beyond the kernels' reach.
std::optional<std::unique_ptr<ExtNumber>> KernelLogarithm(XFuncLib& library, OperationFrame& frame,
                                                          const ExtNumber& x, const ExtNumber& b, int32_t precision) {
  std::optional<kernel::ScaledNumber> value = funclib_detail::ScaledValueOf(x);
  if (!value) return std::nullopt;
  kernel::RealRequest request;
  if (funclib_detail::IsLibraryE(library, b)) {
    request.kind = kernel::RealKind::kLn;
  } else {
    std::optional<kernel::ScaledNumber> base = funclib_detail::ScaledValueOf(b);
    if (!base) return std::nullopt;
    request.kind = kernel::RealKind::kLog;
    request.y = std::move(*base);
  }
  request.x = std::move(*value);
  request.fractionDigits = std::max(funclib_detail::OperandDigits(library, x, &b, 2, precision), 0);
  frame.SetStage("Logarifm: calc digits");
  funclib_detail::RealAnswer answer = funclib_detail::EvaluateReal(library, request, x.DigitCapacity, true);
  switch (answer.outcome) {
    case funclib_detail::RealOutcome::kStopped: return std::unique_ptr<ExtNumber>();
    case funclib_detail::RealOutcome::kDomain:
    case funclib_detail::RealOutcome::kSize: return LogarithmError(library, x, b, kMessageLogarithmBase);
    case funclib_detail::RealOutcome::kValue: break;
  }
  // As the digit method gives them: every fraction digit of the count, and
  // an integer digit 0 before the point of a logarithm below 1; only a
  // logarithm that is a power of the digit base comes without fraction.
  ExtNumber& log = *answer.value;
  if (HasExponent(x) || HasExponent(b)) {
    // A quotient of logarithms to the digit base, which drops its trailing zeros.
    if (answer.exact) DelNulls(&log);
    frame.SetStage("Logarifm: finish");
    return std::move(answer.value);
  }
  if (log.LeftL() == 0) {
    log.MutableLeft().assign(1, ExtDigit(0));
    log.SetLeftL(1);
    if (log.sign == 0) log.sign = 1;
  }
  const auto fraction = std::span<const ExtDigit>(log.right.data(), log.rightL);
  const auto integer = std::span<const ExtDigit>(log.Left().data(), log.LeftL());
  const bool basePower = integer[0].value == 1 &&
                         std::all_of(integer.begin() + 1, integer.end(), [](ExtDigit d) { return d.value == 0; }) &&
                         std::all_of(fraction.begin(), fraction.end(), [](ExtDigit d) { return d.value == 0; });
  if (basePower) DelNulls(&log);
  frame.SetStage("Logarifm: finish");
  return std::move(answer.value);
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Logarifm(const ExtNumber* number, const ExtNumber* base, int32_t precision,
                                              int16_t resume, int32_t flags) {
  const OperationScope operation(*this);
  RequireOperand(number);
  RequireOperand(base);
  if (TraceOn()) TraceOperands("XFuncLib: Logarifm ([%], { % }) : init", number, base);
  const RunPoll run;
  if (run.StopRequested()) return nullptr;
  const ExtNumberOperation& ops = *numberOps;
  if (precision == 0) precision = operation->LogExact;
  OperationFrame frame(threads, kOperationLogarifm);
  frame.SetStage("Logarifm: start");
  if (number->DigitCapacity != base->DigitCapacity) return nullptr;

  // Exact fractions by their decimal value.
  if (MarkedExactFraction(*number) || MarkedExactFraction(*base)) {
    const std::unique_ptr<ExtNumber> x =
        MarkedExactFraction(*number) ? SignedFractionDecimal(*this, *number) : ops.Copy(number);
    const std::unique_ptr<ExtNumber> b =
        MarkedExactFraction(*base) ? SignedFractionDecimal(*this, *base) : ops.Copy(base);
    if (!x || !b) return nullptr;
    return Logarifm(x.get(), b.get(), precision, resume, flags);
  }

  // Working copies: the caller's numbers are never aligned or cut.
  std::unique_ptr<ExtNumber> x = ops.Copy(number);
  std::unique_ptr<ExtNumber> b = ops.Copy(base);
  x->logPrecision = number->logPrecision;
  b->logPrecision = base->logPrecision;

  // Only a base above 0 other than 1 and a number above 0 have a logarithm.
  if (b->sign < 0 || ops.IsZero(b.get()) || ops.Compare(b.get(), &ExtOne()) == kExtEqual) {
    return LogarithmError(*this, *x, *b, kMessageLogarithmBase);
  }
  if (x->sign < 0 || ops.IsZero(x.get())) return LogarithmError(*this, *x, *b, kMessageLogarithmOfZero);

  // On the kernels every digit is right; the digit searches stay the second implementation.
  if (operation->OnKernels()) {
    if (ops.Compare(x.get(), &ExtOne()) == kExtEqual) return ops.Copy(&ExtZero());
    if (std::optional<std::unique_ptr<ExtNumber>> log = KernelLogarithm(*this, frame, *x, *b, precision)) {
      return std::move(*log);
    }
  }

  return InstalledDigitLoops("A logarithm")
      .Logarifm(*this, frame, std::move(x), std::move(b), precision, resume, flags);
}

}  // namespace orbenta
