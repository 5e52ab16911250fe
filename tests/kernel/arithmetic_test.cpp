// Products, quotients, remainders and powers of base against the reference's
// schoolbook methods, on random operands of every shape the number core
// hands down: single digits, all nines, zero, long and short.

#include <gtest/gtest.h>

#include "kernel/division.h"
#include "kernel/kernel_test_support.h"
#include "kernel/multiplication.h"

namespace orbenta::kernel {
namespace {

using reference::Digits;
using test::FromDigits;
using test::ToDigits;

// A random operand: mostly random digits, sometimes all the largest digit
// (nines in base 10) or a single digit.
Digits Operand(test::SeededRandom& random, size_t count, int64_t base) {
  // Runs of the largest digit push carries and borrows as far as they go. The single digit ignores
  // count and starts at 1, so that shape cannot become a zero divisor.
  switch (random.Below(5)) {
    case 0:
      return Digits(count, base - 1);
    case 1:
      return Digits{static_cast<int64_t>(1 + random.Below(static_cast<uint64_t>(base - 1)))};
    default:
      return reference::Random(*random, count, base);
  }
}

TEST(KernelArithmetic, ProductsEqualTheSchoolbookProduct) {
  test::SeededRandom random(2810);
  // The largest base still suits the int64_t digits of the reference: 65535 squared is about
  // 4.3e9, and a column of 120 such products sums to about 5.2e11.
  for (int64_t base : {10, 16, 256, 65536}) {
    for (int round = 0; round < 60; ++round) {
      const Digits a = Operand(random, 1 + random.Below(120), base);
      const Digits b = Operand(random, 1 + random.Below(120), base);
      SCOPED_TRACE("base " + std::to_string(base) + ", round " + std::to_string(round));
      const auto ub = static_cast<uint64_t>(base);
      EXPECT_EQ(ToDigits(Multiply(FromDigits(a, ub), FromDigits(b, ub)), ub), reference::Multiply(a, b, base));
      // Squaring has an entry point of its own, so it is held against the general product of a
      // with itself.
      EXPECT_EQ(ToDigits(Square(FromDigits(a, ub)), ub), reference::Multiply(a, a, base));
    }
  }
  EXPECT_TRUE(Multiply(Natural(), test::FromDecimal("999")).IsZero());
}

TEST(KernelArithmetic, QuotientsAndRemaindersEqualLongDivision) {
  test::SeededRandom random(2811);
  for (int64_t base : {10, 16, 256}) {
    for (int round = 0; round < 40; ++round) {
      const Digits n = Operand(random, 1 + random.Below(90), base);
      // Divisors are drawn independently of n and can be the larger number, which must give
      // quotient 0 and remainder n.
      Digits d = Operand(random, 1 + random.Below(40), base);
      SCOPED_TRACE("base " + std::to_string(base) + ", round " + std::to_string(round));
      const auto ub = static_cast<uint64_t>(base);
      const reference::DivMod expected = reference::Divide(n, d, base);
      const QuotientRemainder qr = DivideWithRemainder(FromDigits(n, ub), FromDigits(d, ub));
      EXPECT_EQ(ToDigits(qr.quotient, ub), expected.quotient);
      EXPECT_EQ(ToDigits(qr.remainder, ub), expected.remainder);
      // Quotient and Remainder are called on their own as well, and have to agree with the
      // combined division.
      EXPECT_EQ(ToDigits(Quotient(FromDigits(n, ub), FromDigits(d, ub)), ub), expected.quotient);
      EXPECT_EQ(ToDigits(Remainder(FromDigits(n, ub), FromDigits(d, ub)), ub), expected.remainder);
    }
  }
}

TEST(KernelArithmetic, LongDivisionsKeepTheirIdentity) {
  // Too long for the reference: n = q d + r with r < d checks them.
  test::SeededRandom random(2812);
  for (size_t digits : {size_t{3000}, size_t{20'000}}) {
    // A dividend twice as long as the divisor makes the quotient about as long as the divisor.
    const Natural n = FromDigits(reference::Random(*random, 2 * digits, 10), 10);
    const Natural d = FromDigits(reference::Random(*random, digits, 10), 10);
    const QuotientRemainder qr = DivideWithRemainder(n, d);
    // Needed beside the identity, which a wrong quotient can satisfy too: 17 = 3 * 5 + 2, but also
    // 2 * 5 + 7.
    EXPECT_LT(Compare(qr.remainder, d), 0);
    Natural back = Multiply(qr.quotient, d);
    mpz_add(back.get(), back.get(), qr.remainder.get());
    EXPECT_EQ(back, n);
    // The dividend is rebuilt as q * d because an exact quotient presupposes that nothing remains,
    // which n does not promise.
    EXPECT_EQ(ExactQuotient(Multiply(qr.quotient, d), d), qr.quotient);
  }
}

TEST(KernelArithmetic, DivisionByZeroIsRefused) {
  EXPECT_THROW(DivideWithRemainder(Natural(5), Natural()), std::domain_error);
  EXPECT_THROW(Quotient(Natural(5), Natural()), std::domain_error);
  EXPECT_THROW(Remainder(Natural(5), Natural()), std::domain_error);
}

TEST(KernelArithmetic, PowersOfTheBaseMoveDigits) {
  struct Case {
    uint64_t base;
    const char* digits;  // decimal
    uint64_t places;
    const char* expected;  // decimal
  };
  // Places count digits of the given base, not decimal ones: 2 moved by 2 places in base 256 is 2
  // * 65536 = 131072. Zero stays a single "0" however far it is moved.
  const Case cases[] = {
      {10, "123", 4, "1230000"},
      {16, "1", 3, "4096"},
      {256, "2", 2, "131072"},
      {65536, "3", 1, "196608"},
      {10, "0", 9, "0"},
      {10, "77", 0, "77"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::ToDecimal(MultiplyByBasePower(test::FromDecimal(c.digits), c.base, c.places)), c.expected)
        << c.base << " " << c.digits << " " << c.places;
  }
  EXPECT_EQ(test::ToDecimal(BasePower(10, 0)), "1");
  EXPECT_EQ(test::ToDecimal(BasePower(10, 30)), "1" + std::string(30, '0'));
  EXPECT_EQ(test::ToDecimal(BasePower(0, 0)), "1");
  // The result would take about 3.7e12 bits, so the size has to be judged from base and exponent
  // before any multiplication.
  EXPECT_THROW(BasePower(10, uint64_t{1} << 40), KernelSizeError);
}

TEST(KernelArithmetic, ProductOfAListIsBalancedAndExact) {
  std::vector<Natural> factors;
  Digits expected{1};
  for (uint64_t i = 1; i <= 40; ++i) {
    factors.emplace_back(i * 7919);
    // The largest factor, 40 * 7919 = 316760, is below 1'000'000, so each factor is a single digit
    // in that base and Convert only has to rewrite it in base 10.
    expected = reference::Multiply(expected, reference::Convert({static_cast<int64_t>(i * 7919)}, 1'000'000, 10), 10);
  }
  EXPECT_EQ(ToDigits(Product(factors.data(), factors.size()), 10), expected);
  // An empty list gives the neutral 1, and its null pointer must not be read.
  EXPECT_EQ(test::ToDecimal(Product(nullptr, 0)), "1");
}

}  // namespace
}  // namespace orbenta::kernel
