// Powers, the factorial family, binomials, arrangements, multinomials, gcd
// and lcm: exact small values from their definitions, random identities for
// larger ones, and the size bounds the operations weigh against memory.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/gcd.h"
#include "kernel/kernel_test_support.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"

namespace orbenta::kernel {
namespace {

using test::FromDecimal;
using test::ToDecimal;

// high × (high - step) × ... over the terms not below `low` (and above 0),
// one factor at a time.
Natural SlowRange(uint64_t low, uint64_t high, uint64_t step = 1) {
  Natural product(1);
  // The break comes before the subtraction that would wrap: at i = 1 with step 2 the unsigned i
  // would jump to 2^64 - 1 and the loop would go on. When i equals step it becomes 0, which the i
  // > 0 condition ends. An empty range returns 1.
  for (uint64_t i = high; i >= low && i > 0; i -= step) {
    product = Multiply(product, Natural(i));
    if (i < step) break;
  }
  return product;
}

TEST(KernelCombinatorics, SmallValuesFollowTheDefinitions) {
  EXPECT_EQ(ToDecimal(Factorial(0)), "1");
  EXPECT_EQ(ToDecimal(Factorial(1)), "1");
  // 20! is the last factorial that fits in 64 bits; 25! needs more than one word.
  EXPECT_EQ(ToDecimal(Factorial(20)), "2432902008176640000");
  EXPECT_EQ(ToDecimal(Factorial(25)), "15511210043330985984000000");
  // The second argument is the step between factors: 9 * 7 * 5 * 3 * 1 = 945, and 10 * 7 * 4 * 1 =
  // 280 with step 3. A step of 0 would never descend, hence the domain_error.
  EXPECT_EQ(ToDecimal(MultiFactorial(9, 2)), "945");
  EXPECT_EQ(ToDecimal(MultiFactorial(10, 2)), "3840");
  EXPECT_EQ(ToDecimal(MultiFactorial(10, 3)), "280");
  EXPECT_EQ(ToDecimal(MultiFactorial(0, 3)), "1");
  EXPECT_EQ(ToDecimal(MultiFactorial(2, 5)), "2");
  EXPECT_THROW(MultiFactorial(5, 0), std::domain_error);
  EXPECT_EQ(ToDecimal(FallingFactorial(Natural(10), 3)), "720");
  EXPECT_EQ(ToDecimal(FallingFactorial(Natural(10), 0)), "1");
  // The fourth factor is 0: 3 * 2 * 1 * 0.
  EXPECT_EQ(ToDecimal(FallingFactorial(Natural(3), 4)), "0");
  EXPECT_EQ(ToDecimal(Binomial(Natural(5), 2)), "10");
  EXPECT_EQ(ToDecimal(Binomial(Natural(5), 0)), "1");
  EXPECT_EQ(ToDecimal(Binomial(Natural(5), 6)), "0");
  const uint64_t twoThree[] = {2, 3};
  const uint64_t ones[] = {1, 1, 1};
  // The parts are the group sizes and their sum is the count: 5! / (2! * 3!) = 10.
  EXPECT_EQ(ToDecimal(Multinomial(twoThree)), "10");
  EXPECT_EQ(ToDecimal(Multinomial(ones)), "6");
  EXPECT_EQ(ToDecimal(Multinomial({})), "1");
  // The product of the factorials up to n: 1 * 2 * 6 * 24 = 288.
  EXPECT_EQ(ToDecimal(SuperFactorial(4)), "288");
  EXPECT_EQ(ToDecimal(SuperFactorial(0)), "1");
  EXPECT_EQ(ToDecimal(SuperFactorial(1)), "1");
}

TEST(KernelCombinatorics, LargeValuesMeetTheirSlowProducts) {
  EXPECT_EQ(Factorial(700), SlowRange(1, 700));
  EXPECT_EQ(MultiFactorial(701, 2), SlowRange(1, 701, 2));
  // 700 is a multiple of 7, so this product ends at 7, while the one before it ends at 1.
  EXPECT_EQ(MultiFactorial(700, 7), SlowRange(1, 700, 7));
  EXPECT_EQ(FallingFactorial(Natural(1000), 300), SlowRange(701, 1000));
  // Multiplying back by 200! * 400! checks the binomial without relying on the division code.
  EXPECT_EQ(Multiply(Binomial(Natural(600), 200), Multiply(Factorial(200), Factorial(400))), Factorial(600));
  // The parts add up to 201; the last one contributes 1! = 1 and is therefore missing from the
  // product below.
  const uint64_t parts[] = {100, 50, 50, 1};
  EXPECT_EQ(Multiply(Multinomial(parts), Multiply(Multiply(Factorial(100), Factorial(50)), Factorial(50))),
            Factorial(201));
  Natural super(1);
  for (uint64_t i = 1; i <= 60; ++i) super = Multiply(super, Factorial(i));
  EXPECT_EQ(SuperFactorial(60), super);
}

// Long binomials of a large n, which GMP's binomial takes one factor at a
// time; the digits from Python's math.comb: count, first and last twenty.
TEST(KernelCombinatorics, LongBinomialsOfLargeCounts) {
  struct Case {
    uint64_t n;
    uint64_t k;
    size_t digits;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {2147483647, 20000, 109302, "19814391457758884327", "46148874292759756801"},
      {100000000, 30000, 118711, "40244660058522544355", "92812339675790080000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string digits = ToDecimal(Binomial(Natural(c.n), c.k));
    // Asserted first, because size() - 20 would wrap for a string shorter than twenty digits.
    ASSERT_EQ(digits.size(), c.digits);
    EXPECT_EQ(digits.substr(0, 20), c.first);
    EXPECT_EQ(digits.substr(digits.size() - 20), c.last);
  }
}

TEST(KernelCombinatorics, NumbersBeyondSixtyFourBits) {
  // (10^30 over 2) = 10^30 (10^30 - 1) / 2, and the falling factorial is its double.
  const Natural n = BasePower(10, 30);
  Natural below;
  mpz_sub_ui(below.get(), n.get(), 1);
  const Natural falling = Multiply(n, below);
  EXPECT_EQ(FallingFactorial(n, 2), falling);
  EXPECT_EQ(Multiply(Binomial(n, 2), Natural(2)), falling);
}

TEST(KernelCombinatorics, SizeBoundsAreNeverBelowTheTrueSizes) {
  // Includes the degenerate counts 0, 1 and 2, where k = n / 3 is 0, and 171, the first whose
  // factorial exceeds the range of a double.
  for (uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{10}, uint64_t{171}, uint64_t{1000}, uint64_t{5000}}) {
    const uint64_t bits = Factorial(n).BitLength();
    EXPECT_GE(FactorialBitsBound(n), bits) << n;
    // A bound may be too high but not by much, or it would turn away results that fit.
    EXPECT_LE(FactorialBitsBound(n), bits + 80) << n;
    const uint64_t k = n / 3;
    EXPECT_GE(BinomialBitsBound(n, k), Binomial(Natural(n), k).BitLength()) << n;
    EXPECT_GE(FallingFactorialBitsBound(Natural(n), k), FallingFactorial(Natural(n), k).BitLength()) << n;
  }
  // The bound grows as n log n: about 6.6e10 bits for 2^31 - 1.
  EXPECT_NEAR(static_cast<double>(FactorialBitsBound(2147483647)), 6.34e10, 0.05e10);
  // The bound saturates instead of wrapping; a wrapped value could look small and let an
  // impossible factorial through.
  EXPECT_EQ(FactorialBitsBound(UINT64_MAX), UINT64_MAX);
}

TEST(KernelCombinatorics, ResultsBeyondTheKernelsAreRefusedBeforeTheyAreTried) {
  // Each of these results would need more than 5e11 bits, some 70 gigabytes or more, so an attempt
  // to compute them would exhaust memory or time. The power of two is included because its simple
  // form does not make it shorter.
  EXPECT_THROW(Factorial(uint64_t{1} << 34), KernelSizeError);
  EXPECT_THROW(Power(Natural(3), uint64_t{1} << 40), KernelSizeError);
  EXPECT_THROW(Power(Natural(2), uint64_t{1} << 40), KernelSizeError);
  EXPECT_THROW(Binomial(Natural(uint64_t{1} << 40), uint64_t{1} << 39), KernelSizeError);
}

TEST(KernelPower, PowersEqualRepeatedProducts) {
  test::SeededRandom random(2820);
  for (int round = 0; round < 30; ++round) {
    const Natural b = test::FromDigits(reference::Random(*random, 1 + random.Below(40), 10), 10);
    // An exponent of 0 is among the possible draws; the loop below then leaves expected at 1.
    const uint64_t e = random.Below(60);
    Natural expected(1);
    for (uint64_t i = 0; i < e; ++i) expected = Multiply(expected, b);
    EXPECT_EQ(Power(b, e), expected) << ToDecimal(b) << " ^ " << e;
  }
  EXPECT_EQ(ToDecimal(Power(Natural(2), 100)), "1267650600228229401496703205376");
  EXPECT_EQ(ToDecimal(Power(Natural(16), 3)), "4096");
  EXPECT_EQ(ToDecimal(Power(Natural(), 0)), "1");
  EXPECT_EQ(ToDecimal(Power(Natural(), 7)), "0");
  EXPECT_EQ(ToDecimal(Power(Natural(12345), 1)), "12345");
  // The bound is bit length times exponent: 3 has 2 bits, so 2 * 10 = 20, while 3^10 = 59049
  // really takes 16. The next line has 67 bits times UINT64_MAX, which saturates.
  EXPECT_EQ(PowerBitsBound(Natural(3), 10), 20u);
  EXPECT_EQ(PowerBitsBound(FromDecimal("99999999999999999999"), UINT64_MAX), UINT64_MAX);
}

TEST(KernelGcd, DivisorsAndMultiples) {
  struct Case {
    uint64_t a, b, gcd, lcm;
  };
  // Zero is divisible by everything, so gcd(0, 5) is 5, and an lcm with zero is 0. For the pair of
  // zeros the gcd itself is 0, so the lcm cannot come from dividing by it.
  const Case cases[] = {{0, 5, 5, 0}, {0, 0, 0, 0}, {12, 18, 6, 36}, {17, 5, 1, 85}, {4, 6, 2, 12}, {7, 7, 7, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(Gcd(Natural(c.a), Natural(c.b)).ToUInt64(), c.gcd) << c.a << " " << c.b;
    EXPECT_EQ(Lcm(Natural(c.a), Natural(c.b)).ToUInt64(), c.lcm) << c.a << " " << c.b;
  }
  test::SeededRandom random(2821);
  for (int round = 0; round < 20; ++round) {
    // Planting a shared factor keeps the gcd from being mostly trivial; g then has to be a
    // multiple of it.
    const Natural common = test::FromDigits(reference::Random(*random, 1 + random.Below(50), 10), 10);
    const Natural a = Multiply(common, test::FromDigits(reference::Random(*random, 1 + random.Below(300), 10), 10));
    const Natural b = Multiply(common, test::FromDigits(reference::Random(*random, 1 + random.Below(300), 10), 10));
    const Natural g = Gcd(a, b);
    EXPECT_TRUE(Remainder(a, g).IsZero());
    EXPECT_TRUE(Remainder(b, g).IsZero());
    EXPECT_TRUE(Remainder(g, common).IsZero());
    // Ties both results together without a division, as 36 * 6 = 12 * 18 = 216.
    EXPECT_EQ(Multiply(Lcm(a, b), g), Multiply(a, b));
  }
}

}  // namespace
}  // namespace orbenta::kernel
