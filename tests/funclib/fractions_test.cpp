// Exact-fraction arithmetic: the four exact operations, the decimal value, the
// greatest common divisor, and exact fractions met by the long operations.

#include <gtest/gtest.h>

#include "funclib/funclib_test_support.h"

namespace orbenta::test {
namespace {

// Checks exact-fraction arithmetic by writing operands and results as texts such as "-2 3/4". Frac
// turns a text into a number that owns a numerator and a denominator, the library computes with
// it, and Text writes the answer back, leaving it to Layout when no exact fraction remains. An
// expected "1 1/2" therefore demands an exact result, and "7.5" a decimal one. The constructor
// sets five division digits, which the expected decimals count on unless a test sets another
// precision.
class ExactFractions : public ArithmeticTest {
 protected:
  ExactFractions() { App().options.DivExact = 5; }

  // "[-]whole n/d" or "[-]n/d" or "[-]whole": a number carrying an exact fraction.
  static std::unique_ptr<ExtNumber> Frac(const std::string& text) {
    std::string rest = text;
    int32_t sign = 1;
    if (!rest.empty() && rest[0] == '-') {
      sign = -1;
      rest.erase(0, 1);
    }
    std::string whole;
    std::string fraction = rest;
    if (const size_t blank = rest.find(' '); blank != std::string::npos) {
      whole = rest.substr(0, blank);
      fraction = rest.substr(blank + 1);
    } else if (rest.find('/') == std::string::npos) {
      // A bare whole still gets a fraction, 0/1, so Frac("2") enters the operations as an exact
      // operand, where Num("2") would be a plain one.
      whole = rest;
      fraction = "0/1";
    }
    // Without a whole part the number keeps no digits at all, which is the pure fraction the
    // short-cut test below needs. Num sees the whole without its minus, so the sign has to be set
    // afterwards; a zero such as "0/1" thus carries sign 1, not 0.
    auto number = whole.empty() ? std::make_unique<ExtNumber>() : Num(whole);
    number->sign = sign;
    const size_t slash = fraction.find('/');
    number->fraction = std::make_unique<ExtFraction>();
    number->fraction->numerator = fraction.substr(0, slash);
    number->fraction->denominator = fraction.substr(slash + 1);
    number->fraction->numeratorLength = number->fraction->numerator.size();
    number->fraction->denominatorLength = number->fraction->denominator.size();
    number->ownsFraction = 1;
    return number;
  }

