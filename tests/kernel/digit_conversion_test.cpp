// Digit strings ⇄ naturals in every base the number core uses, checked against
// the reference's base conversion by repeated division.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/digit_conversion.h"
#include "kernel/multiplication.h"
#include "kernel/kernel_test_support.h"

namespace orbenta::kernel {
namespace {

using reference::Digits;
using test::FromDigits;
using test::ToDigits;

// Converts digit strings to naturals and back in several bases and compares the outcome with the
// original digits, with the reference's conversion or with a value worked out by hand. FromDigits
// and ToDigits carry the plain conversions; the reading of integer and fraction digits and the
// splitting by an arbitrary radix are called directly. ToDigits gives the most significant digit
// first, while RadixDigits gives the least significant first. The randomised tests each build
// their own seeded generator, so they do not depend on the order in which they run.
constexpr int64_t kBases[] = {10, 16, 256, 65536, 2, 100, 255};

TEST(DigitConversion, RoundTripsEveryBaseWithAndWithoutLeadingZeros) {
  test::SeededRandom random(2801);
  for (int64_t base : kBases) {
    // Sixteen digits in base 16 are exactly 64 bits, so 15, 16 and 17 lie just below, at and just
    // above one 64-bit word.
    for (size_t count : {size_t{1}, size_t{2}, size_t{15}, size_t{16}, size_t{17}, size_t{64}, size_t{333}, size_t{4000}}) {
      SCOPED_TRACE("base " + std::to_string(base) + ", " + std::to_string(count) + " digits");
      const Digits digits = reference::Random(*random, count, base);
      EXPECT_EQ(ToDigits(FromDigits(digits, base), static_cast<uint64_t>(base)), digits);
      // Zeros in front add nothing to the value and are not written back: {0, 0, 0, 4, 2} in base
      // 10 must return as {4, 2}.
      Digits padded(3, 0);
      padded.insert(padded.end(), digits.begin(), digits.end());
      EXPECT_EQ(ToDigits(FromDigits(padded, base), static_cast<uint64_t>(base)), digits);
    }
  }
}

TEST(DigitConversion, AgreesWithTheReferenceAcrossBases) {
  test::SeededRandom random(2802);
  // Some pairs are powers of one another, so digits merely regroup: four base-16 digits make one
  // base-65536 digit, and one base-100 digit makes two decimal ones. The others need a real change
  // of radix.
  const std::pair<int64_t, int64_t> pairs[] = {{10, 16}, {16, 10}, {10, 256}, {256, 10}, {10, 65536},
                                               {65536, 10}, {16, 65536}, {100, 10}, {10, 100}};
  for (const auto& [from, to] : pairs) {
    for (size_t count : {size_t{1}, size_t{7}, size_t{40}, size_t{300}}) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + ", " + std::to_string(count) + " digits");
      const Digits digits = reference::Random(*random, count, from);
      EXPECT_EQ(ToDigits(FromDigits(digits, static_cast<uint64_t>(from)), static_cast<uint64_t>(to)),
                reference::Convert(digits, from, to));
    }
  }
}

