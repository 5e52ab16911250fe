// The bound of how far a number's true value lies from its digits: sides,
// sums at different places, scaling by magnitudes, and the magnitudes read
// from a number's first digits; the bound travels with copies and turns
// with the sign.

#include "extnum/digit_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

TEST(DigitError, SumsKeepTheSideTheyShareAndRoundUp) {
  const DigitError above = CutAt(10, 1);
  const DigitError below = CutAt(10, -1);
  EXPECT_EQ(above.side, 1);
  EXPECT_EQ(below.side, -1);
  const DigitError twice = SumOf(above, above, 10);
  EXPECT_EQ(twice.side, 1);
  EXPECT_EQ(twice.place, 10);
  EXPECT_GE(twice.units, 2.0);
  EXPECT_LT(twice.units, 2.001);
  EXPECT_EQ(SumOf(above, below, 10).side, 0);
  EXPECT_EQ(Negated(above).side, -1);
  // A finer bound counts at the coarser place; a far finer one still counts.
  const DigitError mixed = SumOf(CutAt(3, 1), CutAt(5, 1), 10);
  EXPECT_EQ(mixed.place, 3);
  EXPECT_GE(mixed.units, 1.01);
  EXPECT_GT(SumOf(CutAt(3, 1), CutAt(900, 1), 10).units, 1.0);
  // Nothing added to nothing; an unknown bound stays unknown.
  EXPECT_TRUE(SumOf(DigitError{}, DigitError{}, 10).Exact());
  const DigitError unknown{std::numeric_limits<double>::infinity(), 0, 0};
  EXPECT_FALSE(SumOf(unknown, above, 10).Known());
  // Units are kept below base^4 by moving the place.
  DigitError large{9000.0, 20, 1};
  large = SumOf(large, large, 10);
  EXPECT_LT(large.units, 10000.0);
  EXPECT_EQ(large.place, 19);
  EXPECT_GE(large.units * 10, 18000.0);
}

TEST(DigitError, ScalingByAMagnitudeMovesThePlaceAndTurnsWithTheSign) {
  const DigitError scaled = ScaledBy(CutAt(10, 1), Magnitude{2.5, 3}, 1);
  EXPECT_EQ(scaled.place, 7);
  EXPECT_GE(scaled.units, 2.5);
  EXPECT_EQ(scaled.side, 1);
  EXPECT_EQ(ScaledBy(CutAt(10, 1), Magnitude{2.5, 3}, -1).side, -1);
  EXPECT_EQ(ScaledBy(CutAt(10, 1), Magnitude{2.5, 3}).side, 0);
  EXPECT_TRUE(ScaledBy(CutAt(10, 1), Magnitude{}).Exact());
  EXPECT_TRUE(BelowHalfOf(CutAt(10, 1), Magnitude{1.0, 0}, 10));
  EXPECT_FALSE(BelowHalfOf(DigitError{6.0, 1, 0}, Magnitude{1.0, 0}, 10));
}

TEST(DigitError, MagnitudesComeFromTheFirstDigits) {
  // 0.00123456 lies between 1.23456e-3 and just above it.
  const auto small = Num(".00123456");
  const Magnitude upper = UpperMagnitude(*small);
  const Magnitude lower = LowerMagnitude(*small);
  EXPECT_EQ(upper.exponent, -3);
  EXPECT_EQ(lower.exponent, -3);
  EXPECT_LE(lower.mantissa, 1.23456);
  EXPECT_GT(lower.mantissa, 1.23455);
  EXPECT_GE(upper.mantissa, 1.23456);
  EXPECT_LT(upper.mantissa, 1.23457);
  const auto large = Num("987654321987654321.5");
  EXPECT_EQ(UpperMagnitude(*large).exponent, 17);
  EXPECT_GT(UpperMagnitude(*large).mantissa, 9.87654321987);
  EXPECT_EQ(UpperMagnitude(*Num("~")).mantissa, 0.0);
}

class NumberBounds : public LibraryTest {};

TEST_F(NumberBounds, TheBoundTravelsWithCopiesAndTurnsWithTheSign) {
  const ExtNumberOperation& ops = this->ops();
  auto number = Num("1.25");
  number->error = CutAt(2, 1);
  const auto copy = ops.Copy(number.get());
  EXPECT_EQ(copy->error.place, 2);
  EXPECT_EQ(copy->error.side, 1);
  const auto negated = ops.NegatedCopy(number.get());
  EXPECT_EQ(negated->error.side, -1);
  EXPECT_EQ(ops.Abs(negated.get())->error.side, 1);
  ExtNumber assigned;
  assigned.Assign(number.get());
  EXPECT_EQ(assigned.error.side, 1);
}

// A double whose value has more digits than its text of 40 keeps is within
// a unit of the text's last digit; one that has fewer is exact.
TEST_F(NumberBounds, DoublesWithMoreDigitsThanTheirTextCarryABound) {
  const ExtNumberOperation& ops = this->ops();
  const auto tenth = ops.FromDouble(0.1);
  EXPECT_FALSE(tenth->error.Exact());
  EXPECT_EQ(tenth->error.place, 40);
  EXPECT_TRUE(ops.FromDouble(2.375)->error.Exact());
  EXPECT_TRUE(ops.FromDouble(1e20)->error.Exact());
  const auto third = ops.FromDouble(1.0 / 3e10);
  EXPECT_EQ(third->error.place, 39 + 11);
}

}  // namespace
}  // namespace orbenta::test
