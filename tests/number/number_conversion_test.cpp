/*
 * Checks how an XNumber takes in values, converts them to other types and writes them out as text.
 * AssignNumber fills a number from raw values, texts or other numbers; the To functions and
 * ChangeType turn it into machine types, fractions and extreme numbers; GetValue gives the text to
 * show. Most results pass through DescribeConverted, which puts kind and value into one text so
 * that a right value of the wrong kind also fails. The results also depend on shared state, namely
 * App().options, the digit capacity of the library and the stop flag, which the tests set before
 * the calls concerned.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <new>

#include "number/number_test_support.h"
#include "number/library_numbers.h"
#include "settings/app_context.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {
namespace {

class NumberConversion : public NumberTest {};

// The kind and value of a number as a short text: "int:5", "uint64:7",
// "double:1.5", "fraction:-1   1/2", "extreme:12.5".
std::string DescribeConverted(const XNumber& number) {
  // Indexed directly by intType, so the order must follow the kIntType constants, and a number
  // with an unknown width must not be passed in.
  static const char* const widths[] = {"int", "uint", "long", "ulong", "int64", "uint64"};
  switch (number.kind) {
    case __xnIntNumber: {
      const __int128 value = number.IntegerValue();
      const bool negative = value < 0;
      // Negating in the unsigned type is defined for every value, even the lowest one. The loop
      // below runs at least once, so 0 gives "0" and not an empty text.
      unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
      std::string digits;
      do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
      } while (magnitude != 0);
      return std::string(widths[number.intType]) + ":" + (negative ? "-" : "") + digits;
    }
    case __xnDoubleNumber: {
      char buffer[64];
      // to_chars writes the shortest text that reads back as the same double, whatever the locale,
      // and adds no terminating zero; the end pointer therefore bounds the string.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, number.fNumber).ptr;
      return "double:" + std::string(buffer, end);
    }
    case __xnIntFraction:
      return "fraction:" + (number.fraction ? number.fraction->MixedText() : std::string("null"));
    case __xnExtNumber:
      return "extreme:" + Layout(number.xtNumber);
  }
  return "kind " + std::to_string(number.kind);
}

TEST_F(NumberConversion, AssignNumberTakesEveryKindOfValue) {
  XNumber target = ExtremeOf("5");
  // The target starts out holding both an extreme number and a fraction, so the int assignment has
  // to release two leftovers, not just the one its kind points to.
  target.fraction = std::make_unique<IntFraction>();
  const int32_t integer = -12;
  XNumber::AssignNumber(&target, &integer, kArgInt, false);
  EXPECT_EQ(DescribeConverted(target), "int:-12");
  EXPECT_EQ(target.xtNumber, nullptr);
  EXPECT_EQ(target.fraction, nullptr);

  const double value = 2.5;
  XNumber::AssignNumber(&target, &value, kArgDouble, false);
  EXPECT_EQ(DescribeConverted(target), "double:2.5");

  IntFraction fraction;
  fraction.SetDouble(-1.5);
  XNumber::AssignNumber(&target, &fraction, kArgFraction, false);
  EXPECT_EQ(DescribeConverted(target), "fraction:-1   1/2");
  // The source is a local variable here, so the target must own a copy; sharing the pointer would
  // free it wrongly.
  EXPECT_NE(target.fraction.get(), &fraction);

  const auto extreme = Num("-0.25^3");
  XNumber::AssignNumber(&target, extreme.get(), kArgExtNumber, false);
  EXPECT_EQ(DescribeConverted(target), "extreme:-0.25^3");
  EXPECT_NE(target.xtNumber.get(), extreme.get());

  // The kind argument does not count for a number.
  const XNumber wide = IntegerOf(kIntTypeInt64, 10000000000);
  // With the last argument true the source is read as an XNumber, so it keeps its kind and its
  // 64-bit width although kArgInt is passed.
  XNumber::AssignNumber(&target, &wide, kArgInt, true);
  EXPECT_EQ(DescribeConverted(target), "int64:10000000000");
  EXPECT_EQ(target.xtNumber, nullptr);
}

TEST_F(NumberConversion, AssigningAnIntToAWiderNumberMakesItAnInt) {
  XNumber target = IntegerOf(kIntTypeInt64, 10000000000);
  // Plants stale values in members that do not belong to the live width. The assignment must
  // change the width as well as the value, or the number would still be read as an int64.
  target.uiNumber = 8;
  target.fNumber = 2.5;
  const int32_t five = 5;
  XNumber::AssignNumber(&target, &five, kArgInt, false);
  EXPECT_EQ(DescribeConverted(target), "int:5");
  EXPECT_EQ(target.uiNumber, 0u);  // the 32-bit members and the double are cleared
  EXPECT_EQ(target.fNumber, 0.0);
}

TEST_F(NumberConversion, ANumberAssignedToItselfKeepsItsValue) {
  XNumber number = ExtremeOf("3.5");
  // The same record pointer afterwards shows that self-assignment did not release and rebuild it;
  // releasing first would destroy the source.
  const ExtNumber* record = number.xtNumber.get();
  XNumber::AssignNumber(&number, &number, kArgXNumber, true);
  EXPECT_EQ(number.xtNumber.get(), record);
  EXPECT_EQ(DescribeConverted(number), "extreme:3.5");
  // A number assigned from its own extreme number gets a copy of it.
  XNumber::AssignNumber(&number, number.xtNumber.get(), kArgExtNumber, false);
  // The source belonged to the target itself, so the copy has to be complete before the old record
  // goes.
  EXPECT_EQ(DescribeConverted(number), "extreme:3.5");
}

// Missing operands throw, while an unknown argument kind only shows an error box. In both cases
// the target keeps its old value.
TEST_F(NumberConversion, AssignNumberRefusesMissingOperandsAndUnknownKinds) {
  XNumber target = DoubleOf(1.5);
  const int32_t one = 1;
  EXPECT_THROW(XNumber::AssignNumber(nullptr, &one, kArgInt, false), std::bad_alloc);
  EXPECT_THROW(XNumber::AssignNumber(&target, nullptr, kArgInt, false), std::bad_alloc);
  XNumber broken;
  // A number whose kind and pointer disagree counts as a missing operand, and it must be noticed
  // before the target is changed.
  broken.kind = __xnExtNumber;  // no extreme number
  EXPECT_THROW(XNumber::AssignNumber(&target, &broken, kArgXNumber, true), std::bad_alloc);
  EXPECT_EQ(DescribeConverted(target), "double:1.5");

  ScopedRecordingMessageBoxes boxes;
  XNumber::AssignNumber(&target, &one, static_cast<XNumberArgKind>(9), false);
  EXPECT_EQ(DescribeConverted(target), "double:1.5");
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].caption, "Orbenta Error");
  EXPECT_EQ(boxes->Boxes()[0].icon, platform::MessageIcon::Error);
}

// Texts of up to nine characters become an int when the value is whole and fits: "0.5e1" gives 5,
// but "2147484e3" is 2147484000, above 2147483647, and stays a double. Texts of ten or more
// characters become extreme numbers even where an int could hold them.
TEST_F(NumberConversion, ShortNumberTextsBecomeIntsOrDoubles) {
  struct Case {
    const char* text;
    std::string number;
  };
  // The switch to an extreme number lies between the exponents 305 and 306 in both directions, a
  // little inside what a double can hold. Reading stops at the first character that does not fit,
  // so "12x" gives 12 and a second sign gives 0.
  const Case cases[] = {
      {"123", "int:123"},
      {"-7", "int:-7"},
      {"123456789", "int:123456789"},
      {"1.5", "double:1.5"},
      {"2e9", "int:2000000000"},
      {"3e9", "double:3e+09"},
      {"1e305", "double:1e+305"},
      {"1E5e2", "int:100000"},  // both letters: no exponent; the reading stops at "e"
      {"abc", "int:0"},
      {"", "int:0"},
      {" +12.0", "int:12"},
      {"-0", "int:0"},
      {"2147483647", "extreme:2147483647"},
      {"-2147483648", "extreme:-2147483648"},
      {"2147484e3", "double:2147484000"},
      {"1e-305", "double:1e-305"},
      {"12x", "int:12"},
      {"0.5e1", "int:5"},
      {"--5", "int:0"},
      {"-+5", "int:0"},
      {"1234567890", "extreme:1234567890"},  // ten characters
      {"-123456789", "extreme:-123456789"},
      {"99999e305", "extreme:99999" + std::string(305, '0')},  // short, but beyond the double range
      {"1e306", "extreme:1" + std::string(306, '0')},
      {"1e400", "extreme:1" + std::string(400, '0')},
      {"1e-306", "extreme:." + std::string(305, '0') + "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    XNumber number;
    XNumber::AssignNumber(&number, c.text, kArgText, false);
    EXPECT_EQ(DescribeConverted(number), c.number);
  }
}

// An exponent this large is refused with an error box, not an exception, so a caller sees the
// refusal only by the unchanged number.
TEST_F(NumberConversion, ANumberTextBeyondWhatARecordHoldsIsRefusedAndChangesNothing) {
  ScopedRecordingMessageBoxes boxes;
  XNumber number = DoubleOf(2.5);
  XNumber::AssignNumber(&number, "1e2000000000", kArgText, false);
  EXPECT_EQ(DescribeConverted(number), "double:2.5");
  // The size is asserted, not just expected, because the next lines index the first box.
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].caption, "Orbenta Error");
  EXPECT_NE(boxes->Boxes()[0].text.find("number text"), std::string::npos);
}

// The conversions pick the member that intType names, then keep the low 32 bits for the narrow
// targets: 10000000000 - 2 * 4294967296 = 1410065408. No overflow is reported; ToFittingInt is the
// call that does so.
TEST_F(NumberConversion, IntegerConversionsReadTheLiveWidth) {
  struct Case {
    int32_t type;
    __int128 value;
    int32_t asInt;
    uint32_t asUInt;
    int64_t asInt64;
    double asDouble;
  };
  const Case cases[] = {
      {kIntTypeInt, -5, -5, 4294967291u, -5, -5.0},
      {kIntTypeUInt, 4294967295u, -1, 4294967295u, 4294967295, 4294967295.0},
      {kIntTypeLong, INT32_MIN, INT32_MIN, 2147483648u, INT32_MIN, -2147483648.0},
      {kIntTypeULong, 16711680, 16711680, 16711680u, 16711680, 16711680.0},
      {kIntTypeInt64, 10000000000, 1410065408, 1410065408u, 10000000000, 1e10},
      {kIntTypeUInt64, std::numeric_limits<uint64_t>::max(), -1, 4294967295u, -1, 18446744073709551615.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.type));
    const XNumber number = IntegerOf(c.type, c.value);
    // The start value 99 appears in no expected column, so a conversion that leaves its target
    // alone cannot pass by chance.
    int32_t asInt = 99;
    uint32_t asUInt = 99;
    int32_t asLong = 99;
    uint32_t asULong = 99;
    int64_t asInt64 = 99;
    double asDouble = 99;
    number.ToInt(asInt);
    number.ToUInt(asUInt);
    number.ToLong(asLong);
    number.ToULong(asULong);
    number.ToInt64(asInt64);
    number.ToDouble(asDouble);
    EXPECT_EQ(asInt, c.asInt);
    EXPECT_EQ(asUInt, c.asUInt);
    // Long is 32 bits wide here, so the signed result is compared by its bit pattern with the
    // unsigned column.
    EXPECT_EQ(static_cast<uint32_t>(asLong), c.asUInt);
    EXPECT_EQ(asULong, c.asUInt);
    EXPECT_EQ(asInt64, c.asInt64);
    EXPECT_EQ(asDouble, c.asDouble);
  }
  // A width that is not one of the six.
  XNumber unknown = IntegerOf(kIntTypeInt, 5);
  unknown.intType = 8;
  int32_t asInt = 99;
  uint32_t asUInt = 99;
  int64_t asInt64 = 99;
  double asDouble = 99;
  unknown.ToInt(asInt);
  unknown.ToUInt(asUInt);
  unknown.ToInt64(asInt64);
  unknown.ToDouble(asDouble);
  EXPECT_EQ(asInt, 99);
  EXPECT_EQ(asUInt, 0u);
  EXPECT_EQ(asInt64, 0);
  EXPECT_EQ(asDouble, 99);
}

// The fractional part is cut toward zero, so -2.7 gives -2 and, as unsigned, 4294967296 - 2 =
// 4294967294. Out of range the kinds differ: a double gives INT32_MIN for either sign and for NaN,
// while an extreme number stops at the nearer end of the int range.
TEST_F(NumberConversion, OtherKindsConvertToMachineIntegers) {
  struct Case {
    XNumber number;
    int32_t asInt;
    uint32_t asUInt;
    int64_t asInt64;
  };
  // The int64 column shows that these kinds are limited to the int range even in ToInt64: 3e9
  // would fit 64 bits but gives INT32_MIN. ToUInt does keep 3000000000, from a double as from an
  // extreme number.
  Case cases[] = {
      {DoubleOf(-2.7), -2, 4294967294u, -2},
      {DoubleOf(3e9), INT32_MIN, 3000000000u, INT32_MIN},  // beyond the int range
      {DoubleOf(std::nan("")), INT32_MIN, 2147483648u, INT32_MIN},
      {DoubleOf(4278190080.0), INT32_MIN, 4278190080u, INT32_MIN},  // a colour with alpha
      {FractionOf(3, 1, 2, -1), -3, 4294967293u, -3},
      {ExtremeOf("-123.9"), -123, 4294967173u, -123},
      {ExtremeOf("1.5^2"), 150, 150u, 150},
      {ExtremeOf("99999999999"), INT32_MAX, 2147483647u, INT32_MAX},
      {ExtremeOf("-99999999999"), INT32_MIN, 2147483648u, INT32_MIN},
      {ExtremeOf("3000000000"), INT32_MAX, 3000000000u, INT32_MAX},
      {ExtremeOf("1^^40"), INT32_MAX, 2147483647u, INT32_MAX},
      {ExtremeOf("FF", kDigitCapacity16), 255, 255u, 255},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(DescribeConverted(c.number));
    int32_t asInt = 0;
    uint32_t asUInt = 0;
    int64_t asInt64 = 0;
    c.number.ToInt(asInt);
    c.number.ToUInt(asUInt);
    c.number.ToInt64(asInt64);
    EXPECT_EQ(asInt, c.asInt);
    EXPECT_EQ(asUInt, c.asUInt);
    EXPECT_EQ(asInt64, c.asInt64);
  }
}

// Unlike ToInt, this conversion neither wraps nor clamps: a value outside the int range gives no
// result, so a huge index cannot turn into a small valid one.
TEST_F(NumberConversion, AnIndexSizeOrCountIsTheWholePartOnlyWhenItFitsAnInt) {
  struct Case {
    XNumber number;
    std::optional<int32_t> fitting;
  };
  // The whole part is taken before the range is checked. So -2147483648.9 still fits as INT32_MIN
  // and 2147483647.5 as INT32_MAX, while NaN and infinity have no whole part to give.
  Case cases[] = {
      {IntegerOf(kIntTypeInt, -5), -5},
      {IntegerOf(kIntTypeUInt, 4294967295u), std::nullopt},
      {IntegerOf(kIntTypeInt64, 2147483647), INT32_MAX},
      {IntegerOf(kIntTypeInt64, 4294967297), std::nullopt},  // ToInt's low 32 bits: 1
      {IntegerOf(kIntTypeInt64, INT32_MIN), INT32_MIN},
      {IntegerOf(kIntTypeUInt64, std::numeric_limits<uint64_t>::max()), std::nullopt},
      {DoubleOf(-2.7), -2},
      {DoubleOf(3e9), std::nullopt},
      {DoubleOf(-2147483648.9), INT32_MIN},
      {DoubleOf(std::nan("")), std::nullopt},
      {DoubleOf(std::numeric_limits<double>::infinity()), std::nullopt},
      {FractionOf(3, 1, 2, -1), -3},
      {ExtremeOf("-123.9"), -123},
      {ExtremeOf("2147483647.5"), INT32_MAX},
      {ExtremeOf("3000000000"), std::nullopt},
      {ExtremeOf("-99999999999"), std::nullopt},
      {ExtremeOf("1^^40"), std::nullopt},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(DescribeConverted(c.number));
    EXPECT_EQ(c.number.ToFittingInt(), c.fitting);
  }
  XNumber unknown = IntegerOf(kIntTypeInt, 5);
  unknown.intType = 8;
  EXPECT_EQ(unknown.ToFittingInt(), std::nullopt);
}

// INT32_MIN is refused although it is an int, because its magnitude 2147483648 is one more than
// the largest int; -2147483647 is the lowest integer that passes. A double becomes a simple
// fraction near it: 1.1 gives 1 1/10 and not its exact binary value.
TEST_F(NumberConversion, ToFractionRefusesIntegersBeyondItsRange) {
  struct Case {
    XNumber number;
    bool fits;
    const char* fraction;
  };
  Case cases[] = {
      {IntegerOf(kIntTypeInt, 5), true, "5"},
      {IntegerOf(kIntTypeInt, -2147483647), true, "-2147483647"},
      {IntegerOf(kIntTypeInt, INT32_MIN), false, ""},
      {IntegerOf(kIntTypeUInt, 3000000000u), false, ""},
      {IntegerOf(kIntTypeInt64, 10000000000), false, ""},  // not its low 32 bits
      {IntegerOf(kIntTypeInt64, -7), true, "-7"},
      {IntegerOf(kIntTypeUInt64, 42), true, "42"},
      {DoubleOf(-2.5), true, "-2   1/2"},
      {DoubleOf(1.1), true, "1   1/10"},
      {DoubleOf(1e10), false, ""},
      {FractionOf(0, 2, 3, 1), true, "2/3"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(DescribeConverted(c.number));
    IntFraction fraction;
    // The fraction holds 1/4 beforehand, so the empty text after a refusal proves that the old
    // value was cleared and not left to be used by mistake.
    fraction.SetDouble(0.25);
    EXPECT_EQ(c.number.ToFraction(fraction), c.fits);
    EXPECT_EQ(fraction.MixedText(), c.fraction);
    EXPECT_EQ(fraction.overflow, c.fits ? 0 : 1);
  }
}

TEST_F(NumberConversion, DoublesAndExtremeNumbersConvertIntoEachOther) {
  double value = 0;
  ExtremeOf("-12.5").ToDouble(value);
  EXPECT_EQ(value, -12.5);
  // A value above the double range becomes infinity without an error, whereas ToFraction below
  // returns false and sets overflow.
  ExtremeOf("1.5^400").ToDouble(value);
  EXPECT_EQ(value, std::numeric_limits<double>::infinity());
  IntFraction fraction;
  EXPECT_TRUE(ExtremeOf("2.5").ToFraction(fraction));
  EXPECT_EQ(fraction.MixedText(), "2   1/2");
  EXPECT_FALSE(ExtremeOf("1^20").ToFraction(fraction));
  EXPECT_EQ(fraction.overflow, 1);

  XNumber number = DoubleOf(-0.75);
  number.ChangeType(__xnExtNumber);
  EXPECT_EQ(DescribeConverted(number), "extreme:-.75");
  // 1e300 has no exact double. The extreme number takes over the 40 significant digits of the text
  // and fills up with zeros: 40 + 261 = 301 digits.
  XNumber large = DoubleOf(1e300);
  large.ChangeType(__xnExtNumber);
  // The double's 40-digit text, 1.000000000000000052504760255204420248704e+300.
  EXPECT_EQ(DescribeConverted(large), "extreme:1000000000000000052504760255204420248704" + std::string(261, '0'));
  // Infinity has no digits to convert, so ChangeType throws, and the number must still be a double
  // afterwards.
  XNumber infinite = DoubleOf(std::numeric_limits<double>::infinity());
  EXPECT_THROW(infinite.ChangeType(__xnExtNumber), std::domain_error);
  EXPECT_EQ(infinite.kind, __xnDoubleNumber);

  ExtNumber extreme;
  extreme = 2.5;
  EXPECT_EQ(Layout(extreme), "2.5");
  extreme = "-1.5e3";
  EXPECT_EQ(Layout(extreme), "-1500");
  // The typed variable selects the assignment from a text; a null text throws and is not read as
  // empty.
  const char* missing = nullptr;
  EXPECT_THROW(extreme = missing, std::bad_alloc);
}

// ToExtNumber shapes its result by the current options, so the same integer gives "12345" or
// "1.2345^4", which is 1.2345 times 10 to the 4th. The target is reused to show that each call
// replaces the earlier result.
TEST_F(NumberConversion, ToExtNumberAppliesTheMantissaSetting) {
  const XNumber number = IntegerOf(kIntTypeInt, 12345);
  ExtNumber target;
  number.ToExtNumber(target);
  EXPECT_EQ(Layout(target), "12345");
  App().options.mantissaType = __mantissaNormal;
  number.ToExtNumber(target);
  EXPECT_EQ(Layout(target), "1.2345^4");
  App().options.mantissaType = __mantissaExtreme;  // the move through a number of places
  number.ToExtNumber(target);
  EXPECT_EQ(Layout(target), "1.2345^4");
  App().options.mantissaType = __mantissaNone;
  // The digits follow the library's digit capacity: 255 is 15 * 16 + 15, so it becomes "FF".
  library_.DigitCapacity = kDigitCapacity16;
  IntegerOf(kIntTypeUInt64, 255).ToExtNumber(target);
  EXPECT_EQ(Layout(target), "FF");
}

// The digits of the result hold only the sign and the whole part, "-2"; the 1/3 stays beside them
// as an owned fraction with text parts. Code that reads the digits alone would lose it.
TEST_F(NumberConversion, AFractionBecomesAnExtremeNumberThatKeepsItExact) {
  ExtNumber target;
  FractionOf(2, 1, 3, -1).ToExtNumber(target);
  EXPECT_EQ(Layout(target), "-2");
  ASSERT_EQ(target.ownsFraction, 1);
  ASSERT_NE(target.fraction, nullptr);
  EXPECT_EQ(target.fraction->numerator, "1");
  EXPECT_EQ(target.fraction->denominator, "3");

  // The long operations take it by its value.
  App().options.DivExact = 5;
  // The operand 1/4 has no whole part, so the sum 1.25 can only come from the attached fraction.
  const auto sum = NumberSummation(library_, FractionOf(0, 1, 4, 1), ExtremeOf("1"));
  ASSERT_NE(sum->xtNumber, nullptr);
  EXPECT_EQ(Layout(*sum->xtNumber), "1.25");
  // With DivExact at 5, 1/3 is written out as .33333, so the product is 3 * 1.33333 = 3.99999 and
  // not 4.
  const auto product = NumberMultiplication(library_, ExtremeOf("3"), FractionOf(1, 1, 3, 1));
  ASSERT_NE(product->xtNumber, nullptr);
  EXPECT_EQ(Layout(*product->xtNumber), "3.99999");
}

TEST_F(NumberConversion, ToExtNumberDoesNothingWhileTheRunStops) {
  ExtNumber target;
  // The sign serves as a marker: the layout "-" after the stopped call shows that the target was
  // not even cleared.
  target.sign = -1;
  SetStopped(true);
  IntegerOf(kIntTypeInt, 5).ToExtNumber(target);
  EXPECT_EQ(Layout(target), "-");
  SetStopped(false);
  IntegerOf(kIntTypeInt, 5).ToExtNumber(target);
  EXPECT_EQ(Layout(target), "5");
}

}  // namespace
}  // namespace orbenta::test

namespace orbenta::test {
namespace {

// Sets the number of shown decimal places to 12 for each test and puts the former value back
// afterwards, since the option is shared by the whole program.
class NumberText : public NumberTest {
 protected:
  // The old value is saved in the initialiser list, which runs before the body overwrites the
  // option.
  NumberText() : previousDigits_(App().options.OutputDigitExact.get()) { App().options.OutputDigitExact = 12; }
  ~NumberText() override { App().options.OutputDigitExact = previousDigits_; }

  std::string ValueText(const XNumber& number) {
    // The starting text exposes a GetValue that reports success without writing anything.
    std::string text = "unchanged";
    EXPECT_TRUE(number.GetValue(text));
    return text;
  }

 private:
  int32_t previousDigits_;
};

// Each value is chosen to go wrong in another width: 4294967295 would be -1 as an int, and the
// lowest int64 cannot be negated in 64 bits.
TEST_F(NumberText, IntegersAreWrittenInTheirOwnWidth) {
  EXPECT_EQ(ValueText(XNumber()), "0");
  EXPECT_EQ(ValueText(IntegerOf(kIntTypeUInt, 4294967295u)), "4294967295");
  EXPECT_EQ(ValueText(IntegerOf(kIntTypeInt64, 10000000000)), "10000000000");
  EXPECT_EQ(ValueText(IntegerOf(kIntTypeLong, -5)), "-5");
  EXPECT_EQ(ValueText(IntegerOf(kIntTypeUInt64, std::numeric_limits<uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(ValueText(IntegerOf(kIntTypeInt64, std::numeric_limits<int64_t>::min())), "-9223372036854775808");
  XNumber number = IntegerOf(kIntTypeInt64, 10000000000);
  const int32_t five = 5;
  // After the assignment the text must come from the new int and not from the wide value held
  // before.
  XNumber::AssignNumber(&number, &five, kArgInt, false);
  EXPECT_EQ(ValueText(number), "5");
}

// Long integer parts and long runs of zeros behind the point are first scaled into an exponent,
// then the decimal places are cut to OutputDigitExact.
TEST_F(NumberText, ExtremeNumbersAreScaledAndCut) {
  struct Case {
    const char* number;
    int32_t digits;
    const char* text;
  };
  // 1234567.25 has seven integer digits, so the point moves six places and the exponent is 6; the
  // five digits of 12345.25 stay as they are. Eight leading zeros move the point by eight, which
  // leaves 0.1E-8.
  const Case cases[] = {
      {"1234567.25", 12, "1.23456725E+6"},  // one integer digit and the exponent
      {"12345.25", 12, "12345.25"},
      {"12345.25", 1, "12345.2"},           // cut, not rounded
      {"12345.29", 1, "12345.2"},
      {"-0.987", 2, "-0.98"},
      {"3.14159", 0, "3.14159"},            // 0 leaves the fraction whole
      {".000000001", 12, "0.1E-8"},         // eight zeros: shifted
      {".00000001", 12, "0.00000001"},      // seven zeros: left as it is
      {"~", 12, "0"},
      {"7^-3", 12, "7E-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    App().options.OutputDigitExact = c.digits;
    const XNumber number = ExtremeOf(c.number);
    EXPECT_EQ(ValueText(number), c.text);
    EXPECT_EQ(Layout(*number.xtNumber), Layout(*Num(c.number)));  // the number itself is not changed
  }
}

// The larger of the number's own precision and the setting decides how many places are shown. The
// own precision counts from the unscaled point, so scaling has to correct it.
TEST_F(NumberText, ANumberWithItsOwnPrecisionShowsEveryDigitDownToIt) {
  struct Case {
    const char* number;
    int32_t own;     // the largest of its precisions
    int32_t digits;  // OutputDigitExact
    const char* text;
  };
  // For 1234567.123456789 six integer digits move behind the point, so 6 + 4 = 10 places are
  // shown. For .000000001234567 eight zeros are scaled away, which leaves 12 - 8 = 4 places, still
  // more than the setting of 3.
  const Case cases[] = {
      {".123456789", 6, 3, "0.123456"},
      {".123456789", 2, 3, "0.123"},       // the setting shows more
      {".123456789", 6, 0, "0.123456789"},  // 0 still shows the whole fraction
      {".123456789", 0, 3, "0.123"},
      {"1234567.123456789", 4, 3, "1.2345671234E+6"},  // with the integer digits scaled behind the point
      {".000000001234567", 12, 3, "0.1234E-8"},        // less the zeros scaled away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " own " + std::to_string(c.own));
    App().options.OutputDigitExact = c.digits;
    const XNumber number = ExtremeOf(c.number);
    // The two precisions differ so that the test shows the larger one counts.
    number.xtNumber->rootPrecision = c.own;
    number.xtNumber->divPrecision = c.own / 2;
    EXPECT_EQ(ValueText(number), c.text);
  }
}

TEST_F(NumberText, DoublesAreShownThroughTheirFortyDigitText) {
  // Expected texts from the doubles' "%.40g" texts (Python), scaled and cut.
  struct Case {
    double value;
    int32_t digits;
    const char* text;
  };
  // With 50 places allowed, 0.1 still ends after its 40 digits. With 12 it is cut but keeps its
  // zeros, because the digits behind them were not zero; 1.5 is not padded.
  const Case cases[] = {
      {1.5, 12, "1.5"},
      {-2.0, 12, "-2"},
      {0.1, 50, "0.1000000000000000055511151231257827021182"},
      {0.1, 12, "0.100000000000"},
      {1e300, 12, "1.000000000000E+300"},
      {1234567.25, 12, "1.23456725E+6"},
      {0.0, 12, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    App().options.OutputDigitExact = c.digits;
    EXPECT_EQ(ValueText(DoubleOf(c.value)), c.text);
  }
  // Infinities have no digits to scale or cut and get fixed texts.
  EXPECT_EQ(ValueText(DoubleOf(std::numeric_limits<double>::infinity())), "1.#INF");
  EXPECT_EQ(ValueText(DoubleOf(-std::numeric_limits<double>::infinity())), "-1.#INF");
}

// A fraction is shown through the double nearest to it, so 1/3 differs from a row of threes after
// the 16th place. The 12 places set by the fixture do not cut it. A denominator of 0 gives "0"
// here.
TEST_F(NumberText, FractionsAreShownByTheirValueWrittenOut) {
  EXPECT_EQ(ValueText(FractionOf(3, 1, 2, -1)), "-3.5");
  EXPECT_EQ(ValueText(FractionOf(0, 1, 16, 1)), "0.0625");  // "6.25e-02" written out
  EXPECT_EQ(ValueText(FractionOf(0, 1, 3, 1)), "0.3333333333333333148296162562473909929395");
  EXPECT_EQ(ValueText(FractionOf(0, 0, 0, 0)), "0");
  App().options.mantissaType = __mantissaNormal;  // the written-out value does not depend on it
  EXPECT_EQ(ValueText(FractionOf(0, 1, 16, 1)), "0.0625");
}

// GetValue empties the text when it returns false, unlike ToExtNumber, which leaves its target
// alone. A caller that ignores the result shows nothing, not an old value.
TEST_F(NumberText, NothingIsWrittenWhileTheRunStops) {
  SetStopped(true);
  std::string text = "previous";
  EXPECT_FALSE(IntegerOf(kIntTypeInt, 5).GetValue(text));
  EXPECT_EQ(text, "");
  SetStopped(false);
  EXPECT_TRUE(IntegerOf(kIntTypeInt, 5).GetValue(text));
  EXPECT_EQ(text, "5");
}

}  // namespace
}  // namespace orbenta::test

namespace orbenta::test {
namespace {

class NumberTextLocale : public NumberTest {};

TEST_F(NumberTextLocale, NumberTextsDoNotDependOnTheLocale) {
  // The destructor restores the locale on every way out, including a skip or a failed assertion.
  // The name is copied into a string because later setlocale calls may overwrite the returned
  // buffer.
  struct RestoreLocale {
    std::string name = std::setlocale(LC_ALL, nullptr);
    ~RestoreLocale() { std::setlocale(LC_ALL, name.c_str()); }
  } restore;
  bool switched = false;
  // Systems spell the same locale differently; the first name that is installed is used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) GTEST_SKIP() << "no German locale installed";
  // Without a comma as the decimal point the checks below would pass without testing anything.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  XNumber number;
  XNumber::AssignNumber(&number, "1.5", kArgText, false);
  EXPECT_EQ(number.kind, __xnDoubleNumber);
  EXPECT_EQ(number.fNumber, 1.5);
  // Reading stops at the comma and leaves the whole value 1, which becomes an int even under a
  // locale that writes decimals this way.
  XNumber::AssignNumber(&number, "1,5", kArgText, false);  // a comma is no decimal point
  EXPECT_EQ(number.kind, __xnIntNumber);
  EXPECT_EQ(number.iNumber, 1);
  std::string text;
  EXPECT_TRUE(DoubleOf(-2.25).GetValue(text));
  EXPECT_EQ(text, "-2.25");
  EXPECT_TRUE(FractionOf(0, 1, 4, 1).GetValue(text));
  EXPECT_EQ(text, "0.25");
}

}  // namespace
}  // namespace orbenta::test