TEST(DigitConversion, LongStringsTakeTheSubquadraticPathsConsistently) {
  // Long enough for GMP's divide-and-conquer conversions both ways; the
  // decimal and the bit-packed conversions must meet in the same natural.
  test::SeededRandom random(2803);
  const Digits decimal = reference::Random(*random, 60'000, 10);
  const Natural n = FromDigits(decimal, 10);
  const Digits hex = ToDigits(n, 16);
  EXPECT_EQ(FromDigits(hex, 16), n);
  EXPECT_EQ(ToDigits(FromDigits(hex, 16), 10), decimal);
  EXPECT_EQ(ToDigits(FromDigits(ToDigits(n, 65536), 65536), 10), decimal);
}

TEST(DigitConversion, IntegerAndFractionDigitsReadAsOneString) {
  const Digits integer{0, 0, 1, 2};
  const Digits fraction{3, 4, 0};
  // The natural keeps no point position. 0012 and 340 join to 0012340, so the zeros in front
  // vanish, but the last fraction zero counts and gives 12340, not 1234.
  const Natural n = NaturalFromDigits(std::span<const int64_t>(integer), std::span<const int64_t>(fraction), 10);
  EXPECT_EQ(test::ToDecimal(n), "12340");
  // With no integer digits, the fraction's own leading zeros lead the whole string, so 005 reads
  // as 5.
  const Digits none;
  const Digits pureFraction{0, 0, 5};
  EXPECT_EQ(test::ToDecimal(NaturalFromDigits(std::span<const int64_t>(none), std::span<const int64_t>(pureFraction), 10)),
            "5");
  // The inner zeros must hold their places across the join: 15 × 16^3 + 1 = 61441.
  const Digits hexInteger{15, 0};
  const Digits hexFraction{0, 1};
  EXPECT_EQ(test::ToDecimal(NaturalFromDigits(std::span<const int64_t>(hexInteger),
                                              std::span<const int64_t>(hexFraction), 16)),
            "61441");  // 0xF001
}

TEST(DigitConversion, ZeroHasNoDigits) {
  for (int64_t base : kBases) {
    const Digits zeros{0, 0, 0};
    const Natural n = FromDigits(zeros, static_cast<uint64_t>(base));
    EXPECT_TRUE(n.IsZero());
    EXPECT_TRUE(ToDigits(n, static_cast<uint64_t>(base)).empty());
    EXPECT_TRUE(FromDigits(Digits{}, static_cast<uint64_t>(base)).IsZero());
  }
}

TEST(DigitConversion, DigitsOutsideTheBaseAndUnknownBasesAreRefused) {
  EXPECT_THROW(FromDigits(Digits{1, 10}, 10), DigitValueError);
  EXPECT_THROW(FromDigits(Digits{16}, 16), DigitValueError);
  // A negative digit must be refused and not wrap round to a large unsigned value.
  EXPECT_THROW(FromDigits(Digits{-1}, 256), DigitValueError);
  EXPECT_THROW(FromDigits(Digits{65536}, 65536), DigitValueError);
  EXPECT_THROW(FromDigits(Digits{1}, 1), DigitValueError);
  // The digit 1 would fit a base of 1000, so here it is the base itself that is refused.
  EXPECT_THROW(FromDigits(Digits{1}, 1000), DigitValueError);
  EXPECT_THROW(ToDigits(Natural(5), 257), DigitValueError);
}

TEST(DigitConversion, RadixDigitsAreLeastSignificantFirst) {
  // 100 in radix 100 is the digits 0, 1.
  const std::vector<Natural> digits = RadixDigits(Natural(100), Natural(100));
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_TRUE(digits[0].IsZero());
  EXPECT_EQ(digits[1].ToUInt64(), 1u);
  // Zero yields one zero digit here, unlike ToDigits, which writes none for it; callers may
  // therefore rely on a last element.
  const std::vector<Natural> zero = RadixDigits(Natural(), Natural(7));
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_TRUE(zero[0].IsZero());
  // Dividing by 1 never makes a number smaller, so no finite digit string exists.
  EXPECT_THROW(RadixDigits(Natural(5), Natural(1)), std::domain_error);
}

TEST(DigitConversion, RadixDigitsOfLargeRadicesSplitByDivideAndConquer) {
  test::SeededRandom random(2804);
  for (uint64_t radix : {uint64_t{1000}, uint64_t{65537}, uint64_t{4'000'000'007}}) {
    for (size_t count : {size_t{1}, size_t{5}, size_t{2000}}) {
      SCOPED_TRACE("radix " + std::to_string(radix) + ", " + std::to_string(count) + " decimal digits");
      const Digits decimal = reference::Random(*random, count, 10);
      const std::vector<Natural> digits = RadixDigits(FromDigits(decimal, 10), Natural(radix));
      // Reassembled most significant first, the digits give the number back.
      Natural back;
      // The index is unsigned, so it is tested before it is decreased and the loop still ends
      // after element 0. For 123456 in radix 1000 the digits are 456, 123, and the sum runs 123,
      // then 123 × 1000 + 456.
      for (size_t i = digits.size(); i-- > 0;) {
        ASSERT_LT(digits[i].ToUInt64(), radix);
        back = Multiply(back, Natural(radix));
        mpz_add(back.get(), back.get(), digits[i].get());
      }
      EXPECT_EQ(test::ToDecimal(back), reference::DecimalText(decimal));
      EXPECT_FALSE(digits.back().IsZero());
      if (count <= 5) {
        EXPECT_EQ(digits.size(), reference::Convert(decimal, 10, static_cast<int64_t>(radix)).size());
      }
    }
  }
  // A radix beyond 64 bits: 10^40 splits 10^85 + 7 into 7, 0, 10^5.
  const Natural radix = BasePower(10, 40);
  Natural n = BasePower(10, 85);
  mpz_add_ui(n.get(), n.get(), 7);
  const std::vector<Natural> digits = RadixDigits(n, radix);
  ASSERT_EQ(digits.size(), 3u);
  EXPECT_EQ(digits[0].ToUInt64(), 7u);
  // 10^85 is 10^5 × (10^40)^2, so the middle digit is zero and must still take its place.
  EXPECT_TRUE(digits[1].IsZero());
  EXPECT_EQ(digits[2].ToUInt64(), 100000u);
}

}  // namespace
}  // namespace orbenta::kernel
