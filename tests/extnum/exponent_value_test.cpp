/*
 * Checks ExponentValue, a signed integer of any length, against results computed independently.
 * Decimal texts become digit records, FromNumber reads those into values, and after arithmetic or
 * comparison the values go back out through ToNumber in a chosen base or through ToInt64 and
 * ToInt32. The operands are often wider than 64 bits, so carries, borrows and signs are tested
 * beyond machine integers.
 */
#include "extnum/exponent_value.h"

#include <limits>

#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class ExponentValues : public LibraryTest {};

// The record comes from the test's own long division, so a conversion error in ExponentValue
// cannot cancel itself out. It is destroyed when the return statement ends.
ExponentValue Decimal(const char* text) {
  return ExponentValue::FromNumber(DecimalToRecord(text, kDigitCapacity10).get());
}

// Expected digits from Python: hex(10**30) and 10**30 in bases 256 and 65536.
TEST_F(ExponentValues, ConvertsBetweenBasesExactly) {
  const ExponentValue big = Decimal("1000000000000000000000000000000");
  EXPECT_EQ(Layout(big.ToNumber(kDigitCapacity16)), "C9F2C9CD04674EDEA40000000");
  EXPECT_EQ(Layout(big.ToNumber(kDigitCapacity256)),
            "[12][159][44][156][208][70][116][237][234][64][0][0][0]");
  EXPECT_EQ(Layout(big.ToNumber(kDigitCapacity65536)), "[12][40748][40144][18036][60906][16384][0]");
  EXPECT_EQ(Layout((-big).ToNumber(kDigitCapacity10)), "-1000000000000000000000000000000");
  EXPECT_EQ(Layout(ExponentValue().ToNumber(kDigitCapacity16)), "~");
  // Fraction digits and the number's own exponent are not part of the value.
  EXPECT_EQ(ExponentValue::FromNumber(Num("-12.9^5").get()).ToInt64(), -12);
  // The sign decides: sign 0 makes the value zero even though the digits 12 are present. A null
  // number also counts as zero.
  EXPECT_EQ(ExponentValue::FromNumber(Num("~12").get()).ToInt64(), 0);
  EXPECT_EQ(ExponentValue::FromNumber(nullptr).ToInt64(), 0);
}

TEST_F(ExponentValues, SumsDifferencesAndComparisonsAcrossSigns) {
  // 10^30 - 2^64 = 999999999981553255926290448384 (Python).
  const ExponentValue difference = Decimal("1000000000000000000000000000000") -
                                   Decimal("18446744073709551616");
  EXPECT_EQ(Layout(difference.ToNumber(kDigitCapacity10)), "999999999981553255926290448384");
  // -10^25 + 123456789012345678901234567890 = 123446789012345678901234567890.
  const ExponentValue sum = Decimal("-10000000000000000000000000") +
                            Decimal("123456789012345678901234567890");
  EXPECT_EQ(Layout(sum.ToNumber(kDigitCapacity10)), "123446789012345678901234567890");
  EXPECT_TRUE((Decimal("-77") + ExponentValue(77)).IsZero());
  EXPECT_EQ(ExponentValue(-5).Compare(ExponentValue(3)), -1);
  EXPECT_EQ(ExponentValue(-5).Compare(ExponentValue(-7)), 1);
  // -10^20 lies below the smallest int64_t, about -9.22 * 10^18, so the comparison cannot go
  // through 64-bit integers.
  EXPECT_EQ(Decimal("-100000000000000000000").Compare(ExponentValue(INT64_MIN)), -1);
  EXPECT_EQ(ExponentValue(-9).Abs().ToInt64(), 9);
}

TEST_F(ExponentValues, MachineWidthsAtTheirLimits) {
  const int64_t min = std::numeric_limits<int64_t>::min();
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The magnitude of min is 2^63, one more than max, so it has no positive int64_t counterpart.
  EXPECT_EQ(ExponentValue(min).ToInt64(), min);
  EXPECT_EQ(ExponentValue(max).ToInt64(), max);
  EXPECT_FALSE((ExponentValue(max) + ExponentValue(1)).ToInt64());
  EXPECT_FALSE((ExponentValue(min) - ExponentValue(1)).ToInt64());
  EXPECT_EQ(ExponentValue(INT32_MIN).ToInt32(), INT32_MIN);
  // Widening before the addition matters, since INT32_MAX + 1 would overflow as an int.
  EXPECT_FALSE(ExponentValue(int64_t{INT32_MAX} + 1).ToInt32());
  EXPECT_EQ(ExponentValue::ExponentOf(*Num("5^-3")).ToInt64(), -3);
  EXPECT_EQ(ExponentValue::ExponentOf(*Num("5^^-300")).ToInt64(), -300);
  // Num gives a text without "^" no exponent kind, so the 4 left in mantissa must be ignored.
  auto stale = Num("5");
  stale->mantissa = 4;
  EXPECT_TRUE(ExponentValue::ExponentOf(*stale).IsZero());
}

}  // namespace
}  // namespace orbenta::test
