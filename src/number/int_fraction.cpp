/*
 * Does exact arithmetic on signed mixed numbers whose whole part, numerator and denominator are
 * 32-bit integers; a denominator of 0 stands for no fractional part. The operators +, -, *, /
 * first run OperationOverflows, which throws the work out before any narrowing can lose bits, then
 * bring both magnitudes to a common denominator, pick the case by the signs, and let Normalized
 * reduce the result. Comparisons skip that pre-test and cross-multiply in 128 bits instead.
 * Doubles enter through SetDouble, which reads their shortest decimal text rather than their
 * binary value, and Power goes through doubles altogether.
 */
#include "number/int_fraction.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "funclib/xfunclib.h"
#include "number/number_codes.h"
#include "number/overflow_predicates.h"
#include "runtime/number_text.h"

namespace orbenta {

namespace {

using Int128 = __int128;

[[noreturn]] void ThrowOverflow() { throw std::overflow_error(IntFraction::kOverflowText); }

// A whole number is stored with denominator 0, so 1 takes its place in the formulas; otherwise
// D1·D2 would become 0 and wipe out both operands.
int32_t DenominatorFactor(const IntFraction& f) { return f.denominator == 0 ? 1 : f.denominator; }

// The two magnitudes over their common denominator D1·D2: A / (D1·D2) and
// B / (D1·D2). Valid once the pre-test has passed, so every part fits 32 bits.
struct CommonForm {
  // Magnitudes only: the signs are left out, and each operator chooses from them whether to add or
  // to subtract.
  int64_t a;
  int64_t b;
  int64_t denominator;
};

// For 1 1/2 and 2 1/3 the factors are 2 and 3, giving a = 3·(1 + 2·1) = 9, b = 2·(1 + 3·2) = 14
// and the denominator 6. The factors are held in 64 bits so that the products are computed in 64
// bits too.
CommonForm ToCommonForm(const IntFraction& p, const IntFraction& q) {
  const int64_t d1 = DenominatorFactor(p);
  const int64_t d2 = DenominatorFactor(q);
  return {d2 * (p.numerator + d1 * p.whole), d1 * (q.numerator + d2 * q.whole), d1 * d2};
}

// The result x / y (x >= 0, y > 0) reduced, with its whole part taken out.
IntFraction Normalized(int64_t x, int64_t y, bool negative) {
  IntFraction result;
  // The casts keep the value only because the callers' pre-test has shown that x and y fit 32
  // bits; a new caller must make sure of the same.
  const int32_t g = XFuncLib::IntGcd(static_cast<int32_t>(x), static_cast<int32_t>(y));
  if (g != 0) {
    result.numerator = static_cast<int32_t>(x / g);
    result.denominator = static_cast<int32_t>(y / g);
    // The test for an improper fraction below is strict, so 3/3, reduced to 1/1, is turned into
    // the whole number 1 here, with no fractional part left.
    if (result.numerator == result.denominator) {
      result.whole += 1;
      result.numerator = 0;
      result.denominator = 0;
    }
  } else {
    result.numerator = static_cast<int32_t>(x);
    result.denominator = static_cast<int32_t>(y);
  }
  // Takes the whole part out: 7/4 becomes 1 and 3/4. The whole part must be added before the
  // numerator is replaced by its remainder.
  if (result.denominator != 0 && result.denominator < result.numerator) {
    result.whole += result.numerator / result.denominator;
    result.numerator %= result.denominator;
  }
  result.sign = negative ? -1 : 1;
  // A zero result, such as 3 - 3 or a product with 0, gets sign 0 whatever `negative` says; the
  // sign tests in the operators count on it.
  if (result.denominator != 0 && result.whole + result.numerator == 0) result.sign = 0;
  return result;
}

// minuend - subtrahend of two magnitudes over one denominator.
IntFraction MagnitudeDifference(int64_t minuend, int64_t subtrahend, int64_t denominator) {
  const int64_t difference = minuend - subtrahend;
  return Normalized(difference < 0 ? -difference : difference, denominator, difference < 0);
}

IntFraction WithSign(const IntFraction& from, int32_t sign) {
  IntFraction copy;
  copy.Copy(from);
  copy.sign = sign;
  return copy;
}

// The exact value of a fraction as num / den, den > 0.
struct ExactValue {
  // 128 bits hold a whole part times a denominator, about 62 bits, and still leave room for the
  // cross products of the comparisons.
  Int128 num;
  Int128 den;
};

// Keeps den > 0 by moving a negative denominator's sign to the numerator; CompareValues would
// otherwise get its order reversed. A sign of 0 makes the value 0.
ExactValue ValueOf(const IntFraction& f) {
  Int128 den = DenominatorFactor(f);
  Int128 magnitude = Int128{f.whole} * den + (f.denominator == 0 ? 0 : f.numerator);
  if (den < 0) {
    den = -den;
    magnitude = -magnitude;
  }
  const int sign = f.sign > 0 ? 1 : (f.sign < 0 ? -1 : 0);
  return {magnitude * sign, den};
}

// Cross-multiplies instead of dividing, so nothing is rounded and unreduced fractions compare
// equal: 1/2 and 2/4 both give 4. This holds only for positive denominators.
int CompareValues(const ExactValue& a, const ExactValue& b) {
  const Int128 left = a.num * b.den;
  const Int128 right = b.num * a.den;
  return left < right ? -1 : (left > right ? 1 : 0);
}

// Doubles below this magnitude are read through SetDouble; it never throws
// for them.
constexpr double kDecimalReadLimit = 2147483647.0;
constexpr double kFractionRange = 2147483648.0;  // 2^31: no fraction reaches it
// 2^32. From here on, infinities included, the double's sign alone decides the order.
constexpr double kBeyondEveryFraction = 4294967296.0;

// -1, 0 or 1 as the fraction is below, equal to or above a double that is not NaN.
int CompareWithDouble(const IntFraction& f, double value) {
  const double magnitude = std::fabs(value);
  // In this range the double stands for its decimal text, so 0.5 is compared as 1/2, rounded to
  // the digits SetDouble keeps. Even a carry into the whole part gives at most 2147483647, which
  // still fits.
  if (magnitude < kDecimalReadLimit) {
    IntFraction decimal;
    decimal.SetDouble(value);
    return CompareValues(ValueOf(f), ValueOf(decimal));
  }
  if (magnitude >= kBeyondEveryFraction) return value > 0 ? -1 : 1;
  // Near 2^31 the double is compared by its exact binary value M · 2^E.
  int exponent = 0;
  const double mantissa = std::frexp(value, &exponent);
  // A double has 53 significant bits, so the mantissa times 2^53 is an integer and the cast loses
  // nothing.
  const Int128 m = static_cast<Int128>(std::ldexp(mantissa, 53));
  // Magnitudes here lie from 2^31 - 1 to below 2^32, so the exponent is 31 or 32 and the shift 22
  // or 21.
  const int shift = 53 - exponent;  // value = m / 2^shift, shift > 0 in this range
  const ExactValue v = ValueOf(f);
  const Int128 left = v.num * (Int128{1} << shift);
  const Int128 right = m * v.den;
  return left < right ? -1 : (left > right ? 1 : 0);
}

// The answers of the six comparisons from an ordering.
enum class Relation { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

bool Holds(int order, Relation relation) {
  switch (relation) {
    case Relation::kEqual:
      return order == 0;
    case Relation::kNotEqual:
      return order != 0;
    case Relation::kLess:
      return order < 0;
    case Relation::kLessOrEqual:
      return order <= 0;
    case Relation::kGreater:
      return order > 0;
    case Relation::kGreaterOrEqual:
      return order >= 0;
  }
  return false;
}

bool HoldsForDouble(const IntFraction& f, double value, Relation relation) {
  // NaN has no order, so it has to be caught before CompareWithDouble; as with plain doubles, only
  // != holds for it.
  if (std::isnan(value)) return relation == Relation::kNotEqual;
  return Holds(CompareWithDouble(f, value), relation);
}

// Compares with value / 1 without going through SetInt, so INT32_MIN can be compared although
// SetInt rejects it.
int CompareWithInt(const IntFraction& f, int32_t value) {
  return CompareValues(ValueOf(f), ExactValue{value, 1});
}

}  // namespace

void IntFraction::SetInt(int32_t value) {
  // The magnitude of INT32_MIN does not fit int32_t, so negating it below would overflow. Thrown
  // before any field is changed.
  if (value == INT32_MIN) ThrowOverflow();
  whole = value < 0 ? -value : value;
  numerator = 0;
  denominator = 0;
  sign = value < 0 ? -1 : (value == 0 ? 0 : 1);
  overflow = 0;
}

// Builds the value in a separate fraction and copies it at the end, so a throw leaves this one as
// it was. NaN and the infinities are reported as overflow.
void IntFraction::SetDouble(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= kFractionRange) ThrowOverflow();
  // The shortest text that reads back as the same double, in fixed notation:
  // 12.345 gives "12.345", 0.1 + 0.2 gives "0.30000000000000004". The longest
  // (the smallest subnormal) has about 330 characters.
  char buffer[400];
  // The absolute value is written so that the text has no minus sign and the loops below meet only
  // digits; the sign comes from `value` at the end.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (written.ec != std::errc()) ThrowOverflow();
  const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t point = text.find('.');
  const std::string_view integerDigits = text.substr(0, point);
  const std::string_view fractionDigits =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

