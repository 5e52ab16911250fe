/*
 * Checks how the decimal point and exponent of extended numbers are moved, and how two operands
 * are aligned before an operation. Num parses a text into a number, ops() changes that number in
 * place, and Layout writes it back, so a table row shows the digits before and after. In these
 * texts ^ marks an int exponent, ^^ an extreme exponent held as a number of its own, and ~ a zero
 * without digits. The precision options set through App() decide how many fraction digits survive
 * and when an operand is negligible, so tests that depend on them set them before aligning.
 */
#include <fstream>
#include <sstream>
#include <vector>

#include "extnum/exponent_value.h"
#include "extnum/ext_test_support.h"
#include "runtime/trace_log.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

class Alignment : public LibraryTest {};

// Positive places move the point right, negative ones left. With adjust the exponent changes by
// the opposite amount, so the value stays: 12 moved by 3 becomes 12000^-3. Without it the value
// itself changes, as 12 moved by 1 becomes 120.
TEST_F(Alignment, MoveMantissaInEveryLayout) {
  struct Case {
    const char* number;
    int32_t places;
    bool adjust;
    const char* layout;
  };
  // Rows are grouped by how the move compares with the digits available, since zeros have to be
  // filled in once it goes past them: .5 moved by 3 uses one fraction digit and adds two zeros,
  // giving 500. The last group covers the change of exponent kind: -2147483647 - 5 is -2147483652,
  // below the int range, so the result is extreme.
  const Case cases[] = {
      // Right, no fraction digits.
      {"12", 1, false, "120"},
      {"12", 3, true, "12000^-3"},
      {"", 3, true, "^-3"},  // no digits: only the exponent changes
      // Right, at most as many places as fraction digits.
      {"12.34", 1, false, "123.4"},
      {"12.34", 2, false, "1234"},
      {".00123", 3, true, "1.23^-3"},
      {".00123", 2, true, ".123^-2"},  // leading zeros of a pure fraction go
      {".5", 1, false, "5"},
      // Right, beyond the fraction digits.
      {"1234.5", 2, true, "123450^-2"},
      {".5", 3, true, "500^-3"},
      {".05", 3, true, "050^-3"},  // here the leading zero stays
      // Left.
      {"5", -3, true, ".005^3"},
      {"125", -1, false, "12.5"},
      {"12.5", -3, true, ".0125^3"},
      {"123450^-2", -2, true, "1234.50"},  // exponent 0: no exponent any more
      {".5", -2, false, ".005"},
      {"~", -2, false, "~"},
      {"1234.5", 0, true, "1234.5"},
      // Exponent kinds.
      {"5^2", 2, true, "500"},
      {"5^^3", 3, true, "5000"},
      {"5^^3", 1, true, "50^^2"},
      {"5^^3", -2, true, ".05^^5"},
      {"-9.9^-2147483647", 5, true, "-990000^^-2147483652"},  // beyond int: extreme exponent
      {"1^2147483647", -1, true, ".1^^2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " by " + std::to_string(c.places));
    auto number = Num(c.number);
    ops().MoveMantissa(number.get(), c.places, c.adjust);
    EXPECT_EQ(Layout(number), c.layout);
  }
  EXPECT_THROW(ops().MoveMantissa(nullptr, 1, true), std::bad_alloc);
}

// The mantissa field holds the int exponent and counts just when the kind says so. A move by 1
// must therefore give 0 - 1 = -1 for the first number, not 7 - 1 = 6, and 3 - 1 = 2 for the
// extreme one, whose exponent lives elsewhere.
TEST_F(Alignment, AMoveStartsANewExponentFromZeroNotFromAStaleValue) {
  auto number = Num("5");
  number->mantissa = 7;  // left over from an earlier exponent; kind 1 has none
  ops().MoveMantissa(number.get(), 1, true);
  EXPECT_EQ(Layout(number), "50^-1");
  auto extreme = Num("5^^3");
  extreme->mantissa = 7;
  ops().MoveMantissa(extreme.get(), 1, true);
  EXPECT_EQ(Layout(extreme), "50^^2");
}

// The second call passes false, so the point moves three places left while the exponent stays at
// -2.
TEST_F(Alignment, MoveMantissaExtTakesThePlacesFromANumber) {
  auto number = Num("12.5");
  ops().MoveMantissaExt(number.get(), Num("2").get(), true);
  EXPECT_EQ(Layout(number), "1250^-2");
  ops().MoveMantissaExt(number.get(), Num("-3").get(), false);
  EXPECT_EQ(Layout(number), "1.250^-2");
  // 2147483648 is one more than an int32_t holds. The layout check after it shows that the refusal
  // comes before the number is touched.
  EXPECT_THROW(ops().MoveMantissaExt(number.get(), Num("2147483648").get(), true), std::overflow_error);
  EXPECT_EQ(Layout(number), "1.250^-2");
  EXPECT_THROW(ops().MoveMantissaExt(number.get(), nullptr, true), std::bad_alloc);
}

// A count of 0 leaves the number whole instead of removing the fraction, and a count beyond the
// fraction adds no zeros. -1.99999 cut to 2 gives -1.99, where rounding would give -2.00. The
// answer is true even if there was nothing to cut.
TEST_F(Alignment, TruncateFractionKeepsTheFirstDigitsWithoutRounding) {
  struct Case {
    const char* number;
    uint64_t n;
    const char* layout;
  };
  const Case cases[] = {
      {".987", 1, ".9"}, {".987", 3, ".987"}, {".987", 5, ".987"},
      {".987", 0, ".987"}, {"12", 1, "12"}, {"-1.99999", 2, "-1.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    EXPECT_TRUE(ops().TruncateFraction(number.get(), c.n));
    EXPECT_EQ(Layout(number), c.layout);
  }
}

// A non-zero shift moves the point, corrects the exponent and then drops zeros at both ends:
// 12.50^3 shifted by -1 is 1.250^4, then 1.25^4, and 0012.5 shifted by 1 is 00125^-1, then 125^-1.
// A shift of 0 returns the number as it was.
TEST_F(Alignment, SetNormalMantissaKeepsTheValueInTheNumbersOwnExponent) {
  struct Case {
    const char* number;
    int32_t shift;
    const char* layout;
  };
  const Case cases[] = {
      {"1234.5", 0, "1234.5"},  // nothing at all, not even the kind
      {".000000001", 9, "1^-9"},
      {".000000001^^5", 9, "1^^-4"},  // the extreme exponent is adjusted, not lost
      {"12.50^3", -1, "1.25^4"},
      {"0012.5", 1, "125^-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    auto number = Num(c.number);
    ops().SetNormalMantissa(number.get(), c.shift);
    EXPECT_EQ(Layout(number), c.layout);
  }
  // The number has no exponent, so the leftover 40 must not enter the sum: the result is 0 - 2 =
  // -2, not 38.
  auto stale = Num(".05");
  stale->mantissa = 40;
  ops().SetNormalMantissa(stale.get(), 2);
  EXPECT_EQ(Layout(stale), "5^-2");
}

// The operand with the larger exponent is written out until both exponents match: for 12^-5 and
// 11^-3 the gap is 2, so 11 gains two zeros and becomes 1100^-5. If the gap is too wide for the
// precision, the smaller operand turns into a zero carrying the larger one's exponent, which
// avoids writing out a huge row of zeros.
TEST_F(Alignment, SumsAndDifferencesEndWithOneExponent) {
  App().options.SummExact = 100;
  App().options.SubtractExact = 100;
  struct Case {
    const char* a;
    const char* b;
    const char* alignedA;
    const char* alignedB;
  };
  const Case cases[] = {
      {"1^5", "1", "100000", "1"},  // 1E5 + 1: the larger exponent comes down
      {"1", "1^5", "1", "100000"},
      {"12^-5", "11^-3", "12^-5", "1100^-5"},
      {"1^-3", "1^-1", "1^-3", "100^-3"},
      {"5^^3", "7^1", "500^1", "7^1"},
      {"5^3", "5^^3", "5^3", "5^^3"},  // equal exponents
      {"2.5", "-7", "2.5", "-7"},
      {"~^5", "3^1", "~^1", "3^1"},  // a zero takes the other exponent
      {"3^1", "0.0^-4", "3^1", "0.0^1"},
      // Beyond the precision the smaller operand is negligible.
      {"1^200", "3", "1^200", "~^200"},
      {"-4", "1^^100000000000000000000", "~^^100000000000000000000", "1^^100000000000000000000"},
  };
  // One table serves the three codes because both precision options are set to the same 100.
  for (int32_t code : {kChangeForSumUncut, kChangeForSummation, kChangeForSubtraction}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.a) + " and " + c.b + " code " + std::to_string(code));
      auto a = Num(c.a);
      auto b = Num(c.b);
      ops().ChangeMantissas(a.get(), b.get(), code);
      // The field is a const char*, so it is wrapped in a std::string to compare the text rather
      // than the pointer. The row with an exponent of 10^20 gets no such exception: its smaller
      // operand is dropped under the uncut code too.
      if (code == kChangeForSumUncut && std::string(c.a) == "1^200") {
        // Without a cut the precision is the plausibility limit: all is kept.
        EXPECT_EQ(Layout(a), "1" + std::string(200, '0'));
        EXPECT_EQ(Layout(b), "3");
        continue;
      }
      EXPECT_EQ(Layout(a), c.alignedA);
      EXPECT_EQ(Layout(b), c.alignedB);
    }
  }
}

