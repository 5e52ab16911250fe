/*
 * Checks how the numbers on a graph's axes become text. A count of decimals is derived from a grid
 * step or a resolution, and DecimalText then writes a value with that count. The first three tests
 * are tables of inputs and expected results. The last one sweeps steps and view centres and passes
 * the count from GridDecimals on to DecimalText, so it tests the two together.
 */
#include "graph/axis_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orbenta::graph {
namespace {

TEST(AxisText, AStepIsShownWithThreeSignificantDigitsAtMost) {
  struct Case {
    double step;
    int32_t decimals;
  };
  // 8.0 / 3 is 2.666..., which three digits show as 2.67, hence 2 decimals; 1234.5 becomes 1230,
  // whose last digit that counts is the tens, hence -1. The sign of a step plays no part, and zero
  // and NaN give 0.
  const Case cases[] = {{8.0, 0},       {16.0, 0},    {1234.5, -1},  {2.5, 1},     {0.1, 1},
                        {0.0625, 4},    {8.0 / 3, 2}, {0.73, 2},    {1.6, 1},     {1e-10, 10},
                        {-0.25, 2},     {0.0, 0},     {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(StepDecimals(c.step), c.decimals) << c.step;
}

TEST(AxisText, AResolutionGivesTheDigitsWhoseLastIsWorthAtMostIt) {
  struct Case {
    double unit;
    int32_t decimals;
  };
  // For 0.08 a last digit worth 0.1 would be too coarse, so it takes 2 decimals; for 30 a last
  // digit worth 10 is fine enough, hence -1.
  const Case cases[] = {{0.1, 1}, {0.08, 2}, {0.0123, 2}, {0.01, 2}, {3.0, 0}, {1.0, 0}, {30.0, -1}, {1e-7, 7}, {0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ResolutionDecimals(c.unit), c.decimals) << c.unit;
}

TEST(AxisText, NumbersAreRoundedToTheirDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    int32_t decimals;
    const char16_t* text;
  };
  const Case cases[] = {
      {8.0, 0, u"8"},
      {-16.0, 0, u"-16"},
      {0.1 + 0.1 + 0.1, 1, u"0.3"},
      {7.648351650648621, 1, u"7.6"},
      {9.248351650648621, 2, u"9.25"},
      {2.5, 2, u"2.5"},
      {-0.0001, 1, u"0"},
      {-0.0, 0, u"0"},
      {1.5, 1, u"1.5"},
      {2.0, 1, u"2"},
      {1234.0, -1, u"1234"},
      {1e20, 0, u"1e+20"},
      {1.23456e20, -18, u"1.23e+20"},
      {1.000000000001, 16, u"1.000000000001e+00"},
      {1.0 / 3.0, 20, u"3.33333333333333e-01"},
      {std::numeric_limits<double>::infinity(), 1, u"1.#INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalText(c.value, c.decimals), c.text) << c.value;
}

TEST(AxisText, NeighbouringGridLinesNeverShareALabel) {
  // Steps of every size, lines around views whose centres are not round (after a pan): the labels
  // of the multiples n and n + 1 of the step always differ.
  for (double step = 1e-9; step < 1e9; step *= 1.37) {
    for (const double centre : {0.0, 7.648351650648621, -123456.789, 0.5 * step, 1.5 * step}) {
      // At the finest step -123456.789 / 1e-9 is about -1.2e14, which still fits easily in
      // int64_t.
      const int64_t middle = static_cast<int64_t>(std::round(centre / step));
      const int32_t decimals = GridDecimals(step, middle - 12, middle + 12);
      // A view far from zero may cost one decimal more than the step alone needs, but no more than
      // that.
      EXPECT_LE(decimals, StepDecimals(step) + 1) << step << " " << centre;
      for (int64_t n = middle - 12; n < middle + 12; ++n) {
        const double a = static_cast<double>(n) * step;
        const double b = static_cast<double>(n + 1) * step;
        ASSERT_NE(DecimalText(a, decimals), DecimalText(b, decimals)) << "step " << step << " centre " << centre;
      }
    }
  }
}

}  // namespace
}  // namespace orbenta::graph
