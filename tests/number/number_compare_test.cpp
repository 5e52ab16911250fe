/*
 * Checks that XNumber values of every kind compare the same way by three routes: CompareNumber
 * with a numeric code, the C++ operators, and the typed functions that take the right operand in
 * its own raw form. The main test builds its operands from the entries of compare_cases.inc, and
 * each case there refers to two of them by index. The remaining tests pin down the results where
 * the kinds mix, the zero test, unknown codes, missing operands and the time while a run is
 * stopped.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "number/number_test_support.h"

namespace orbenta::test {
namespace {

// Both numbers are indexes into kCompareValues. The text needs six characters, '1' where the
// comparison holds; for 3 against 5 that is "010101": not equal, less, less or equal.
struct CompareCase {
  int left;
  int right;
  const char* holds;  // equal, not equal, greater, less, greater or equal, less or equal
};

#include "number/compare_cases.inc"

// The position k ties together kCodes, kCodeNames, the characters of holds and the switch in
// ByOperator, so a reordering must be made in all four. The position is not the code itself.
constexpr double kCodes[] = {XNumberCompare::kEqual,   XNumberCompare::kNotEqual,       XNumberCompare::kGreater,
                             XNumberCompare::kLess,    XNumberCompare::kGreaterOrEqual, XNumberCompare::kLessOrEqual};
constexpr const char* kCodeNames[] = {"==", "!=", ">", "<", ">=", "<="};

// The 128-bit result has room for both the lowest int64 and the highest uint64. Characters are not
// checked, and an empty text gives 0, which the fraction entries rely on.
__int128 ParseInteger(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  __int128 value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

double ParseDouble(std::string_view text) {
  double value = 0.0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a valid beginning, so "1.5x" would read as 1.5 with no error code;
  // comparing the end pointer catches the rest. The failure is recorded without stopping the test.
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) ADD_FAILURE() << "bad double " << text;
  return value;
}

// A number from the notation of compare_cases.inc.
std::unique_ptr<XNumber> NumberFromEntry(std::string_view entry) {
  // An entry has the form kind:text. Without a colon, npos + 1 wraps to 0, so kind and text are
  // both the whole entry, which then normally ends in the extreme branch.
  const size_t colon = entry.find(':');
  const std::string_view kind = entry.substr(0, colon);
  const std::string_view text = entry.substr(colon + 1);
  auto number = std::make_unique<XNumber>();
  static const std::pair<std::string_view, int32_t> kWidths[] = {
      {"int", kIntTypeInt},     {"uint", kIntTypeUInt},   {"long", kIntTypeLong},
      {"ulong", kIntTypeULong}, {"i64", kIntTypeInt64}, {"u64", kIntTypeUInt64}};
  for (const auto& [name, type] : kWidths) {
    if (kind == name) {
      *number = IntegerOf(type, ParseInteger(text));
      number->intType = type;
      return number;
    }
  }
  if (kind == "dbl") {
    *number = DoubleOf(ParseDouble(text));
  } else if (kind == "frac") {
    // The parts are whole, numerator, denominator and sign, so "2,3,4,1" is 2 3/4. Parts left out
    // at the end stay 0.
    int32_t parts[4] = {};
    std::string_view rest = text;
    for (int32_t& part : parts) {
      const size_t comma = rest.find(',');
      part = static_cast<int32_t>(ParseInteger(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    *number = FractionOf(parts[0], parts[1], parts[2], parts[3]);
  } else {
    *number = ExtremeOf(text);
  }
  return number;
}

// Takes the position in kCodes, from 0 to 5, and not a comparison code.
bool ByOperator(const XNumber& left, const XNumber& right, int code) {
  switch (code) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return left > right;
    case 3:
      return left < right;
    case 4:
      return left >= right;
    default:
      return left <= right;
  }
}

// The same comparison with the right value given in its own type.
bool ByRawRightOperand(const XNumber& left, const XNumber& right, double code) {
  // The integer case hands over only iNumber, so it is right just for numbers of int width; the
  // caller has to check that first.
  switch (right.kind) {
    case __xnIntNumber:
      return XNumber::CompareWithInt(left, right.iNumber, code);
    case __xnDoubleNumber:
      return XNumber::CompareWithDouble(left, right.fNumber, code);
    case __xnIntFraction:
      return XNumber::CompareWithFraction(left, right.fraction.get(), code);
    default:
      return XNumber::CompareWithExtNumber(left, right.xtNumber.get(), code);
  }
}

class NumberComparison : public NumberTest {};

TEST_F(NumberComparison, EveryCodeAcrossEveryPairOfKindsAndWidths) {
  std::vector<std::unique_ptr<XNumber>> values;
  for (const char* entry : kCompareValues) values.push_back(NumberFromEntry(entry));
  for (const CompareCase& c : kCompareCases) {
    const XNumber& left = *values[static_cast<size_t>(c.left)];
    const XNumber& right = *values[static_cast<size_t>(c.right)];
    // An integer of another width would lose its type as a raw int, so only the two other routes
    // are tested for it.
    const bool rawRight = right.kind != __xnIntNumber || right.intType == kIntTypeInt;
    for (int k = 0; k < 6; ++k) {
      const bool expected = c.holds[k] == '1';
      const std::string what =
          std::string(kCompareValues[c.left]) + " " + kCodeNames[k] + " " + kCompareValues[c.right];
      EXPECT_EQ(XNumber::CompareNumber(&left, &right, kArgXNumber, kCodes[k], true), expected) << what;
      EXPECT_EQ(ByOperator(left, right, k), expected) << what << " (operator)";
      if (rawRight) {
        EXPECT_EQ(ByRawRightOperand(left, right, kCodes[k]), expected) << what << " (raw right)";
      }
    }
  }
}

TEST_F(NumberComparison, FractionsAndExtremeNumbersCompareByValue) {
  const XNumber half = FractionOf(0, 1, 2, 1);
  const XNumber threeTenths = ExtremeOf("0.3");
  EXPECT_TRUE(half > threeTenths);
  EXPECT_FALSE(half < threeTenths);
  EXPECT_TRUE(threeTenths < half);
  const XNumber twoAndThreeQuarters = FractionOf(2, 3, 4, 1);
  const XNumber two = ExtremeOf("2");
  // A comparison that dropped the fraction would see 2 on both sides.
  EXPECT_FALSE(twoAndThreeQuarters == two);
  EXPECT_TRUE(twoAndThreeQuarters > two);
  EXPECT_TRUE(ExtremeOf("2.75") == twoAndThreeQuarters);
  // An extreme number with an exponent, in another base.
  EXPECT_TRUE(ExtremeOf("8^-1", kDigitCapacity16) == half);  // 8 / 16
}

// The low 32 bits of 4294967296 are 0, so a comparison that narrowed the integer first would find
// it smaller than 1/2. The negative value would likewise become 0 and end up above -3 1/2.
TEST_F(NumberComparison, SixtyFourBitIntegersMeetFractionsWhole) {
  const XNumber wide = IntegerOf(kIntTypeInt64, 4294967296);
  EXPECT_TRUE(wide > FractionOf(0, 1, 2, 1));
  EXPECT_TRUE(IntegerOf(kIntTypeUInt64, 18446744073709551615ull) > FractionOf(2147483647, 0, 0, 1));
  EXPECT_TRUE(IntegerOf(kIntTypeInt64, -4294967296) < FractionOf(3, 1, 2, -1));
}

// The zero test has no right operand, hence the null pointer. It uses no tolerance, and 1^-400
// must count as nonzero although it would underflow to 0 as a double.
TEST_F(NumberComparison, ZeroTest) {
  struct Case {
    XNumber number;
    bool zero;
  };
  Case cases[] = {
      {IntegerOf(kIntTypeInt, 0), true},
      {IntegerOf(kIntTypeUInt64, 0), true},
      {IntegerOf(kIntTypeInt64, 4294967296), false},
      {DoubleOf(0.0), true},
      {DoubleOf(-0.0), true},
      {DoubleOf(std::numeric_limits<double>::quiet_NaN()), false},
      {DoubleOf(1e-300), false},
      {FractionOf(0, 0, 1, 0), true},
      {FractionOf(3, 0, 0, 1), false},
      {FractionOf(0, 1, 2, -1), false},
      {ExtremeOf("~"), true},
      {ExtremeOf("0.000"), true},
      {ExtremeOf(""), true},
      {ExtremeOf("3"), false},
      {ExtremeOf("1^-400"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XNumber::CompareNumber(&c.number, nullptr, kArgXNumber, XNumberCompare::kIsZero, false), c.zero)
        << c.number.Dump();
    EXPECT_EQ(!c.number, c.zero) << c.number.Dump();
  }
}

TEST_F(NumberComparison, UnknownCodesAnswerFalse) {
  const XNumber five = IntegerOf(kIntTypeInt, 5);
  const int32_t four = 4;
  EXPECT_FALSE(XNumber::CompareNumber(&five, &four, kArgInt, 7.0, false));
  EXPECT_FALSE(XNumber::CompareWithInt(five, 4, XNumberCompare::kIsZero));
  EXPECT_FALSE(XNumber::CompareWithDouble(five, 5.0, -3.0));
  // Codes are truncated toward zero: 1.9 is "greater", -0.5 "equal".
  EXPECT_TRUE(XNumber::CompareWithInt(five, 4, 1.9));
  EXPECT_FALSE(XNumber::CompareWithInt(five, 4, -0.5));
}

TEST_F(NumberComparison, MissingOperandsAreBadAllocations) {
  const XNumber five = IntegerOf(kIntTypeInt, 5);
  EXPECT_THROW(XNumber::CompareNumber(nullptr, &five, kArgXNumber, 0.0, true), std::bad_alloc);
  EXPECT_THROW(XNumber::CompareNumber(&five, nullptr, kArgXNumber, 0.0, true), std::bad_alloc);
  EXPECT_THROW(XNumber::CompareWithFraction(five, nullptr, 0.0), std::bad_alloc);
  EXPECT_THROW(XNumber::CompareWithExtNumber(five, nullptr, 0.0), std::bad_alloc);
  // The kind promises an extreme number but the pointer is empty; the operator must report this
  // just as the direct calls do.
  XNumber broken;
  broken.kind = __xnExtNumber;
  EXPECT_THROW((void)(broken == five), std::bad_alloc);
}

// A false answer means nothing while stopped: even one == one and !zero are false, so code must
// not derive one comparison by negating another.
TEST_F(NumberComparison, WhileStoppedComparisonsAndLogicalOperatorsAnswerFalse) {
  const XNumber one = IntegerOf(kIntTypeInt, 1);
  const XNumber two = IntegerOf(kIntTypeInt, 2);
  const XNumber zero;
  SetStopped(true);
  EXPECT_FALSE(one != two);
  EXPECT_FALSE(one < two);
  EXPECT_FALSE(one == one);
  EXPECT_FALSE(one != 2);
  EXPECT_FALSE(!zero);
  EXPECT_FALSE(one && two);
  EXPECT_FALSE(one || two);
  EXPECT_FALSE(one && "text");
  SetStopped(false);
  EXPECT_TRUE(one != two);
  EXPECT_TRUE(!zero);
}

}  // namespace
}  // namespace orbenta::test
