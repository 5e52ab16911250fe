// Rational roots and logarithms found with integers, also for numbers whose
// power of the base is far too long to write out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/exact_values.h"
#include "kernel/kernel_test_support.h"
#include "kernel/real_text.h"

namespace orbenta::kernel {
namespace {

using test::CutText;
using test::ScaledFromText;

// Checks that logarithms and roots are found as exact values when they are rational and reported
// as absent when they are not. The texts are parsed into scaled numbers, a magnitude with a power
// of the base, so 1@1000 stays short however large its value is. An empty optional stands for an
// irrational result; otherwise the parts are compared directly or cut to a fixed number of digits.
// The last test takes numbers through their prime form and back.
TEST(ExactValues, RationalLogarithms) {
  struct Case {
    const char* x;
    const char* b;
    uint64_t base;
    int64_t numerator;  // 0 with denominator 0: irrational
    uint64_t denominator;
  };
  // 4 to the base 8 is 2^2 against 2^3, hence 2/3. The text "10" read in base 16 is sixteen, so 8
  // gives 3/4. 0.1111111111 is close to 1/9 but not equal to it, so 27 has no rational logarithm
  // there.
  const std::vector<Case> cases = {
      {"1000", "10", 10, 3, 1},       {"0.001", "10", 10, -3, 1},  {"4", "8", 10, 2, 3},
      {"8", "4", 10, 3, 2},           {"27", "9", 10, 3, 2},       {"27", "0.1111111111", 10, 0, 0},
      {"0.5", "4", 10, -1, 2},        {"100", "0.1", 10, -2, 1},   {"2", "10", 10, 0, 0},
      {"1", "7", 10, 0, 1},           {"8", "10", 16, 3, 4},       {"1@1000", "2", 16, 4000, 1},
      {"1@1000000000000000", "100", 10, 500000000000000, 1},       {"0.0016", "0.2", 10, 4, 1},
      {"3486784401", "81", 10, 5, 1}, {"12", "144", 10, 1, 2},     {"6", "36", 10, 1, 2},
      {"3", "2", 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " to the base " + c.b);
    const std::optional<Ratio> ratio =
        RationalLogarithm(ScaledFromText(c.x, c.base), ScaledFromText(c.b, c.base));
    // The denominator marks an irrational case, because a numerator of 0 is also the true answer
    // for 1 to the base 7, which is 0/1.
    if (c.denominator == 0) {
      EXPECT_FALSE(ratio.has_value());
      continue;
    }
    ASSERT_TRUE(ratio.has_value());
    // The ratio holds its sign apart from unsigned parts, and it must be in lowest terms for these
    // comparisons to pass: -3/1 is 3, 1 and negative.
    const uint64_t magnitude = static_cast<uint64_t>(c.numerator < 0 ? -c.numerator : c.numerator);
    EXPECT_EQ(ratio->numerator, Natural(magnitude));
    EXPECT_EQ(ratio->denominator, Natural(c.denominator));
    EXPECT_EQ(ratio->negative, c.numerator < 0);
  }
}

TEST(ExactValues, RationalRoots) {
  struct Case {
    const char* x;
    uint64_t degree;
    const char* root;  // cut after 6 digits; nullptr: irrational
  };
  // The root of -8 is expected as 2.000000, so the result stands for the magnitude only.
  const std::vector<Case> cases = {
      {"0.0016", 4, "0.200000"}, {"2", 2, nullptr},        {"1@-40", 8, "0.000010"},
      {"-8", 3, "2.000000"},     {"1024", 10, "2.000000"}, {"1@300000000000000", 7, nullptr},
      {"0.25", 2, "0.500000"},   {"12", 2, nullptr},       {"1", 1000000007, "1.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " degree " + std::to_string(c.degree));
    const std::optional<ScaledNumber> root = ExactRoot(ScaledFromText(c.x, 10), Natural(c.degree));
    if (c.root == nullptr) {
      EXPECT_FALSE(root.has_value());
    } else {
      ASSERT_TRUE(root.has_value());
      EXPECT_EQ(CutText(CutOf(*root, 6), 10, 6), c.root);
    }
  }
  // 10^(3·10^14) as a fifth power: its root is written, not its digits.
  const std::optional<ScaledNumber> huge = ExactRoot(ScaledFromText("1@1500000000000000", 10), Natural(5));
  ASSERT_TRUE(huge.has_value());
  // The exponent is divided by the degree, 1.5·10^15 / 5 = 3·10^14, and the magnitude stays 1.
  EXPECT_EQ(huge->magnitude, Natural(1));
  EXPECT_EQ(huge->exponent, 300000000000000);
}

TEST(ExactValues, PerfectPowerExponents) {
  EXPECT_EQ(PerfectPowerExponent(test::FromDecimal("1073741824"), 0), 30u);  // 2^30
  // A nonzero second argument is combined by greatest common divisor: 30 and 12 give 6, while 0
  // leaves 30 as it is.
  EXPECT_EQ(PerfectPowerExponent(test::FromDecimal("1073741824"), 12), 6u);
  EXPECT_EQ(PerfectPowerExponent(test::FromDecimal("1073741823"), 0), 1u);
  // 1 is a perfect power of every degree, so the second argument alone decides.
  EXPECT_EQ(PerfectPowerExponent(Natural(1), 7), 7u);
  EXPECT_EQ(PerfectPowerExponent(test::FromDecimal("515377520732011331036461129765621272702107522001"), 0), 100u);
}

TEST(ExactValues, BasePrimeFormsRoundTrip) {
  for (const char* text : {"12.5", "0.0016", "3@-40", "7@1000", "-6.25"}) {
    // The same text is another number in each base: 12.5 read in base 16 is 18.3125.
    for (uint64_t base : {10u, 16u}) {
      const ScaledNumber x = ScaledFromText(text, base);
      const ScaledNumber back = FromBasePrimeForm(ToBasePrimeForm(x), base);
      // The prime form drops the sign, so the expected side is parsed without its minus. Sixty
      // fraction digits reach past place 40, where the 3 of 3@-40 stands.
      EXPECT_EQ(CutText(CutOf(back, 60), base, 60), CutText(CutOf(ScaledFromText(text[0] == '-' ? text + 1 : text, base), 60), base, 60))
          << text << " in base " << base;
    }
  }
}

}  // namespace
}  // namespace orbenta::kernel
