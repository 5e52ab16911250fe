/*
 * Checks the functions that make new numbers: from machine integers, from digit arrays, and from
 * copies, parts or shifted forms of other numbers. Results are compared through Layout, which
 * shows digits, sign and exponent and tells a zero without digits, ~, from an empty digit row.
 * Except for AdoptNumber, which consumes its argument, and FillAsInteger, which writes into a
 * given target, the functions return a new number, and several tests read the source again to see
 * that it is unchanged.
 */
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "extnum/adopted_numbers.h"
#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class Creation : public LibraryTest {};

// In bases above 16 each digit is shown as a bracketed decimal: 300 in base 256 is 1 * 256 + 44,
// so [1][44]. Zero has no digits at all, and a negative value gives the digits of its magnitude
// with the sign kept apart.
TEST_F(Creation, FromMachineIntegersGivesMostSignificantDigitFirst) {
  struct Case {
    int64_t value;
    int32_t base;
    const char* layout;
  };
  const Case cases[] = {
      {0, kDigitCapacity16, "~"},
      {-255, kDigitCapacity16, "-FF"},
      {65535, kDigitCapacity65536, "[65535]"},
      {65536, kDigitCapacity65536, "[1][0]"},
      {300, kDigitCapacity256, "[1][44]"},
      {INT_MIN, kDigitCapacity10, "-2147483648"},
      {7, kDigitCapacity10, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The cast would change a value outside the int range, so such a row goes through FromInt64
    // alone.
    if (c.value >= INT_MIN && c.value <= INT_MAX) {
      auto number = ops().FromInt(static_cast<int32_t>(c.value), c.base);
      EXPECT_EQ(Layout(number), c.layout);
      EXPECT_EQ(number->DigitCapacity, c.base);
    }
    EXPECT_EQ(Layout(ops().FromInt64(c.value, c.base)), c.layout);
  }
  EXPECT_EQ(ops().FromInt64(1000000000000, kDigitCapacity10)->LeftL(), 13u);
  // The smallest 64-bit value has no positive counterpart in int64_t, so plain negation would
  // overflow; the digits must still come out right.
  EXPECT_EQ(Layout(ops().FromInt64(INT64_MIN, kDigitCapacity10)), "-9223372036854775808");
  auto largest = ops().FromUInt64(std::numeric_limits<uint64_t>::max(), kDigitCapacity10);
  EXPECT_EQ(Layout(largest), "18446744073709551615");
  EXPECT_EQ(largest->LeftL(), 20u);
}

// The code -1 is replaced by the library's current setting before use, and the number stores the
// resolved code. The check for a usable base applies to that resolved code too, which is why the
// last call throws although its argument is -1.
TEST_F(Creation, BaseCodeMinusOneIsTheLibrarySettingAndCodeFourIsRefused) {
  library_.DigitCapacity = kDigitCapacity16;
  auto number = ops().FromInt(255, kDigitCapacityLibrary);
  EXPECT_EQ(number->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(Layout(number), "FF");
  EXPECT_THROW(ops().FromInt(10, kDigitCapacityNoBase), DigitBaseError);
  EXPECT_THROW(ops().FromUInt64(10, 9), DigitBaseError);
  EXPECT_THROW(ops().BasePower(2, kDigitCapacityNoBase, 1), DigitBaseError);
  library_.DigitCapacity = kDigitCapacityNoBase;
  EXPECT_THROW(ops().FromInt(10, kDigitCapacityLibrary), DigitBaseError);
}

TEST_F(Creation, CopyIsDeepAndStartsWithoutResultProvenanceOrPrecisions) {
  auto number = Num("-12.5^^400");
  // The fields below get non-default values so that the zeros and nulls expected in the copy
  // cannot be there by chance.
  number->fraction = std::make_unique<ExtFraction>(ExtFraction{"3", "4", 1, 1});
  number->ownsFraction = 1;
  number->result = Num("1");
  number->source = std::make_unique<ExtNumberSource>();
  number->divPrecision = 7;
  number->fixedDigits = 1;
  number->mark = 1;
  auto copy = ops().Copy(number.get());
  EXPECT_EQ(Layout(copy), "-12.5^^400");
  EXPECT_NE(copy->mantissaExt.get(), number->mantissaExt.get());
  ASSERT_TRUE(copy->fraction);
  EXPECT_NE(copy->fraction.get(), number->fraction.get());
  EXPECT_EQ(copy->fraction->numerator, "3");
  EXPECT_EQ(copy->ownsFraction, 1);
  EXPECT_FALSE(copy->result);
  EXPECT_FALSE(copy->source);
  EXPECT_EQ(copy->divPrecision, 0);
  EXPECT_EQ(copy->fixedDigits, 0);
  EXPECT_EQ(copy->mark, 0);
  // With the source destroyed, reading the copy again shows that its digits and its exponent are
  // its own.
  number.reset();
  EXPECT_EQ(Layout(copy), "-12.5^^400");
  EXPECT_THROW(ops().Copy(nullptr), std::bad_alloc);
}

// Adopt takes a number's own cells; what it gives must be what Copy gives.
TEST_F(Creation, AdoptGivesWhatCopyGivesFromTheNumbersOwnCells) {
  // A factory instead of a finished number, because each row needs two equal inputs: one for Copy
  // and one that AdoptNumber uses up.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ExtNumber>()> make;
  };
  const std::vector<Case> cases = {
      {"integer", [] { return Num("123456789012345678901234567890"); }},
      {"fraction and sign", [] { return Num("-0.000123"); }},
      {"zero without digits", [] { return Num("~"); }},
      {"int exponent", [] { return Num("4.5^-17"); }},
      {"extreme exponent", [] { return Num("-12.5^^400000000000000000000"); }},
      {"base 16", [] { return Num("FF.8", kDigitCapacity16); }},
      {"cells beyond the counts, records Copy leaves behind",
       [] {
         // The digit counts stay at 2 and 2 while the arrays grow to 9 and 8 cells. The spare
         // cells hold 7s and 3s, so they would be noticed if they were taken for digits.
         auto n = Num("98.76");
         n->MutableLeft().resize(9, ExtDigit(7));
         n->right.resize(8, ExtDigit(3));
         n->fixedDigits = 1;
         n->mark = 1;
         n->result = Num("1");
         n->source = std::make_unique<ExtNumberSource>();
         n->divPrecision = 7;
         n->rootPrecision = 8;
         n->logPrecision = 9;
         return n;
       }},
      {"owned exact fraction",
       [] {
         auto n = Num("1");
         n->fraction = std::make_unique<ExtFraction>(ExtFraction{"3", "4", 1, 1});
         n->ownsFraction = 1;
         return n;
       }},
      {"a fraction it does not own",
       [] {
         auto n = Num("2");
         n->fraction = std::make_unique<ExtFraction>(ExtFraction{"5", "6", 1, 1});
         return n;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary from make dies at the end of this line; the copy survives because it is deep.
    const auto copy = ops().Copy(c.make().get());
    const auto adopted = AdoptNumber(c.make());
    ASSERT_TRUE(adopted);
    EXPECT_EQ(Layout(adopted), Layout(copy));
    // Sizes are compared beside the layout, so that spare cells left in an adopted number show up
    // as a difference.
    EXPECT_EQ(adopted->Left().size(), copy->Left().size());
    EXPECT_EQ(adopted->right.size(), copy->right.size());
    EXPECT_EQ(adopted->sign, copy->sign);
    EXPECT_EQ(adopted->DigitCapacity, copy->DigitCapacity);
    EXPECT_EQ(adopted->ownsFraction, copy->ownsFraction);
    EXPECT_EQ(static_cast<bool>(adopted->fraction), static_cast<bool>(copy->fraction));
    // The expectation above does not stop the test, so both pointers are checked before they are
    // followed.
    if (adopted->fraction && copy->fraction) {
      EXPECT_EQ(adopted->fraction->numerator, copy->fraction->numerator);
      EXPECT_EQ(adopted->fraction->denominator, copy->fraction->denominator);
    }
    EXPECT_EQ(adopted->mantissaType, copy->mantissaType);
    EXPECT_EQ(adopted->mantissa, copy->mantissa);
    EXPECT_EQ(static_cast<bool>(adopted->mantissaExt), static_cast<bool>(copy->mantissaExt));
    if (adopted->mantissaExt && copy->mantissaExt) {
      EXPECT_EQ(Layout(adopted->mantissaExt), Layout(copy->mantissaExt));
    }
    EXPECT_EQ(adopted->fixedDigits, copy->fixedDigits);
    EXPECT_EQ(adopted->mark, copy->mark);
    EXPECT_EQ(adopted->divPrecision, copy->divPrecision);
    EXPECT_EQ(adopted->rootPrecision, copy->rootPrecision);
    EXPECT_EQ(adopted->logPrecision, copy->logPrecision);
    EXPECT_FALSE(adopted->result);
    EXPECT_FALSE(adopted->source);
  }
  // A count beyond its array is refused as Copy refuses it.
  auto broken = Num("12");
  // Claims five integer digits where the array has two. Copy has to be tried first, as the
  // adopting call takes the number away.
  broken->SetLeftL(5);
  EXPECT_THROW(ops().Copy(broken.get()), std::out_of_range);
  EXPECT_THROW(AdoptNumber(std::move(broken)), std::out_of_range);
  EXPECT_THROW(AdoptNumber(nullptr), std::bad_alloc);
}

// Digits are given with the most significant one first. The plain form keeps leading zeros and
// turns an empty list into a number without digits but with sign 1; the normalised form makes a
// proper zero, ~, from an empty list as well as from zeros alone.
TEST_F(Creation, FromDigitsKeepsTheDigitsAndTheNormalisedFormDropsLeadingZeros) {
  const ExtDigit digits[] = {0, 0, 1, 2};
  EXPECT_EQ(Layout(ops().FromDigits(digits, kDigitCapacity10)), "0012");
  EXPECT_EQ(Layout(ops().FromDigits({}, kDigitCapacity10)), "");  // no digits, sign 1
  EXPECT_EQ(Layout(ops().FromDigitsNormalized(digits, kDigitCapacity10)), "12");
  const ExtDigit zeros[] = {0, 0};
  EXPECT_EQ(Layout(ops().FromDigitsNormalized(zeros, kDigitCapacity10)), "~");
  EXPECT_EQ(Layout(ops().FromDigitsNormalized({}, kDigitCapacity10)), "~");
  const ExtDigit fraction[] = {5};
  EXPECT_EQ(Layout(ops().FromParts(digits, fraction, -1, kDigitCapacity10)), "-0012.5");
}

// The fraction comes back as a quotient of two integers: 3.0045 has four fraction digits, so it
// gives 45 over 10000, with the leading zeros dropped. Numerator and denominator both carry the
// number's sign, so -2.25 gives -25 and -100. Without a fraction both are zero.
TEST_F(Creation, PartsOfANumber) {
  struct Case {
    const char* number;
    const char* integerPart;
    const char* fractionAsInteger;
    const char* denominator;
  };
  const Case cases[] = {
      {"3.0045", "3", "45", "10000"},
      {"3.000", "3", "", "1000"},  // all-zero fraction: no digits, the number's sign
      {"-2.25", "-2", "-25", "-100"},
      {".75", "~", "75", "100"},
      {"12", "12", "~", "~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_EQ(Layout(ops().IntegerPart(number.get())), c.integerPart);
    EXPECT_EQ(Layout(ops().FractionAsInteger(number.get())), c.fractionAsInteger);
    EXPECT_EQ(Layout(ops().FractionDenominator(number.get())), c.denominator);
    EXPECT_EQ(Layout(number), c.number);
  }
  // A number without integer digits gives a zero in base code 0, not its own.
  EXPECT_EQ(ops().IntegerPart(Num(".C", kDigitCapacity16).get())->DigitCapacity, kDigitCapacity10);
  // The exponent is left behind, so the part is taken from the digits as written, 12, and not from
  // the value 12500.
  EXPECT_EQ(ops().IntegerPart(Num("12.5^3").get())->mantissaType, __mantissaNone);
}

TEST_F(Creation, DigitsAsIntegerWithAndWithoutTrimming) {
  struct Case {
    const char* number;
    const char* untrimmed;
    const char* trimmed;
  };
  const Case cases[] = {
      {"12.34", "1234", "1234"},   {"1200", "1200", "12"},     {".0034", "0034", "34"},
      {"120.50", "12050", "12050"}, {".000", "000", "000"},     {"000", "000", ""},
      {"-1.5^3", "-15^3", "-15^3"}, {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_EQ(Layout(ops().DigitsAsInteger(number.get(), false)), c.untrimmed);
    EXPECT_EQ(Layout(ops().DigitsAsInteger(number.get(), true)), c.trimmed);
  }
}

// Negative n moves the point left, positive n right, and the value changes with it. 123.45 by -4
// takes all three integer digits into the fraction and puts one zero before them; by 3 it uses
// both fraction digits and adds one zero. Unlike MoveMantissa, leading zeros do not reach the
// integer part: .05 by 3 gives 50.
TEST_F(Creation, ShiftPointMovesDigitsAcrossThePoint) {
  struct Case {
    const char* number;
    int32_t n;
    const char* layout;
  };
  const Case cases[] = {
      {"123.45", -4, ".012345"},  // more places than integer digits
      {"123.45", -2, "1.2345"},
      {"123.45", -3, ".12345"},
      {"123.45", 3, "123450"},
      {"123.45", 1, "1234.5"},
      {".00123", -2, ".0000123"},  // no integer digits
      {".0123", 3, "12.3"},        // leading zeros not carried over
      {".05", 3, "50"},
      {".05", 1, ".5"},            // first non-zero digit beyond the move
      {".000", 2, ".0"},           // a zero
      {".00", 3, ""},
      {"-7", 2, "-700"},
      {"12.5^4", 1, "125"},        // the exponent is not carried over
      {"12.5^4", 0, "12.5^4"},     // a full copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " by " + std::to_string(c.n));
    auto number = Num(c.number);
    EXPECT_EQ(Layout(ops().ShiftPoint(number.get(), c.n)), c.layout);
    EXPECT_EQ(Layout(number), c.number);
  }
  // The one-way forms take a plain count, so 4 to the left equals ShiftPoint with -4.
  auto number = Num("123.45");
  EXPECT_EQ(Layout(ops().ShiftPointLeft(number.get(), 4)), ".012345");
  EXPECT_EQ(Layout(ops().ShiftPointRight(number.get(), 3)), "123450");
}

// The normalised shift also drops trailing fraction zeros: 1.250 by 1 is 12.50, then 12.5.
// AllDigitsAsInteger gives no digits for .25, a number without an integer part, whereas
// DigitsAsInteger turns .0034 into 0034.
TEST_F(Creation, ShiftVariantsWithoutCallers) {
  EXPECT_EQ(Layout(ops().ShiftPointRightNormalized(Num(".05").get(), 3)), "50");
  EXPECT_EQ(Layout(ops().ShiftPointRightNormalized(Num("1.250").get(), 1)), "12.5");
  EXPECT_EQ(Layout(ops().AllDigitsAsInteger(Num("-1.25").get())), "-125");
  EXPECT_EQ(Layout(ops().AllDigitsAsInteger(Num(".25").get())), "");
  // The target starts with another base, sign and digits, so each field taken from -1.5 can be
  // told from one left alone. Its two integer digits are the 1 and the 5.
  auto target = Num("9.75");
  EXPECT_EQ(ops().FillAsInteger(Num("-1.5", kDigitCapacity16).get(), target.get()), 1);
  EXPECT_EQ(target->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(target->sign, -1);
  EXPECT_EQ(target->LeftL(), 2u);
  EXPECT_EQ(target->rightL, 2u);  // its own fraction stays
}

// The arguments are a start, a count and whether to read the fraction. Start 1 and count 3 in
// 12345 give 234. An empty range may begin right at the end, at 5 of 5 digits, but not beyond it,
// even with a count of 0.
TEST_F(Creation, ExtractDigitsTakesARangeAndRefusesOneOutsideThePart) {
  auto number = Num("-12345.678");
  EXPECT_EQ(Layout(ops().ExtractDigits(number.get(), 1, 3, false)), "-234");
  EXPECT_EQ(Layout(ops().ExtractDigits(number.get(), 0, 3, true)), "-678");
  EXPECT_EQ(Layout(ops().ExtractDigits(number.get(), 5, 0, false)), "-");
  EXPECT_THROW(ops().ExtractDigits(number.get(), 3, 3, false), std::out_of_range);
  EXPECT_THROW(ops().ExtractDigits(number.get(), 4, 0, true), std::out_of_range);
  // Start plus count would wrap here: UINT64_MAX + 2 is 1 in 64 bits and would look like a valid
  // end. Both orders are tried, so the range check must not rely on that sum.
  EXPECT_THROW(ops().ExtractDigits(number.get(), UINT64_MAX, 2, false), std::out_of_range);
  EXPECT_THROW(ops().ExtractDigits(number.get(), 2, UINT64_MAX, false), std::out_of_range);
}

// With the first flag false, the second chooses between behind, 1234, and in front, 3412. With it
// true the digits follow the fraction and the integer part is left out, giving .534.
TEST_F(Creation, JoinDigitsInFrontBehindOrAfterTheFraction) {
  auto number = Num("12.5");
  const ExtDigit digits[] = {3, 4};
  EXPECT_EQ(Layout(ops().JoinDigits(number.get(), digits, false, true)), "1234");
  EXPECT_EQ(Layout(ops().JoinDigits(number.get(), digits, false, false)), "3412");
  EXPECT_EQ(Layout(ops().JoinDigits(number.get(), digits, true, false)), ".534");
  // The fraction is not carried into an integer join, so .7 joined with an empty list has no
  // digits left.
  EXPECT_EQ(Layout(ops().JoinDigits(Num(".7").get(), {}, false, true)), "");
  EXPECT_THROW(ops().JoinDigits(nullptr, digits, false, true), std::bad_alloc);
}

}  // namespace
}  // namespace orbenta::test
