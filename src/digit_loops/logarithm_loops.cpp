// The logarithm on the digit loops. Operands with exponents become
// logarithms to the digit base, divided; otherwise the logarithm is built
// digit by digit: the count of its integer digits first, then each integer
// and fraction digit by toLogarifm (logarithm_digits.h).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "digit_loops/logarithm_digits.h"
#include "digit_loops/loops.h"
#include "digit_loops/root_digits.h"
#include "funclib/operation_frame.h"
#include "funclib/operation_support.h"
#include "funclib/result_size.h"
#include "funclib/root_internal.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"

namespace orbenta::digit_loops {

using funclib_detail::HasExponent;
using funclib_detail::NegatedIf;
using funclib_detail::RunPoll;
using funclib_detail::WithoutExponent;
using root_detail::TraceStep;

namespace {

// The digit-count search starts from (digits of the number) div (integer
// part of the base) unless the first power that start asks for, base^(V^(c-1)),
// would have more digits than this; it then starts from the count that an
// estimate in doubles gives.
constexpr double kFirstProbeDigitLimit = 10000.0;
// Fraction digits that the logarithms to the digit base keep beyond the
// precision, so that their quotient is right to the precision.
constexpr int32_t kExponentPathGuardDigits = 5;
// Significant digits read for the estimate in doubles.
constexpr int kEstimateDigits = 24;
// Fraction digits that the roots and products behind each digit's power keep
// beyond the precision: every fraction digit multiplies up to base - 1 roots,
// each cut toward zero, and their errors must stay below the last digit.
constexpr int32_t kDigitGuardDigits = funclib_detail::kRootGuardDigits;

// ln |x| from its leading digits, their place and its exponent, in doubles;
// never overflows, whatever the digit count. x is not zero.
double LnMagnitude(const ExtNumber& x) {
  const double lnV = std::log(static_cast<double>(DigitBase(x.DigitCapacity)));
  const auto digits = funclib_detail::AllDigits(x);
  // Place of the first significant digit: integer digits before the point
  // count up, zero fraction digits count down.
  int64_t place = static_cast<int64_t>(digits.integer.size());
  std::vector<int64_t> significant;
  auto take = [&](int64_t d) {
    if (significant.empty() && d == 0) {
      --place;
      return;
    }
    if (static_cast<int>(significant.size()) < kEstimateDigits) significant.push_back(d);
  };
  for (const ExtDigit& d : digits.integer) take(d.value);
  for (const ExtDigit& d : digits.fraction) take(d.value);
  double m = 0.0;
  const double v = static_cast<double>(DigitBase(x.DigitCapacity));
  for (const int64_t d : significant) m = m * v + static_cast<double>(d);
  if (m <= 0.0) return -std::numeric_limits<double>::infinity();
  const double exponent = static_cast<double>(x.GetMantissa());
  return std::log(m) + (static_cast<double>(place) - static_cast<double>(significant.size()) + exponent) * lnV;
}

// Where the digit-count search starts, for a number of at least 1 and a base
// above 1 without exponents.
uint64_t FirstDigitCount(const ExtNumberOperation& ops, const ExtNumber& x, const ExtNumber& b) {
  const int64_t wholeBase = std::max<int64_t>(ops.IntegerValue(&b), 1);
  const uint64_t count = (x.LeftL() + x.rightL) / static_cast<uint64_t>(wholeBase);
  const double lnV = std::log(static_cast<double>(DigitBase(x.DigitCapacity)));
  const double lnB = LnMagnitude(b);
  const double lnX = LnMagnitude(x);
  // Digits (base V) of base^(V^(count-1)), as a power of V.
  const double probeDigitsLog = count == 0 ? 0.0 : static_cast<double>(count - 1) + std::log(lnB / lnV) / lnV;
  if (!(lnB > 0.0) || probeDigitsLog <= std::log(kFirstProbeDigitLimit) / lnV) return count;
  // The digits (base V) of the integer part of log_b(x).
  const double log = lnX / lnB;
  if (!(log >= 1.0)) return 0;
  return static_cast<uint64_t>(std::floor(std::log(log) / lnV)) + 1;
}

// 1 / x to at least `precision` fraction digits.
std::unique_ptr<ExtNumber> Reciprocal(XFuncLib& library, const ExtNumber& x, int32_t precision) {
  const std::unique_ptr<ExtNumber> one = library.numberOps->FromInt(1, x.DigitCapacity);
  return library.Divide(one.get(), &x, precision, OpFlagNone, kDivideQuotient);
}

// log_V of an operand: the logarithm of its digits to V plus its exponent.
std::unique_ptr<ExtNumber> LogarithmToDigitBase(XFuncLib& library, const ExtNumber& operand,
                                                const ExtNumber& digitBase, int32_t precision) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (!HasExponent(operand)) {
    const std::unique_ptr<ExtNumber> copy = ops.Copy(&operand);
    return library.Logarifm(copy.get(), &digitBase, precision, 0, OpFlagNone);
  }
  const std::unique_ptr<ExtNumber> digits = WithoutExponent(ops, operand);
  std::unique_ptr<ExtNumber> log = library.Logarifm(digits.get(), &digitBase, precision, 0, OpFlagNone);
  if (!log) return nullptr;
  const std::unique_ptr<ExtNumber> exponent = operand.mantissaType == __mantissaExtreme && operand.mantissaExt
                                                  ? ops.Copy(operand.mantissaExt.get())
                                                  : ops.FromInt(operand.mantissa, operand.DigitCapacity);
  return library.Summation(log.get(), exponent.get(), OpFlagNone);
}

}  // namespace