  int64_t wholePart = 0;
  for (const char c : integerDigits) wholePart = wholePart * 10 + (c - '0');
  // The fraction digits, rounded half up to kMaxDecimalDigits.
  const size_t kept = std::min<size_t>(fractionDigits.size(), kMaxDecimalDigits);
  int64_t fractionValue = 0;
  // Becomes 10 to the number of digits kept. The casts to 32 bits below need it to fit, so
  // kMaxDecimalDigits may be 9 at most.
  int64_t scale = 1;
  for (size_t i = 0; i < kept; ++i) {
    fractionValue = fractionValue * 10 + (fractionDigits[i] - '0');
    scale *= 10;
  }
  // The first dropped digit alone decides the rounding; the digits after it cannot change it.
  if (fractionDigits.size() > kept && fractionDigits[kept] >= '5') ++fractionValue;
  // Rounding may fill the fraction up: with three digits kept, 0.9996 gives 999, then 1000, equal
  // to the scale, and so the whole number 1.
  if (fractionValue == scale && scale > 1) {
    fractionValue = 0;
    ++wholePart;
  }
  // The range test above leaves at most 2147483647 in the integer digits, so only the carry can
  // bring the whole part past the limit.
  if (wholePart > INT32_MAX) ThrowOverflow();

  IntFraction result;
  result.whole = static_cast<int32_t>(wholePart);
  if (fractionValue != 0) {
    // For 0.75 this reduces 75/100 by 25 to 3/4.
    const int32_t g = XFuncLib::IntGcd(static_cast<int32_t>(fractionValue), static_cast<int32_t>(scale));
    result.numerator = static_cast<int32_t>(fractionValue / g);
    result.denominator = static_cast<int32_t>(scale / g);
  }
  // Decided after rounding, so -0.0 and a small value whose kept digits are all 0 get sign 0, not
  // -1.
  result.sign = (result.whole == 0 && result.numerator == 0) ? 0 : (value < 0 ? -1 : 1);
  Copy(result);
}

IntFraction& IntFraction::Copy(const IntFraction& from) {
  whole = from.whole;
  numerator = from.numerator;
  denominator = from.denominator;
  sign = from.sign;
  overflow = from.overflow;
  return *this;
}

// A zero keeps its sign 0.
void IntFraction::Negate() {
  if (sign == 1 || sign == -1) sign = -sign;
}

double IntFraction::ToDouble() const {
  double value = 0.0 + whole;
  if (denominator != 0) value += static_cast<double>(numerator) / static_cast<double>(denominator);
  return sign == -1 ? -value : value;
}

// Tests in 32 bits each step of the common form before it is computed, so the test itself does not
// overflow. It judges the unreduced values and is therefore stricter than the final result
// demands: 1/300 · 1/300 is refused because the common denominator 90000 squared is too large,
// though 1/90000 would fit.
bool IntFraction::OperationOverflows(const IntFraction& p, const IntFraction& q, int32_t operation) {
  // Each magnitude over the other's denominator: (N + D·W) × D'.
  auto scaledOverflows = [](const IntFraction& f, int32_t otherDenominator, int32_t& scaled) {
    const int32_t d = DenominatorFactor(f);
    if (CheckOverflow(f.whole, d, kArithmeticMultiply)) return true;
    const int32_t wd = f.whole * d;
    if (CheckOverflow(wd, f.numerator, kArithmeticAdd)) return true;
    const int32_t magnitude = wd + f.numerator;
    if (CheckOverflow(magnitude, otherDenominator, kArithmeticMultiply)) return true;
    scaled = magnitude * otherDenominator;
    return false;
  };
  const int32_t d1 = DenominatorFactor(p);
  const int32_t d2 = DenominatorFactor(q);
  int32_t a = 0;
  int32_t b = 0;
  if (scaledOverflows(p, d2, a) || scaledOverflows(q, d1, b)) return true;
  // The common denominator, and for a product its square, are results too.
  if (CheckOverflow(d1, d2, kArithmeticMultiply)) return true;
  const int32_t common = d1 * d2;
  if (operation == kArithmeticMultiply && CheckOverflow(common, common, kArithmeticMultiply)) return true;
  // A difference of opposite signs adds the magnitudes.
  const bool oppositeSigns = (p.sign < 0 && q.sign > 0) || (p.sign > 0 && q.sign < 0);
  if (operation == kArithmeticSubtract && oppositeSigns && CheckOverflow(a, b, kArithmeticAdd)) {
    return true;
  }
  return CheckOverflow(a, b, operation);
}

IntFraction IntFraction::operator+(const IntFraction& q) const {
  const IntFraction& p = *this;
  if (OperationOverflows(p, q, kArithmeticAdd)) ThrowOverflow();
  const CommonForm c = ToCommonForm(p, q);
  if (p.sign >= 0 && q.sign >= 0) return Normalized(c.a + c.b, c.denominator, false);
  // -|p| + |q| is |q| - |p|, so the magnitudes change places.
  if (p.sign < 0 && q.sign > 0) return MagnitudeDifference(c.b, c.a, c.denominator);
  if (p.sign > 0 && q.sign < 0) return MagnitudeDifference(c.a, c.b, c.denominator);
  // Both signs >= 0 were handled above, so the other operand of a zero is negative here and is
  // returned as it stands. The last return is left with two negative operands.
  if (p.sign == 0) return IntFraction().Copy(q);
  if (q.sign == 0) return IntFraction().Copy(p);
  return Normalized(c.a + c.b, c.denominator, true);
}

IntFraction IntFraction::operator+(int32_t value) const {
  IntFraction other;
  other.SetInt(value);
  return *this + other;
}

IntFraction IntFraction::operator-(const IntFraction& q) const {
  const IntFraction& p = *this;
  if (OperationOverflows(p, q, kArithmeticSubtract)) ThrowOverflow();
  const CommonForm c = ToCommonForm(p, q);
  if (p.sign >= 0 && q.sign >= 0) return MagnitudeDifference(c.a, c.b, c.denominator);
  if (p.sign < 0 && q.sign > 0) return Normalized(c.a + c.b, c.denominator, true);
  if (p.sign > 0 && q.sign < 0) return Normalized(c.a + c.b, c.denominator, false);
  if (q.sign == 0) return IntFraction().Copy(p);
  // Here q is negative, and 0 - (-|q|) is |q|.
  if (p.sign == 0) return WithSign(q, 1);
  return MagnitudeDifference(c.b, c.a, c.denominator);  // -|p| - -|q| = |q| - |p|
}

IntFraction IntFraction::operator-(int32_t value) const {
  IntFraction other;
  other.SetInt(value);
  return *this - other;
}

// (a / D) · (b / D) is a·b / D²: 1/2 · 2/3 has a = 3, b = 4 and D = 6, so 12/36, reduced to 1/3.
// The sign is negative when exactly one operand is.
IntFraction IntFraction::operator*(const IntFraction& q) const {
  const IntFraction& p = *this;
  if (OperationOverflows(p, q, kArithmeticMultiply)) ThrowOverflow();
  const CommonForm c = ToCommonForm(p, q);
  return Normalized(c.a * c.b, c.denominator * c.denominator, (p.sign < 0) != (q.sign < 0));
}

IntFraction operator*(int32_t value, const IntFraction& fraction) {
  IntFraction other;
  other.SetInt(value);
  return other * fraction;
}

// Dividing a / D by b / D leaves a / b: 1/2 by 2/3 gives 3/4.
IntFraction IntFraction::operator/(const IntFraction& q) const {
  const IntFraction& p = *this;
  if (OperationOverflows(p, q, kArithmeticDivide)) ThrowOverflow();
  const CommonForm c = ToCommonForm(p, q);
  // The common denominator cancels.
  return Normalized(c.a, c.b, (p.sign < 0) != (q.sign < 0));
}

// The remainder takes the sign of the dividend: -3 1/2 % 1 has the quotient -3 1/2, truncated to
// -3, and -3 1/2 - (-3) is -1/2. The operators used below run their own pre-tests and may throw as
// well.
IntFraction IntFraction::operator%(const IntFraction& q) const {
  if (OperationOverflows(*this, q, kArithmeticMultiply) || OperationOverflows(*this, q, kArithmeticDivide)) {
    ThrowOverflow();
  }
  const IntFraction quotient = *this / q;
  // The quotient truncated toward zero.
  const int32_t t = quotient.sign < 0 ? -quotient.whole : (quotient.sign > 0 ? quotient.whole : 0);
  return *this - (t * q);
}

// Unlike the operators, this also stores the result in the object itself. The power is computed in
// doubles and rounded by SetDouble; an infinite or NaN result, such as a negative base with a
// fractional exponent, throws and leaves the object unchanged.
IntFraction IntFraction::Power(const IntFraction& exponent) {
  IntFraction result;
  result.SetDouble(std::pow(ToDouble(), exponent.ToDouble()));
  Copy(result);
  return result;
}

// The comparisons between fractions go by value alone; how a fraction is reduced and its overflow
// field play no part.
bool IntFraction::operator==(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kEqual);
}
bool IntFraction::operator!=(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kNotEqual);
}
bool IntFraction::operator<(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kLess);
}
bool IntFraction::operator<=(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kLessOrEqual);
}
bool IntFraction::operator>(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kGreater);
}
bool IntFraction::operator>=(const IntFraction& other) const {
  return Holds(CompareValues(ValueOf(*this), ValueOf(other)), Relation::kGreaterOrEqual);
}

