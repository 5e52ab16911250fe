/*
 * Pins down what the operators of XVariable give for texts, numbers, references and values that
 * lack their text or number. A binary arithmetic operator returns a raw pointer to a result held
 * by its left operand, so a test that reads the result keeps that operand in a local. Compound
 * assignments and steps change the operand itself. Pairs that do not fit leave a record in the
 * application's error reporter, read back with ReportedErrors(), whereas a right text that is
 * absent throws std::bad_alloc.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "script/values/values_test_support.h"

namespace orbenta::test {
namespace {

class ValueOperators : public ValuesTest {};

// ---- Texts ---------------------------------------------------------------------------------

TEST_F(ValueOperators, PlusJoinsTextsAndNumberTexts) {
  auto ab = TextValue("ab");
  auto cd = TextValue("cd");
  auto twelve = IntValue(12);
  XVariable* joined = *ab + *cd;
  EXPECT_EQ(joined->kind, kValueText);
  EXPECT_EQ(joined->text, "abcd");
  // The new sum takes the place of the one ab held before, so the first result has to be checked
  // before this line.
  joined = *ab + *twelve;
  EXPECT_EQ(joined->text, "ab12");
  joined = *twelve + *ab;
  EXPECT_EQ(joined->text, "12ab");
  EXPECT_EQ(ab->text, "ab");
  EXPECT_EQ(TextOf(*twelve), "12");
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(ValueOperators, PlusWithARightTextWithoutTextIsAnError) {
  // A value of text kind whose optional text is unset. It is not the same as TextValue(""), which
  // holds a text of length zero.
  XVariable absent;
  absent.kind = kValueText;
  EXPECT_THROW(*TextValue("a") + absent, std::bad_alloc);
}

TEST_F(ValueOperators, AnEmptyNumberBeforeATextJoinsNothing) {
  // A default value has number kind but a null number. Before a text it adds nothing, while before
  // a number the same operator reports a type error, as the table of pairs below expects.
  XVariable empty;
  XVariable* joined = empty + *TextValue("x");
  EXPECT_EQ(joined->kind, kValueText);
  EXPECT_EQ(joined->text, "x");
}

TEST_F(ValueOperators, AStoppedRunJoinsNoNumberText) {
  auto ab = TextValue("ab");
  auto twelve = IntValue(12);
  // While the run is stopped a number yields no text, and the whole sum then has none: the result
  // is a text without text, not "ab".
  SetStopped(true);
  XVariable* joined = *ab + *twelve;
  EXPECT_EQ(joined->kind, kValueText);
  EXPECT_FALSE(joined->text.has_value());
  *twelve += "x";  // no number text to join: unchanged
  SetStopped(false);
  EXPECT_EQ(twelve->kind, kValueNumber);
  EXPECT_TRUE(ReportedErrors().empty());
}

// ---- Results and their owner ----------------------------------------------------------------

TEST_F(ValueOperators, TheLeftOperandOwnsItsLastResult) {
  auto left = TextValue("a");
  XVariable* first = *left + *TextValue("b");
  EXPECT_EQ(left->result.get(), first);
  XVariable* second = *left + *TextValue("c");
  EXPECT_EQ(left->result.get(), second);
  EXPECT_EQ(second->text, "ac");
}

TEST_F(ValueOperators, ThePreviousResultMayBeTheRightOperand) {
  auto left = TextValue("a");
  XVariable* first = *left + *TextValue("b");
  // The right operand is the very object left holds as its last result, so its text must be read
  // before that result is replaced: "a" + "ab" gives "aab".
  XVariable* second = *left + *first;
  EXPECT_EQ(second->text, "aab");
}

// ---- Pairs without a case -------------------------------------------------------------------

TEST_F(ValueOperators, PairsWithoutACaseGiveTheEmptyResultAndATypeError) {
  auto text = TextValue("ab");
  auto number = IntValue(2);
  XVariable reference;
  reference.SetReference(kRefFile, std::make_shared<int>(0));
  XVariable empty;
  struct Case {
    XVariable* left;
    int32_t code;
    XVariable* right;
    const char* error;
  };
  const Case cases[] = {
      {text.get(), kOperatorSubtract, number.get(), "operator - does not apply to a text and a number"},
      {text.get(), kOperatorMultiply, number.get(), "operator * does not apply to a text and a number"},
      {text.get(), kOperatorDivide, number.get(), "operator / does not apply to a text and a number"},
      {text.get(), kOperatorRemainder, number.get(), "operator % does not apply to a text and a number"},
      {text.get(), kOperatorPower, number.get(), "operator ^ does not apply to a text and a number"},
      {number.get(), kOperatorAdd, &reference, "operator + does not apply to a number and a file"},
      {&reference, kOperatorAdd, &reference, "operator + does not apply to a file and a file"},
      {&empty, kOperatorAdd, number.get(), "operator + does not apply to a value without a number and a number"},
      {text.get(), kOperatorBitAnd, number.get(), "operator & does not apply to a text and a number"},
      {&reference, kOperatorAdd, text.get(), "operator + does not apply to a file and a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Without clearing, records of earlier rows would pile up and the comparison with exactly one
    // message would fail from the second row on.
    ApplicationErrorReporter().ClearErrorRecords();
    XVariable* answer = c.left->ApplyValueOperator(c.code, *c.right);
    // A file plus a text reports the error too, but its result has text kind with no text. The
    // other rows give a number kind with a null number.
    if (c.left == &reference && c.right == text.get()) {
      EXPECT_EQ(answer->kind, kValueText);  // a text without text
      EXPECT_FALSE(answer->text.has_value());
    } else {
      EXPECT_EQ(answer->kind, kValueNumber);
      EXPECT_EQ(answer->number, nullptr);
    }
    EXPECT_EQ(ReportedErrors(), std::vector<std::string>{c.error});
  }
}

TEST_F(ValueOperators, TypeErrorsCarryTheRunningLine) {
  library_.currentLine = 17;
  *TextValue("a") - *IntValue(1);
  // Starts at a value no record here should carry, so the check also fails if no record is
  // visited.
  int32_t line = -1;
  ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
    line = record.line;
    EXPECT_EQ(record.type, kErrorRecordCalculationError);
  });
  EXPECT_EQ(line, 17);
}

TEST_F(ValueOperators, StoppedRunsReportNoTypeErrors) {
  SetStopped(true);
  *TextValue("a") - *IntValue(1);
  SetStopped(false);
  EXPECT_TRUE(ReportedErrors().empty());
}

// ---- Comparisons and logic --------------------------------------------------------------------

TEST_F(ValueOperators, TextsAreNeverComparedEqual) {
  // Equal content makes no difference: == is false and != is true for two texts holding "a". Both
  // < and >= are false as well, so one cannot be replaced by the negation of the other.
  auto a = TextValue("a");
  auto same = TextValue("a");
  auto one = IntValue(1);
  EXPECT_FALSE(*a == *same);
  EXPECT_TRUE(*a != *same);
  EXPECT_FALSE(*a < *same);
  EXPECT_FALSE(*a >= *same);
  EXPECT_FALSE(*a == *one);
  EXPECT_TRUE(*a != *one);
  EXPECT_FALSE(*one == *a);
  EXPECT_TRUE(*one != *a);
  EXPECT_FALSE(*a != 0);  // the condition test: a text is no number
}

TEST_F(ValueOperators, GreaterMarksAMissingNumberWhileLessGivesItAZero) {
  auto one = IntValue(1);
  XVariable left;
  // Even a comparison writes to its left operand: the missing number stays null and noNumber
  // becomes 1.
  EXPECT_FALSE(left > *one);
  EXPECT_EQ(left.noNumber, 1);
  EXPECT_EQ(left.number, nullptr);

  XVariable empty;
  XVariable other;
  EXPECT_FALSE(*one > other);  // a right operand without a number marks the left
  EXPECT_EQ(one->noNumber, 1);

  XVariable unmarked;
  EXPECT_FALSE(unmarked != 0);
  EXPECT_EQ(unmarked.noNumber, 1);
  EXPECT_FALSE(!empty);
  EXPECT_EQ(empty.noNumber, 1);
}

TEST_F(ValueOperators, LessComparesAMissingNumberAsZero) {
  auto one = IntValue(1);
  XVariable left;
  // The missing number counts as 0, and 0 < 1 holds. The comparison leaves a number behind in left
  // and does not set the mark, unlike > above.
  EXPECT_TRUE(left < *one);
  ASSERT_NE(left.number, nullptr);
  EXPECT_EQ(left.noNumber, 0);
}

TEST_F(ValueOperators, ReferencesAreTrueInLogicalOperators) {
  XVariable reference;
  reference.SetReference(kRefPoint, std::make_shared<int>(0));
  auto zero = IntValue(0);
  auto text = TextValue("");
  XVariable empty;
  // A reference on either side makes && true, even beside the number 0, so this is not the usual
  // logical and.
  EXPECT_TRUE(reference && *zero);
  EXPECT_TRUE(*zero && reference);
  EXPECT_TRUE(*text || reference);
  EXPECT_TRUE(empty && reference);
  EXPECT_FALSE(!reference);
}

TEST_F(ValueOperators, LogicalOperatorsOnTexts) {
  auto text = TextValue("x");
  XVariable absent;
  absent.kind = kValueText;
  // Two present texts give true even when one is empty, although ! of an empty text is also true.
  EXPECT_TRUE(*text && *TextValue(""));
  // An absent text is tolerated on the left, where && gives false and || with a present text gives
  // true. On the right it throws.
  EXPECT_FALSE(absent && *text);
  EXPECT_TRUE(absent || *text);
  EXPECT_THROW(*text && absent, std::bad_alloc);
  XVariable empty;
  EXPECT_FALSE(*text && empty);  // a number without a number counts as false
  EXPECT_TRUE(*text || empty);
  EXPECT_FALSE(empty && *text);
  EXPECT_EQ(empty.noNumber, 1);
}

TEST_F(ValueOperators, NotOfTexts) {
  EXPECT_TRUE(!*TextValue(""));
  EXPECT_FALSE(!*TextValue("a"));
  XVariable absent;
  absent.kind = kValueText;
  EXPECT_THROW(!absent, std::bad_alloc);
}

// ---- Numbers --------------------------------------------------------------------------------

TEST_F(ValueOperators, IncrementAndDecrementStepNumbersInPlace) {
  auto value = IntValue(5);
  // The step returns the operand itself, not a separate result: 5 becomes 6 here, and two
  // decrements then give 4.
  XVariable& same = ++*value;
  EXPECT_EQ(&same, value.get());
  EXPECT_EQ(TextOf(*value), "6");
  --*value;
  --*value;
  EXPECT_EQ(TextOf(*value), "4");
  XVariable empty;
  ++empty;
  EXPECT_EQ(empty.number, nullptr);
  EXPECT_EQ(ReportedErrors(), std::vector<std::string>{"operator ++ does not apply to a value without a number"});
}

TEST_F(ValueOperators, NumbersComputeThroughTheNumberModel) {
  auto five = IntValue(5);
  auto two = IntValue(2);
  EXPECT_EQ(TextOf(*(*five + *two)), "7");
  EXPECT_EQ(TextOf(*(*five - *two)), "3");
  EXPECT_EQ(TextOf(*(*five * *two)), "10");
  EXPECT_EQ(TextOf(*(*five % *two)), "1");
  // The operator ^ is power, not exclusive or: 5 ^ 2 is 25. It binds more loosely than + or == in
  // C++, so keep the brackets when combining it.
  EXPECT_EQ(TextOf(*(*five ^ *two)), "25");
  EXPECT_EQ(TextOf(*five), "5");
  EXPECT_TRUE(*five > *two);
  EXPECT_FALSE(*five < *two);
  EXPECT_TRUE(*five >= *five);
  EXPECT_TRUE(*two <= *five);
  EXPECT_FALSE(*five == *two);
  EXPECT_TRUE(*five != *two);
  EXPECT_TRUE(*five != 4);
  EXPECT_FALSE(*five != 5);
  EXPECT_TRUE(*five && *two);
  EXPECT_FALSE(*five && *IntValue(0));
  EXPECT_TRUE(!*IntValue(0));
}

TEST_F(ValueOperators, BitwiseOperatorsLeaveTheLeftOperandAlone) {
  auto six = IntValue(6);
  auto three = IntValue(3);
  // In binary 110 & 011 is 010, which is 2, and 110 | 011 is 111, which is 7.
  EXPECT_EQ(TextOf(*(*six & *three)), "2");
  EXPECT_EQ(TextOf(*(*six | *three)), "7");
  EXPECT_EQ(TextOf(*six), "6");
}

TEST_F(ValueOperators, ASecondNumberOperationReleasesTheFirstResult) {
  auto five = IntValue(5);
  XVariable* first = *five + *IntValue(1);
  EXPECT_EQ(TextOf(*first), "6");
  XVariable* second = *five + *IntValue(2);
  EXPECT_EQ(five->result.get(), second);
  EXPECT_EQ(TextOf(*second), "7");
}

TEST_F(ValueOperators, CompoundAssignmentsChangeTheLeftOperand) {
  // Each step works on the outcome of the one before: 3 ^ 2 = 9, 9 - 2 = 7, 7 * 2 = 14, 14 + 2 =
  // 16.
  auto value = IntValue(3);
  auto two = IntValue(2);
  *value ^= *two;
  EXPECT_EQ(TextOf(*value), "9");
  *value -= *two;
  EXPECT_EQ(TextOf(*value), "7");
  *value *= *two;
  EXPECT_EQ(TextOf(*value), "14");
  *value += *two;
  EXPECT_EQ(TextOf(*value), "16");
}

TEST_F(ValueOperators, CompoundTextSteps) {
  auto text = TextValue("ab");
  *text += *IntValue(12);
  EXPECT_EQ(text->text, "ab12");
  *text += *TextValue("cd");
  EXPECT_EQ(text->text, "ab12cd");

  // Adding a text turns the number itself into a text: 5 becomes "5x", the kind changes and the
  // number is released to null.
  auto number = IntValue(5);
  *number += *TextValue("x");
  EXPECT_EQ(number->kind, kValueText);
  EXPECT_EQ(number->text, "5x");
  EXPECT_EQ(number->number, nullptr);

  auto unchanged = TextValue("t");
  *unchanged -= *IntValue(1);
  EXPECT_EQ(unchanged->text, "t");
  // One record in total, so the appends above reported nothing. The message names the compound
  // operator -=, not plain -.
  EXPECT_EQ(ReportedErrors(), std::vector<std::string>{"operator -= does not apply to a text and a number"});
}

TEST_F(ValueOperators, PlusAssignOfATextMakesAReferenceATextWithoutText) {
  XVariable reference;
  reference.SetReference(kRefFile, std::make_shared<int>(0));
  // The reference changes to text kind, but "x" is not stored, since a reference has no text to
  // append to.
  reference += "x";
  EXPECT_EQ(reference.kind, kValueText);
  EXPECT_FALSE(reference.text.has_value());
  // The cast gives the null the type const char*, so that it is passed as a text like "x" above.
  EXPECT_THROW(reference += static_cast<const char*>(nullptr), std::bad_alloc);
}

// ---- Composition with formulas ------------------------------------------------------------------

TEST_F(ValueOperators, ComposeBuildsValueOperatorBlock) {
  ScopedTextFormulas formulas;
  FormulaPtr formula = formulas.Formula("x + 1");
  {
    // The value is a temporary that is gone after this statement, so the composed formula must not
    // depend on it. The inner scope destroys the composed formula before the operand is checked
    // again.
    FormulaPtr composed = IntValue(5)->Compose(kOperatorSubtract, *formula);
    // The brackets keep the meaning: for x = 2, 5 - (x + 1) is 2, while 5 - x + 1 would be 4.
    EXPECT_EQ(ScopedTextFormulas::Text(composed.get()), "5 - (x + 1)");
  }
  EXPECT_EQ(ScopedTextFormulas::Text(formula.get()), "x + 1");
  // The operand formula is still alive until here, so it has to be released before the counts of
  // made and deleted can match.
  formula.reset();
  EXPECT_EQ(formulas.algebra.made, formulas.algebra.deleted);
}

}  // namespace
}  // namespace orbenta::test
