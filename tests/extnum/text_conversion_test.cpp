/*
 * Checks the way into a number from text, doubles and int fractions, and the way back out to text
 * and doubles. What a reading gives depends on application options, above all on mantissaType,
 * which decides whether a decimal exponent is worked into the digits, kept as an int or kept as an
 * extreme number. Tests therefore set the option before they call FromText. FromText is told the
 * base of the digits, while FromDouble and FromIntFraction take the library's. Layout shows the
 * stored parts, ToText the decimal text a reader would see.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "ext_test_support.h"
#include "number/int_fraction.h"
#include "settings/app_context.h"

namespace orbenta::test {
namespace {

// Sets the options that text conversion reads and restores them afterwards.
class TextConversion : public LibraryTest {
 protected:
  // The initialisers read the old values before the body replaces them.
  TextConversion()
      : divExact_(App().options.DivExact.get()),
        rightTransform_(App().options.DigitRightTransform.get()),
        asExact_(App().options.TransformAsOptionExact.get()) {
    App().options.DivExact = 50;
    // Four fraction digits are made in another base, so 255.5 becomes FF.8000 in base 16.
    App().options.DigitRightTransform = 4;
    App().options.TransformAsOptionExact = false;
  }
  // Restoring in the destructor also works when an assertion ends a test early.
  ~TextConversion() override {
    App().options.DivExact = divExact_;
    App().options.DigitRightTransform = rightTransform_;
    App().options.TransformAsOptionExact = asExact_;
  }

  std::string Read(const std::string& text, int32_t baseCode = kDigitCapacity10) {
    return Layout(ops().FromText(text.c_str(), baseCode));
  }

 private:
  int32_t divExact_;
  int32_t rightTransform_;
  bool asExact_;
};

// One text and the layout expected for it in each exponent mode. An empty kept means that this
// mode is not checked for the row.
struct ReadCase {
  const char* text;
  const char* applied;   // mantissaType 1
  const char* kept;      // mantissaType 2
  const char* extreme;   // mantissaType 3
};

TEST_F(TextConversion, ReadsDecimalTextsInEachExponentMode) {
  // The table below stores a pointer into this string, so the string has to outlive it.
  static const std::string twoE400 = "2" + std::string(400, '0');
  // "~" is a zero of sign 0; ".5" has no integer digit; "^e" an int exponent,
  // "^^e" an extreme one ("^^~" the zero exponent record).
  const ReadCase cases[] = {
      {"123.45", "123.45", "123.45^0", "123.45^^~"},
      {"-0.5", "-.5", "-.5^0", "-.5^^~"},
      {"5e3", "5000", "5^3", "5^^3"},
      {"1.2345e2", "123.45", "1.2345^2", "1.2345^^2"},
      {"12.5e-3", ".0125", "12.5^-3", "12.5^^-3"},
      {"1.5e-3", ".0015", "1.5^-3", "1.5^^-3"},
      {"007.500", "7.5", "7.5^0", "7.5^^~"},
      {".5", ".5", ".5^0", ".5^^~"},
      {"5.", "5", "5^0", "5^^~"},
      {"12x", "12", "12^0", "12^^~"},
      {"7", "7", "7^0", "7^^~"},
      {"2e+400", twoE400.c_str(), "2^400", "2^^400"},
      {"1E3", "1000", "1^3", "1^^3"},
      {"1e 3", "1000", "1^3", "1^^~"},  // the int reading skips blanks, the number reading does not
      {"1.5e3x", "1500", "1.5^3", "1.5^^3"},
      {"1e", "1", "1^0", "1^^~"},
      {"-0", "~", "~^0", "~^^~"},
      {"0e999999999999", "~", "", "~^^999999999999"},
      {"abc", "~", "~", "~"},
      // A leading "+" is a sign, one sign at most.
      {"+5", "5", "5^0", "5^^~"},
      {"+0.1", ".1", ".1^0", ".1^^~"},
      {"+3.0", "3", "3^0", "3^^~"},
      {"+5E3", "5000", "5^3", "5^^3"},
      {"+1.5e-3", ".0015", "1.5^-3", "1.5^^-3"},
      {"+", "~", "~", "~"},
      {"+-5", "~", "~", "~"},
      {"-+5", "~", "~", "~"},
      {"++5", "~", "~", "~"},
      {"-", "~", "~", "~"},
      {"", "~", "~", "~"},
      {"--5", "~", "~", "~"},
  };
  for (const ReadCase& c : cases) {
    // The option is read during the conversion, so it must be set before every Read.
    App().options.mantissaType = __mantissaNone;
    EXPECT_EQ(Read(c.text), c.applied) << c.text;
    App().options.mantissaType = __mantissaNormal;
    if (*c.kept != '\0') {
      EXPECT_EQ(Read(c.text), c.kept) << c.text;
    }
    App().options.mantissaType = __mantissaExtreme;
    EXPECT_EQ(Read(c.text), c.extreme) << c.text;
  }
}

TEST_F(TextConversion, ExtremeExponentIsKeptInTheLibrarysBase) {
  App().options.mantissaType = __mantissaExtreme;
  // The digits are read in base 10 while the library works in base 16, which shows that the
  // exponent follows the library.
  library_.DigitCapacity = kDigitCapacity16;
  const auto number = ops().FromText("3e300", kDigitCapacity10);
  ASSERT_TRUE(number->mantissaExt);
  EXPECT_EQ(number->mantissaExt->DigitCapacity, kDigitCapacity16);
  // 300 = 1 * 256 + 2 * 16 + 12, so the exponent's digits are 1, 2 and C. ToText turns them back
  // into decimal.
  EXPECT_EQ(Layout(number->mantissaExt), "12C");
  EXPECT_EQ(ops().ToText(number.get()), "3E+300");
}

TEST_F(TextConversion, ExponentsThatWouldMakeHugeNumbersAreRefused) {
  App().options.mantissaType = __mantissaNone;
  // A limit of 500000 digits: exactly at it is fine, one past is refused.
  const auto atLimit = ops().FromText("1e499999", kDigitCapacity10);
  // A 1 with 499999 zeros is 500000 digits long.
  EXPECT_EQ(atLimit->LeftL(), 500000u);
  EXPECT_THROW(ops().FromText("1e500000", kDigitCapacity10), NumberTextError);
  EXPECT_THROW(ops().FromText("1e2000000000", kDigitCapacity10), NumberTextError);
  // An exponent too long for any integer type must be refused as well, not wrapped into a small
  // one.
  EXPECT_THROW(ops().FromText("1e99999999999999999999999", kDigitCapacity10), NumberTextError);
  // A negative exponent would make fraction zeros, and they fall under the limit too.
  EXPECT_THROW(ops().FromText("1e-600000", kDigitCapacity10), NumberTextError);
  EXPECT_THROW(ops().FromText("1e2000000000", kDigitCapacity16), NumberTextError);
  // Digits written out in the text are not what the limit guards.
  EXPECT_EQ(ops().FromText(std::string(600000, '7'), kDigitCapacity10)->LeftL(), 600000u);

  App().options.mantissaType = __mantissaNormal;
  // No digits are made when the exponent is kept, so here the range of a 32-bit int is the limit:
  // its lowest value passes, and 2147483648 is one too many.
  EXPECT_EQ(Read("1e-2147483648"), "1^-2147483648");
  EXPECT_THROW(ops().FromText("1e2147483648", kDigitCapacity10), NumberTextError);
  EXPECT_THROW(ops().FromText("1e-99999999999999", kDigitCapacity10), NumberTextError);
}

struct IntoBaseCase {
  const char* text;
  int32_t baseCode;
  int32_t fractionDigits;
  const char* digits;
};

TEST_F(TextConversion, ConvertsIntoOtherBasesExactly) {
  // The rows come from a file that serves two tables. The macro around the include picks the set
  // for this one and is undefined again so that the later include gets just its own.
  const IntoBaseCase cases[] = {
#define TEXT_INTO_BASE
#include "text_conversion_cases.inc"
#undef TEXT_INTO_BASE
  };
  for (const IntoBaseCase& c : cases) {
    App().options.DigitRightTransform = c.fractionDigits;
    // In another base the three modes must agree, since the decimal exponent is always worked into
    // the digits.
    for (int32_t mode : {1, 2, 3}) {
      App().options.mantissaType = mode;
      EXPECT_EQ(Read(c.text, c.baseCode), c.digits) << c.text << " base code " << c.baseCode;
    }
  }
}

TEST_F(TextConversion, ADecimalExponentCountsPowersOfTenInEveryBase) {
  // The exponent is applied to the decimal value: 1e2 is 100 (hex 64), not 16^2.
  for (int32_t mode : {1, 2, 3}) {
    App().options.mantissaType = mode;
    // 100 = 6 * 16 + 4.
    EXPECT_EQ(Read("1e2", kDigitCapacity16), "64");
    EXPECT_EQ(Read("1e2", kDigitCapacity256), "[100]");
    EXPECT_EQ(ops().ToText(ops().FromText("1e150", kDigitCapacity16).get()), "1" + std::string(150, '0'));
  }
}

TEST_F(TextConversion, FractionDigitCountFollowsTheTransformSettings) {
  // With this option on, the count follows the text and not DigitRightTransform.
  App().options.TransformAsOptionExact = true;
  // (decimal fraction digits × 10) / base + 1
  EXPECT_EQ(Read("0.1", kDigitCapacity16), ".1");
  // Three decimal digits give 3 * 10 / 16 + 1 = 2 hex digits. 0.123 * 16 = 1.968 gives the 1, and
  // .968 * 16 = 15.488 gives the F; the rest is cut off.
  EXPECT_EQ(Read("0.123", kDigitCapacity16), ".1F");
  EXPECT_EQ(Read("0.5", kDigitCapacity256), ".[128]");
  App().options.TransformAsOptionExact = false;
  App().options.DigitRightTransform = 0;
  // With no fraction digits allowed the .5 is dropped, not rounded up.
  EXPECT_EQ(Read("2.5", kDigitCapacity16), "2");
  App().options.DigitRightTransform = 3;
  EXPECT_EQ(Read("2.5", kDigitCapacity16), "2.800");  // trailing zeros are kept
  // A zero gets no fraction zeros, unlike the 2.800 above.
  EXPECT_EQ(Read("0", kDigitCapacity16), "~");
  EXPECT_EQ(Read("-0.0", kDigitCapacity16), "~");
}

struct WriteCase {
  const char* number;
  bool omitExponent;
  const char* text;
};

TEST_F(TextConversion, WritesDecimalNumbers) {
  // A plus sign is written before a positive exponent but not before 0, and a kept exponent of 0
  // still appears as E0. Zeros moved out of a small fraction are added to the number's own
  // exponent: in .00000000123^2 that is -8 + 2, hence E-6.
  const WriteCase cases[] = {
      {"-12.5", false, "-12.5"},
      {".25", false, "0.25"},
      {"-.25", false, "-0.25"},
      {"0.25", false, "0.25"},
      {"~", false, "0"},
      {"", false, "0"},
      {"12.000", false, "12.000"},
      {"7^-3", false, "7E-3"},
      {"7^-3", true, "7"},
      {"7^4", false, "7E+4"},
      {"7^0", false, "7E0"},
      {"7^^400", false, "7E+400"},
      {"7^^-5", false, "7E-5"},
      {"7^^0", false, "7E0"},
      {"-1.5^^123456789012345678901234567890", false, "-1.5E+123456789012345678901234567890"},
      {".0000001", false, "0.0000001"},     // seven leading zeros: plain
      {".000000001", false, "0.1E-8"},      // eight: exponent form
      {".000000001", true, "0.000000001"},  // no exponent is written, so none is made
      {".00000000123^2", false, "0.123E-6"},
  };
  for (const WriteCase& c : cases) {
    const auto number = Num(c.number);
    EXPECT_EQ(ops().ToText(number.get(), c.omitExponent), c.text) << c.number;
  }
}

TEST_F(TextConversion, WritingNeverChangesTheNumber) {
  const auto number = Num(".000000001");
  EXPECT_EQ(ops().ToText(number.get()), "0.1E-8");
  EXPECT_EQ(Layout(number), ".000000001");
  // The exponent form is made for the text alone, so the record must still have no exponent
  // afterwards.
  EXPECT_EQ(number->mantissaType, __mantissaNone);
  const auto hex = Num("1.8^2", kDigitCapacity16);
  // 1.8 moved two hex places is 180, that is 256 + 8 * 16 = 384.
  EXPECT_EQ(ops().ToText(hex.get()), "384");
  EXPECT_EQ(Layout(hex), "1.8^2");
}

// Each row names the division precision it was worked out for, because the loop sets DivExact from
// it.
struct OutOfBaseCase {
  const char* digits;
  int32_t baseCode;
  int32_t divExact;
  const char* text;
};

TEST_F(TextConversion, WritesOtherBasesInDecimal) {
  const OutOfBaseCase cases[] = {
#define TEXT_OUT_OF_BASE
#include "text_conversion_cases.inc"
#undef TEXT_OUT_OF_BASE
  };
  for (const OutOfBaseCase& c : cases) {
    App().options.DivExact = c.divExact;
    EXPECT_EQ(ops().ToText(Num(c.digits, c.baseCode).get()), c.text) << c.digits;
  }
}

// A kept exponent moves by places of the number's own base, unlike the decimal exponent of a text,
// which counts powers of ten.
TEST_F(TextConversion, ExponentOfAnotherBaseIsFoldedIntoTheDecimalDigits) {
  // The exponent counts places of the number's own base.
  EXPECT_EQ(ops().ToText(Num("1^2", kDigitCapacity16).get()), "256");
  // One hex place to the right is 1 / 16 = 0.0625.
  EXPECT_EQ(ops().ToText(Num("1^-1", kDigitCapacity16).get()), "0.0625");
  // Two places in base 256 are a factor of 65536, and -3 * 65536 = -196608.
  EXPECT_EQ(ops().ToText(Num("-3^^2", kDigitCapacity256).get()), "-196608");
  EXPECT_EQ(ops().ToText(Num("~", kDigitCapacity16).get()), "0");
  // Too far to move into digits: the exponent stays written as it is.
  EXPECT_EQ(ops().ToText(Num("1^^123456789012", kDigitCapacity16).get()), "1E+123456789012");
}

TEST_F(TextConversion, TextsSurviveARoundTrip) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 30);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> leadingZeros(0, 7);
  App().options.mantissaType = __mantissaNone;
  for (int i = 0; i < 1000; ++i) {
    std::string integer;
    const int integerLength = length(random);
    for (int k = 0; k < integerLength; ++k) integer += static_cast<char>('0' + digit(random));
    // Reading drops leading zeros, so they are removed here; otherwise a correct round trip would
    // not give the same text.
    integer.erase(0, integer.find_first_not_of('0') == std::string::npos ? integer.size()
                                                                           : integer.find_first_not_of('0'));
    // Zeros are put in front of the fraction when there is no integer part, to cover small
    // numbers.
    std::string fraction = integer.empty() ? std::string(leadingZeros(random), '0') : "";
    const int fractionLength = length(random);
    for (int k = 0; k < fractionLength; ++k) fraction += static_cast<char>('0' + digit(random));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text = (integer.empty() ? "0" : integer) + (fraction.empty() ? "" : "." + fraction);
    // Every second text is negative. Zero is left out because -0 comes back as 0.
    if (text != "0" && i % 2 == 1) text = "-" + text;
    EXPECT_EQ(ops().ToText(ops().FromText(text.c_str(), kDigitCapacity10).get()), text);
    // Fractions are kept out of this part, as most decimal fractions have no finite form in these
    // bases.
    if (fraction.empty()) {
      // Whole numbers also survive a trip through every other base.
      for (int32_t code : {kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536}) {
        EXPECT_EQ(ops().ToText(ops().FromText(text.c_str(), code).get()), text) << code;
      }
    }
  }
}

TEST_F(TextConversion, DoublesBecomeTheirFortyDigitText) {
  // Goldens: Python's decimal, Decimal(x) rounded to 40 significant digits.
  App().options.mantissaType = __mantissaNone;
  EXPECT_EQ(Layout(ops().FromDouble(-1.5)), "-1.5");
  // The double nearest to 0.1 is slightly larger, and the forty digits show it.
  EXPECT_EQ(Layout(ops().FromDouble(0.1)), ".1000000000000000055511151231257827021182");
  EXPECT_EQ(Layout(ops().FromDouble(0.0)), "~");
  // The sign of a negative zero is lost, since zero has one form.
  EXPECT_EQ(Layout(ops().FromDouble(-0.0)), "~");
  // Forty digits and 261 zeros make the 301 digits of 1e300.
  const std::string e300 = "1000000000000000052504760255204420248704" + std::string(261, '0');
  EXPECT_EQ(Layout(ops().FromDouble(1e300)), e300);
  EXPECT_EQ(Layout(ops().FromDouble(1e-5)), ".00001000000000000000081803053914031309545862");
  App().options.mantissaType = __mantissaNormal;
  // In this mode the same forty digits stay as a mantissa and the 300 is kept beside them.
  EXPECT_EQ(Layout(ops().FromDouble(1e300)), "1.000000000000000052504760255204420248704^300");
  App().options.mantissaType = __mantissaNone;
  library_.DigitCapacity = kDigitCapacity16;
  EXPECT_EQ(Layout(ops().FromDouble(255.5)), "FF.8000");
  EXPECT_THROW(ops().FromDouble(std::numeric_limits<double>::infinity()), std::domain_error);
  EXPECT_THROW(ops().FromDouble(std::nan("")), std::domain_error);
}

TEST_F(TextConversion, NumbersBecomeTheNearestDouble) {
  App().options.mantissaType = __mantissaNone;
  EXPECT_EQ(ops().ToDouble(Num("1.5").get()), 1.5);
  EXPECT_EQ(ops().ToDouble(Num(".1").get()), 0.1);
  EXPECT_EQ(ops().ToDouble(Num("-7^-3").get()), -0.007);
  EXPECT_EQ(ops().ToDouble(Num(".000000001").get()), 1e-9);
  EXPECT_EQ(ops().ToDouble(Num("~").get()), 0.0);
  EXPECT_EQ(ops().ToDouble(Num(".8", kDigitCapacity16).get()), 0.5);
  const double infinity = std::numeric_limits<double>::infinity();
  // Values beyond the range of a double become an infinity with the number's sign, not an error.
  EXPECT_EQ(ops().ToDouble(ops().FromText("1.5e400", kDigitCapacity10).get()), infinity);
  EXPECT_EQ(ops().ToDouble(ops().FromText("-1.5e400", kDigitCapacity10).get()), -infinity);
  EXPECT_EQ(ops().ToDouble(Num("2^^99999999999999999999").get()), infinity);
  const double tiny = ops().ToDouble(ops().FromText("-1e-400", kDigitCapacity10).get());
  EXPECT_EQ(tiny, 0.0);
  // -0.0 == 0.0 holds in C++, so the sign of the vanished value needs a check of its own.
  EXPECT_TRUE(std::signbit(tiny));
  EXPECT_EQ(ops().ToDouble(Num("1^^-99999999999999999999").get()), 0.0);
}

TEST_F(TextConversion, ConversionsIgnoreTheCLocale) {
  // The text returned by setlocale may be overwritten by the next call, so it is copied into a
  // string first.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  // The same locale is named differently from system to system; the first one installed is taken.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) GTEST_SKIP() << "no German locale installed";
  App().options.mantissaType = __mantissaNone;
  // A German locale writes a decimal comma, so any step that went through locale-aware C functions
  // would show up here.
  EXPECT_EQ(Layout(ops().FromDouble(2.5)), "2.5");
  EXPECT_EQ(ops().ToDouble(Num("2.5").get()), 2.5);
  EXPECT_EQ(ops().ToText(ops().FromText("1.25e1", kDigitCapacity10).get()), "12.5");
  // The locale applies to the whole process and must be put back for later tests.
  std::setlocale(LC_ALL, before.c_str());
}

TEST_F(TextConversion, ExactFractionsKeepTheirPartsAndSign) {
  struct Case {
    int32_t whole, numerator, denominator, sign;
    int32_t baseCode;
    const char* digits;
    const char* fraction;
  };
  // A whole part of 0 beside a real fraction has no digits but keeps its sign, so its layout is
  // empty, while a true zero is ~.
  const Case cases[] = {
      {2, 3, 4, -1, kDigitCapacity10, "-2", "3/4"},
      {0, 1, 3, 1, kDigitCapacity10, "", "1/3"},
      {255, 1, 2, 1, kDigitCapacity16, "FF", "1/2"},
      {2147483647, 0, 1, 1, kDigitCapacity65536, "[32767][65535]", "0/1"},
      {0, 0, 0, 0, kDigitCapacity10, "~", "0/1"},
      {7, 0, 0, 1, kDigitCapacity10, "7", "0/1"},  // no fractional part: never a denominator of 0
  };
  for (const Case& c : cases) {
    // FromIntFraction has no base argument, so the library's base is set for each row.
    library_.DigitCapacity = c.baseCode;
    IntFraction fraction;
    fraction.whole = c.whole;
    fraction.numerator = c.numerator;
    fraction.denominator = c.denominator;
    fraction.sign = c.sign;
    const auto number = ops().FromIntFraction(&fraction);
    EXPECT_EQ(Layout(number), c.digits) << c.digits;
    EXPECT_EQ(number->DigitCapacity, c.baseCode);
    EXPECT_EQ(number->mantissaType, __mantissaNone);
    ASSERT_EQ(number->ownsFraction, 1);
    ASSERT_TRUE(number->fraction);
    EXPECT_EQ(number->fraction->numerator + "/" + number->fraction->denominator, c.fraction);
    // The stored lengths must match the texts, since they are kept as separate fields.
    EXPECT_EQ(number->fraction->numeratorLength, number->fraction->numerator.size());
    EXPECT_EQ(number->fraction->denominatorLength, number->fraction->denominator.size());
  }
  EXPECT_THROW(ops().FromIntFraction(nullptr), std::bad_alloc);
}

TEST_F(TextConversion, NullArgumentsAreAllocationFailures) {
  // FromText also takes a string object, so the cast names the overload for a character pointer.
  EXPECT_THROW(ops().FromText(static_cast<const char*>(nullptr), kDigitCapacity10), std::bad_alloc);
  EXPECT_THROW(ops().ToText(nullptr), std::bad_alloc);
  EXPECT_THROW(ops().ToDouble(nullptr), std::bad_alloc);
  EXPECT_THROW(ops().FromText("1", kDigitCapacityNoBase), DigitBaseError);
}

}  // namespace
}  // namespace orbenta::test
