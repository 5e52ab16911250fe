// Long division and remainder of extreme numbers: XFuncLib::Divide, the
// front.
//
// Every case is reduced to one plain case, two positive numbers without
// exponent or exact fraction, which is divided on integers only: the dividend
// with its point moved right by the divisor's fraction digits, by the
// divisor's digits read as an integer d. The kernels divide it at once; the
// digit loops (division_loops.cpp) find each quotient digit as the largest c
// with c × d not above the running remainder. Either way no digit is ever
// guessed and corrected.

#include <algorithm>
#include <limits>
#include <string>

#include "extnum/calculation_errors.h"
#include "extnum/exponent_value.h"
#include "kernel/division.h"
#include "kernel/multiplication.h"
#include "funclib/digit_loops.h"
#include "funclib/division_internal.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"
#include "funclib/result_size.h"
#include "runtime/run_control.h"
#include "runtime/system_info.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

// The division's refresh threshold is logical processors × this × the
// processor clock (MHz), multiplied out in 32 bits with wrap-around: a large
// product comes out negative, and then every counted step refreshes.
constexpr uint32_t kDivideRefreshFactor = 30'000'000;

// Digits a quotient keeps below the place of its dividend's error bound.
constexpr int64_t kGuardDigitsBelowError = 3;

// Operation and flags codes of the provenance record of a division by zero.
constexpr int32_t kSourceDivision = -2;
constexpr int32_t kSourceFlags = 0;

int32_t DivideRefreshThreshold() {
  const uint32_t processors = static_cast<uint32_t>(LogicalProcessorCount());
  const uint32_t clock = static_cast<uint32_t>(App().ClockMhz());
  return static_cast<int32_t>(processors * kDivideRefreshFactor * clock);
}

RefreshCounter& DivideCounter() {
  static RefreshCounter counter;
  return counter;
}

int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The exponent of a quotient of two numbers with exponents: e_a - e_b, kept as
// an int when both were ints and it fits, else as an extreme number.
void SetExponent(ExtNumber& number, const ExponentValue& exponent, bool extreme) {
  number.ClearExponent();
  if (exponent.IsZero()) return;
  const auto small = exponent.ToInt32();
  if (small && !extreme) {
    number.mantissaType = __mantissaNormal;
    number.mantissa = *small;
  } else {
    number.mantissaType = __mantissaExtreme;
    number.mantissaExt = exponent.ToNumber(number.DigitCapacity);
  }
}

// A copy whose exponent is moved into its digits (the value stays), for the
// integer modes, which need the numbers' whole digits.
std::unique_ptr<ExtNumber> WithExponentFolded(const ExtNumberOperation& ops, const ExtNumber& number) {
  auto folded = ops.Copy(&number);
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  const auto places = exponent.ToInt32();
  if (!places || std::abs(static_cast<int64_t>(*places)) > kPlausibleLimit) {
    throw std::length_error("division: an exponent too large to write the number's digits out");
  }
  ops.MoveMantissa(folded.get(), *places, true);
  folded->ClearExponent();
  return folded;
}

// The digits in use of one part of a working number, taken out of it.
DigitArray TakeDigits(DigitArray& digits, uint64_t count) {
  digits.resize(count);
  return std::move(digits);
}
DigitArray TakeDigits(FractionCells& digits, uint64_t count) {
  DigitArray taken = digits.Take();
  taken.resize(count);
  return taken;
}

// The plain case on the number kernels: the digits the long division writes,
// exactly (the integer quotient and remainder are unique, and the fraction
// digits are those of the quotient truncated at P' places). nullopt when the
// run was stopped.

