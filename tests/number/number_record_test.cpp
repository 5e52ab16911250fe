/*
 * Exercises the XNumber record itself: its initial state, copying, taking over an extreme number,
 * and the in-place negation, truncation, kind conversion and stepping, ending with assignment to
 * an ExtNumber. The record has a separate member for each integer width, a double, and owned
 * pointers to a fraction and an extreme number; kind and intType say which of them is live.
 * Several tests plant a value in a member that is not live, to show that an operation reads only
 * the live one and either leaves or releases the rest. Pointer comparisons tell a reused record
 * from a fresh copy.
 */
#include "number/number_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "number/number_test_support.h"
#include "number/taken_numbers.h"

namespace orbenta::test {
namespace {

class NumberRecord : public NumberTest {};

// Code may read a member that is not live, so all of them start at zero or null and none is left
// indeterminate.
TEST_F(NumberRecord, ANewNumberIsTheIntegerZero) {
  const XNumber number;
  EXPECT_EQ(number.kind, __xnIntNumber);
  EXPECT_EQ(number.intType, kIntTypeInt);
  EXPECT_EQ(number.iNumber, 0);
  EXPECT_EQ(number.uiNumber, 0u);
  EXPECT_EQ(number.lNumber, 0);
  EXPECT_EQ(number.ulNumber, 0u);
  EXPECT_EQ(number.i64Number, 0);
  EXPECT_EQ(number.ui64Number, 0u);
  EXPECT_EQ(number.fNumber, 0.0);
  EXPECT_EQ(number.fraction, nullptr);
  EXPECT_EQ(number.xtNumber, nullptr);
  EXPECT_EQ(number.result, nullptr);
  EXPECT_EQ(number.extremeOnOverflow, 0);
  EXPECT_EQ(number.marked, 0);
}

TEST_F(NumberRecord, ACopyOwnsItsOwnFractionAndExtremeNumber) {
  XNumber extreme = ExtremeOf("-12.5");
  extreme.extremeOnOverflow = 1;
  const XNumber copy(extreme);
  ASSERT_NE(copy.xtNumber, nullptr);
  EXPECT_NE(copy.xtNumber.get(), extreme.xtNumber.get());
  EXPECT_EQ(Layout(*copy.xtNumber), "-12.5");
  // The overflow flag belongs to the original and is not carried over by the copy.
  EXPECT_EQ(copy.extremeOnOverflow, 0);
  XNumber fraction = FractionOf(1, 1, 2, -1);
  const XNumber fractionCopy(fraction);
  EXPECT_NE(fractionCopy.fraction.get(), fraction.fraction.get());
  EXPECT_EQ(fractionCopy.fraction->MixedText(), "-1   1/2");
  // The width travels with the value; 10000000000 would not survive in 32 bits.
  const XNumber wide = IntegerOf(kIntTypeInt64, 10000000000);
  const XNumber wideCopy(wide);
  EXPECT_EQ(wideCopy.intType, kIntTypeInt64);
  EXPECT_EQ(wideCopy.i64Number, 10000000000);
}

// Taking an extreme number over gives the value an assignment of it gives,
// its digit precisions included, from the same cells.
TEST_F(NumberRecord, TakingAnExtremeNumberOverAssignsWhatACopyWould) {
  const auto make = [] {
    auto n = Num("-1234.5^-3");
    // The left part gets exactly eight cells although 1234 has four digits, so the size comparison
    // below also covers cells beyond the digits.
    n->MutableLeft().resize(8, ExtDigit(9));
    n->divPrecision = 11;
    n->rootPrecision = 12;
    n->logPrecision = 13;
    n->fixedDigits = 1;
    return n;
  };
  // Both targets start as fractions, so the old fraction has to be released along the way.
  XNumber assigned = FractionOf(1, 1, 2, 1);
  XNumber::AssignNumber(&assigned, make().get(), kArgExtNumber, false);
  XNumber taken = FractionOf(1, 1, 2, 1);
  auto source = make();
  // The address is noted before the move, since source is null afterwards. Finding the same
  // address in the target proves that no digit was copied.
  const ExtDigit* cells = source->Left().data();
  TakeExtremeNumber(taken, std::move(source));
  EXPECT_EQ(taken.kind, __xnExtNumber);
  EXPECT_EQ(taken.fraction, nullptr);
  ASSERT_NE(taken.xtNumber, nullptr);
  ASSERT_NE(assigned.xtNumber, nullptr);
  EXPECT_EQ(taken.xtNumber->Left().data(), cells);
  EXPECT_EQ(Layout(*taken.xtNumber), Layout(*assigned.xtNumber));
  EXPECT_EQ(taken.xtNumber->Left().size(), assigned.xtNumber->Left().size());
  EXPECT_EQ(taken.xtNumber->divPrecision, assigned.xtNumber->divPrecision);
  EXPECT_EQ(taken.xtNumber->rootPrecision, assigned.xtNumber->rootPrecision);
  EXPECT_EQ(taken.xtNumber->logPrecision, assigned.xtNumber->logPrecision);
  EXPECT_EQ(taken.xtNumber->fixedDigits, assigned.xtNumber->fixedDigits);
  // A null source is reported by an exception, not stored as an extreme number without a record.
  EXPECT_THROW(TakeExtremeNumber(taken, nullptr), std::bad_alloc);
}

TEST_F(NumberRecord, FreeResultReleasesTheLastResult) {
  XNumber number;
  number.result = std::make_unique<XNumber>();
  number.FreeResult();
  EXPECT_EQ(number.result, nullptr);
  // Freeing twice is allowed: the second call finds nothing to release.
  number.FreeResult();
}

TEST_F(NumberRecord, DumpDescribesKindIntegerDoubleAndAddress) {
  XNumber five;
  five.iNumber = 5;
  EXPECT_EQ(five.Dump(), "Type: __xnIntNumber; \r\niNumber = 5\r\nfNumber = 0\r\nAddress of xtNumber = 0");
  const XNumber half = DoubleOf(-0.5);
  EXPECT_EQ(half.Dump(), "Type: __xnDoubleNumber; \r\niNumber = 0\r\nfNumber = -0.5\r\nAddress of xtNumber = 0");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(FractionOf(0, 1, 2, 1).Dump().rfind("Type: __xnIntFraction; \r\n", 0), 0u);
  const XNumber extreme = ExtremeOf("7");
  // Dump prints the address as a signed 32-bit number, so the expected text narrows the pointer
  // the same way and may be negative.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(extreme.xtNumber.get())));
  EXPECT_EQ(extreme.Dump(), "Type: __xnExtNumber; \r\niNumber = 0\r\nfNumber = 0\r\nAddress of xtNumber = " +
                                std::to_string(low));
  XNumber unknown;
  // An unknown kind gets no type line, so the text begins with the line break before iNumber.
  unknown.kind = static_cast<XNumberType>(9);
  EXPECT_EQ(unknown.Dump().rfind("\r\niNumber = 0", 0), 0u);
}

// Negation happens modulo the width: the smallest int maps to itself, and an unsigned 1 becomes
// the largest value of its type.
TEST_F(NumberRecord, NegateChangesTheSignInTheLiveWidth) {
  struct Case {
    int32_t type;
    // A 128-bit integer holds both negative values and the largest uint64_t, so one table serves
    // all the widths.
    __int128 value;
    __int128 negated;
  };
  const Case cases[] = {
      {kIntTypeInt, 5, -5},
      {kIntTypeInt, INT32_MIN, INT32_MIN},  // wraps
      {kIntTypeUInt, 1, 4294967295},
      {kIntTypeLong, -7, 7},
      {kIntTypeULong, 0, 0},
      {kIntTypeInt64, 10000000000, -10000000000},
      {kIntTypeUInt64, 1, std::numeric_limits<uint64_t>::max()},
  };
  for (const Case& c : cases) {
    XNumber number = IntegerOf(c.type, c.value);
    // For the other widths iNumber is not live; the planted 99 must survive the negation.
    number.iNumber = c.type == kIntTypeInt ? number.iNumber : 99;  // a stale member stays stale
    number.Negate();
    EXPECT_EQ(number.IntegerValue(), c.negated) << "width " << c.type;
    if (c.type != kIntTypeInt) {
      EXPECT_EQ(number.iNumber, 99);
    }
  }
  XNumber zero = DoubleOf(0.0);
  zero.Negate();
  // The sign bit is tested because -0.0 compares equal to 0.0.
  EXPECT_TRUE(std::signbit(zero.fNumber));
  XNumber fraction = FractionOf(1, 1, 2, 1);
  fraction.Negate();
  EXPECT_EQ(fraction.fraction->sign, -1);
  XNumber extremeZero = ExtremeOf("~");
  extremeZero.Negate();
  // An extreme zero has the sign 0, and negating it must not produce a signed zero.
  EXPECT_EQ(extremeZero.xtNumber->sign, 0);
  XNumber minusFive = ExtremeOf("-5");
  const ExtNumber* record = minusFive.xtNumber.get();
  minusFive.Negate();
  // The sign is changed within the existing record, without a new allocation.
  EXPECT_EQ(minusFive.xtNumber.get(), record);
  EXPECT_EQ(Layout(*minusFive.xtNumber), "5");
}

TEST_F(NumberRecord, TruncateCutsDoublesAndExtremeNumbersTowardZero) {
  // 5000000000.5 lies outside the 32-bit range, so a cut that went through an int would fail here.
  const double doubles[][2] = {{2.7, 2.0}, {-2.7, -2.0}, {5000000000.5, 5000000000.0}, {-0.5, -0.0}};
  for (const auto& [value, cut] : doubles) {
    XNumber number = DoubleOf(value);
    number.Truncate(false);
    EXPECT_EQ(number.fNumber, cut) << value;
  }
  XNumber up = DoubleOf(2.1);
  // For a double, true means the next whole number up: 2.1 becomes 3, not the nearest value 2.
  up.Truncate(true);
  EXPECT_EQ(up.fNumber, 3.0);

  struct Case {
    const char* number;
    const char* truncated;
  };
  // The number after ^ is a power of ten: 1.2345^2 is 123.45 and is cut to 123, while -15^-2 is
  // -0.15 and becomes a zero, written ~, that loses its minus sign.
  const Case cases[] = {
      {"12.345", "12"},
      {"-12.345", "-12"},
      {"0.5", "~"},
      {"1.2345^2", "123"},    // the exponent is applied first
      {"15^-1", "1"},
      {"-15^-2", "~"},
      {"1.25^1", "12"},
      {"1.5^3", "1.5^3"},     // 1500, integral already: unchanged
      {"1.2345^^2", "123"},   // an extreme exponent record
  };
  for (const Case& c : cases) {
    XNumber number = ExtremeOf(c.number);
    number.Truncate(false);
    EXPECT_EQ(Layout(*number.xtNumber), c.truncated) << c.number;
  }
  XNumber hex = ExtremeOf(".8", kDigitCapacity16);
  hex.Truncate(false);
  EXPECT_EQ(hex.xtNumber->DigitCapacity, kDigitCapacity16);  // a zero keeps the base

  XNumber extreme = ExtremeOf("2.5");
  extreme.Truncate(true);  // rounded half up to a whole number
  EXPECT_EQ(Layout(*extreme.xtNumber), "3");

  XNumber integer = IntegerOf(kIntTypeInt, 7);
  integer.Truncate(false);
  EXPECT_EQ(integer.iNumber, 7);
  // Truncation leaves fractions alone, so 1 1/2 keeps its half.
  XNumber fraction = FractionOf(1, 1, 2, 1);
  fraction.Truncate(false);
  EXPECT_EQ(fraction.fraction->MixedText(), "1   1/2");
}

TEST_F(NumberRecord, ChangeTypeConvertsInPlaceAndReleasesWhatIsNoLongerUsed) {
  XNumber three = IntegerOf(kIntTypeInt, 3);
  three.xtNumber = Num("99");  // left over from an earlier kind
  EXPECT_EQ(three.ChangeType(__xnDoubleNumber), &three);
  EXPECT_EQ(three.kind, __xnDoubleNumber);
  EXPECT_EQ(three.fNumber, 3.0);
  EXPECT_EQ(three.xtNumber, nullptr);

  XNumber same = IntegerOf(kIntTypeInt64, 10000000000);
  same.fraction = std::make_unique<IntFraction>();
  // Asking for the kind the number already has returns early: the 64-bit width is not narrowed to
  // int, and even the planted fraction stays.
  same.ChangeType(__xnIntNumber);
  EXPECT_EQ(same.intType, kIntTypeInt64);
  EXPECT_NE(same.fraction, nullptr);  // no change at all

  XNumber fraction = FractionOf(3, 1, 2, -1);
  // -3 1/2 is cut toward zero to -3, not down to -4, and the fraction record is released.
  fraction.ChangeType(__xnIntNumber);
  EXPECT_EQ(fraction.kind, __xnIntNumber);
  EXPECT_EQ(fraction.intType, kIntTypeInt);
  EXPECT_EQ(fraction.iNumber, -3);
  EXPECT_EQ(fraction.fraction, nullptr);

  XNumber half = DoubleOf(2.5);
  half.ChangeType(__xnIntFraction);
  ASSERT_NE(half.fraction, nullptr);
  EXPECT_EQ(half.kind, __xnIntFraction);
  EXPECT_EQ(half.fraction->MixedText(), "2   1/2");

  // 4000000000 is above the largest int, so the conversion must read the unsigned member to avoid
  // a negative number.
  XNumber wide = IntegerOf(kIntTypeUInt, 4000000000u);
  wide.ChangeType(__xnExtNumber);
  ASSERT_NE(wide.xtNumber, nullptr);
  EXPECT_EQ(Layout(*wide.xtNumber), "4000000000");

  XNumber extreme = ExtremeOf("-42.9");
  extreme.ChangeType(__xnIntNumber);
  EXPECT_EQ(extreme.iNumber, -42);
  EXPECT_EQ(extreme.xtNumber, nullptr);
}

TEST_F(NumberRecord, StepAddsOrSubtractsOneByKind) {
  XNumber number = IntegerOf(kIntTypeUInt, 4294967295u);
  // A step of 2 is neither 1 nor -1 and changes nothing.
  XNumber::Step(number, 2);
  EXPECT_EQ(number.uiNumber, 4294967295u);
  XNumber::Step(number, 1);
  EXPECT_EQ(number.uiNumber, 0u);
  XNumber largest = IntegerOf(kIntTypeInt, INT32_MAX);
  XNumber::Step(largest, 1);
  EXPECT_EQ(largest.iNumber, INT32_MIN);
  XNumber wide = IntegerOf(kIntTypeInt64, 0);
  XNumber::Step(wide, -1);
  EXPECT_EQ(wide.i64Number, -1);
  XNumber value = DoubleOf(0.5);
  XNumber::Step(value, -1);
  EXPECT_EQ(value.fNumber, -0.5);
  XNumber fraction = FractionOf(0, 1, 2, 1);
  // The fraction is stepped within its own record: 1/2 - 1 = -1/2, which also flips the sign.
  const IntFraction* record = fraction.fraction.get();
  XNumber::Step(fraction, -1);
  EXPECT_EQ(fraction.fraction.get(), record);
  EXPECT_EQ(fraction.fraction->MixedText(), "-1/2");
  XNumber extreme = ExtremeOf("99");
  XNumber::Step(extreme, 1);
  EXPECT_EQ(Layout(*extreme.xtNumber), "100");
  // Stepping down from 100 keeps three digit cells, so the text is 099, not 99.
  XNumber::Step(extreme, -1);
  EXPECT_EQ(Layout(*extreme.xtNumber), "099");
  XNumber broken;
  // The kind claims an extreme number but there is no record; the step must throw before it
  // follows the null pointer.
  broken.kind = __xnExtNumber;
  EXPECT_THROW(XNumber::Step(broken, 1), std::bad_alloc);
}

TEST_F(NumberRecord, NegatedNumbersOfTheRepresentationUseTheLiveWidth) {
  // The library's own negation is held to the same rule as Negate: intType picks the member, and
  // the stale 5 is not touched.
  XNumber widened = IntegerOf(kIntTypeInt64, 2147483648);
  widened.iNumber = 5;  // stale
  ops().NegateNumber(&widened);
  EXPECT_EQ(widened.i64Number, -2147483648);
  EXPECT_EQ(widened.iNumber, 5);

  const XNumber unsignedLong = IntegerOf(kIntTypeULong, 7);
  // NegatedNumber builds a new number and leaves its argument unchanged. In 32 unsigned bits the
  // negative of 7 is 4294967296 - 7 = 4294967289.
  const auto negated = ops().NegatedNumber(&unsignedLong);
  EXPECT_EQ(negated->intType, kIntTypeULong);
  EXPECT_EQ(negated->ulNumber, 4294967289u);
  EXPECT_EQ(unsignedLong.ulNumber, 7u);
  const XNumber fraction = FractionOf(0, 1, 3, 1);
  EXPECT_EQ(ops().NegatedNumber(&fraction)->fraction->MixedText(), "-1/3");
  const XNumber extreme = ExtremeOf("12.5");
  EXPECT_EQ(Layout(*ops().NegatedNumber(&extreme)->xtNumber), "-12.5");
  EXPECT_EQ(Layout(*extreme.xtNumber), "12.5");
  EXPECT_THROW(ops().NegateNumber(nullptr), std::bad_alloc);
  EXPECT_THROW(ops().NegatedNumber(nullptr), std::bad_alloc);
}

TEST_F(NumberRecord, AnExtremeNumberTakesTheLiveIntegerWidth) {
  XNumber widened = IntegerOf(kIntTypeInt64, -10000000000);
  // Had the assignment read iNumber, the text would be 3.
  widened.iNumber = 3;  // stale
  ExtNumber number;
  number = widened;
  EXPECT_EQ(Layout(number), "-10000000000");
  number = IntegerOf(kIntTypeUInt64, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(Layout(number), "18446744073709551615");
  // The exponent is kept as written, not multiplied out to 150.
  number = ExtremeOf("1.5^2");
  EXPECT_EQ(Layout(number), "1.5^2");
  number = DoubleOf(2.5);
  EXPECT_EQ(Layout(number), "2.5");
  // The digits take only the sign and the whole part, -2; the remaining 3/4 goes into a fraction
  // record whose numerator and denominator are texts.
  number = FractionOf(2, 3, 4, -1);
  EXPECT_EQ(Layout(number), "-2");
  ASSERT_NE(number.fraction, nullptr);
  EXPECT_EQ(number.fraction->numerator, "3");
  EXPECT_EQ(number.fraction->denominator, "4");
}

}  // namespace
}  // namespace orbenta::test
