// The operators of the extreme number: answers kept as the left operand's
// result, comparisons, assignments and compound assignments.

#include <gtest/gtest.h>

#include "extnum/ext_test_support.h"
#include "script/interp/script_library.h"
#include "settings/app_context.h"

namespace orbenta::test {
namespace {

// Num builds a number from its text and Layout writes its parts back, so expectations see trailing
// zeros and exponents that a comparison by value would miss.
class Operators : public LibraryTest {};

TEST_F(Operators, ArithmeticAnswersAreTheLeftOperandsResult) {
  auto a = Num("12.5");
  auto b = Num("2.5");
  ExtNumber* sum = *a + *b;
  // The returned pointer is the record owned by a->result. Callers must not delete it, and it is
  // of no use once the next operator on a has run.
  ASSERT_EQ(sum, a->result.get());
  EXPECT_EQ(Layout(*sum), "15.0");
  // The next operator replaces it with a fresh answer.
  ExtNumber* difference = *a - *b;
  EXPECT_EQ(difference, a->result.get());
  // The sum above keeps its fraction zero, 15.0, while 12.5 - 2.5 drops it and leaves 10.
  EXPECT_EQ(Layout(*difference), "10");
  EXPECT_EQ(Layout(*(*a * *b)), "31.25");
  EXPECT_EQ(Layout(a), "12.5");
  EXPECT_EQ(Layout(b), "2.5");
}

TEST_F(Operators, AnOperandMayBeTheLeftOperandOrItsResult) {
  auto a = Num("7");
  EXPECT_EQ(Layout(*(*a + *a)), "14");
  // a + r, where r is a's current result: r is read before it is replaced.
  ExtNumber* r = a->result.get();
  // r still holds the 14 of the sum above, so the product is 7 * 14 = 98.
  EXPECT_EQ(Layout(*(*a * *r)), "98");
  EXPECT_EQ(Layout(a), "7");
}

TEST_F(Operators, IntOperandsAreNumbersOfTheLibrarysBase) {
  auto a = Num("12");
  EXPECT_EQ(Layout(*(*a + 4)), "16");
  EXPECT_EQ(Layout(*(*a - 20)), "-8");
  EXPECT_EQ(Layout(*(*a * -3)), "-36");
  // Another base than the library's: the library gives no answer.
  auto hex = Num("C", kDigitCapacity16);
  EXPECT_EQ(*hex + 4, nullptr);
  // The int operand is turned into a number of this base. With both sides in base 16, C + 4 is 12
  // + 4 = 16, written 10.
  library_.DigitCapacity = kDigitCapacity16;
  EXPECT_EQ(Layout(*(*hex + 4)), "10");
}

// Both quotients read the one division precision of the settings.
TEST_F(Operators, QuotientsTakeTheSettingsPrecision) {
  // The setting belongs to the application and outlives the test, so the old value is put back at
  // the end.
  const int32_t savedPrecision = App().options.DivExact;
  App().options.DivExact = 5;
  auto a = Num("1");
  ExtNumber* quotient = *a / *Num("3");
  ASSERT_EQ(quotient, a->result.get());
  EXPECT_EQ(Layout(*quotient), ".33333");
  App().options.DivExact = 3;
  EXPECT_EQ(Layout(*(*a / 3)), ".333");
  // An exact quotient stops early: 3.5 is not filled up to the three digits allowed.
  EXPECT_EQ(Layout(*(*Num("-7") / -2)), "3.5");
  *a /= *Num("8");
  // The binary operators left a at 1, so this is 1 / 8, which needs just the three digits set
  // above.
  EXPECT_EQ(Layout(a), ".125");
  EXPECT_EQ(a->result, nullptr);
  App().options.DivExact = savedPrecision;
}

TEST_F(Operators, RemaindersAreThoseOfTheLongDivision) {
  auto a = Num("1234");
  EXPECT_EQ(Layout(*(*a % *Num("100"))), "34");
  EXPECT_EQ(Layout(*(*a % 7)), "2");
  *a %= *Num("30");
  // 1234 = 41 * 30 + 4. The result stays empty because the answer has moved into the number
  // itself.
  EXPECT_EQ(Layout(a), "4");
  EXPECT_EQ(a->result, nullptr);
}

TEST_F(Operators, PowersGoToTheLongPower) {
  auto a = Num("2");
  ExtNumber* power = *a ^ *Num("10");
  ASSERT_EQ(power, a->result.get());
  EXPECT_TRUE(*power == 1024);
  ASSERT_NE(*a ^ 3, nullptr);
  // In C++ ^ binds more loosely than ==, so the power is taken in one statement and its kept
  // answer compared in the next.
  EXPECT_TRUE(*a->result == 8);
  *a ^= *Num("5");
  EXPECT_TRUE(*a == 32);
  EXPECT_EQ(a->result, nullptr);
}

TEST_F(Operators, UnaryMinusKeepsTheNegationAsResult) {
  auto a = Num("-2.5");
  EXPECT_EQ(Layout(*(-*a)), "2.5");
  auto zero = Num("~");
  EXPECT_EQ(Layout(*(-*zero)), "~");
}

TEST_F(Operators, ComparisonsAreByValue) {
  auto a = Num("5.000");
  EXPECT_TRUE(*a == 5);
  EXPECT_FALSE(*a != 5);
  EXPECT_FALSE(*Num("4.999") >= 5);
  EXPECT_TRUE(*Num("4.999") < 5);
  EXPECT_TRUE(*Num("-3") <= -3);
  // The exponent counts in a comparison: 1^3 is 1000.
  EXPECT_TRUE(*Num("1^3") > 999);
  struct Case {
    const char* a;
    const char* b;
    bool less, equal, greater;
  };
  // In each row one flag of the three is true; the other three operators are derived from them
  // below.
  const Case cases[] = {
      {"1.5", "1.50", false, true, false}, {"-2", "-3", false, false, true}, {".05", ".5", true, false, false},
      {"~", "000", false, true, false},    {"12^-1", "1.2", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const auto x = Num(c.a);
    const auto y = Num(c.b);
    EXPECT_EQ(*x < *y, c.less);
    EXPECT_EQ(*x == *y, c.equal);
    EXPECT_EQ(*x > *y, c.greater);
    EXPECT_EQ(*x <= *y, c.less || c.equal);
    EXPECT_EQ(*x >= *y, c.greater || c.equal);
    EXPECT_EQ(*x != *y, !c.equal);
  }
  EXPECT_TRUE(!*Num("0.00"));
  EXPECT_FALSE(!*Num(".01"));
}

TEST_F(Operators, AssignmentsAndSteps) {
  auto a = Num("99");
  ExtNumber after = (*a)++;
  // Although written as a postfix step, ++ hands back the number after the step: 100, not 99.
  EXPECT_EQ(Layout(a), "100");
  EXPECT_EQ(Layout(after), "100");
  (*a)--;
  EXPECT_EQ(Layout(a), "099");  // the step keeps the digit count
  EXPECT_TRUE(*a == 99);
  *a = *Num("-1.5^2");
  // Assignment copies the int exponent as it stands and does not fold it into -150.
  EXPECT_EQ(Layout(a), "-1.5^2");
  *a = 255;
  EXPECT_EQ(Layout(a), "255");
}

TEST_F(Operators, CompoundAssignmentsTakeTheAnswer) {
  auto a = Num("1.5");
  *a += *Num("2.5");
  EXPECT_EQ(Layout(a), "4.0");
  EXPECT_EQ(a->result, nullptr);
  *a -= *Num("6");
  EXPECT_EQ(Layout(a), "-2");
  *a *= *Num("-2.5");
  EXPECT_EQ(Layout(a), "5");
  // a *= a
  *a *= *a;
  // The operand is the target, so it must be read in full before the answer is stored: 5 * 5 = 25.
  EXPECT_EQ(Layout(a), "25");
}

TEST_F(Operators, CompoundAssignmentsLeaveTheNumberWithoutAnAnswer) {
  // Operands of different bases: no answer, the number is unchanged.
  auto a = Num("7");
  *a += *Num("5", kDigitCapacity16);
  EXPECT_EQ(Layout(a), "7");
  EXPECT_EQ(a->result, nullptr);

  // A stopped run: the number keeps its value.
  ScriptLibrary script;
  ScriptLibrary* previous = ScriptLibraryInstance();
  // The stop flag is looked up through this global instance. It points at a local object, so the
  // previous one must be set again before the test ends.
  SetScriptLibraryInstance(&script);
  script.stop = 1;
  *a *= *Num("3");
  EXPECT_EQ(Layout(a), "7");
  EXPECT_EQ(a->result, nullptr);
  *a /= *Num("2");
  EXPECT_EQ(Layout(a), "7");
  SetScriptLibraryInstance(previous);
}

}  // namespace
}  // namespace orbenta::test
