/*
 * Checks the conversions between numbers and text: doubles with 40 significant digits or in their
 * shortest form, 32-bit integers, reading of leading integers and short doubles, and writing
 * exponent forms out in full. Most tests walk a table of inputs and exact expected texts, so a
 * change of even one character shows up. The last test repeats some conversions under a locale
 * with a decimal comma, since the texts have to be the same everywhere.
 */
#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace orbenta {
namespace {

struct DoubleCase {
  double value;
  const char* text;
};

const DoubleCase kDoubleCases[] = {
#include "runtime/double_text_cases.inc"
};

// Forty digits are an upper limit, not a fixed width: trailing zeros are dropped, so 0.5 stays
// "0.5" and -40.0 has no decimal point.
TEST(NumberText, DoublesAreWrittenWithFortySignificantDigits) {
  for (const DoubleCase& c : kDoubleCases) {
    EXPECT_EQ(DoubleToAnsiText(c.value), c.text) << c.text;
  }
  EXPECT_EQ(DoubleToText(0.5), u"0.5");
  EXPECT_EQ(DoubleToText(-40.0), u"-40");
}

TEST(NumberText, InfinitiesAndNaNsUseTheClassicMarkers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(DoubleToAnsiText(inf), "1.#INF");
  EXPECT_EQ(DoubleToAnsiText(-inf), "-1.#INF");
  EXPECT_EQ(DoubleToAnsiText(nan), "1.#QNAN");
  // The sign bit alone selects between the two NaN markers.
  EXPECT_EQ(DoubleToAnsiText(-nan), "-1.#IND");
  // Callers redo an overflowing double operation when the text holds "#INF"; a NaN must not.
  EXPECT_NE(DoubleToAnsiText(-inf).find("#INF"), std::string::npos);
  // Sets the sign bit explicitly, so the negative marker is tested without relying on unary minus.
  EXPECT_EQ(DoubleToAnsiText(std::copysign(nan, -1.0)).find("#INF"), std::string::npos);
  EXPECT_EQ(DoubleToText(inf), u"1.#INF");
}

TEST(NumberText, ShortestTextsReadBackToTheSameDouble) {
  const DoubleCase cases[] = {
      {0.01, "0.01"},   {0.1, "0.1"},     {-40.0, "-40"},  {7.648351650648621, "7.648351650648621"},
      {1e-05, "1e-05"}, {1e22, "1e+22"},  {0.0, "0"},      {-2.5, "-2.5"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(ShortestDoubleAnsiText(c.value), c.text) << c.text;
  // Every text reads back to the very same double, also for values with many digits.
  for (const double value : {0.1 + 0.2, 1.0 / 3.0, 6.02214076e23, -4.9e-324, 1.7976931348623157e308}) {
    const std::string text = ShortestDoubleAnsiText(value);
    double back = 0.0;
    // from_chars ignores the locale, so the reading side cannot hide or cause a difference.
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, value) << text;
    // The longest form has a sign, 17 digits, a point and an exponent such as e+308: 1 + 17 + 1 +
    // 5 = 24 characters.
    EXPECT_LE(text.size(), 24u) << text;
  }
  EXPECT_EQ(ShortestDoubleText(std::numeric_limits<double>::infinity()), u"1.#INF");
  EXPECT_EQ(ShortestDoubleText(0.01), u"0.01");
}

TEST(NumberText, IntegersAreWrittenInDecimal) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // INT_MIN is included because its magnitude, 2147483648, does not fit into an int32_t, so
  // negating it first would overflow.
  const Case cases[] = {{0, "0"}, {-5, "-5"}, {123456, "123456"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntToAnsiText(c.value), c.text);
    // Starts with contents to show that the text replaces them instead of being appended.
    std::string buffer = "old";
    EXPECT_TRUE(IntToAnsiTextInto(c.value, buffer));
    EXPECT_EQ(buffer, c.text);
  }
  EXPECT_EQ(IntToText(-17), u"-17");
}

// Both functions skip white space, take one sign and stop at the first character that is no digit.
// They differ only on overflow: 2147483648 is held at INT32_MAX by one and gives no value in the
// other. A text without a number is 0 in both, so nullopt means "out of range" and not "no
// number".
TEST(NumberText, LeadingIntsAreReadAsAtoiReadsThemAndNeverOverflow) {
  struct Case {
    const char* text;
    int32_t held;                   // LeadingInt
    std::optional<int32_t> exact;   // LeadingIntInRange
  };
  const Case cases[] = {
      {"", 0, 0},
      {"42", 42, 42},
      {" \t\n\v\f\r-7x", -7, -7},
      {"+5", 5, 5},
      {"--5", 0, 0},
      {"a1", 0, 0},
      {"1 2", 1, 1},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"2147483648", INT32_MAX, std::nullopt},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"-2147483649", INT32_MIN, std::nullopt},
      {"000000000000000000012", 12, 12},
      {"99999999999999999999999999", INT32_MAX, std::nullopt},
      {"-99999999999999999999999999", INT32_MIN, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeadingInt(c.text), c.held);
    EXPECT_EQ(LeadingIntInRange(c.text), c.exact);
  }
}

