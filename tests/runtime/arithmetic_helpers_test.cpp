/*
 * Checks integer and float helpers at their edges: index tuples stepped and turned into linear
 * positions, powers that throw once they leave 64 bits, terms made of falling factors times a
 * power, a count of loop steps built on such terms, and a modulo by subtraction. The count is also
 * compared with a slow loop in 128-bit arithmetic, which finds overflow by range checks instead of
 * exceptions, so a change to the counting rules has to be made in both.
 */
#include "runtime/arithmetic_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/orbcoverflow_error.h"

namespace orbenta {
namespace {

// The last index moves fastest and carries to the left, as {0, 2} becomes {1, 0} with extents {2,
// 3}. Stepping past the last element wraps to all zeros and returns false, which ends a walk.
TEST(IndexTuples, AdvanceStepsInRowMajorOrder) {
  struct Case {
    std::vector<int32_t> from;
    std::vector<int32_t> to;
    bool inside;
  };
  const std::vector<int32_t> extents = {2, 3};
  const Case cases[] = {
      {{0, 2}, {1, 0}, true},
      {{1, 2}, {0, 0}, false},
      {{0, 0}, {0, 1}, true},
      {{1, 1}, {1, 2}, true},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> indexes = c.from;
    EXPECT_EQ(AdvanceIndexTuple(indexes.data(), extents.data(), 2), c.inside);
    EXPECT_EQ(indexes, c.to);
  }
  std::vector<int32_t> untouched = {0, 1};
  EXPECT_FALSE(AdvanceIndexTuple(untouched.data(), nullptr, 2));
  EXPECT_EQ(untouched, (std::vector<int32_t>{0, 1}));
  const std::vector<int32_t> empty = {2, 0};
  EXPECT_FALSE(AdvanceIndexTuple(untouched.data(), empty.data(), 2));  // no division by a zero extent
}

TEST(IndexTuples, AWalkVisitsEveryElementOnceInOrder) {
  const std::vector<int32_t> extents = {2, 3, 4};
  std::vector<int32_t> indexes = {0, 0, 0};
  int64_t visited = 0;
  do {
    EXPECT_EQ(IndexTupleToLinear(indexes.data(), extents.data(), 3), visited);
    ++visited;
  } while (AdvanceIndexTuple(indexes.data(), extents.data(), 3));
  EXPECT_EQ(visited, 24);

  std::vector<int32_t> back = {1, 0, 0};
  EXPECT_TRUE(RetreatIndexTuple(back.data(), extents.data(), 3));
  EXPECT_EQ(back, (std::vector<int32_t>{0, 2, 3}));
  std::vector<int32_t> first = {0, 0, 0};
  EXPECT_FALSE(RetreatIndexTuple(first.data(), extents.data(), 3));
  EXPECT_FALSE(RetreatIndexTuple(first.data(), nullptr, 3));
  // With extents {2, 3, 4} the weights are 12, 4 and 1. The 7 is not below its extent 3, so only
  // the last index counts: 0 + 0 + 1 = 1.
  const std::vector<int32_t> outside = {0, 7, 1};  // an index past its extent adds nothing
  EXPECT_EQ(IndexTupleToLinear(outside.data(), extents.data(), 3), 1);
}

TEST(IntPowerChecked, PowersAndOverflow) {
  struct Case {
    uint64_t base;
    int64_t exponent;
    uint64_t power;
  };
  const Case cases[] = {
      {2, 63, uint64_t{1} << 63},     {7, 0, 1},    {7, -3, 1},          {0, 100, 0},
      {3, 40, 12157665459056928801u}, {10, 19, 10000000000000000000u}, {1, 1000, 1},
      {0xFFFFFFFFFFFFFFFFu, 1, 0xFFFFFFFFFFFFFFFFu},  {0, 0, 1},
  };
  // An exponent of 0 or less gives 1, even for base 0.
  for (const Case& c : cases) {
    EXPECT_EQ(IntPowerChecked(c.base, c.exponent), c.power) << c.base << "^" << c.exponent;
  }
  try {
    IntPowerChecked(2, 64);
    FAIL() << "2^64 does not fit";
  } catch (const orbcoverflow_error& error) {
    EXPECT_STREQ(error.what(), "Ошибка переполнения");
    EXPECT_EQ(error.operation(), orbcoverflow_error::kMultiplication);
    EXPECT_EQ(error.a(), 2);
    EXPECT_EQ(error.b(), 0);  // 2^63, the last power that fits, cut to 32 bits
  }
  try {
    IntPowerChecked(10, 20);
    FAIL() << "10^20 does not fit";
  } catch (const orbcoverflow_error& error) {
    EXPECT_EQ(error.a(), 10);
    // The low 32 bits of 10^19 are 2313682944, which reads as -1981284352 once signed.
    EXPECT_EQ(error.b(), static_cast<int32_t>(static_cast<uint32_t>(10000000000000000000u)));
  }
  EXPECT_THROW(IntPowerChecked(3, int64_t{1} << 62), orbcoverflow_error);
}

TEST(IntPowerChecked, HugeExponentsOfZeroAndOneReturnAtOnce) {
  // Repeated multiplication would take centuries here.
  EXPECT_EQ(IntPowerChecked(1, int64_t{1} << 62), 1u);
  EXPECT_EQ(IntPowerChecked(0, int64_t{1} << 62), 0u);
  EXPECT_EQ(IntPowerChecked(1, std::numeric_limits<int64_t>::max()), 1u);
}

// The arguments are the power's base, the first factor and n: n + 1 falling factors, times the
// base to the first factor minus n. Factors stop at 0, and the power is 1 when that exponent is
// not positive.
TEST(FallingPowerTerm, ProductTimesPower) {
  EXPECT_EQ(FallingPowerTerm(1, 3, 1), 6);        // 3 x 2 x 1^2
  EXPECT_EQ(FallingPowerTerm(2, 5, 2), 480);      // 5 x 4 x 3 x 2^3
  EXPECT_EQ(FallingPowerTerm(7, 2, 5), 0);        // the factors reach 0
  EXPECT_EQ(FallingPowerTerm(3, -1, 1), 1);       // no factor at all
  EXPECT_THROW(FallingPowerTerm(2, 70, 1), orbcoverflow_error);  // 70 x 69 x 2^69
  EXPECT_THROW(FallingPowerTerm(1, 3000000000LL, 3), orbcoverflow_error);
}

// The start-length loop written out with 128-bit arithmetic, one step at a time.
int32_t ReferenceCountFittingTerms(int32_t a, int32_t b) {
  using Wide = __int128;
  int32_t i = 0;
  Wide c = a;
  Wide d = 1;
  const Wide limit = std::numeric_limits<int64_t>::max();
  while (d < c && c > 0) {
    ++i;
    c -= d;
    // The inner cut makes n differ from the digit count: ln 20 is cut to 2, giving n = 1, and ln
    // 21 to 3, giving n = 2. The logarithm is defined because the loop is entered only for a of 2
    // or more.
    const int64_t n = static_cast<int64_t>(std::trunc(std::trunc(std::log(static_cast<double>(a))) / std::log(10.0))) + 1;
    Wide product = 1;
    for (int64_t k = 0; k <= n && k <= b; ++k) {
      product *= b - k;
      // Checked after each factor, so the product stays far below the 128-bit range. The step that
      // overflows is already in i and is counted.
      if (product > limit) return i;
    }
    Wide power = 1;
    for (int64_t k = 0; k < (n < b ? b - n : 0); ++k) {
      power *= i;
      // A power may fill 64 unsigned bits by itself, but the term and the sum must fit the signed
      // range checked below.
      if (power > Wide(std::numeric_limits<uint64_t>::max())) return i;
    }
    if (power > limit || product * power > limit) return i;
    d += product * power;
    if (d > limit) return i;
  }
  // Meeting exactly counts once more: for a = 8, b = 3 one step leaves c = 7 and d = 1 + 6 = 7, so
  // the result is 2.
  return i + (d == c ? 1 : 0);
}

TEST(CountFittingTerms, KnownCasesAndAReferenceLoop) {
  EXPECT_EQ(CountFittingTerms(8, 3), 2);
  EXPECT_EQ(CountFittingTerms(2, 2), 1);
  EXPECT_EQ(CountFittingTerms(1, 5), 1);
  EXPECT_EQ(CountFittingTerms(0, 5), 0);
  EXPECT_EQ(CountFittingTerms(-7, 5), 0);
  for (int32_t a = -2; a <= 3000; a += (a < 200 ? 1 : 37)) {
    for (int32_t b = -2; b <= 12; ++b) {
      ASSERT_EQ(CountFittingTerms(a, b), ReferenceCountFittingTerms(a, b)) << a << ", " << b;
    }
  }
  for (int32_t b : {20, 50, 1000, 1000000}) {
    ASSERT_EQ(CountFittingTerms(2000000000, b), ReferenceCountFittingTerms(2000000000, b)) << b;
  }
}

TEST(CountFittingTerms, LargeOperandsAreQuickAndOverflowEndsTheCount) {
  // Low degrees of large numbers: the terms are 0 from the start, so the loop
  // would take a steps of one; the count comes at once.
  EXPECT_EQ(CountFittingTerms(2147483647, 2), 2147483647);
  EXPECT_EQ(CountFittingTerms(2147483647, 1), 2147483647);
  // A high degree overflows the terms at once; the count stops instead of wrapping around.
  EXPECT_EQ(CountFittingTerms(2147483647, 2000000000), 1);
}

TEST(FloatModulo, ReducesByRepeatedSubtraction) {
  struct Case {
    float a;
    float b;
    float result;
  };
  // The result lies above 0 and up to the divisor's size, so 6 mod 3 is 3; only 0 gives 0. Signs
  // are dropped. At 1e12 floats are 65536 apart, so subtracting 1 literally would never change the
  // value.
  const Case cases[] = {{7, 3, 1}, {6, 3, 3}, {-7, 3, 1}, {2, 3, 2}, {7, -3, 1}, {0, 3, 0}, {3, 3, 3},
                        {1e12f, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloatModulo(c.a, c.b), c.result) << c.a << " mod " << c.b;
  }
  EXPECT_TRUE(std::isnan(FloatModulo(5, 0)));  // would never end
  EXPECT_EQ(IntSign(-5), -1);
  EXPECT_EQ(IntSign(0), 0);
  EXPECT_EQ(IntSign(9), 1);
  // The smallest int has no positive counterpart, so its sign cannot be found by negating it.
  EXPECT_EQ(IntSign(std::numeric_limits<int32_t>::min()), -1);
}

}  // namespace
}  // namespace orbenta
