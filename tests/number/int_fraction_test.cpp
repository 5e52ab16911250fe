/*
 * Checks mixed-number fractions made of a whole part, numerator, denominator and sign, covering
 * arithmetic, comparison, conversion, text output and overflow. Inputs are built field by field
 * through Make, run through the operators, and judged in one of two ways: by exact stored fields,
 * or by value against a rational from the case tables. Overflow tests pass a callable to a helper
 * that expects one exception type and message. Tests share no mutable state, so their order is
 * free.
 */
#include "number/int_fraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "funclib/xfunclib.h"

namespace orbenta::test {
namespace {

// Whole, numerator and denominator hold magnitudes, while the sign sits apart as -1, 0 or 1. Minus
// three and a half is {3, 1, 2, -1}, and a denominator of 0 means there is no fractional part.
struct Fields {
  int32_t whole;
  int32_t numerator;
  int32_t denominator;
  int32_t sign;
};

// The expected result is a plain rational, so a row fixes the value and not the stored form. Only
// the sign of order is read: negative when p is below q, zero when they are equal, positive when p
// is above.
struct FractionCase {
  Fields p;
  char operation;
  Fields q;
  int64_t resultNumerator;
  int64_t resultDenominator;
  int order;
};

struct DoubleReadCase {
  double value;
  int32_t whole;
  int32_t numerator;
  int32_t denominator;
  int32_t sign;
};

#include "number/fraction_cases.inc"

// Assigns the fields directly instead of going through the setters, so unreduced or improper input
// such as {2, 2, 4, -1} or {0, 13, 8, 1} reaches the code under test exactly as written.
IntFraction Make(Fields f) {
  IntFraction fraction;
  fraction.whole = f.whole;
  fraction.numerator = f.numerator;
  fraction.denominator = f.denominator;
  fraction.sign = f.sign;
  return fraction;
}

IntFraction Make(int32_t whole, int32_t numerator, int32_t denominator, int32_t sign) {
  return Make(Fields{whole, numerator, denominator, sign});
}

std::string FieldsText(const IntFraction& f) {
  return "{" + std::to_string(f.whole) + ", " + std::to_string(f.numerator) + ", " + std::to_string(f.denominator) +
         ", " + std::to_string(f.sign) + "}";
}

// The exact value as numerator / denominator (denominator > 0, not reduced).
std::pair<int64_t, int64_t> ValueOf(const IntFraction& f) {
  // Substituting 1 for a denominator of 0 keeps whole numbers valid rationals. {3, 1, 2, -1} gives
  // 3 * 2 + 1 = 7 and returns -7/2. The 64-bit product is needed because whole times denominator
  // can come close to 2^62.
  const int64_t d = f.denominator == 0 ? 1 : f.denominator;
  const int64_t magnitude = int64_t{f.whole} * d + (f.denominator == 0 ? 0 : f.numerator);
  return {f.sign * magnitude, d};
}

bool SameValue(const IntFraction& f, int64_t numerator, int64_t denominator) {
  const auto [n, d] = ValueOf(f);
  // Cross-multiplying compares without reducing or rounding, so 2/4 equals 1/2. The products can
  // exceed 64 bits, hence the 128-bit type. Both denominators must be nonzero for the comparison
  // to mean anything.
  return static_cast<__int128>(n) * denominator == static_cast<__int128>(numerator) * d;
}

void ExpectNormalForm(const IntFraction& f) {
  if (f.denominator == 0) {
    EXPECT_EQ(f.numerator, 0) << FieldsText(f);
  } else {
    EXPECT_GT(f.denominator, 0) << FieldsText(f);
    EXPECT_LT(f.numerator, f.denominator) << FieldsText(f);
    // Since gcd(0, d) is d, this also forces a denominator of 1 when the numerator is 0: {2, 0, 1,
    // 1} passes and {2, 0, 2, 1} fails.
    EXPECT_EQ(std::gcd(f.numerator, f.denominator), 1) << FieldsText(f);
  }
  const bool zero = f.whole == 0 && f.numerator == 0;
  EXPECT_EQ(f.sign == 0, zero) << FieldsText(f);
}

// Stricter than SameValue: {1, 0, 0, 1} and {1, 0, 1, 1} are equal in value but differ here.
// Comparing texts shows all four fields in one failure message; the overflow flag is not part of
// it.
void ExpectFields(const IntFraction& f, Fields expected) {
  EXPECT_EQ(FieldsText(f), FieldsText(Make(expected)));
}

// Passes only if the callable throws std::overflow_error with exactly this message. Another
// exception type is not caught here and fails the calling test.
void ExpectOverflowError(const std::function<void()>& operation) {
  try {
    operation();
    ADD_FAILURE() << "no overflow raised";
  } catch (const std::overflow_error& error) {
    EXPECT_STREQ(error.what(), "error");
  }
}

TEST(IntGcd, GivesTheDivisorOrTheSumOfTheArguments) {
  EXPECT_EQ(XFuncLib::IntGcd(12, 18), 6);
  EXPECT_EQ(XFuncLib::IntGcd(0, 5), 5);
  EXPECT_EQ(XFuncLib::IntGcd(7, 0), 7);
  EXPECT_EQ(XFuncLib::IntGcd(0, 0), 0);
  EXPECT_EQ(XFuncLib::IntGcd(17, 17), 17);
  EXPECT_EQ(XFuncLib::IntGcd(-4, 6), 2);  // negative arguments: the plain sum
  // The sum is -2^32, which is 0 modulo 2^32.
  EXPECT_EQ(XFuncLib::IntGcd(INT32_MIN, INT32_MIN), 0);  // wraps without undefined behaviour
}

TEST(IntFraction, ArithmeticCasesGiveTheirNormalForms) {
  struct Case {
    Fields p;
    char operation;
    Fields q;
    Fields expected;
  };
  // Rows pin the stored form, which depends on the operands: 1/2 + 1/2 ends with denominator 0,
  // but 3/2 + 1/2 ends with denominator 1. A remainder takes the sign of the left operand, so -7/2
  // % 2 is -3/2.
  const Case cases[] = {
      {{0, 1, 2, 1}, '+', {0, 1, 3, 1}, {0, 5, 6, 1}},
      {{0, 1, 2, 1}, '+', {0, 1, 2, 1}, {1, 0, 0, 1}},   // one whole: both parts 0
      {{1, 1, 2, 1}, '+', {0, 1, 2, 1}, {2, 0, 1, 1}},
      {{0, 2, 3, 1}, '-', {0, 2, 3, 1}, {0, 0, 1, 0}},
      {{0, 1, 2, -1}, '*', {0, 1, 3, 1}, {0, 1, 6, -1}},
      {{0, 1, 2, -1}, '/', {0, 1, 4, -1}, {2, 0, 1, 1}},
      {{3, 1, 2, 1}, '%', {2, 0, 0, 1}, {1, 1, 2, 1}},
      {{3, 1, 2, -1}, '%', {2, 0, 0, 1}, {1, 1, 2, -1}},
      {{0, 0, 0, 0}, '+', {0, 1, 4, -1}, {0, 1, 4, -1}},  // a copy of the other operand
      {{0, 0, 0, 0}, '-', {2, 2, 4, -1}, {2, 2, 4, 1}},   // |q|, in q's form
      {{0, 3, 4, -1}, '-', {0, 1, 4, -1}, {0, 1, 2, -1}},
      {{0, 1, 4, -1}, '+', {0, 3, 4, 1}, {0, 1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldsText(Make(c.p)) + " " + c.operation + " " + FieldsText(Make(c.q)));
    const IntFraction p = Make(c.p);
    const IntFraction q = Make(c.q);
    IntFraction r;
    switch (c.operation) {
      case '+': r = p + q; break;
      case '-': r = p - q; break;
      case '*': r = p * q; break;
      case '/': r = p / q; break;
      case '%': r = p % q; break;
    }
    ExpectFields(r, c.expected);
    ExpectFields(p, c.p);  // operands stay
    ExpectFields(q, c.q);
  }
}

TEST(IntFraction, ArithmeticMatchesExactRationals) {
  for (const FractionCase& c : kFractionCases) {
    const IntFraction p = Make(c.p);
    const IntFraction q = Make(c.q);
    SCOPED_TRACE(FieldsText(p) + " " + c.operation + " " + FieldsText(q));
    IntFraction r;
    switch (c.operation) {
      case '+': r = p + q; break;
      case '-': r = p - q; break;
      case '*': r = p * q; break;
      case '/': r = p / q; break;
      case '%': r = p % q; break;
    }
    EXPECT_TRUE(SameValue(r, c.resultNumerator, c.resultDenominator))
        << FieldsText(r) << " expected " << c.resultNumerator << "/" << c.resultDenominator;
    // A zero operand may hand back the other one in its own unreduced form, as 0 - {2, 2, 4, -1}
    // gives {2, 2, 4, 1}, so the normal form is required only when both signs are nonzero.
    // Remainders are checked by value alone.
    if (c.operation != '%' && p.sign != 0 && q.sign != 0) ExpectNormalForm(r);
  }
}

TEST(IntFraction, ComparisonsMatchExactRationalsAndNeverThrow) {
  for (const FractionCase& c : kFractionCases) {
    const IntFraction p = Make(c.p);
    const IntFraction q = Make(c.q);
    SCOPED_TRACE(FieldsText(p) + " against " + FieldsText(q));
    EXPECT_EQ(p == q, c.order == 0);
    EXPECT_EQ(p != q, c.order != 0);
    EXPECT_EQ(p < q, c.order < 0);
    EXPECT_EQ(p <= q, c.order <= 0);
    EXPECT_EQ(p > q, c.order > 0);
    EXPECT_EQ(p >= q, c.order >= 0);
  }
  IntFraction big;
  // 50000 * 50000 is 2500000000, above the 32-bit limit of 2147483647, yet comparing must still
  // give an answer.
  big.SetInt(50000);
  EXPECT_TRUE(big == 50000);  // the product pre-test would have overflowed here
  EXPECT_TRUE(big == big);
  IntFraction huge = Make(2147483647, 2147483646, 2147483647, 1);
  IntFraction tiny = Make(0, 1, 2147483647, -1);
  EXPECT_TRUE(huge > tiny);
  EXPECT_TRUE(tiny < 0);
  // The magnitude of INT32_MIN does not fit the whole part and SetInt rejects it, but a comparison
  // with it has to work.
  EXPECT_TRUE(tiny > INT32_MIN);
  EXPECT_TRUE(Make(2, 0, 0, 1) < Make(2, 1, 2, 1));  // a whole number against a mixed one
  EXPECT_TRUE(Make(3, 0, 0, -1) < Make(2, 0, 0, 1));
}

TEST(IntFraction, ComparisonsWithDoublesReadTheDecimalValue) {
  const IntFraction tenth = Make(0, 1, 10, 1);
  // The double nearest 0.1 is not exactly one tenth, so equality holds only because the double is
  // read as its decimal text.
  EXPECT_TRUE(tenth == 0.1);
  EXPECT_FALSE(tenth != 0.1);
  EXPECT_TRUE(tenth < 0.11);
  EXPECT_TRUE(Make(0, 1, 2, -1) == -0.5);
  EXPECT_TRUE(Make(0, 1, 2, 1) > -0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(tenth == nan);
  EXPECT_TRUE(tenth != nan);
  EXPECT_FALSE(tenth < nan);
  EXPECT_FALSE(tenth >= nan);
  // Doubles beyond every fraction, and near 2^31 by their binary value.
  const IntFraction largest = Make(2147483647, 1, 2, 1);
  // SetDouble throws for values this large, whereas comparisons must order them, infinities
  // included.
  EXPECT_TRUE(largest < 1e300);
  EXPECT_TRUE(largest > -std::numeric_limits<double>::infinity());
  // Halves and quarters at this size are exact in a double, so these checks can tell 2147483647.5
  // from 2147483647.25.
  EXPECT_TRUE(largest == 2147483647.5);
  EXPECT_TRUE(largest > 2147483647.25);
  EXPECT_TRUE(largest < 2147483648.0);
  EXPECT_TRUE(Make(2147483647, 1, 2, -1) == -2147483647.5);
}

TEST(IntFraction, SetDoubleReadsTheShortestDecimalRoundedToNineDigits) {
  for (const DoubleReadCase& c : kDoubleReadCases) {
    SCOPED_TRACE(c.value);
    // Starting from a nonzero value with the overflow flag set exposes any field that SetDouble
    // fails to overwrite or clear.
    IntFraction f = Make(5, 1, 3, -1);
    f.overflow = 1;
    f.SetDouble(c.value);
    ExpectFields(f, {c.whole, c.numerator, c.denominator, c.sign});
    EXPECT_EQ(f.overflow, 0);
  }
  IntFraction f;
  f.SetDouble(-2.5);
  EXPECT_EQ(f.ToDouble(), -2.5);
}

TEST(IntFraction, SetDoubleOutOfRangeThrowsAndKeepsTheValue) {
  // The last literal is closer to 2^31 than the spacing of doubles there, about 2.4e-7, so it is
  // already 2147483648.0 when passed in.
  const double values[] = {2147483648.0, -2147483648.0, 1e300, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 2147483647.9999999999};
  for (const double value : values) {
    SCOPED_TRACE(value);
    IntFraction f = Make(1, 1, 2, 1);
    ExpectOverflowError([&] { f.SetDouble(value); });
    ExpectFields(f, {1, 1, 2, 1});
  }
}

TEST(IntFraction, SettersAndConversions) {
  IntFraction f;
  f.SetInt(-7);
  ExpectFields(f, {7, 0, 0, -1});
  f.SetInt(0);
  ExpectFields(f, {0, 0, 0, 0});
  f.SetInt(INT32_MAX);
  ExpectFields(f, {INT32_MAX, 0, 0, 1});
  ExpectOverflowError([&] { f.SetInt(INT32_MIN); });

  IntFraction half = Make(0, 1, 2, 1);
  half.overflow = 1;
  IntFraction copy;
  // Copy returns its target to allow chaining and carries the overflow flag along with the four
  // fields.
  EXPECT_EQ(&copy.Copy(half), &copy);
  EXPECT_EQ(copy.overflow, 1);
  ExpectFields(copy, {0, 1, 2, 1});
  copy.SetDouble(4.0);
  ExpectFields(copy, {4, 0, 0, 1});

  IntFraction negated = Make(3, 1, 2, 1);
  negated.Negate();
  EXPECT_EQ(negated.sign, -1);
  EXPECT_EQ(negated.ToDouble(), -3.5);
  IntFraction zero;
  zero.Negate();
  EXPECT_EQ(zero.sign, 0);
  EXPECT_EQ(Make(2, 0, 0, 1).ToDouble(), 2.0);  // denominator 0: no fractional part
}

TEST(IntFraction, IntOperandsAndPowers) {
  ExpectFields(Make(0, 1, 2, 1) + 1, {1, 1, 2, 1});
  ExpectFields(Make(0, 1, 2, 1) - 1, {0, 1, 2, -1});
  ExpectFields(3 * Make(0, 1, 2, 1), {1, 1, 2, 1});
  ExpectOverflowError([] { (void)(Make(0, 1, 2, 1) + INT32_MIN); });

  IntFraction base = Make(0, 1, 2, 1);
  // Power writes its result into the left operand, so base cannot be const and no longer holds 1/2
  // afterwards.
  const IntFraction one = base.Power(Make(0, 0, 0, 0));
  ExpectFields(one, {1, 0, 0, 1});
  ExpectFields(base, {1, 0, 0, 1});  // the power is also left in the left operand
  IntFraction square = Make(1, 1, 2, 1);
  ExpectFields(square.Power(Make(2, 0, 0, 1)), {2, 1, 4, 1});
  IntFraction negative = Make(2, 0, 0, -1);
  ExpectOverflowError([&] { negative.Power(Make(0, 1, 2, 1)); });  // NaN has no fraction
  // The failed power must leave the left operand untouched, unlike a successful one.
  ExpectFields(negative, {2, 0, 0, -1});
}

TEST(IntFraction, StepsBeyondThirtyTwoBitsThrow) {
  const IntFraction largest = Make(INT32_MAX, 0, 0, 1);
  const IntFraction oneFiftyThousandth = Make(0, 1, 50000, 1);
  // The true product 1/90000 would fit; it is the intermediate denominator, 90000 * 90000 =
  // 8100000000, that does not.
  const IntFraction oneThreeHundredth = Make(0, 1, 300, 1);
  ExpectOverflowError([&] { (void)(largest + Make(1, 0, 0, 1)); });
  ExpectOverflowError([&] { (void)(largest * Make(2, 0, 0, 1)); });
  // The common denominator 50000 · 50000 leaves the range.
  ExpectOverflowError([&] { (void)(oneFiftyThousandth + oneFiftyThousandth); });
  // The exact answer is 0, but the check applies to each step and not to the final result.
  ExpectOverflowError([&] { (void)(oneFiftyThousandth - oneFiftyThousandth); });
  // The product's denominator (300 · 300)^2 leaves it too.
  ExpectOverflowError([&] { (void)(oneThreeHundredth * oneThreeHundredth); });
  // A difference of opposite signs adds the magnitudes.
  ExpectOverflowError([&] { (void)(Make(INT32_MAX, 0, 0, -1) - Make(5, 0, 0, 1)); });
  // A zero divisor is reported through the same exception as a result that is too large.
  ExpectOverflowError([&] { (void)(Make(0, 1, 2, 1) / Make(0, 0, 0, 0)); });
  ExpectOverflowError([&] { (void)(Make(0, 1, 2, 1) % Make(0, 0, 0, 0)); });
  // Within the range they succeed.
  ExpectFields(Make(INT32_MAX - 1, 0, 0, 1) + Make(1, 0, 0, 1), {INT32_MAX, 0, 1, 1});
  ExpectFields(Make(INT32_MAX, 0, 0, 1) - Make(INT32_MAX, 0, 0, 1), {0, 0, 1, 0});
}

TEST(IntFraction, OperationOverflowsTestsEveryStep) {
  EXPECT_FALSE(IntFraction::OperationOverflows(Make(0, 1, 2, 1), Make(0, 1, 3, 1), 1));
  // 70000 * 70000 is 4900000000, so the pair is reported although its sum would have a small whole
  // part.
  EXPECT_TRUE(IntFraction::OperationOverflows(Make(70000, 0, 0, 1), Make(0, 1, 70000, 1), 1));  // W1 × D2
  // The third argument selects the operation: the same zero right operand is reported for -2 and
  // accepted for 2.
  EXPECT_TRUE(IntFraction::OperationOverflows(Make(0, 1, 2, 1), Make(0, 0, 0, 0), -2));
  EXPECT_FALSE(IntFraction::OperationOverflows(Make(0, 1, 2, 1), Make(0, 0, 0, 0), 2));
  EXPECT_FALSE(IntFraction::OperationOverflows(Make(INT32_MAX, 0, 0, 1), Make(INT32_MAX, 0, 0, 1), 3));
}

TEST(IntFraction, Texts) {
  EXPECT_EQ(Make(3, 1, 2, -1).MixedText(), "-3   1/2");
  EXPECT_EQ(Make(0, 1, 2, 1).MixedText(), "1/2");
  EXPECT_EQ(Make(3, 0, 0, 1).MixedText(), "3");
  EXPECT_EQ(Make(0, 0, 0, 0).MixedText(), "");
  // The terms are successive quotients: 43/30 leaves 13, 30/13 is 2 leaving 4, 13/4 is 3 leaving
  // 1, and 4/1 is 4.
  EXPECT_EQ(Make(1, 13, 30, 1).ContinuedText(), "[1;2,3,4]");  // 43/30
  EXPECT_EQ(Make(2, 1, 3, 1).ContinuedText(), "[2;3]");        // 7/3
  // The sign is dropped, and the semicolon stays even when no terms follow it.
  EXPECT_EQ(Make(3, 0, 0, -1).ContinuedText(), "[3;]");
  EXPECT_EQ(Make(0, 13, 8, 1).ContinuedText(), "[0;0,1,1,1,1,2]");  // improper: 13/8 read as given
  // 1346269/2178309: consecutive Fibonacci numbers give the longest expansion.
  EXPECT_EQ(Make(0, 1346269, 2178309, 1).ContinuedText(), "[0;1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2]");
}

}  // namespace
}  // namespace orbenta::test