std::optional<PlainQuotient> KernelQuotient(XFuncLib& library, DivideSteps& steps, PlainDivision& division) {
  ExtNumber& dividend = *division.dividend;
  ExtNumber& divisor = *division.divisor;
  steps.Total(division.total);
  Trace("XFuncLib: Divide: init values");
  steps.Stage("Divide: calc left");
  const uint64_t digits =
      dividend.LeftL() + dividend.rightL + divisor.LeftL() + static_cast<uint64_t>(std::max(0, division.working));
  const bool helper = digits >= kKernelHelperDigits;
  if (helper) steps.Total(2);  // the integer phase, then the fraction digits
  KernelTask task;
  task.kind = KernelTaskKind::kQuotient;
  task.baseCode = division.baseCode;
  if (digits >= KernelProcessMinDigits()) {
    // Written into the kernel process's block from where they lie: the
    // working numbers share the operands' cells, which are not copied.
    const DigitView n = AllDigits(dividend);
    task.lent = {n.integer, n.fraction, AllDigits(divisor).integer};
  } else {
    // A helper thread takes over the working numbers' digits (nothing reads
    // them afterwards): a stopped division does not wait for it.
    task.digits.push_back(TakeDigits(dividend.MutableLeft(), dividend.LeftL()));
    task.digits.push_back(TakeDigits(dividend.right, dividend.rightL));
    task.digits.push_back(TakeDigits(divisor.MutableLeft(), divisor.LeftL()));
  }
  task.numbers = {static_cast<uint64_t>(division.mode), static_cast<uint64_t>(static_cast<int64_t>(division.working))};
  std::optional<KernelTaskAnswer> found = RunKernelTask(helper ? &library : nullptr, digits, std::move(task));
  if (!found) return std::nullopt;
  PlainQuotient plain;
  plain.integer = std::move(found->digits.at(0));
  plain.fraction = std::move(found->digits.at(1));
  plain.fractionDigits = found->numbers.at(0);
  plain.inexact = found->numbers.at(1) != 0;
  if (division.mode != kDivideQuotient) {
    plain.remainder = NewNumber(1, division.baseCode);
    plain.remainder->ReplaceLeft(std::move(found->digits.at(2)));
  }
  return plain;
}

// The integer quotient of two whole numbers (a > 0, b > 0) on the kernels:
// the operands' forms are read instead of their digits (and kept when made),
// and the quotient's digits stay pending in its form. Null when the run was
// stopped.
std::unique_ptr<ExtNumber> KernelIntegerQuotient(XFuncLib& library, DivideSteps& steps, const ExtNumber& x,
                                                 const ExtNumber& y) {
  steps.Stage("Divide: calc left");
  auto quotient = CombineIntegerForms(
      library, x, y, [](const kernel::Natural& n, const kernel::Natural& d) { return kernel::Quotient(n, d); },
      [&steps] { steps.Total(1); });
  if (quotient == nullptr) return nullptr;
  steps.Stage("Divide: finish");
  return quotient;
}

}  // namespace

namespace funclib_detail {

DivideSteps::DivideSteps(XFuncLib& library)
    : frame_(library.threads, kOperationDivide), threshold_(DivideRefreshThreshold()) {}

void DivideSteps::Stage(const char* text) {
  if (DivideCounter().Step(threshold_)) frame_.SetStage(text);
}

void DivideSteps::Progress(int64_t steps) {
  if (DivideCounter().Step(threshold_)) frame_.SetProgress(SaturateToInt32(steps));
}

void DivideSteps::Total(int64_t steps) { frame_.SetTotal(SaturateToInt32(steps)); }

std::unique_ptr<ExtNumber> NewNumber(int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->sign = sign;
  number->DigitCapacity = baseCode;
  return number;
}

std::unique_ptr<ExtNumber> DivisionByZero(XFuncLib& library, const ExtNumber& dividend,
                                          const ExtNumber& divisor) {
  return OperationError(library, dividend, divisor, kMessageDivisionByZero, {kSourceDivision, kSourceFlags});
}

}  // namespace funclib_detail

std::unique_ptr<ExtNumber>& XFuncLib::lastRemainder() {
  // One remainder per thread: workers divide at the same time as the script
  // thread. A thread that meets another library object starts afresh.
  struct Slot {
    const XFuncLib* owner = nullptr;
    std::unique_ptr<ExtNumber> remainder;
  };
  thread_local Slot slot;
  if (slot.owner != this) {
    slot.remainder.reset();
    slot.owner = this;
  }
  return slot.remainder;
}

std::unique_ptr<ExtNumber> XFuncLib::Mod(const ExtNumber* a, const ExtNumber* b, int32_t flags) {
  RequireOperand(a);
  RequireOperand(b);
  Trace("XFuncLib: Mod: start");
  auto remainder = Divide(a, b, 0, flags, kDivideRemainder);
  Trace("XFuncLib: Mod: finish");
  return remainder;
}