bool IntFraction::operator==(int32_t value) const { return Holds(CompareWithInt(*this, value), Relation::kEqual); }
bool IntFraction::operator!=(int32_t value) const {
  return Holds(CompareWithInt(*this, value), Relation::kNotEqual);
}
bool IntFraction::operator<(int32_t value) const { return Holds(CompareWithInt(*this, value), Relation::kLess); }
bool IntFraction::operator<=(int32_t value) const {
  return Holds(CompareWithInt(*this, value), Relation::kLessOrEqual);
}
bool IntFraction::operator>(int32_t value) const { return Holds(CompareWithInt(*this, value), Relation::kGreater); }
bool IntFraction::operator>=(int32_t value) const {
  return Holds(CompareWithInt(*this, value), Relation::kGreaterOrEqual);
}

bool IntFraction::operator==(double value) const { return HoldsForDouble(*this, value, Relation::kEqual); }
bool IntFraction::operator!=(double value) const { return HoldsForDouble(*this, value, Relation::kNotEqual); }
bool IntFraction::operator<(double value) const { return HoldsForDouble(*this, value, Relation::kLess); }
bool IntFraction::operator<=(double value) const { return HoldsForDouble(*this, value, Relation::kLessOrEqual); }
bool IntFraction::operator>(double value) const { return HoldsForDouble(*this, value, Relation::kGreater); }
bool IntFraction::operator>=(double value) const {
  return HoldsForDouble(*this, value, Relation::kGreaterOrEqual);
}