// An empty result sends a number to other handling and does not mean that the text is invalid:
// "abc" reads as 0. Length and exponent decide first, so "1e306" is turned away although a double
// could hold it. "99999e305" passes both limits with nine characters and fails only because
// 9.9999e309 exceeds the double range.
TEST(NumberText, ShortTextsReadAsDoublesAndOthersAsExtremeNumbers) {
  struct Case {
    const char* text;
    std::optional<double> value;  // none: an extreme number
  };
  const Case cases[] = {
      {"3.1415926", 3.1415926},   // nine characters
      {"3.14159265", std::nullopt},  // ten
      {" -2.5", -2.5},
      {"1e305", 1e305},
      {"1e306", std::nullopt},    // the exponent limit
      {"1e-306", std::nullopt},
      {"99999e305", std::nullopt},  // short, but beyond the double range
      {"1e-305", 1e-305},
      {"1E5e2", 1e5},             // two exponent marks: no exponent counts
      {"abc", 0.0},
      {"--5", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortNumberTextValue(c.text), c.value);
  }
}

// The exponent moves the decimal point through the digits: "12.5E-1" moves it one place left to
// "1.25", and "1.5E3" moves it three places right and fills up with zeros to "1500". A point with
// nothing after it is dropped, and an exponent without digits, as in "5E", counts as 0.
TEST(NumberText, ExponentTextsAreWrittenOutInFull) {
  struct Case {
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {"1.5E3", "1500"},     {"1.25E1", "12.5"},    {"1.5E1", "15"},        {"2E3", "2000"},
      {"1.5E-2", "0.015"},   {"12.5E-1", "1.25"},   {"1.5E-1", "0.15"},     {"-1.5E-2", "-0.015"},
      {"6.25e-02", "0.0625"}, {"12.5", "12.5"},     {"3E0", "3"},           {"123E-2", "1.23"},
      {"-12E-1", "-1.2"},    {"1.2345E2", "123.45"}, {"5E", "5"},           {"1.5E+2", "150"},
      {"7Eabc", "7"},        {".5E1", "5"},         {"-2.5E-3", "-0.0025"}, {"1E2E1", "1000000000000000000000"},
  };
  for (const Case& c : cases) {
    // With kMantissaNone the exponent is already worked into the text, so the output string has to
    // stay as it was.
    std::string exponent = "untouched";
    EXPECT_EQ(ExpandExponentText(c.text, &exponent, kMantissaNone), c.expanded) << c.text;
    EXPECT_EQ(exponent, "untouched") << c.text;
  }
}

// For these types the result is the mantissa alone, and the exponent goes to the caller's string
// without a leading "E". The string is written only if the text has an exponent, so a caller that
// reuses it has to clear it first.
TEST(NumberText, OtherMantissaTypesHandBackTheExponent) {
  std::string exponent;
  EXPECT_EQ(ExpandExponentText("1.5E3", &exponent, 2), "1.5");
  EXPECT_EQ(exponent, "3");
  exponent.clear();
  EXPECT_EQ(ExpandExponentText("-2e-7", &exponent, 3), "-2");
  EXPECT_EQ(exponent, "-7");
  // The exponent string is optional; a caller that needs just the mantissa passes null.
  EXPECT_EQ(ExpandExponentText("1.5E3", nullptr, 2), "1.5");
  exponent = "untouched";
  EXPECT_EQ(ExpandExponentText("42", &exponent, 2), "42");
  EXPECT_EQ(exponent, "untouched");
}

TEST(NumberText, HugeExponentsStayInExponentForm) {
  // Writing these out would take gigabytes.
  for (const char* text : {"1E2000000000", "1E-2000000000", "1E99999999999999999999", "-3.5e1000001"}) {
    // These come back unchanged, including one exponent too long for a 64-bit integer and one just
    // a single step above the limit of 1,000,000.
    EXPECT_EQ(ExpandExponentText(text, nullptr, kMantissaNone), text);
  }
  // The largest exponent still written out.
  const std::string longest = ExpandExponentText("1E1000000", nullptr, kMantissaNone);
  // The digit 1 followed by 1,000,000 zeros.
  EXPECT_EQ(longest.size(), 1000001u);
  EXPECT_EQ(longest.substr(0, 3), "100");
}

TEST(NumberText, NumberTextsDoNotDependOnTheLocale) {
  const char* german[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
  // Copied into a string, because the buffer that setlocale returns may be overwritten by the
  // calls that follow.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  for (const char* name : german) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) {
    GTEST_SKIP() << "no German locale installed";
  }
  // Makes sure the locale really uses a comma; otherwise the checks below would pass without
  // proving anything.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  EXPECT_EQ(DoubleToAnsiText(0.5), "0.5");
  EXPECT_EQ(DoubleToAnsiText(1234567.25), "1234567.25");
  EXPECT_EQ(DoubleToAnsiText(1e40), "1.000000000000000030378602842700366689075e+40");
  EXPECT_EQ(IntToAnsiText(-1234567), "-1234567");
  EXPECT_EQ(ExpandExponentText("1.5E-2", nullptr, kMantissaNone), "0.015");
  // The locale belongs to the whole process, so later tests would otherwise run under the German
  // one.
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace orbenta
