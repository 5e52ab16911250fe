// The library's digit loops (which the kernels replace) against the number
// kernels on random operands:
// products, the integer and fractional quotients, remainders, integer powers,
// gcd, factorials, radix digits and base conversions must agree digit for
// digit with the exact values the kernels compute. Every case has a fixed
// seed, printed with any failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_differential_support.h"
#include "funclib/kernel_work.h"
#include "kernel/digit_conversion.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/gcd.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"
#include "number/routines/factorials.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {
namespace {

using kernel::Natural;

// Compares the library's digit loops with results the number kernels compute from the same random
// operands. OperandOf and IntegerOf turn a library number into a kernel natural, the test computes
// the expected value there, and ExpectValue compares it with the loop's answer as sign, digits and
// scale. The fixture holds the digit loops switched on for the whole test, so the library's side
// does not run on the kernels it is checked against. Signs are worked out in the tests, because
// the naturals carry none.
uint64_t BaseOf(int32_t baseCode) { return static_cast<uint64_t>(DigitBase(baseCode)); }

// |x| as digits × base^scale without normalising: the kernels' operand.
struct Operand {
  // Magnitude only; the tests take the sign from the library number.
  Natural digits;
  int64_t scale;
};

// ValueOf has already moved trailing zeros into the scale: 1200 in base 10 arrives as 12 with
// scale 2, and 0.5 as 5 with scale -1. An int exponent is part of the scale as well.
Operand OperandOf(const ExtNumber& number) {
  const ExactValue value = ValueOf(number);
  return {value.digits, value.scale};
}

// The value of a whole number (no fraction digits, no negative exponent).
Natural IntegerOf(const ExtNumber& number) {
  // Puts the zeros held in the scale back: 12 with scale 2 becomes 1200. The scale must not be
  // negative, since the cast would turn it into a huge power. The sign is dropped, so callers with
  // negative numbers add it themselves.
  const ExactValue value = ValueOf(number);
  return kernel::MultiplyByBasePower(value.digits, static_cast<uint64_t>(DigitBase(number.DigitCapacity)),
                                     static_cast<uint64_t>(value.scale));
}

// floor(a × base^shift / b) for a shift of either sign.
Natural ShiftedQuotient(const Natural& a, const Natural& b, int64_t shift, uint64_t base) {
  // A negative shift enlarges the divisor instead of cutting digits off the dividend, so only one
  // truncation takes place. With a = 7 and b = 2, shift 1 gives 70 / 2 = 35 and shift -1 gives 7 /
  // 20 = 0. The divisor must not be zero.
  if (shift >= 0) return kernel::Quotient(kernel::MultiplyByBasePower(a, base, static_cast<uint64_t>(shift)), b);
  return kernel::Quotient(a, kernel::MultiplyByBasePower(b, base, static_cast<uint64_t>(-shift)));
}

class KernelDifferential : public ArithmeticTest {
 protected:
  // The digit loops, checked against the kernels' own arithmetic.
  const funclib_detail::ScopedOnKernels digitLoops_{false};