// The same pair that loses its 3 at a precision of 100 keeps it at 300, because the gap of 200
// places now fits.
TEST_F(Alignment, TheNegligibleLimitFollowsTheOperationsPrecision) {
  App().options.SummExact = 300;
  auto a = Num("1^200");
  auto b = Num("3");
  ops().ChangeMantissas(a.get(), b.get(), kChangeForSummation);
  EXPECT_EQ(Layout(a), "1" + std::string(200, '0'));
  EXPECT_EQ(Layout(b), "3");
  // The smaller operand's integer digits count: 1234 reaches 3 places further.
  App().options.SummExact = 198;
  a = Num("1^200");
  b = Num("1234");
  ops().ChangeMantissas(a.get(), b.get(), kChangeForSummation);
  // The gap here is 200 - 3 = 197, within 198, so 1^200 is written out as a 1 and 200 zeros, which
  // makes 201 digits.
  EXPECT_EQ(a->LeftL(), 201u);
  EXPECT_EQ(Layout(b), "1234");
  // Two places more make the gap 202 - 3 = 199, which is beyond 198, and 1234 becomes a zero.
  a = Num("1^202");
  b = Num("1234");
  ops().ChangeMantissas(a.get(), b.get(), kChangeForSummation);
  EXPECT_EQ(Layout(b), "~^202");
}