  // The inverse of Frac; a number without exact fraction is written by Layout.
  static std::string Text(const std::unique_ptr<ExtNumber>& number) {
    if (!number) return "null";
    if (number->ownsFraction != 1 || !number->fraction) return Layout(number);
    std::string text = number->sign < 0 ? "-" : "";
    // Writes one character per digit, which suits digits 0 to 9 only. A pure fraction has no
    // digits here and gets no blank: "1/2", not " 1/2".
    for (uint64_t i = 0; i < number->LeftL(); ++i) text += static_cast<char>('0' + number->Left()[i].value);
    if (number->LeftL() > 0) text += ' ';
    return text + number->fraction->numerator + "/" + number->fraction->denominator;
  }
};

TEST_F(ExactFractions, ExactOperationsGiveAWholePartAndAReducedFraction) {
  struct Case {
    char operation;
    const char* a;
    const char* b;
    const char* result;
  };
  const Case cases[] = {
      {'+', "1/2", "1/3", "5/6"},
      {'+', "1/2", "1/2", "1"},         // 4/4: a whole, no fraction left
      {'*', "3/4", "2/3", "1/2"},       // 6/12 reduced by 6
      {'/', "1 1/2", "1/4", "6"},       // (2 + 1) / 2 over 1/4
      {'-', "1/2", "1/3", "1/6"},
      {'+', "7/4", "1/4", "2"},
      {'+', "7/4", "3/8", "2 1/8"},
      {'+', "3/4", "1/2", "1 1/4"},     // crossing a whole
      {'-', "1/3", "1/2", "-1/6"},      // the larger second operand: sign -1
      {'-', "2 1/3", "2 1/3", "~"},
      {'*', "2 1/2", "4", "10"},
      {'/', "1/3", "2 2/3", "1/8"},
      // Python: fractions.Fraction
      {'*', "123456789 1/7", "987654321 2/9", "121932631281163585 29/63"},
  };
  // Operands are rebuilt for each row. In the longest row they become 864197524/7 and
  // 8888888891/9, so the product stands over 63 and leaves 29/63 beside the whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.operation + " " + c.b);
    const auto a = Frac(c.a);
    const auto b = Frac(c.b);
    std::unique_ptr<ExtNumber> result;
    switch (c.operation) {
      case '+':
        result = library_.FractionSummation(a.get(), b.get());
        break;
      case '-':
        result = library_.FractionSubtraction(a.get(), b.get());
        break;
      case '*':
        result = library_.FractionMultiplication(a.get(), b.get());
        break;
      default:
        result = library_.FractionDivide(a.get(), b.get());
        break;
    }
    EXPECT_EQ(Text(result), c.result);
    // Building the operand again from its text gives the value it had before the call; a library
    // that reduced or rescaled its first operand in place would fail here.
    EXPECT_EQ(Text(a), c.a[0] == '~' ? "~" : Text(Frac(c.a)));  // read only
  }
}

TEST_F(ExactFractions, TheLongOperationsKeepFractionsExactWithTheirSigns) {
  // -11/4 + 1/4 = -10/4, so the result needs both reducing and splitting: -2 1/2. The sign stands
  // once, before the whole, and covers the fraction too.
  EXPECT_EQ(Text(library_.Summation(Frac("-2 3/4").get(), Frac("1/4").get(), 0)), "-2 1/2");
  EXPECT_EQ(Text(library_.Subtraction(Frac("1/4").get(), Frac("3/4").get())), "-1/2");
  EXPECT_EQ(Text(library_.Multiplication(Frac("-1/2").get(), Frac("-2/3").get(), 0)), "1/3");
  EXPECT_EQ(Text(library_.Divide(Frac("-1/2").get(), Frac("1/4").get(), 0, 0, kDivideQuotient)), "-2");
  EXPECT_EQ(Text(library_.Divide(Frac("1 1/2").get(), Frac("-1/4").get(), 0, 0, kDivideQuotient)), "-6");
  // One operand without an exact fraction: the other's decimal value is divided.
  EXPECT_EQ(Layout(library_.Divide(Frac("1/2").get(), Num(".25").get(), 0, 0, kDivideQuotient)), "2");
  // The fraction is first cut to five digits, -.33333, and 1 / .33333 is 3.00003 at that
  // precision; the exact -3 would mean that another path was taken.
  EXPECT_EQ(Layout(library_.Divide(Num("1").get(), Frac("-1/3").get(), 0, 0, kDivideQuotient)), "-3.00003");
}

TEST_F(ExactFractions, APureFractionIsNeverTakenForZeroOrOne) {
  // A pure exact fraction has no digits: the fraction test comes before the
  // zero and one short cuts of the long operations.
  struct Case {
    const char* name;
    std::unique_ptr<ExtNumber> result;
    const char* expected;
  };
  // The library calls run while this array is being filled. The temporary operands live until
  // their call has returned, and the array owns the results, so the loop below needs no operand
  // any more.
  Case cases[] = {
      {"1/2 + 7", library_.Summation(Frac("1/2").get(), Num("7").get(), 0), "7.5"},
      {"7 + 1/2", library_.Summation(Num("7").get(), Frac("1/2").get(), 0), "7.5"},
      {"1/2 + 0", library_.Summation(Frac("1/2").get(), Num("~").get(), 0), ".5"},
      {"7 - 1/2", library_.Subtraction(Num("7").get(), Frac("1/2").get()), "6.5"},
      {"1/2 - 0", library_.Subtraction(Frac("1/2").get(), Num("~").get()), ".5"},
      {"0 - 1/2", library_.Subtraction(Num("~").get(), Frac("1/2").get()), "-.5"},
      {"1/2 x 5", library_.Multiplication(Frac("1/2").get(), Num("5").get(), 0), "2.5"},
      {"5 x -1/2", library_.Multiplication(Num("5").get(), Frac("-1/2").get(), 0), "-2.5"},
      {"1/2 x 1", library_.Multiplication(Frac("1/2").get(), Num("1").get(), 0), ".5"},
      {"1/2 x -1", library_.Multiplication(Frac("1/2").get(), Num("-1").get(), 0), "-.5"},
      {"1/2 x 0", library_.Multiplication(Frac("1/2").get(), Num("~").get(), 0), "~"},
  };
  // Text writes a decimal such as "7.5" only if the result carries no exact fraction; a result
  // kept exact would read "7 1/2" and fail.
  for (const Case& c : cases) EXPECT_EQ(Text(c.result), c.expected) << c.name;
}

TEST_F(ExactFractions, IntegerModesOfExactFractionsAreExact) {
  // 7 1/2 = 3 × 2 + 1 1/2.
  EXPECT_EQ(Text(library_.Mod(Frac("7 1/2").get(), Frac("2").get(), 0)), "1 1/2");
  EXPECT_EQ(Text(library_.Divide(Frac("7 1/2").get(), Frac("2").get(), 0, 0, kDivideIntegerQuotient)), "3");
  // The quotient is cut toward zero and the remainder has the dividend's sign:
  // -7 1/2 = -3 × 2 - 1 1/2.
  EXPECT_EQ(Text(library_.Divide(Frac("-7 1/2").get(), Frac("2").get(), 0, 0, kDivideKeepRemainder)), "-3");
  // Reads what the kDivideKeepRemainder division just above left in the library, so no other
  // division may come between the two.
  EXPECT_EQ(Text(library_.lastRemainder()), "-1 1/2");
  EXPECT_EQ(Text(library_.Mod(Frac("-7 1/2").get(), Frac("-2").get(), 0)), "-1 1/2");
  // The divisor's sign changes the quotient but not the remainder: 7 1/2 = -3 × -2 + 1 1/2.
  EXPECT_EQ(Text(library_.Mod(Frac("7 1/2").get(), Frac("-2").get(), 0)), "1 1/2");
  // With a plain operand: 1 / (1/3) is 3 exactly, remainder 0; 1 mod 0.3 in thirds.
  EXPECT_EQ(Text(library_.Mod(Num("1").get(), Frac("1/3").get(), 0)), "~");
  // The plain .25 counts as exactly 1/4: 2/3 = 2 × 1/4 + 1/6. A five-digit decimal of 2/3 could
  // not leave 1/6.
  EXPECT_EQ(Text(library_.Mod(Frac("2/3").get(), Num(".25").get(), 0)), "1/6");
}

TEST_F(ExactFractions, ADivisorOfValueZeroIsADivisionByZero) {
  // One zero has no whole digits, the other has the digit 0 and a denominator other than 1; both
  // have the numerator 0.
  for (const char* zero : {"0/1", "0 0/5"}) {
    SCOPED_TRACE(zero);
    // The division raises the flag to 1, so it is cleared in each round; otherwise the second zero
    // would pass on the first one's flag.
    script_.stop = 0;
    const auto result = library_.Divide(Frac("1/2").get(), Frac(zero).get(), 0, 0, kDivideQuotient);
    EXPECT_EQ(Layout(result), "~");
    ASSERT_NE(result->source, nullptr);
    EXPECT_EQ(script_.stop.load(), 1);
    // Warnings also empties the reporter, so each check counts just the records since the one
    // before.
    EXPECT_EQ(Warnings().size(), 1u);
  }
  script_.stop = 0;
  EXPECT_EQ(Layout(library_.FractionDivide(Frac("1/2").get(), Frac("0/7").get())), "~");
  EXPECT_EQ(Warnings().size(), 1u);
  script_.stop = 0;
  // A pure fraction is not zero although it has no digits.
  EXPECT_EQ(Text(library_.Divide(Num("1").get(), Frac("1/2").get(), 0, 0, kDivideRemainder)), "~");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(ExactFractions, DecimalValueAtTheDivisionPrecision) {
  EXPECT_EQ(Layout(library_.FractionToDecimal(Frac("2 1/3").get())), "2.33333");
  EXPECT_EQ(Layout(library_.FractionToDecimal(Frac("5/8").get())), ".625");
  EXPECT_EQ(Layout(library_.FractionToDecimal(Frac("-2 3/4").get())), "2.75");  // the magnitude
  // Twelve digits show two full periods of 1/7, 142857 142857, so the precision is seen to come
  // from the option at the time of the call.
  App().options.DivExact = 12;
  EXPECT_EQ(Layout(library_.FractionToDecimal(Frac("2 1/7").get())), "2.142857142857");
  EXPECT_EQ(Layout(library_.FractionToDecimal(Num("-1.5").get())), "-1.5");  // no exact fraction: a copy
}

TEST_F(ExactFractions, GreatestCommonDivisor) {
  struct Case {
    const char* a;
    const char* b;
    const char* gcd;
  };
  const Case cases[] = {
      {"12", "18", "6"},  {"18", "12", "6"}, {"7", "7", "7"},  {"0", "5", "5"},
      {"5", "0", "5"},    {"0", "0", "~"},   {"17", "5", "1"}, {"1", "1000", "1"},
      // Python: math.gcd(2**64 * 3**20, 2**10 * 3**40 * 7)
      {"64319819485449658779373142016", "87146146010520065645568", "3570467226624"},
  };
  // The rows cover both operand orders, a zero on either side and two zeros, whose divisor is
  // zero. The long pair shares 2^10 × 3^20 = 3570467226624, and both its operands are beyond 64
  // bits.
  for (const Case& c : cases) {
    EXPECT_EQ(Layout(library_.ExtGcd(Num(c.a).get(), Num(c.b).get())), c.gcd) << c.a << ", " << c.b;
  }
}

}  // namespace
}  // namespace orbenta::test
