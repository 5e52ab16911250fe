/*
 * Exercises the operations on a number's sign, size and single digits, from steps by one to the
 * validity check. Numbers are built from text, passed to ops() and compared through their layout.
 * Increment, Decrement, Negate and SetDigit change the record they are given, while NegatedCopy
 * and ToInt leave it alone, which is why the step table builds a new number for each call. Null
 * has no single answer here: the zero tests and ToInt accept it, IsValid says false and Increment
 * throws.
 */
#include <climits>

#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class Signs : public LibraryTest {};

TEST_F(Signs, IncrementAndDecrementStepTheValueByOne) {
  struct Case {
    const char* number;
    int32_t base;
    const char* incremented;
    const char* decremented;
  };
  // A step works on the magnitude and the sign apart. For .25 the decrement takes 1 - .25 = .75
  // and turns the sign, giving -.75. Carrying may add a digit, so [255] in base 256 becomes
  // [1][0]. The number of fraction digits is kept, even when a zero such as ~7.5 becomes 1.0.
  const Case cases[] = {
      {"99", kDigitCapacity10, "100", "98"},
      {"FF", kDigitCapacity16, "100", "FE"},
      {"~", kDigitCapacity10, "1", "-1"},
      {"1", kDigitCapacity10, "2", "~"},
      {"-1", kDigitCapacity10, "~", "-2"},
      {"-5", kDigitCapacity10, "-4", "-6"},
      {"100", kDigitCapacity10, "101", "099"},  // a first digit that becomes 0 stays
      {"-1.5", kDigitCapacity10, "-0.5", "-2.5"},
      {"2.75", kDigitCapacity10, "3.75", "1.75"},
      {"[255]", kDigitCapacity256, "[1][0]", "[254]"},
      // Magnitudes below one: the result is 1 - |x| with the other sign.
      {"0.5", kDigitCapacity10, "1.5", "-0.5"},
      {".25", kDigitCapacity10, "1.25", "-.75"},
      {"-.25", kDigitCapacity10, ".75", "-1.25"},
      {"-0.50", kDigitCapacity10, "0.50", "-1.50"},
      {".8", kDigitCapacity16, "1.8", "-.8"},
      // Zeros in every form become exactly +1 or -1.
      {"00", kDigitCapacity10, "1", "-1"},
      {"-0.000", kDigitCapacity10, "1.000", "-1.000"},
      {"~7.5", kDigitCapacity10, "1.0", "-1.0"},
      // An exponent is folded into the digits first: the step is by one.
      {"1^3", kDigitCapacity10, "1001", "0999"},
      {"15^-1", kDigitCapacity10, "2.5", "0.5"},
      {"2^^2", kDigitCapacity10, "201", "199"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto up = Num(c.number, c.base);
    ops().Increment(up.get());
    EXPECT_EQ(Layout(up), c.incremented);
    // The first number was stepped in place, so the decrement needs one of its own.
    auto down = Num(c.number, c.base);
    ops().Decrement(down.get());
    EXPECT_EQ(Layout(down), c.decremented);
  }
  EXPECT_THROW(ops().Increment(nullptr), std::bad_alloc);
  EXPECT_THROW(ops().Increment(Num("5", kDigitCapacityNoBase).get()), DigitBaseError);
  // The exponent would first have to be folded into digits, and this one is far too large for
  // that.
  EXPECT_THROW(ops().Decrement(Num("5^^99999999999").get()), std::overflow_error);
}

TEST_F(Signs, NegateAbsAndSignText) {
  auto number = Num("-2.5^3");
  ops().Negate(number.get());
  // Negation turns the sign and touches neither digits nor exponent.
  EXPECT_EQ(Layout(number), "2.5^3");
  EXPECT_EQ(Layout(ops().NegatedCopy(number.get())), "-2.5^3");
  EXPECT_EQ(Layout(number), "2.5^3");
  EXPECT_EQ(Layout(ops().Abs(Num("-7").get())), "7");
  auto zero = Num("~");
  ops().Negate(zero.get());
  // Zero has the sign 0 and must keep it, as there is no negative zero.
  EXPECT_EQ(zero->sign, 0);
  EXPECT_STREQ(ops().SignText(Num("-1").get()), "-");
  EXPECT_STREQ(ops().SignText(Num("1").get()), "+");
  EXPECT_STREQ(ops().SignText(Num("~").get()), "");
}

TEST_F(Signs, ZeroTestsAcceptEveryFormOfZero) {
  struct Case {
    const char* number;
    bool zeroDigits;
    bool zero;
  };
  // IsZeroDigits looks at the digits alone, IsZero also at the sign. So ~5, a 5 with sign 0, is
  // zero for the second and not for the first.
  const Case cases[] = {
      {"-0.000", true, true}, {"-5", false, false}, {"~5", false, true},
      {"", true, true},       {"~", true, true},    {".001", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_EQ(ops().IsZeroDigits(number.get()), c.zeroDigits);
    EXPECT_EQ(ops().IsZero(number.get()), c.zero);
  }
  EXPECT_TRUE(ops().IsZeroDigits(nullptr));
  EXPECT_TRUE(ops().IsZero(nullptr));
}

TEST_F(Signs, ToIntTruncatesTheIntegerDigits) {
  struct Case {
    const char* number;
    int32_t base;
    int32_t value;
  };
  // Digits are summed by the number's base: [1][44] is 256 + 44 = 300, and [32767][65535] is 32767
  // * 65536 + 65535, the largest int.
  const Case cases[] = {
      {"-123.9", kDigitCapacity10, -123},
      {"15^2", kDigitCapacity10, 15},  // the exponent is ignored
      {".75", kDigitCapacity10, 0},
      {"~42", kDigitCapacity10, 0},
      {"00042", kDigitCapacity10, 42},
      {"FF", kDigitCapacity16, 255},
      {"[1][44]", kDigitCapacity256, 300},
      {"[32767][65535]", kDigitCapacity65536, INT_MAX},
      {"-2147483648", kDigitCapacity10, INT_MIN},
      // Beyond 32 bits the value is clamped, never wrapped.
      {"2147483648", kDigitCapacity10, INT_MAX},
      {"99999999999999999999999", kDigitCapacity10, INT_MAX},
      {"-99999999999999999999999", kDigitCapacity10, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number, c.base);
    EXPECT_EQ(ops().ToInt(number.get()), c.value);
    // Reading the value must leave the record as it was, leading zeros included.
    EXPECT_EQ(Layout(number), c.number);
  }
  EXPECT_EQ(ops().ToInt(nullptr), 0);
  EXPECT_EQ(ops().IntegerValue(Num(".9").get()), 0);
  // The fraction is cut off towards zero: -77, not -78.
  EXPECT_EQ(ops().IntegerValue(Num("-77.9").get()), -77);
}

TEST_F(Signs, SetDigitGrowsThePartAndRefusesNonDigits) {
  auto number = Num("");
  ops().SetDigit(number.get(), 4, 7, false);
  // Positions count from the first digit written. Setting position 4 of an empty part makes five
  // digits, with the ones before it filled with 0.
  EXPECT_EQ(Layout(number), "00007");
  ops().SetDigit(number.get(), 1, 9, true);
  EXPECT_EQ(Layout(number), "00007.09");

  auto five = Num("5.5");
  EXPECT_THROW(ops().SetDigit(five.get(), 0, 10, false), softerror);
  EXPECT_THROW(ops().SetDigit(five.get(), 0, -1, true), softerror);
  // A bad position is told apart from a bad digit by the type of the exception.
  EXPECT_THROW(ops().SetDigit(five.get(), -1, 3, false), std::out_of_range);
  // Without a base no digit is acceptable, not even 0.
  EXPECT_THROW(ops().SetDigit(Num("1", kDigitCapacityNoBase).get(), 0, 0, false), softerror);
  EXPECT_EQ(Layout(five), "5.5");
}

TEST_F(Signs, SetDigitReusesFreeCellsWithoutTheirOldDigits) {
  // Root digits are appended into a fraction array made with room to spare.
  auto number = Num(".12");
  // The array gets five cells while rightL stays 2, so the three nines are leftovers and not
  // digits.
  number->right = {1, 2, 9, 9, 9};
  ops().SetDigit(number.get(), 3, 4, true);
  // Position 2 is skipped by the call and must be cleared: .1204, not .1294.
  EXPECT_EQ(Layout(number), ".1204");
  EXPECT_EQ(number->right.size(), 5u);
  auto hex = Num("A", kDigitCapacity16);
  ops().SetDigit(hex.get(), 0, 15, false);
  EXPECT_EQ(Layout(hex), "F");
}

TEST_F(Signs, IsValidChecksEveryField) {
  // One field at a time is spoiled and then put back, so each refusal has a single cause.
  ExtNumber number;
  EXPECT_TRUE(ops().IsValid(&number));
  number.mark = 2;
  EXPECT_FALSE(ops().IsValid(&number));
  number.mark = 0;
  number.mantissa = -1;
  EXPECT_FALSE(ops().IsValid(&number));
  number.mantissa = 0;
  number.sign = 2;
  EXPECT_FALSE(ops().IsValid(&number));
  number.sign = 0;
  // DigitCapacity holds one of the base codes, and 5 is not among them.
  number.DigitCapacity = 5;
  EXPECT_FALSE(ops().IsValid(&number));
  number.DigitCapacity = 0;
  number.SetLeftL(1);  // a count without cells
  EXPECT_FALSE(ops().IsValid(&number));
  EXPECT_FALSE(ops().IsValid(nullptr));
}

}  // namespace
}  // namespace orbenta::test