// Pairs each number with each number, itself included, so that signs, exponent kinds and fractions
// meet in both orders. Each result is compared with a freshly parsed original, as the operands
// themselves have been rewritten by then.
TEST_F(Alignment, SumAlignmentKeepsBothValues) {
  App().options.SummExact = 0;
  const char* numbers[] = {"12.5^3", "-7.25^-2", ".0034^^5", "99", "1^^-1", "-40.5^1", "~"};
  for (const char* x : numbers) {
    for (const char* y : numbers) {
      SCOPED_TRACE(std::string(x) + " and " + y);
      auto a = Num(x);
      auto b = Num(y);
      ops().ChangeMantissas(a.get(), b.get(), kChangeForSumUncut);
      EXPECT_EQ(ops().Compare(a.get(), Num(x).get()), kExtEqual);
      EXPECT_EQ(ops().Compare(b.get(), Num(y).get()), kExtEqual);
      // A pair with a zero in it is excused from the equal exponent rule, since a zero has the
      // same value under any exponent.
      EXPECT_TRUE(ExponentValue::ExponentOf(*a) == ExponentValue::ExponentOf(*b) || ops().IsZero(a.get()) || ops().IsZero(b.get()));
    }
  }
}

// Each operand is brought to one integer digit on its own and the two exponents need not meet:
// 123^5 moves two places and becomes 1.23^7, 45^7 moves one and becomes 4.5^8. In the table, equal
// exponents stop this when an extreme one is involved, but not when both are int.
TEST_F(Alignment, ProductsQuotientsAndLogarithmsKeepOneIntegerDigit) {
  struct Case {
    const char* a;
    const char* b;
    const char* alignedA;
    const char* alignedB;
  };
  const Case cases[] = {
      {"123^5", "45^7", "1.23^7", "4.5^8"},
      {"123^5", "45^5", "1.23^7", "4.5^6"},  // int exponents: always
      {"123^^5", "45^^7", "1.23^^7", "4.5^^8"},
      {"123^^5", "45^^5", "123^^5", "45^^5"},  // equal extreme exponents: nothing
      {"123^5", "45^^7", "1.23^7", "4.5^^8"},
      {"123^^5", "45^7", "1.23^^7", "4.5^8"},
      {"123^^5", "45^5", "123^^5", "45^5"},
      {"123", "45^5", "123", "45^5"},  // no exponent on one side: nothing
  };
  for (int32_t code : {kChangeForMultiplication, kChangeForDivision, kChangeForLogarifm}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.a) + " and " + c.b + " code " + std::to_string(code));
      auto a = Num(c.a);
      auto b = Num(c.b);
      ops().ChangeMantissas(a.get(), b.get(), code);
      EXPECT_EQ(Layout(a), c.alignedA);
      EXPECT_EQ(Layout(b), c.alignedB);
    }
  }
}