  // Both sides are normalised, so 1.5 and 1.50 count as equal and the number of written digits is
  // not tested. The ASSERT on a null result leaves only this helper; the calling test goes on with
  // its next check.
  void ExpectValue(const std::unique_ptr<ExtNumber>& loop, const ExactValue& expected, uint64_t base,
                   const std::string& what) {
    ASSERT_TRUE(loop) << what;
    const ExactValue got = ValueOf(*loop);
    EXPECT_TRUE(got == expected) << what << "\n  loop:   " << Describe(got, base)
                                 << "\n  kernel: " << Describe(expected, base);
  }
};

TEST_F(KernelDifferential, ProductsAreTheExactProducts) {
  for (int32_t baseCode : kBaseCodes) {
    const uint64_t base = BaseOf(baseCode);
    // The base code is part of the seed, so each base has its own repeatable sequence. Adding or
    // removing a draw inside the loop changes all the operands after it.
    RandomOperands random(28'100 + static_cast<uint64_t>(baseCode), baseCode);
    const int rounds = baseCode <= kDigitCapacity16 ? 400 : 60;
    OperandShape shape;
    shape.maxDigits = baseCode <= kDigitCapacity16 ? 1500 : 200;
    shape.exponent = true;
    for (int round = 0; round < rounds; ++round) {
      const auto a = random.Next(shape);
      // Two exponents would align and cut the operands; one is exact.
      auto b = random.Next(shape);
      if (a->mantissaType != __mantissaNone) b->mantissaType = __mantissaNone;
      // Operands are read after b's exponent may have been dropped, because ValueOf counts it;
      // read earlier, the expected product could be off by a power of the base.
      const Operand x = OperandOf(*a);
      const Operand y = OperandOf(*b);
      // Digits multiply and scales add: 1.2 × 500 is 12 × 5 = 60 at scale -1 + 2 = 1, normalised
      // to 6 at scale 2. A zero operand makes the digits zero, and Normalized then ignores sign
      // and scale.
      const ExactValue expected =
          Normalized(a->sign * b->sign, kernel::Multiply(x.digits, y.digits), x.scale + y.scale, base);
      ExpectValue(library_.Multiplication(a.get(), b.get(), 0), expected, base,
                  "round " + std::to_string(round) + ": " + Layout(*a) + " * " + Layout(*b));
    }
  }
}

TEST_F(KernelDifferential, IntegerQuotientsAndRemaindersAreExact) {
  for (int32_t baseCode : kBaseCodes) {
    const uint64_t base = BaseOf(baseCode);
    RandomOperands random(28'200 + static_cast<uint64_t>(baseCode), baseCode);
    const int rounds = baseCode <= kDigitCapacity16 ? 250 : 40;
    OperandShape shape;
    shape.maxDigits = baseCode <= kDigitCapacity16 ? 300 : 40;
    for (int round = 0; round < rounds; ++round) {
      const auto a = random.Next(shape);
      auto b = random.Next(shape);
      if (b->sign == 0) continue;  // division by zero is an error, tested elsewhere
      const Operand x = OperandOf(*a);
      const Operand y = OperandOf(*b);
      // Both moved to the finer scale are integers of one unit.
      const int64_t scale = std::min(x.scale, y.scale);
      // For 7.5 / 2 the finer scale is -1, so n = 75 and d = 20, giving quotient 3 and remainder
      // 15. The quotient is a plain count with scale 0, while the remainder is still in tenths and
      // needs the scale back: 1.5.
      const Natural n = kernel::MultiplyByBasePower(x.digits, base, static_cast<uint64_t>(x.scale - scale));
      const Natural d = kernel::MultiplyByBasePower(y.digits, base, static_cast<uint64_t>(y.scale - scale));
      const kernel::QuotientRemainder qr = kernel::DivideWithRemainder(n, d);
      const std::string what = "round " + std::to_string(round) + ": " + Layout(*a) + " / " + Layout(*b);
      const int32_t sign = (a->sign < 0) != (b->sign < 0) ? -1 : 1;
      ExpectValue(library_.Divide(a.get(), b.get(), 0, 0, kDivideIntegerQuotient), Normalized(sign, qr.quotient, 0, base),
                  base, what + " (integer quotient)");
      // The remainder has the dividend's sign.
      ExpectValue(library_.Divide(a.get(), b.get(), 0, 0, kDivideRemainder),
                  Normalized(a->sign < 0 ? -1 : 1, qr.remainder, scale, base), base, what + " (remainder)");
    }
  }
}

TEST_F(KernelDifferential, QuotientsAreTheTruncatedExactQuotients) {
  // The digit loop decides how many fraction digits a quotient gets; each of
  // them must be a digit of the exact quotient, truncated there.
  for (int32_t baseCode : kBaseCodes) {
    const uint64_t base = BaseOf(baseCode);
    RandomOperands random(28'300 + static_cast<uint64_t>(baseCode), baseCode);
    const int rounds = baseCode <= kDigitCapacity16 ? 250 : 30;
    OperandShape shape;
    shape.maxDigits = baseCode <= kDigitCapacity16 ? 200 : 25;
    shape.zero = false;
    for (int round = 0; round < rounds; ++round) {
      const auto a = random.Next(shape);
      const auto b = random.Next(shape);
      // Switching zeros off in the shape only stops deliberate ones; random digits can still all
      // come out 0, for example in a one-digit operand, and Next then sets sign 0.
      if (a->sign == 0 || b->sign == 0) continue;
      const int32_t precision = static_cast<int32_t>(random.Below(60));
      auto quotient = library_.Divide(a.get(), b.get(), precision, 0, kDivideQuotient);
      ASSERT_TRUE(quotient);
      const ExactValue got = ValueOf(*quotient);
      // Counts the fraction digits up to the last one that is not zero. A whole or zero quotient
      // has a scale of 0 or more and keeps none.
      const int64_t kept = std::max<int64_t>(0, -got.scale);
      const Operand x = OperandOf(*a);
      const Operand y = OperandOf(*b);
      const int32_t sign = (a->sign < 0) != (b->sign < 0) ? -1 : 1;
      // The exact quotient is cut at the same place: for 2 / 3 and a loop result of .666, kept is
      // 3 and 2000 / 3 gives 666 at scale -3. A result rounded up to .667 would differ.
      const ExactValue expected =
          Normalized(sign, ShiftedQuotient(x.digits, y.digits, x.scale - y.scale + kept, base), -kept, base);
      EXPECT_TRUE(got == expected) << "round " << round << ": " << Layout(*a) << " / " << Layout(*b) << " precision "
                                   << precision << "\n  loop:   " << Describe(got, base)
                                   << "\n  kernel: " << Describe(expected, base);
    }
  }
}

TEST_F(KernelDifferential, IntegerPowersAreExactOnBothArithmetics) {
  // The test process has used more memory than the power's memory check
  // allows; its question is answered Yes.
  ScopedRecordingMessageBoxes boxes;
  for (int32_t baseCode : {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256}) {
    const uint64_t base = BaseOf(baseCode);
    RandomOperands random(28'400 + static_cast<uint64_t>(baseCode), baseCode);
    OperandShape shape;
    shape.maxDigits = baseCode <= kDigitCapacity16 ? 30 : 6;
    for (int round = 0; round < 60; ++round) {
      const auto b = random.Next(shape);
      const uint64_t e = random.Below(baseCode <= kDigitCapacity16 ? 40 : 12);
      const auto exponent = ops().FromUInt64(e, baseCode);
      const Operand x = OperandOf(*b);
      // A negative base gives a negative power only for an odd exponent.
      const int32_t sign = b->sign == 0 ? 0 : (b->sign < 0 && e % 2 == 1 ? -1 : 1);
      // Exponent 0 gives 1 whatever the base, zero included. Otherwise the scale is multiplied by
      // the exponent: 1.5 ^ 2 is 15 ^ 2 = 225 at scale -2, or 2.25.
      const ExactValue expected = e == 0 ? Normalized(1, Natural(1), 0, base)
                                         : Normalized(sign, kernel::Power(x.digits, e), x.scale * static_cast<int64_t>(e), base);
      const std::string what = "round " + std::to_string(round) + ": " + Layout(*b) + " ^ " + std::to_string(e);
      ExpectValue(library_.QuickExponent(b.get(), exponent.get()), expected, base, what + " (squaring)");
      ExpectValue(library_.StepExponent(b.get(), exponent.get(), 0), expected, base, what + " (steps)");
      // Exponent is compared for nonzero bases only, while the squaring and the step method above
      // also take a zero base.
      if (b->sign != 0) ExpectValue(library_.Exponent(b.get(), exponent.get()), expected, base, what + " (power)");
    }
  }
}

TEST_F(KernelDifferential, GcdFactorialsAndRadixDigits) {
  RandomOperands random(28'500, kDigitCapacity10);
  OperandShape integers;
  integers.maxDigits = 120;
  integers.fractions = false;
  integers.negative = false;
  integers.zero = false;
  for (int round = 0; round < 60; ++round) {
    const auto common = random.Next(integers);
    // Both numbers are multiples of the same random factor, so the divisor is usually long; two
    // independent numbers would mostly share little.
    const auto a = library_.Multiplication(common.get(), random.Next(integers).get(), 0);
    const auto b = library_.Multiplication(common.get(), random.Next(integers).get(), 0);
    const std::string what = "round " + std::to_string(round) + ": gcd(" + Layout(*a) + ", " + Layout(*b) + ")";
    ExpectValue(library_.ExtGcd(a.get(), b.get()), Normalized(1, kernel::Gcd(IntegerOf(*a), IntegerOf(*b)), 0, 10),
                10, what);
  }
  // 0! and 1! are both 1, and 170! is the last factorial within the range of a double, so 171 and
  // 400 lie beyond it.
  for (uint64_t n : {0, 1, 2, 7, 50, 170, 171, 400}) {
    ExpectValue(ExtFactorial(library_, *ops().FromUInt64(n, kDigitCapacity10)), Normalized(1, kernel::Factorial(n), 0, 10), 10,
                std::to_string(n) + "!");
  }
  // A radix digit is a number of its own, since below 65537 it can take five decimal digits. Radix
  // 2 makes the longest lists: 120 decimal digits become up to 399.
  for (uint64_t radix : {2, 7, 100, 1000, 65537}) {
    for (int round = 0; round < 8; ++round) {
      const auto number = random.Next(integers);
      std::vector<std::unique_ptr<ExtNumber>> digits;
      ASSERT_TRUE(library_.ToRadixDigits(number.get(), ops().FromUInt64(radix, kDigitCapacity10).get(), digits));
      const std::vector<Natural> expected = kernel::RadixDigits(IntegerOf(*number), Natural(radix));
      // Stops the test on a different count, because the loop below indexes the expected digits by
      // the library's count.
      ASSERT_EQ(digits.size(), expected.size()) << Layout(*number) << " in radix " << radix;
      for (size_t i = 0; i < digits.size(); ++i) {
        ExpectValue(digits[i], Normalized(1, expected[i], 0, 10), 10,
                    Layout(*number) + " in radix " + std::to_string(radix) + ", digit " + std::to_string(i));
      }
    }
  }
}

TEST_F(KernelDifferential, DecimalTextsConvertToEveryBase) {
  App().options.DivExact = 30;
  RandomOperands random(28'600, kDigitCapacity10);
  OperandShape integers;
  integers.maxDigits = 400;
  integers.fractions = false;
  for (int32_t baseCode : {kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536}) {
    const uint64_t base = BaseOf(baseCode);
    for (int round = 0; round < 40; ++round) {
      const auto decimal = random.Next(integers);
      const std::string text = ops().ToText(decimal.get());
      const auto converted = ops().FromText(text, baseCode);
      ASSERT_TRUE(converted) << text;
      // The natural is normalised again in the new base, as the scale counts powers of that base:
      // 256 is 256 at scale 0 in base 10 but 1 at scale 2 in base 16. IntegerOf drops the sign, so
      // it is passed separately.
      ExpectValue(converted, Normalized(decimal->sign, IntegerOf(*decimal), 0, base), base,
                  text + " into base " + std::to_string(base));
      // And back: the text of the converted number has the decimal value.
      const auto back = ops().FromText(ops().ToText(converted.get()), kDigitCapacity10);
      // This number is in base 10 again, so it can be compared with the original's own value, sign
      // included.
      ExpectValue(back, ValueOf(*decimal), 10, text + " back from base " + std::to_string(base));
    }
  }
}

}  // namespace
}  // namespace orbenta::test
