/*
 * Exercises the logical, bitwise and assignment operators of XNumber over integers of several
 * widths, doubles, fractions and extreme numbers. The logical operators answer a bool and accept
 * constant operands. The bitwise & and | instead write their outcome into the left operand, so
 * those tests use them as bare statements and then describe the same variable. An assignment
 * replaces kind and value together. Bitwise operators and assignments obey the stop flag, which
 * one test raises and clears again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "number/operation_test_support.h"

namespace orbenta::test {
namespace {

class LogicOperators : public OperationTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each number meets a known true and a known false on either side, so its own truth shows through:
// x && yes and x || no must both equal the truth of x. 4294967296 has 32 zero low bits and is true
// only if the full 64-bit width is read.
TEST_F(LogicOperators, TruthOfEveryKind) {
  struct Case {
    XNumber number;
    bool truth;
  };
  Case cases[] = {
      {IntegerOf(kIntTypeInt, 0), false},
      {IntegerOf(kIntTypeInt, -3), true},
      {IntegerOf(kIntTypeInt64, 4294967296), true},
      {IntegerOf(kIntTypeUInt64, 0), false},
      {DoubleOf(0.0), false},
      {DoubleOf(-0.0), false},
      {DoubleOf(kNaN), true},
      {DoubleOf(1e-300), true},
      {FractionOf(3, 0, 0, 1), true},
      {FractionOf(0, 1, 2, -1), true},
      {FractionOf(0, 0, 1, 0), false},
      {ExtremeOf("~"), false},
      {ExtremeOf("0.00"), false},
      {ExtremeOf("0.001"), true},
  };
  const XNumber yes = IntegerOf(kIntTypeInt, 1);
  const XNumber no = IntegerOf(kIntTypeInt, 0);
  for (const Case& c : cases) {
    const std::string what = Describe(c.number);
    EXPECT_EQ(c.number && yes, c.truth) << what;
    EXPECT_EQ(yes && c.number, c.truth) << what;
    EXPECT_EQ(c.number || no, c.truth) << what;
    EXPECT_EQ(no || c.number, c.truth) << what;
    EXPECT_TRUE(c.number || yes) << what;
    EXPECT_FALSE(c.number && no) << what;
    EXPECT_EQ(!c.number, !c.truth) << what;
  }
}

TEST_F(LogicOperators, RawRightOperandsAndTexts) {
  const XNumber two = IntegerOf(kIntTypeInt, 2);
  IntFraction half;
  half.numerator = 1;
  half.denominator = 2;
  half.sign = 1;
  const IntFraction zero;
  EXPECT_TRUE(two && half);
  EXPECT_FALSE(two && zero);
  EXPECT_TRUE(two && *Num("0.5"));
  EXPECT_FALSE(two && *Num("~"));
  EXPECT_TRUE(two && 3);
  EXPECT_FALSE(two && 0);
  EXPECT_TRUE(two && kNaN);
  EXPECT_FALSE(two && 0.0);
  EXPECT_TRUE(two && "");  // an empty text is true
  EXPECT_FALSE(two && static_cast<const char*>(nullptr));
  const XNumber none = IntegerOf(kIntTypeInt, 0);
  EXPECT_TRUE(none || "x");
  EXPECT_FALSE(none || static_cast<const char*>(nullptr));
  EXPECT_TRUE(none || half);
  EXPECT_FALSE(none || 0.0);
}

// Both operators answer false for such a number even beside a true operand, so odd || one is
// false. The operators therefore cannot be rewritten into each other by negating operands.
TEST_F(LogicOperators, NumbersOfAnUnknownKindAreNeitherTrueNorFalse) {
  XNumber odd = IntegerOf(kIntTypeInt, 1);
  odd.kind = static_cast<XNumberType>(9);
  const XNumber one = IntegerOf(kIntTypeInt, 1);
  EXPECT_FALSE(odd && one);
  EXPECT_FALSE(one && odd);
  EXPECT_FALSE(odd || one);
  EXPECT_FALSE(one || odd);
  EXPECT_FALSE(odd || 1);
}

TEST_F(LogicOperators, BitwiseOperatorsByKind) {
  XNumber a = IntegerOf(kIntTypeInt, 7);
  // The double is cut to 2 first, and 7 & 2 is 2. The left operand keeps its kind, as the double
  // 6.7 below does: 6 | 1 is stored as the double 7.
  a & 2.9;
  EXPECT_EQ(Describe(a), "int:2");

  XNumber b = DoubleOf(6.7);
  b | 1;
  EXPECT_EQ(Describe(b), "double:7");

  XNumber c = IntegerOf(kIntTypeInt, 0);
  // Where char is signed, 0xE9 is 233 - 256 = -23. Widening extends the sign, so the unsigned int
  // below becomes 4294967296 - 23 = 4294967273.
  const char e9 = static_cast<char>(0xE9);
  c | e9;
  EXPECT_EQ(Describe(c), "int:-23");

  XNumber d = IntegerOf(kIntTypeUInt, 0);
  d | e9;
  EXPECT_EQ(Describe(d), "uint:4294967273");

  XNumber e = IntegerOf(kIntTypeInt64, 4294967296);
  e & 1;
  EXPECT_EQ(Describe(e), "int64:0");

  XNumber f = IntegerOf(kIntTypeUInt64, 18446744073709551615ull);
  // The int -2 is sign-extended to 64 bits, so only the lowest bit is cleared.
  f & -2;
  EXPECT_EQ(Describe(f), "uint64:18446744073709551614");

  IntFraction tenAndAHalf;
  tenAndAHalf.whole = 10;
  tenAndAHalf.numerator = 1;
  tenAndAHalf.denominator = 2;
  tenAndAHalf.sign = 1;
  XNumber g = DoubleOf(12.9);
  // Both sides lose their fractional parts: 12 & 10 is 8, and 12 | 10 further down is 14.
  g & tenAndAHalf;
  EXPECT_EQ(Describe(g), "double:8");

  XNumber h = IntegerOf(kIntTypeInt, 12);
  h | tenAndAHalf;
  EXPECT_EQ(Describe(h), "int:14");

  XNumber fraction = FractionOf(3, 1, 4, 1);
  IntFraction other;
  other.whole = 6;
  other.numerator = 3;
  other.denominator = 5;
  other.sign = -1;
  // The expected parts agree with a bitwise and of each pair: 3 & 6 = 2, 1 & 3 = 1, 4 & 5 = 4 and
  // 1 & -1 = 1.
  fraction & other;
  EXPECT_EQ(Describe(fraction), "frac:2,1,4,1");
  fraction | 7;  // a fraction changes only with a fraction
  fraction & 0.0;
  EXPECT_EQ(Describe(fraction), "frac:2,1,4,1");

  XNumber extreme = ExtremeOf("12");
  extreme & 5;
  extreme | *Num("3");
  extreme | IntegerOf(kIntTypeInt, 1);
  EXPECT_EQ(Describe(extreme), "ext:12");
  XNumber i = IntegerOf(kIntTypeInt, 12);
  // An extreme number on either side leaves the left operand alone; on plain integers 12 & 3 would
  // have given 0.
  i & *Num("3");
  i | ExtremeOf("1");
  EXPECT_EQ(Describe(i), "int:12");
}

TEST_F(LogicOperators, BitwiseWithANumberGoesByItsKind) {
  XNumber a = IntegerOf(kIntTypeInt, 6);
  a | IntegerOf(kIntTypeInt64, 4294967297);  // its int: 1
  EXPECT_EQ(Describe(a), "int:7");
  a & DoubleOf(3.99);
  EXPECT_EQ(Describe(a), "int:3");
  a | FractionOf(4, 1, 2, 1);
  EXPECT_EQ(Describe(a), "int:7");
  XNumber self = IntegerOf(kIntTypeInt, 5);
  self & self;
  EXPECT_EQ(Describe(self), "int:5");
}

TEST_F(LogicOperators, WhileStoppedBitwiseOperatorsAndAssignmentsChangeNothing) {
  XNumber a = IntegerOf(kIntTypeInt, 6);
  // Each statement up to the reset would, taken alone, turn the 6 into something else.
  SetStopped(true);
  a | 1;
  a & 0.0;
  a = 5;
  a = 2.5;
  a = "123";
  a = 7u;
  a = XLong{8};
  a = uint64_t{9};
  a = IntegerOf(kIntTypeInt, 10);
  a = *Num("11");
  SetStopped(false);
  EXPECT_EQ(Describe(a), "int:6");
}

TEST_F(LogicOperators, Assignments) {
  XNumber a;
  a = 5;
  EXPECT_EQ(Describe(a), "int:5");
  a = 2.5;
  EXPECT_EQ(Describe(a), "double:2.5");
  a = "1234567890";
  EXPECT_EQ(Describe(a), "ext:1234567890");
  a = *Num("-7.25");
  EXPECT_EQ(Describe(a), "ext:-7.25");
  IntFraction third;
  third.numerator = 1;
  third.denominator = 3;
  third.sign = 1;
  a = third;
  EXPECT_EQ(Describe(a), "frac:0,1,3,1");
  const XNumber wide = IntegerOf(kIntTypeInt64, 10000000000);
  a = wide;
  EXPECT_EQ(Describe(a), "int64:10000000000");
  a = XLong{-3};
  EXPECT_EQ(Describe(a), "long:-3");
  a = XULong{4294967295u};
  EXPECT_EQ(Describe(a), "ulong:4294967295");
  a = uint64_t{4294967301};  // 2^32 + 5: the low 32 bits as an unsigned int
  EXPECT_EQ(Describe(a), "uint:5");
  // The value went into the 32-bit member only; the 64-bit one stays zero.
  EXPECT_EQ(a.ui64Number, 0u);
}

TEST_F(LogicOperators, ADirectAssignmentKeepsTheOldRecordOwnedUntilTheNextAssignment) {
  XNumber a = ExtremeOf("12.5");
  a = 3000000000u;
  EXPECT_EQ(Describe(a), "uint:3000000000");
  // A non-null xtNumber does not prove that the number is extreme: kind already says unsigned int
  // while the 12.5 is still held.
  ASSERT_NE(a.xtNumber, nullptr);
  EXPECT_EQ(Layout(*a.xtNumber), "12.5");
  a = 1;
  EXPECT_EQ(a.xtNumber, nullptr);
}

}  // namespace
}  // namespace orbenta::test