namespace {

// A quotient or remainder where either operand is an exact fraction: exact
// values for the remainders and for two fractions, else the fraction's
// decimal divided.
std::unique_ptr<ExtNumber> ExactFractionDivision(XFuncLib& library, const ExtNumber& x, const ExtNumber& y,
                                                 int32_t working, int32_t mode) {
  const bool fractionX = HoldsExactFraction(x);
  const bool fractionY = HoldsExactFraction(y);
  const bool zeroDivisor = fractionY ? ExactValueIsZero(library, y) : library.numberOps->IsZero(&y);
  if (zeroDivisor) return DivisionByZero(library, x, y);
  if (mode != kDivideQuotient) return DivideExactValues(library, x, y, mode);
  if (fractionX && fractionY) return NegatedIf(library.FractionDivide(&x, &y), (x.sign < 0) != (y.sign < 0));
  const auto decimal = SignedFractionDecimal(library, fractionX ? x : y);
  if (!decimal) return nullptr;
  return fractionX ? library.Divide(decimal.get(), &y, working, OpFlagNone, kDivideQuotient)
                   : library.Divide(&x, decimal.get(), working, OpFlagNone, kDivideQuotient);
}

// A negative operand: the magnitudes divided. The quotients are truncated
// toward zero and carry the sign; the remainder then has the dividend's sign
// (-7 mod 2 is -1), as the machine numbers' and the fractions' remainders
// have.
std::unique_ptr<ExtNumber> SignedDivision(XFuncLib& library, const ExtNumber& x, const ExtNumber& y, int32_t working,
                                          int32_t flags, int32_t mode) {
  const ExtNumberOperation& ops = *library.numberOps;
  const bool negativeX = x.sign < 0;
  const bool negativeY = y.sign < 0;
  const auto magnitudeX = negativeX ? ops.NegatedCopy(&x) : nullptr;
  const auto magnitudeY = negativeY ? ops.NegatedCopy(&y) : nullptr;
  auto quotient = library.Divide(negativeX ? magnitudeX.get() : &x, negativeY ? magnitudeY.get() : &y, working,
                                 flags, mode);
  const auto signedRemainder = [&](std::unique_ptr<ExtNumber> remainder) {
    const bool negate = negativeX && remainder && !ops.IsZero(remainder.get());
    return NegatedIf(std::move(remainder), negate);
  };
  if (mode == kDivideRemainder) return signedRemainder(std::move(quotient));
  if (mode == kDivideKeepRemainder) library.lastRemainder() = signedRemainder(std::move(library.lastRemainder()));
  return NegatedIf(std::move(quotient), negativeX != negativeY);
}

// Operands with exponent parts: the remainders of the values with their
// exponents folded in; the quotient of the digits, its exponent e_a - e_b,
// written with one integer digit.
std::unique_ptr<ExtNumber> DivisionWithExponents(XFuncLib& library, const ExtNumber& x, const ExtNumber& y,
                                                 int32_t working, int32_t flags, int32_t mode) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (mode != kDivideQuotient) {
    const auto foldedX = WithExponentFolded(ops, x);
    const auto foldedY = WithExponentFolded(ops, y);
    return library.Divide(foldedX.get(), foldedY.get(), working, flags, mode);
  }
  auto digitsX = ops.Copy(&x);
  auto digitsY = ops.Copy(&y);
  digitsX->ClearExponent();
  digitsY->ClearExponent();
  auto quotient = library.Divide(digitsX.get(), digitsY.get(), working, OpFlagNone, kDivideQuotient);
  if (!quotient || ops.IsZero(quotient.get())) return quotient;
  const bool extreme = x.mantissaType == __mantissaExtreme || y.mantissaType == __mantissaExtreme;
  SetExponent(*quotient, ExponentValue::ExponentOf(x) - ExponentValue::ExponentOf(y), extreme);
  const int64_t shift = quotient->LeftL() > 0 ? 1 - static_cast<int64_t>(quotient->LeftL())
                                             : CountLeadingZeros(quotient.get()) + 1;
  ops.MoveMantissa(quotient.get(), SaturateToInt32(shift), true);
  return quotient;
}