// Puts three spaces between the whole part and the fraction: minus 3 1/2 gives "-3   1/2".
std::string IntFraction::MixedText() const {
  std::string text;
  if (sign == -1) text += '-';
  if (whole > 0) {
    text += IntToAnsiText(whole);
    if (denominator > 0) text += "   ";
  }
  if (denominator > 0) {
    text += IntToAnsiText(numerator);
    text += '/';
    text += IntToAnsiText(denominator);
  }
  return text;
}

// Writes the continued fraction of the magnitude by Euclid's algorithm; the sign is not shown. For
// 3 5/12 the steps 12/5, 5/2 and 2/1 give the terms 2, 2 and 2, so "[3;2,2,2]"; without a
// fractional part the text is "[3;]".
std::string IntFraction::ContinuedText() const {
  std::string text = "[" + IntToAnsiText(whole) + ";";
  // r = n / d, the fractional part of the magnitude.
  int64_t n = numerator < 0 ? -int64_t{numerator} : numerator;
  // Widened before the negation, since -INT32_MIN does not fit 32 bits.
  int64_t d = denominator < 0 ? -int64_t{denominator} : denominator;
  bool first = true;
  while (n != 0 && d != 0) {
    // 1 / r = d / n: its whole part is the next term, its fraction the new r.
    const int64_t term = d / n;
    const int64_t rest = d % n;
    if (!first) text += ',';
    text += std::to_string(term);
    first = false;
    // Reducing rest / n leaves the terms unchanged. The rest is smaller than n, so n shrinks with
    // each round until it reaches 0 and the loop ends.
    const int64_t g = std::gcd(rest, n);
    d = g != 0 ? n / g : n;
    n = g != 0 ? rest / g : rest;
  }
  return text + "]";
}

}  // namespace orbenta