// The first operand is brought to one integer digit, while the second is moved to get rid of its
// exponent: 25^-1 needs one place to the left and becomes 2.5. With mixed exponent kinds just one
// of the two is changed.
TEST_F(Alignment, PowersAndRootsFoldTheSecondOperandsExponent) {
  struct Case {
    const char* a;
    const char* b;
    const char* alignedA;
    const char* alignedB;
  };
  const Case cases[] = {
      {"123^5", "25^-1", "1.23^7", "2.5"},
      {"123^^5", "25^^-1", "1.23^^7", "2.5"},
      {"123^^5", "25^^5", "123^^5", "25^^5"},
      {"123^5", "25^^-1", "123^5", "2.5"},     // a is left as it is
      {"123^5", "2^^-1", "123^5", "2^^-1"},    // one integer digit: nothing
      {"123^^5", "25^-1", "1.23^^7", "25^-1"},  // b is left as it is
  };
  for (int32_t code : {kChangeForExponent, kChangeForRadical}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.a) + " and " + c.b + " code " + std::to_string(code));
      auto a = Num(c.a);
      auto b = Num(c.b);
      ops().ChangeMantissas(a.get(), b.get(), code);
      EXPECT_EQ(Layout(a), c.alignedA);
      EXPECT_EQ(Layout(b), c.alignedB);
    }
  }
}