// The plain case: a > 0, b > 0, no exponent, no exact fraction. An integer
// quotient of whole numbers short of the kernel process's size is found from
// the operands' kept forms; otherwise the operands are made whole numbers
// and divided on the kernels or the digit loops, and the quotient or
// remainder is written back at the operands' scale.
std::unique_ptr<ExtNumber> DividePlainCase(XFuncLib& library, DivideSteps& steps, const ExtNumber& x,
                                           const ExtNumber& y, int32_t precision, int32_t working, int32_t mode,
                                           bool certainDigits) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (mode == kDivideIntegerQuotient && OnKernels() && x.rightL == 0 && y.rightL == 0 &&
      IntegerDigitsAtMost(x) + IntegerDigitsAtMost(y) + static_cast<uint64_t>(std::max(0, working)) <
          KernelProcessMinDigits()) {
    return KernelIntegerQuotient(library, steps, x, y);
  }
  steps.Stage("Divide: precalc");
  steps.Stage("Divide: checks");
  const int32_t baseCode = x.DigitCapacity;
  PlainDivision division;
  division.baseCode = baseCode;
  division.mode = mode;
  division.working = working;
  division.dividendLength = x.LeftL();
  division.total = static_cast<int64_t>(x.LeftL()) + precision;
  uint64_t trailingZeros = 0;  // divisor zeros dropped for the quotient (restored at the end)
  int64_t scale = 0;           // places both operands were moved by in the integer modes
  if (mode == kDivideQuotient) {
    // d: the divisor's digits as an integer, without the leading zeros of a
    // pure fraction and the trailing zeros of a pure integer; n: the dividend
    // moved by the divisor's fraction digits, so that n / d = (a / b) × base^t.
    division.divisor = ops.DigitsAsInteger(&y, true);
    if (y.rightL == 0) {
      for (uint64_t i = y.LeftL(); i-- > 0 && y.Left()[i].value == 0;) ++trailingZeros;
    }
    division.dividend = ops.ShiftPoint(&x, SaturateToInt32(static_cast<int64_t>(y.rightL)));
    if (ops.Compare(&x, &y) == kExtEqual) return ops.Copy(&library.ExtOne());
  } else {
    // Both operands moved by the longer fraction are whole numbers of the same
    // scale: their integer quotient is that of a / b, their remainder the
    // remainder of a / b in units of base^-scale.
    scale = static_cast<int64_t>(std::max(x.rightL, y.rightL));
    division.divisor = ops.ShiftPoint(&y, SaturateToInt32(scale));
    division.dividend = ops.ShiftPoint(&x, SaturateToInt32(scale));
  }
  division.divisor->sign = 1;
  DelNulls(division.divisor.get());
  division.dividend->sign = 1;
  if (mode == kDivideQuotient && certainDigits && !x.error.Exact() && x.error.Known()) {
    // The dividend's digits far below its error bound make no certain digit
    // of the quotient: it keeps a few below the bound's place in the
    // quotient, not every digit of the dividend besides its own.
    const int64_t extra = std::max<int64_t>(0, static_cast<int64_t>(division.divisor->LeftL()) -
                                                   static_cast<int64_t>(division.dividend->LeftL()));
    const int64_t digits = int64_t{working} + static_cast<int64_t>(division.dividend->rightL) + extra;
    const int64_t bound = x.error.place - static_cast<int64_t>(y.rightL) +
                          static_cast<int64_t>(division.divisor->LeftL()) + kGuardDigitsBelowError;
    const int64_t kept = std::max<int64_t>(working, bound);
    if (digits > kept) division.working = SaturateToInt32(kept - static_cast<int64_t>(division.dividend->rightL) - extra);
  }

  std::optional<PlainQuotient> plain = OnKernels() && division.divisor->rightL == 0
                                           ? KernelQuotient(library, steps, division)
                                           : InstalledDigitLoops("A division").Quotient(library, steps, division);
  if (!plain) return nullptr;
  std::unique_ptr<ExtNumber> remainder = std::move(plain->remainder);
  auto quotient = NewNumber(1, baseCode);
  quotient->ReplaceLeft(std::move(plain->integer));

  if (mode != kDivideQuotient) {
    DelNulls(quotient.get());
    DelNulls(remainder.get());
    if (scale > 0) {
      remainder = ops.ShiftPoint(remainder.get(), SaturateToInt32(-scale));
      DelNulls(remainder.get());
    }
    remainder->DigitCapacity = baseCode;
    if (mode == kDivideRemainder) {
      Trace("XFuncLib: Divide: finish1");
      return remainder;
    }
    if (mode == kDivideKeepRemainder) {
      library.lastRemainder() = std::move(remainder);
      Trace("XFuncLib: Divide: finish2");
      return quotient;
    }
    Trace("XFuncLib: Divide: finish3");
    return quotient;
  }

  const int64_t fractionDigits = plain->fractionDigits;
  if (!plain->fraction.empty()) {
    quotient->rightL = plain->fraction.size();
    quotient->right = std::move(plain->fraction);
  }
  steps.Stage("Divide: to del");
  steps.Stage("Divide: move digits");

  DelNulls(quotient.get());
  if (trailingZeros > 0) {
    quotient = ops.ShiftPoint(quotient.get(), SaturateToInt32(-static_cast<int64_t>(trailingZeros)));
  }
  Trace("XFuncLib: Divide: delete values");
  // Only a quotient cut before its last digit lost digits; its zeros are
  // weighed against the digits the division was to keep.
  if (quotient->LeftL() == 0 && plain->inexact) {
    const int32_t zeros = CountLeadingZeros(quotient.get());
    if (zeros > working) {
      QueueWarning(library, kMessageDividePrecision, *quotient, SaturateToInt32(zeros + fractionDigits));
    }
  }
  steps.Stage("Divide: mantissa");
  DelNulls(quotient.get());
  quotient->DigitCapacity = baseCode;
  // A quotient that goes on beyond its digits: its true value is within one
  // unit of its last digit.
  if (plain->inexact) quotient->error = CutAt(fractionDigits + static_cast<int64_t>(trailingZeros), 1);
  steps.Stage("Divide: finish");
  Trace("XFuncLib: Divide: f");
  return quotient;
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::Divide(const ExtNumber* a, const ExtNumber* b, int32_t precision,
                                             int32_t flags, int32_t mode) {
  const OperationScope operation(*this);
  const ExtNumber& x = RequireOperand(a);
  const ExtNumber& y = RequireOperand(b);
  TraceOperands("XFuncLib: Divide([%], {%}): init", a, b);
  if (RunPoll().StopRequested()) return nullptr;
  if (mode < kDivideRemainder || mode > kDivideIntegerQuotient) mode = kDivideQuotient;

  if (precision == 0) precision = operation->DivExact;
  DivideSteps steps(*this);
  steps.Stage("Divide: start");
  const ExtNumberOperation& ops = *numberOps;

  // A pure exact fraction has no digits: it must not pass for one (or zero)
  // before the fraction test.
  if (mode == kDivideQuotient && !MarkedExactFraction(y)) {
    if (ops.Compare(&y, &ExtOne()) == kExtEqual) return ops.Copy(&x);
    if (ops.Compare(&y, &ExtMinusOne()) == kExtEqual) return ops.NegatedCopy(&x);
  }

  Trace("XFuncLib: Divide: init values");
  int32_t working = precision;
  if (x.divPrecision > 0 || y.divPrecision > 0) working = ChooseExactDigits(&x, &y, 0);
  // Fraction digits the memory could not hold are refused before the first one.
  if (mode == kDivideQuotient) RefuseDigitsBeyondMemory("The quotient", static_cast<uint64_t>(std::max(working, 0)));
  Trace("XFuncLib: Divide: verification for values");

  if (HoldsExactFraction(x) || HoldsExactFraction(y)) return ExactFractionDivision(*this, x, y, working, mode);
  Trace("XFuncLib: Divide: fractions");

  // Zeros and signs.
  if (ops.IsZero(&y)) return DivisionByZero(*this, x, y);
  if (ops.IsZero(&x)) {
    if (mode == kDivideQuotient) return ops.Copy(&ExtZero());
    if (mode == kDivideKeepRemainder) lastRemainder() = NewNumber(0, x.DigitCapacity);
    return NewNumber(0, x.DigitCapacity);
  }
  if (x.sign < 0 || y.sign < 0) return SignedDivision(*this, x, y, working, flags, mode);
  Trace("XFuncLib: Divide: sign");

  if (HasExponent(x) || HasExponent(y)) return DivisionWithExponents(*this, x, y, working, flags, mode);
  return DividePlainCase(*this, steps, x, y, precision, working, mode, (flags & OpFlagCertainDigits) != 0);
}

}  // namespace orbenta