std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                    std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume, int32_t flags) {
  const OperationScope operation(library);
  const RunPoll run;
  const ExtNumberOperation& ops = *library.numberOps;
  if (x->mantissaType != __mantissaNone && b->mantissaType != __mantissaNone) {
    ops.ChangeMantissas(x.get(), b.get(), kChangeForLogarifm);
  }
  if (ops.Compare(x.get(), &library.ExtOne()) == kExtEqual) return ops.Copy(&library.ExtZero());

  const int32_t p = (x->logPrecision > 0 || b->logPrecision > 0) ? library.ChooseExactDigits(x.get(), b.get(), 2) : precision;
  funclib_detail::RefuseDigitsBeyondMemory("The logarithm", static_cast<uint64_t>(std::max(p, 0)));
  const int32_t code = x->DigitCapacity;
  const int64_t v = DigitBase(code);
  frame.SetStage("Logarifm: optimization");
  const std::unique_ptr<ExtNumber> digitBase = ops.FromInt(static_cast<int32_t>(v), code);

  // Operands with exponents: log_V(number) / log_V(base).
  if (HasExponent(*x) || HasExponent(*b)) {
    const int32_t working = p + kExponentPathGuardDigits;
    std::unique_ptr<ExtNumber> logNumber = LogarithmToDigitBase(library, *x, *digitBase, working);
    if (!logNumber) return nullptr;
    const std::unique_ptr<ExtNumber> logBase = LogarithmToDigitBase(library, *b, *digitBase, working);
    if (!logBase) return nullptr;
    std::unique_ptr<ExtNumber> result =
        library.Divide(logNumber.get(), logBase.get(), std::max(operation->DivExact, working), OpFlagNone, kDivideQuotient);
    if (!result) return nullptr;
    const int32_t cut = operation->LogExact;
    if ((flags & OpFlagNoCut) == 0 && cut != 0) ops.TruncateFraction(result.get(), static_cast<uint64_t>(cut));
    return result;
  }

  // A base in (0, 1): log_b(x) = -log_(1/b)(x); a number in (0, 1):
  // log_b(x) = -log_b(1/x).
  const int32_t reciprocalPrecision = std::max(operation->DivExact, p + kDigitGuardDigits);
  if (ops.Compare(b.get(), &library.ExtOne()) == kExtLess) {
    const std::unique_ptr<ExtNumber> inverse = Reciprocal(library, *b, reciprocalPrecision);
    if (!inverse) return nullptr;
    return NegatedIf(library.Logarifm(x.get(), inverse.get(), p, resume, flags), true);
  }
  if (ops.Compare(x.get(), &library.ExtOne()) == kExtLess) {
    const std::unique_ptr<ExtNumber> inverse = Reciprocal(library, *x, reciprocalPrecision);
    if (!inverse) return nullptr;
    return NegatedIf(library.Logarifm(inverse.get(), b.get(), p, resume, flags), true);
  }

  // The roots of the digits' powers keep guard digits, for this logarithm only.
  const OperationScope working(operation->WithRootDigits(p + kDigitGuardDigits));

  // The count of the logarithm's integer digits: the powers base^(V^(c-1))
  // for c = start, start + 1, ... until one is not below the number.
  uint64_t count = FirstDigitCount(ops, *x, *b);
  frame.SetStage("Logarifm: calc digits");
  std::unique_ptr<WorkerBatch> logWorkers;
  if (working->UsingThreads && working->IsLogarifmThreads) {
    // Fewer free workers than asked for serve as they are; fewer than two
    // leave the digit searches on this thread.
    const int32_t wanted = working->LogarifmThreads;
    if (wanted >= 2) {
      logWorkers = std::make_unique<WorkerBatch>(library.threads.Workers(), wanted, 2);
      if (logWorkers->empty()) logWorkers.reset();
    }
  }
  TraceStep("XFuncLib: Logarifm: init values");
  ExtNumberCompare last = kExtLess;
  for (;;) {
    if (run.StopRequested()) return nullptr;
    const std::unique_ptr<ExtNumber> exponent = ops.BasePower(count, code, __mantissaNone);
    const std::unique_ptr<ExtNumber> power = library.Exponent(b.get(), exponent.get(), 0, nullptr, OpFlagNone);
    if (!power) return nullptr;
    last = ops.Compare(power.get(), x.get());
    if (last != kExtLess) break;
    ++count;
  }
  if (count > 1 && last == kExtGreater) --count;
  TraceStep("XFuncLib: Logarifm: search count of digit");
  std::unique_ptr<ExtNumber> r = ops.BasePower(count, code, __mantissaNone);
  if (count > 0) {
    const std::unique_ptr<ExtNumber> power = library.Exponent(b.get(), r.get(), 0, nullptr, OpFlagNone);
    if (!power) return nullptr;
    if (ops.Compare(power.get(), x.get()) == kExtEqual) return r;
  }

  TraceStep("XFuncLib: Logarifm: preparation");
  const int32_t n = static_cast<int32_t>(r->LeftL());
  frame.SetTotal(n + p);
  frame.SetStage("Logarifm: calc left");
  DigitArgs args;
  args.root = r.get();
  args.number = x.get();
  args.degree = b.get();
  args.workers = logWorkers.get();
  for (int32_t i = 0; i < n; ++i) {
    if (run.StopRequested()) return nullptr;
    TraceStep("XFuncLib: Logarifm: toLogarifm");
    args.position = i;
    args.fractionPart = false;
    if (!toLogarifm(library, args, nullptr)) return nullptr;
    args.power.reset();
    TraceStep("XFuncLib: Logarifm: end toLogarifm");
    if (run.StopRequested()) return nullptr;
    frame.SetProgress(i);
  }

  if (p > 0) {
    TraceStep("XFuncLib: Logarifm: start right part");
    r->fixedDigits = 1;
    if (r->sign == 0) r->sign = 1;
    r->right.assign(static_cast<size_t>(p), ExtDigit(0));
    r->rightL = 0;
    PowerCarry carry;
    frame.SetStage("Logarifm: calc right");
    for (int32_t i = 0; i < p; ++i) {
      if (run.StopRequested()) return nullptr;
      ops.AppendFractionZero(r.get());
      TraceStep("XFuncLib: Logarifm: right toLogarifm");
      carry.candidates.clear();
      args.position = i;
      args.fractionPart = true;
      if (!toLogarifm(library, args, &carry)) return nullptr;
      args.power.reset();
      TraceStep("XFuncLib: Logarifm: right end toLogarifm");
      if (run.StopRequested()) return nullptr;
      frame.SetProgress(n + i);
    }
  }

  r->fixedDigits = 0;
  TraceStep("XFuncLib: Logarifm: finish calculation");
  TraceStep("XFuncLib: Logarifm: change mantissa");
  frame.SetStage("Logarifm: finish");
  TraceStep("XFuncLib: Logarifm: finish");
  return r;
}

}  // namespace orbenta::digit_loops