// The five settings get five different values, so the number of digits left tells which setting
// was used. Neither operand has an exponent, which leaves the cut as the thing to observe.
TEST_F(Alignment, EachOperationCutsToItsOwnPrecisionSetting) {
  App().options.SummExact = 1;
  App().options.SubtractExact = 2;
  App().options.DelMoreMuch = 3;
  App().options.DivExact = 4;
  App().options.DelMoreStep = 5;
  struct Case {
    int32_t code;
    uint64_t digitsA;
    uint64_t digitsB;
  };
  // Each row gives the code and the fraction digits left in a and b, out of 9. Code 7 is the one
  // that cuts its operands differently, a to 3 by DelMoreMuch and b to 5 by DelMoreStep. A 9 means
  // no cut, which includes the codes 10 and -1.
  const Case cases[] = {{0, 9, 9}, {1, 9, 9}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {5, 4, 4},
                        {6, 9, 9}, {7, 3, 5}, {8, 5, 5}, {9, 5, 5}, {10, 9, 9}, {-1, 9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto a = Num("1.123456789");
    auto b = Num("-2.987654321");
    ops().ChangeMantissas(a.get(), b.get(), c.code);
    EXPECT_EQ(a->rightL, c.digitsA);
    EXPECT_EQ(b->rightL, c.digitsB);
  }
  // The cut comes after the alignment. 123^5 first becomes 1.23^7 and then loses a digit; cutting
  // first would find no fraction in 123 and leave 1.23^7.
  App().options.DelMoreMuch = 1;
  auto a = Num("123^5");
  auto b = Num("45^7");
  ops().ChangeMantissas(a.get(), b.get(), kChangeForMultiplication);
  EXPECT_EQ(Layout(a), "1.2^7");
  EXPECT_EQ(Layout(b), "4.5^8");
}

// The texts of the log lines, without their time stamps.
std::vector<std::string> TracedTexts(const std::string& file) {
  // Binary mode keeps line endings as written, so the carriage return is removed by hand and the
  // result is the same on each platform.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The stamp ends at the first space. If there is none, find gives npos, npos + 1 wraps to 0
    // and the whole line is kept.
    texts.push_back(line.substr(line.find(' ') + 1));
  }
  return texts;
}

// The log is shared by the whole process, so it is pointed at a temporary folder and switched off
// again before the file is read. Parsing with Num happens while it is on and adds no lines to the
// expected list.
TEST_F(Alignment, WritesItsStepsToTheExecutionLog) {
  TempDir folder("orbenta-extnum-trace");
  TraceLog& log = GlobalTraceLog();
  log.SetFolder(folder.path().string() + "/");
  log.SetSizeLimit(1 << 20);
  log.Init(1);
  log.SetEnabled(true);
  auto a = Num(".05");
  ops().MoveMantissa(a.get(), 3, false);
  ops().MoveMantissa(a.get(), -5, false);
  auto x = Num("123^5");
  auto y = Num("45^^7");
  ops().ChangeMantissas(x.get(), y.get(), kChangeForMultiplication);
  log.SetEnabled(false);
  // The first three lines belong to .05 moved by 3, which has fewer fraction digits than places;
  // the next three to the move by -5, by which time there are integer digits. ChangeMantissas then
  // moves both operands left, hence two equal groups, and finishes with the cut. The texts are
  // compared letter by letter, odd spellings included.
  const std::vector<std::string> expected = {
      "ExtNumberOperation: MoveMantissa(num,i): init",
      "ExtNumberOperation: MoveMantissa(num,i): right>0",
      "ExtNumberOperation: MoveMantissa(num,i): Number.right<Mantissa",
      "ExtNumberOperation: MoveMantissa(num,i): init",
      "ExtNumberOperation: MoveMantissa(num,i): Mant<0",
      "ExtNumberOperation: MoveMantissa(num,i): Number->leftL!=0",
      "ExtNumberOperation: ChangeMantissas: Mantissa : operation multiplication or division or logarifthm",
      "ExtNumberOperation: ChangeMantissas: Mantissa : not equal 1",
      "ExtNumberOperation: MoveMantissa(num,i): init",
      "ExtNumberOperation: MoveMantissa(num,i): Mant<0",
      "ExtNumberOperation: MoveMantissa(num,i): Number->leftL!=0",
      "ExtNumberOperation: MoveMantissa(num,i): init",
      "ExtNumberOperation: MoveMantissa(num,i): Mant<0",
      "ExtNumberOperation: MoveMantissa(num,i): Number->leftL!=0",
      "ExtNumberOperation: ChangeMantissas: DelDevided: start",
      "ExtNumberOperation: ChangeMantissas: DelDevided: process",
      "ExtNumberOperation: ChangeMantissas: finish",
  };
  EXPECT_EQ(TracedTexts(log.CurrentFileName()), expected);
}

}  // namespace
}  // namespace orbenta::test
