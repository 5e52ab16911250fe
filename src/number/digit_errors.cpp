#include "number/digit_errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "extnum/digit_error.h"
#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/operation_codes.h"
#include "funclib/xfunclib.h"
#include "number/number_internal.h"

namespace orbenta {

using number_detail::Ops;

namespace {

bool WithoutExponent(const ExtNumber& number) {
  return number.mantissaType == __mantissaNone && number.ownsFraction != 1;
}

// The digits of an operand: its own extreme number, else one made of its value.
struct OperandDigits {
  const ExtNumber* number = nullptr;
  std::unique_ptr<ExtNumber> made;
};

OperandDigits DigitsOf(const XNumber& value) {
  OperandDigits digits;
  if (value.kind == __xnExtNumber && value.xtNumber) {
    digits.number = value.xtNumber.get();
    return digits;
  }
  digits.made = std::make_unique<ExtNumber>();
  value.ToExtNumber(*digits.made);
  digits.number = digits.made.get();
  return digits;
}

// A bound of an operand: an extreme number's own, a double's from its
// conversion into digits; an integer has none.
DigitError ErrorOf(const XNumber& value) {
  if (value.kind == __xnExtNumber && value.xtNumber) return value.xtNumber->error;
  if (value.kind != __xnDoubleNumber) return DigitError{};
  ExtNumber digits;
  value.ToExtNumber(digits);
  return digits.error;
}

Magnitude Doubled(Magnitude magnitude) {
  magnitude.mantissa *= 2;
  return magnitude;
}

// ---- Bounds in natural logarithms ----------------------------------------------
//
// Powers and functions scale a bound by factors that leave a double's range
// (a relative bound of 10^-5000), so they are worked out as natural
// logarithms of magnitudes: -inf is zero, +inf nothing known.

constexpr double kNothing = -std::numeric_limits<double>::infinity();
constexpr double kUnknown = std::numeric_limits<double>::infinity();

// Moves a logarithm up by more than the rounding of the doubles that made
// it: the logarithms of long numbers are large and keep fewer digits.
double RoundedUp(double log) { return log + 1e-9 * (1.0 + std::fabs(log)); }

double LogOf(const Magnitude& magnitude, double logBase) {
  if (magnitude.mantissa <= 0.0) return kNothing;
  return RoundedUp(std::log(magnitude.mantissa) + static_cast<double>(magnitude.exponent) * logBase);
}

double LogOf(const DigitError& error, double logBase) {
  if (error.Exact()) return kNothing;
  if (!error.Known()) return kUnknown;
  return RoundedUp(std::log(error.units) - static_cast<double>(error.place) * logBase);
}

// The lower magnitude's logarithm, moved down.
double LowerLogOf(const Magnitude& magnitude, double logBase) {
  if (magnitude.mantissa <= 0.0) return kNothing;
  const double log = std::log(magnitude.mantissa) + static_cast<double>(magnitude.exponent) * logBase;
  return log - 1e-9 * (1.0 + std::fabs(log));
}

// log(e^a + e^b), rounded up.
double LogSum(double a, double b) {
  if (a == kNothing) return b;
  if (b == kNothing) return a;
  if (a == kUnknown || b == kUnknown) return kUnknown;
  const double high = std::max(a, b);
  return RoundedUp(high + std::log1p(std::exp(std::min(a, b) - high)));
}

// The value of a logarithm as a double (0 below a double's range, inf above).
double ValueOf(double log) { return std::exp(log); }

// The bound of the magnitude whose logarithm is given, in units of a digit
// of `base`: below base^2 units.
DigitError ErrorOfLog(double log, int64_t base) {
  if (log == kNothing) return DigitError{};
  if (!std::isfinite(log) || log > 1e15) return DigitError{kUnknown, 0, 0};
  const double logBase = std::log(static_cast<double>(base));
  const double place = std::floor(-log / logBase) + 1;
  // The sum cancels two large terms: it is moved up by their rounding.
  const double units = std::exp(log + place * logBase + 1e-14 * (1.0 + std::fabs(log)));
  return DigitError{std::max(units, 1.0), static_cast<int64_t>(place), 0};
}

// log |number| from its digits: below and above.
struct LogRange {
  double low = kNothing;
  double high = kNothing;
};

double LogBaseOf(const ExtNumber& number) { return std::log(static_cast<double>(DigitBase(number.DigitCapacity))); }

LogRange LogRangeOf(const ExtNumber& number) {
  const double logBase = LogBaseOf(number);
  return LogRange{LowerLogOf(LowerMagnitude(number), logBase), LogOf(UpperMagnitude(number), logBase)};
}

// The logarithm of a bound of the true |value| of a result: its digits and
// its own bound.
double ResultLog(const ExtNumber& result) {
  const double logBase = LogBaseOf(result);
  return LogSum(LogOf(UpperMagnitude(result), logBase), LogOf(result.error, logBase));
}

// log(r / (1 - r)) for the relative bound r = e^logRatio (at most 1/2), the
// bound of |ln(1 + u)| for |u| <= r.
double LogOfLogRatio(double logRatio) {
  if (logRatio == kNothing) return kNothing;
  const double r = ValueOf(logRatio);
  return RoundedUp(logRatio - std::log1p(-r));
}

// A double keeps 53 bits: a few roundings of doubles stay within 2^-48 of
// the value.
const double kLogDoubleRounding = -48 * std::log(2.0);

// ln(1/2): relative bounds beyond it leave nothing known.
const double kLogHalf = std::log(0.5);

// A bound of |x^y - (x + e)^(y + f)| over |x^y| times 1/1.3, from the
// exponent's change t = (|y| + f) r / (1 - r) + f |ln|x||, as log t; unknown
// when t exceeds 1/2, since e^t - 1 <= 1.3 t up to there.
double LogOfPowerChange(const LogRange& base, double logBaseError, double logExponent, double logExponentError) {
  if (base.low == kNothing) return logBaseError == kNothing ? kNothing : kUnknown;
  const double logRatio = logBaseError == kNothing ? kNothing : logBaseError - base.low;
  if (logRatio != kNothing && logRatio > kLogHalf) return kUnknown;
  const double first = logRatio == kNothing ? kNothing : LogSum(logExponent, logExponentError) + LogOfLogRatio(logRatio);
  const double lnOfBase = std::max(std::fabs(base.low), std::fabs(base.high));
  const double second = logExponentError == kNothing || lnOfBase == 0.0 ? kNothing
                                                                         : logExponentError + RoundedUp(std::log(lnOfBase));
  const double change = LogSum(first, second);
  return change > kLogHalf ? kUnknown : change;
}

const double kLogExpm1Factor = std::log(1.3);

// A power's bound as a logarithm: |x^y| (e^t - 1).
double LogOfPowerError(const ExtNumber& result, const LogRange& base, double logBaseError, double logExponent,
                       double logExponentError) {
  const double change = LogOfPowerChange(base, logBaseError, logExponent, logExponentError);
  if (change == kNothing) return kNothing;
  if (change == kUnknown) return kUnknown;
  const double value = ResultLog(result);
  if (value == kNothing) return kUnknown;
  return RoundedUp(value + kLogExpm1Factor + change);
}

// The bound of |ln b| from below, as a logarithm; unknown (nothing) when the
// base's digits do not tell it from 1.
double LowerLogOfLn(const LogRange& base) {
  if (base.low > 0.0) return std::log(base.low) - 1e-9;
  if (base.high < 0.0) return std::log(-base.high) - 1e-9;
  return kNothing;
}

// Integer parts longer than this are shown with an exponent.
constexpr uint64_t kLongestPlainInteger = 5;

int64_t FractionDigitAt(const ExtNumber& number, uint64_t i) { return i < number.rightL ? number.right[i].value : 0; }

// The fraction place (the first fraction digit's is 1) of the last digit,
// some places above the reach of a bound of `units` units of the digit at
// `place`, that is neither 0 nor the base's last digit: the ends of the bound
// lie less than a unit of it away, so a carry or borrow from below stops
// there and every digit above it is the number's own. 0 when there is none.
uint64_t QuietPlace(const ExtNumber& number, double units, int64_t place) {
  const double base = static_cast<double>(DigitBase(number.DigitCapacity));
  int64_t length = 1;  // digits of the bound's count of units
  for (double rest = units; rest >= base && length < place; rest /= base) ++length;
  const int64_t highest = std::min<int64_t>(place - length - 1, static_cast<int64_t>(number.rightL));
  for (int64_t at = highest; at >= 1; --at) {
    const int32_t digit = number.right[static_cast<uint64_t>(at - 1)].value;
    if (digit != 0 && digit != base - 1) return static_cast<uint64_t>(at);
  }
  return 0;
}

// The number with no more than `count` fraction digits, normalised.
std::unique_ptr<ExtNumber> CutFraction(std::unique_ptr<ExtNumber> number, uint64_t count) {
  if (count < number->rightL) {
    number->right.resize(count);
    number->rightL = count;
  }
  DelNulls(number.get());
  return number;
}

// The bound a power, root or logarithm carries from its operands' bounds,
// as a logarithm.
double LogOfBound(BoundedOperation op, const ExtNumber& a, const DigitError& aError, const ExtNumber& b,
                  const DigitError& bError, const ExtNumber& result) {
  const LogRange x = LogRangeOf(a);
  const double logXError = LogOf(aError, LogBaseOf(a));
  const LogRange y = LogRangeOf(b);
  const double logYError = LogOf(bError, LogBaseOf(b));
  switch (op) {
    case BoundedOperation::kPower:
      // A negative base has a power only at whole exponents: an exponent
      // that may lie beside one leaves nothing known.
      if (a.sign < 0 && logYError != kNothing) return kUnknown;
      return LogOfPowerError(result, x, logXError, y.high, logYError);
    case BoundedOperation::kRoot: {
      // x^(1/n): |1/n| <= 1/|n|, its change below f / (|n| (|n| - f)) <= 2 f / n^2.
      if (y.low == kNothing) return kUnknown;
      double logChange = kNothing;
      if (logYError != kNothing) {
        if (logYError - y.low > kLogHalf) return kUnknown;
        logChange = RoundedUp(logYError - 2 * y.low + std::log(2.0));
      }
      return LogOfPowerError(result, x, logXError, -y.low, logChange);
    }
    case BoundedOperation::kLogarithm: {
      // log_b x = ln x / ln b: (|d ln x| + |log_b x| |d ln b|) / (|ln b| - |d ln b|),
      // with |d ln x| <= r / (1 - r) and |d ln b| kept below half of |ln b|.
      if (x.low == kNothing || y.low == kNothing) return kUnknown;
      const double logLnB = LowerLogOfLn(y);
      if (logLnB == kNothing) return kUnknown;
      const double logRatioX = logXError == kNothing ? kNothing : logXError - x.low;
      const double logRatioB = logYError == kNothing ? kNothing : logYError - y.low;
      if ((logRatioX != kNothing && logRatioX > kLogHalf) || (logRatioB != kNothing && logRatioB > kLogHalf)) {
        return kUnknown;
      }
      const double changeX = LogOfLogRatio(logRatioX);
      const double changeB = LogOfLogRatio(logRatioB);
      if (changeB == kNothing) return RoundedUp(changeX - logLnB);
      if (changeB > logLnB + kLogHalf) return kUnknown;
      const double top = LogSum(changeX, ResultLog(result) + changeB);
      return RoundedUp(top - logLnB + std::log(2.0));
    }
    default:
      return kUnknown;
  }
}

// A bound of the slope of a function over the values within `logError` of
// x (its digits' logarithms `x`), the function's value there of logarithm
// `value`, as a logarithm; unknown where the slope may be unbounded there.
double LogOfSlope(FunctionSlope slope, int32_t sign, const LogRange& x, double logError, double value) {
  const double error = ValueOf(logError);
  const double lowX = ValueOf(x.low);
  const double highX = ValueOf(x.high);
  // log(1 + v^2) for the function's value.
  const double onePlusSquare = LogSum(0.0, value == kNothing ? kNothing : 2 * value);
  // 1 / (gap)^power for a gap the argument keeps from a pole or an end.
  const auto overGap = [](double gap, double power) {
    if (!(gap > 1e-9)) return kUnknown;
    return RoundedUp(-power * std::log(gap * (1 - 1e-12)));
  };
  switch (slope) {
    case FunctionSlope::kAtMostOne:
      return 0.0;
    case FunctionSlope::kTangent:
    case FunctionSlope::kCotangent:
      // |cos x| (|sin x|) = 1 / sqrt(1 + v^2): within a quarter of it the
      // slope stays below 16/9 (1 + v^2).
      if (logError > -0.5 * onePlusSquare - std::log(4.0)) return kUnknown;
      return RoundedUp(std::log(2.0) + onePlusSquare);
    case FunctionSlope::kSecant:
    case FunctionSlope::kCosecant:
      // |sec| = 1 / |cos|: within a quarter of |cos x| the slope stays
      // below 16/9 sec^2.
      if (value == kNothing || logError > -value - std::log(4.0)) return kUnknown;
      return RoundedUp(std::log(2.0) + 2 * value);
    case FunctionSlope::kArcSine:
      return overGap(1.0 - highX - error, 0.5);
    case FunctionSlope::kHyperbolic:
      // cosh(x + e) <= cosh x e^e <= (|value| + 1) e^e.
      if (error > 1.0) return kUnknown;
      return RoundedUp(LogSum(value, 0.0) + error);
    case FunctionSlope::kHyperbolicCotangent:
      // 1 / sinh^2 z <= 1 / z^2 for z >= |x| / 2.
      if (x.low == kNothing || logError > x.low + kLogHalf) return kUnknown;
      return RoundedUp(2 * (std::log(2.0) - x.low));
    case FunctionSlope::kHyperbolicCosecant: {
      // coth z csch z <= (1 + 1/z) / z for z >= |x| / 2.
      if (x.low == kNothing || logError > x.low + kLogHalf) return kUnknown;
      const double logInverse = std::log(2.0) - x.low;
      return RoundedUp(LogSum(0.0, logInverse) + logInverse);
    }
    case FunctionSlope::kArcHyperbolicCosine:
      if (sign < 0) return kUnknown;
      return overGap(lowX - error - 1.0, 0.5);
    case FunctionSlope::kArcHyperbolicTangent:
      return overGap(1.0 - highX - error, 1.0);
    case FunctionSlope::kArcHyperbolicCotangent:
      return overGap(lowX - error - 1.0, 1.0);
    case FunctionSlope::kArcHyperbolicSecant: {
      if (sign < 0 || x.low == kNothing || logError > x.low + kLogHalf) return kUnknown;
      const double root = overGap(1.0 - highX - error, 0.5);
      return root == kUnknown ? kUnknown : RoundedUp(std::log(2.0) - x.low + root);
    }
    case FunctionSlope::kArcHyperbolicCosecant: {
      // 1 / (z sqrt(1 + z^2)) <= 1 / (z max(1, z)) for z >= |x| / 2.
      if (x.low == kNothing || logError > x.low + kLogHalf) return kUnknown;
      const double logZ = x.low - std::log(2.0);
      return RoundedUp(-logZ - std::max(0.0, logZ));
    }
    case FunctionSlope::kUnknown:
      break;
  }
  return kUnknown;
}

}  // namespace

void CarryFunctionError(FunctionSlope slope, const XNumber& argument, XNumber& result) {
  if (result.kind != __xnExtNumber || !result.xtNumber) return;
  const DigitError error = ErrorOf(argument);
  if (error.Exact()) return;
  ExtNumber& number = *result.xtNumber;
  const OperandDigits x = DigitsOf(argument);
  if (!WithoutExponent(number) || !WithoutExponent(*x.number)) return;
  const int64_t base = DigitBase(number.DigitCapacity);
  const double logError = LogOf(error, LogBaseOf(*x.number));
  const double slopeLog = logError == kUnknown ? kUnknown
                                               : LogOfSlope(slope, x.number->sign, LogRangeOf(*x.number), logError,
                                                            ResultLog(number));
  const double carried = slopeLog == kUnknown ? kUnknown : RoundedUp(slopeLog + logError);
  number.error = SumOf(number.error, ErrorOfLog(carried, base), base);
}

void CarryDoubleRounding(FunctionSlope slope, const XNumber& argument, XNumber& result) {
  if (result.kind != __xnExtNumber || !result.xtNumber) return;
  ExtNumber& number = *result.xtNumber;
  const OperandDigits x = DigitsOf(argument);
  if (!WithoutExponent(number) || !WithoutExponent(*x.number)) return;
  const int64_t base = DigitBase(number.DigitCapacity);
  const double value = ResultLog(number);
  const double argumentError = LogOf(UpperMagnitude(*x.number), LogBaseOf(*x.number)) + kLogDoubleRounding;
  const double slopeLog = argumentError == kNothing ? kNothing
                                                    : LogOfSlope(slope, x.number->sign, LogRangeOf(*x.number),
                                                                 argumentError, value);
  const double throughArgument = slopeLog == kNothing ? kNothing : RoundedUp(slopeLog + argumentError);
  const double carried = LogSum(throughArgument, value == kNothing ? kNothing : value + kLogDoubleRounding);
  number.error = SumOf(number.error, ErrorOfLog(carried, base), base);
}

std::unique_ptr<XNumber> WithoutBound(const XNumber& number) {
  if (number.kind != __xnExtNumber || !number.xtNumber || number.xtNumber->error.Exact()) return nullptr;
  auto copy = std::make_unique<XNumber>(number);
  copy->extremeOnOverflow = number.extremeOnOverflow;
  copy->xtNumber->error = DigitError{};
  return copy;
}

void CarryDigitErrors(BoundedOperation op, const XNumber& left, const XNumber& right, XNumber& result) {
  if (result.kind != __xnExtNumber || !result.xtNumber) return;
  const DigitError leftError = ErrorOf(left);
  const DigitError rightError = ErrorOf(right);
  if (leftError.Exact() && rightError.Exact()) return;
  ExtNumber& number = *result.xtNumber;
  const OperandDigits a = DigitsOf(left);
  const OperandDigits b = DigitsOf(right);
  if (!WithoutExponent(number) || !WithoutExponent(*a.number) || !WithoutExponent(*b.number)) return;
  const int64_t base = DigitBase(number.DigitCapacity);
  DigitError carried;
  switch (op) {
    case BoundedOperation::kAdd:
      carried = SumOf(leftError, rightError, base);
      break;
    case BoundedOperation::kSubtract:
      carried = SumOf(leftError, Negated(rightError), base);
      break;
    case BoundedOperation::kMultiply:
      // (a + e)(b + f) - ab = a f + b e + e f.
      carried = SumOf(SumOf(ScaledBy(rightError, UpperMagnitude(*a.number), a.number->sign),
                            ScaledBy(leftError, UpperMagnitude(*b.number), b.number->sign), base),
                      ScaledBy(rightError, AsMagnitude(leftError)), base);
      break;
    case BoundedOperation::kDivide: {
      const Magnitude divisor = LowerMagnitude(*b.number);
      if (rightError.Exact()) {
        // (a + e) / b - a / b = e / b.
        carried = ScaledBy(leftError, Magnitude{1.0 / divisor.mantissa, -divisor.exponent}, b.number->sign);
        break;
      }
      // |a/b - a'/b'| <= (|a - a'| + |a/b| |b - b'|) / (|b| - |b - b'|), the
      // divisor kept at least half its size.
      if (!BelowHalfOf(rightError, divisor, base)) {
        carried = DigitError{std::numeric_limits<double>::infinity(), 0, 0};
        break;
      }
      Magnitude quotient = Doubled(UpperMagnitude(number));
      if (quotient.mantissa == 0.0) quotient = AsMagnitude(number.error);
      const DigitError top = SumOf(leftError, ScaledBy(rightError, quotient), base);
      carried = ScaledBy(top, Magnitude{2.0 / divisor.mantissa, -divisor.exponent});
      break;
    }
    case BoundedOperation::kPower:
    case BoundedOperation::kRoot:
    case BoundedOperation::kLogarithm:
      carried = ErrorOfLog(LogOfBound(op, *a.number, leftError, *b.number, rightError, number), base);
      break;
  }
  number.error = SumOf(number.error, carried, base);
}

bool CutAfterItsDigits(const ExtNumber& number) {
  const DigitError& error = number.error;
  return error.Known() && !error.Exact() && error.units <= 1.0 && error.side != 0 && error.side == number.sign &&
         error.place >= static_cast<int64_t>(number.rightL) && WithoutExponent(number);
}

std::unique_ptr<ExtNumber> CertainDigits(const ExtNumber& number) {
  const ExtNumberOperation& ops = Ops();
  auto shown = ops.Copy(&number);
  if (number.error.Exact() || !WithoutExponent(number)) return shown;
  const auto integerOnly = [&ops, &shown] {
    ops.TruncateFraction(shown.get(), 0);
    shown->right.clear();
    shown->rightL = 0;
    DelNulls(shown.get());
    return std::move(shown);
  };
  if (!number.error.Known()) return integerOnly();
  XFuncLib& library = FuncLib();
  const int32_t baseCode = number.DigitCapacity;
  // A value `units` units of the digit at `place`, of a sign.
  const auto amount = [&ops, baseCode](double units, int64_t place, int32_t sign) {
    const uint64_t whole = units >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(units);
    auto count = ops.FromUInt64(whole, baseCode);
    if (sign < 0) ops.Negate(count.get());
    const int64_t clamped = std::clamp<int64_t>(place, -std::numeric_limits<int32_t>::max() / 2,
                                                std::numeric_limits<int32_t>::max() / 2);
    return ops.ShiftPoint(count.get(), static_cast<int32_t>(-clamped));
  };
  const DigitError& error = number.error;
  const double units = std::ceil(error.units);
  // The ends the true value lies strictly within (the digits themselves
  // included on a one-sided bound): each end moved inward by a unit below
  // every digit there is. `value` is the number's digits from the fraction
  // place `shift` on (`shift` 0: the number itself).
  const int64_t deeper = std::max<int64_t>(static_cast<int64_t>(number.rightL), error.place) + 2;
  std::unique_ptr<ExtNumber> high;
  std::unique_ptr<ExtNumber> low;
  const auto findEnds = [&](const ExtNumber& value, int64_t shift) {
    high = ops.Copy(&value);
    low = ops.Copy(&value);
    if (error.side >= 0) {
      const auto up = amount(units, error.place - shift, 1);
      const auto inward = amount(1, deeper - shift, -1);
      const auto far = library.Summation(&value, up.get(), OpFlagNoCut);
      if (!far) return false;
      high = library.Summation(far.get(), inward.get(), OpFlagNoCut);
    }
    if (error.side <= 0) {
      const auto down = amount(units, error.place - shift, -1);
      const auto inward = amount(1, deeper - shift, 1);
      const auto far = library.Summation(&value, down.get(), OpFlagNoCut);
      if (!far) return false;
      low = library.Summation(far.get(), inward.get(), OpFlagNoCut);
    }
    if (!high || !low) return false;
    DelNulls(high.get());
    DelNulls(low.get());
    return true;
  };
  // The digits of a long fraction above a digit that a carry from the bound
  // cannot pass are the ends' too: the ends are found on the digits from
  // that one on, which it leads as the integer digit.
  if (const uint64_t quiet = QuietPlace(number, units, error.place); quiet != 0) {
    ExtNumber tail;
    tail.DigitCapacity = baseCode;
    tail.sign = number.sign;
    tail.ReplaceLeft(DigitArray{number.right[quiet - 1]});
    tail.right = DigitArray(number.right.begin() + static_cast<std::ptrdiff_t>(quiet),
                            number.right.begin() + static_cast<std::ptrdiff_t>(number.rightL));
    tail.rightL = number.rightL - quiet;
    if (!findEnds(tail, static_cast<int64_t>(quiet))) return shown;
    const ExtNumber& nearer = number.sign < 0 ? *high : *low;
    const ExtNumber& farther = number.sign < 0 ? *low : *high;
    uint64_t agreed = quiet - 1;
    if (nearer.LeftL() == farther.LeftL() &&
        std::equal(nearer.Left().begin(), nearer.Left().begin() + static_cast<std::ptrdiff_t>(nearer.LeftL()),
                   farther.Left().begin(), [](const ExtDigit& a, const ExtDigit& b) { return a.value == b.value; })) {
      const uint64_t longest = std::max(nearer.rightL, farther.rightL);
      uint64_t tailAgreed = 0;
      while (tailAgreed < longest && FractionDigitAt(nearer, tailAgreed) == FractionDigitAt(farther, tailAgreed)) {
        ++tailAgreed;
      }
      agreed = quiet + tailAgreed;
    }
    return CutFraction(std::move(shown), agreed);
  }
  if (!findEnds(number, 0)) return shown;
  if (low->sign < 0 && high->sign > 0) {
    // The sign is not known: between -1 and 1 every value shows the integer 0.
    if (low->LeftL() == 0 && high->LeftL() == 0) return ops.Copy(&library.ExtZero());
    return integerOnly();
  }
  const bool negative = low->sign < 0 || high->sign < 0;
  const ExtNumber& nearer = negative ? *high : *low;
  const ExtNumber& farther = negative ? *low : *high;
  bool sameInteger = nearer.LeftL() == farther.LeftL();
  for (uint64_t i = 0; sameInteger && i < nearer.LeftL(); ++i) {
    sameInteger = nearer.Left()[i].value == farther.Left()[i].value;
  }
  if (!sameInteger) {
    // A long integer part is shown as its first digits and an exponent: it
    // shows the digits the ends share.
    uint64_t shared = 0;
    if (nearer.LeftL() == farther.LeftL() && nearer.LeftL() > kLongestPlainInteger) {
      while (shared < nearer.LeftL() && nearer.Left()[shared].value == farther.Left()[shared].value) ++shared;
    }
    if (shared == 0) {
      // No digit is shared: the true value lies next to the integer where
      // the ends part (most often on it, a whole result reached through cut
      // steps), and shows that integer.
      shown = ops.Copy(&farther);
      return integerOnly();
    }
    shown = ops.Copy(&nearer);
    for (uint64_t i = shared; i < shown->LeftL(); ++i) shown->MutableLeft()[i] = ExtDigit(0);
    shown->right.clear();
    shown->rightL = 0;
    return shown;
  }
  uint64_t agreed = 0;
  const uint64_t longest = std::max(nearer.rightL, farther.rightL);
  while (agreed < longest && FractionDigitAt(nearer, agreed) == FractionDigitAt(farther, agreed)) ++agreed;
  return CutFraction(std::move(shown), agreed);
}

}  // namespace orbenta
