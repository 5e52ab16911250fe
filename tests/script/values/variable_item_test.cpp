/*
 * Exercises VariableItem: how Copy fills one item from another, and how the operators act on
 * values, arrays and formulas. An item's kind says which of its contents counts, and contents of
 * another kind may stay in the item unused. A two-operand operator writes its answer into a result
 * item that the left operand owns and returns a pointer to it, while compound assignments and
 * steps change the left item itself. Kinds that do not go together are reported as a type error,
 * whose text the tests compare word for word.
 */
#include "script/values/variable_item.h"

#include <gtest/gtest.h>

#include <string>

#include "script/values/values_test_support.h"

namespace orbenta::test {
namespace {

class NamedOperand : public ValuesTest {};

// ---- Copy -------------------------------------------------------------------------------

TEST_F(NamedOperand, CopyTakesTheValueNameAndKind) {
  auto source = ValueItem(TextValue("v"), "x");
  VariableItem target;
  target.Copy(*source);
  ASSERT_TRUE(target.HasValue());
  // Different pointers show that the value was duplicated, so the change made to the target's text
  // below cannot reach the source.
  EXPECT_NE(target.value.get(), source->value.get());
  EXPECT_EQ(target.value->text, "v");
  EXPECT_EQ(target.name, "x");
  EXPECT_EQ(target.kind, kItemValue);
  target.value->text = "changed";
  EXPECT_EQ(source->value->text, "v");
}

TEST_F(NamedOperand, AnAliasStaysTheNameAndNamesTheCopiedValue) {
  auto source = ValueItem(IntValue(3), "argument");
  source->value->name = "argument";
  VariableItem target;
  // With an alias set, Copy takes the value but not the source's name. Both the item and the value
  // inside it end up as "parameter", although the source calls both of them "argument".
  target.name = "parameter";
  target.alias = "parameter";
  target.Copy(*source);
  EXPECT_EQ(target.name, "parameter");
  ASSERT_TRUE(target.HasValue());
  EXPECT_EQ(target.value->name, "parameter");
}

TEST_F(NamedOperand, ASourceWithOnlyASecondValueGivesTheSecondValue) {
  VariableItem source;
  source.value2 = TextValue("second");
  source.name = "s";
  VariableItem target;
  target.Copy(source);
  // HasValue stays false when only value2 is filled, so code that asks HasValue alone would miss
  // this content.
  EXPECT_FALSE(target.HasValue());
  ASSERT_NE(target.value2, nullptr);
  EXPECT_EQ(target.value2->text, "second");
  EXPECT_EQ(target.name, "s");
}

TEST_F(NamedOperand, CopyingAValueIntoAnArrayItemKeepsTheArrayUnused) {
  VariableItem target;
  target.array = std::make_unique<VariableArray>();
  target.kind = kItemArray;
  // Kept to show that the copy switches only the kind: the same array object is still there
  // afterwards, neither freed nor replaced.
  VariableArray* array = target.array.get();
  target.Copy(*ValueItem(IntValue(1)));
  EXPECT_EQ(target.kind, kItemValue);
  EXPECT_EQ(target.array.get(), array);
}

TEST_F(NamedOperand, CopyingAnArrayItemCopiesTheArray) {
  VariableItem source;
  source.kind = kItemArray;
  source.array = std::make_unique<VariableArray>();
  ASSERT_TRUE(source.array->CreateUniform(2, 1));
  source.array->SetElementAt(*ValueItem(IntValue(8)), 1);
  VariableItem target;
  target.Copy(source);
  ASSERT_TRUE(target.HasArray());
  EXPECT_NE(target.array.get(), source.array.get());
  EXPECT_EQ(ElementTexts(*target.array), (std::vector<std::string>{"<none>", "8"}));
}

TEST_F(NamedOperand, CopyingAFormulaItemCopiesTheFormula) {
  ScopedTextFormulas formulas;
  {
    // The items live in an inner scope so that both are destroyed before the algebra's counts are
    // compared.
    VariableItem source;
    source.kind = kItemFormula;
    source.formula = formulas.Formula("x ^ 2");
    VariableItem target;
    target.Copy(source);
    EXPECT_EQ(target.kind, kItemFormula);
    EXPECT_NE(target.formula.get(), source.formula.get());
    EXPECT_EQ(ScopedTextFormulas::Text(target.formula.get()), "x ^ 2");
  }
  // Each formula made, the copy's included, must have been deleted exactly as often, or an item
  // leaked or freed one twice.
  EXPECT_EQ(formulas.algebra.made, formulas.algebra.deleted);
}

TEST_F(NamedOperand, SetIntKeepsTheKind) {
  VariableItem item;
  item.kind = kItemFormula;
  item.SetInt(4);
  EXPECT_EQ(item.kind, kItemFormula);
  // HasValue is true although the kind still says formula: it tells whether a value is held, not
  // whether that value counts.
  ASSERT_TRUE(item.HasValue());
  EXPECT_EQ(TextOf(*item.value), "4");
}

// ---- Two-operand operators ------------------------------------------------------------------

TEST_F(NamedOperand, AValuePairLeavesItsAnswerInTheResultItem) {
  auto left = ValueItem(TextValue("ab"));
  auto right = ValueItem(TextValue("cd"));
  VariableItem* answer = *left + *right;
  // The left item owns the answer, so the caller must not delete it.
  EXPECT_EQ(answer, left->result.get());
  EXPECT_EQ(answer->kind, kItemValue);
  EXPECT_EQ(answer->value->text, "abcd");
  EXPECT_EQ(left->value->text, "ab");
  EXPECT_EQ(right->value->text, "cd");
  VariableItem* again = *left + *ValueItem(TextValue("!"));
  // The next operator on the same left item reuses the result item. An answer still needed later
  // must be copied first: here "abcd" has become "ab!".
  EXPECT_EQ(again, answer);
  EXPECT_EQ(again->value->text, "ab!");
}

TEST_F(NamedOperand, ComparisonsStoreTheIntsOneAndZero) {
  auto left = ValueItem(TextValue("a"));
  auto right = ValueItem(TextValue("a"));
  VariableItem* answer = *left == *right;
  ASSERT_TRUE(answer->HasValue());
  // The answer is a number value even though both operands are texts.
  EXPECT_EQ(answer->value->kind, kValueNumber);
  EXPECT_EQ(TextOf(*answer->value), "0");
  answer = *left != *right;
  EXPECT_EQ(TextOf(*answer->value), "1");
}

TEST_F(NamedOperand, AnEmptyLeftItemGetsAValue) {
  VariableItem left;
  VariableItem* answer = left + *ValueItem(TextValue("x"));
  // The operator changes its left operand here: an item without a value is given one before the
  // texts are joined.
  EXPECT_TRUE(left.HasValue());
  EXPECT_EQ(answer->value->text, "x");
}

TEST_F(NamedOperand, AnOperatorWithoutACaseClearsTheResultAndReportsATypeError) {
  auto left = ValueItem(TextValue("keep"));
  VariableItem* previous = *left + *ValueItem(TextValue("s"));
  ASSERT_EQ(previous->value->text, "keeps");

  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  arrayItem.array = std::make_unique<VariableArray>();
  // A text times an array has no case. The result item that held "keeps" is cleared and returned,
  // so callers get a non-null pointer even after an error.
  VariableItem* answer = *left * arrayItem;
  EXPECT_EQ(answer, left->result.get());
  EXPECT_EQ(answer->kind, kItemValue);
  ASSERT_TRUE(answer->HasValue());
  // A cleared value has the number kind but neither a number nor a text.
  EXPECT_EQ(answer->value->kind, kValueNumber);
  EXPECT_EQ(answer->value->number, nullptr);
  EXPECT_FALSE(answer->value->text.has_value());
  EXPECT_EQ(ReportedErrors(), std::vector<std::string>{"operator * does not apply to a text and an array"});

  VariableItem fresh;
  VariableItem* first = fresh + arrayItem;  // no earlier result: a cleared one is made
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->HasValue());
}

TEST_F(NamedOperand, AnEmptyAnswerLeavesNothingOfTheEarlierOne) {
  auto left = ValueItem(TextValue("a"));
  *left + *ValueItem(TextValue("b"));
  // A text minus a number gives an empty answer, and the "ab" left in the result item by the
  // addition must not show through.
  VariableItem* answer = *left - *ValueItem(IntValue(1));
  EXPECT_EQ(answer->value->kind, kValueNumber);
  EXPECT_EQ(answer->value->number, nullptr);
  EXPECT_FALSE(answer->value->text.has_value());
}

TEST_F(NamedOperand, FormulaOperandsBuildFormulas) {
  ScopedTextFormulas formulas;
  VariableItem value;
  value.value = IntValue(5);
  VariableItem formula;
  formula.kind = kItemFormula;
  formula.formula = formulas.Formula("x + 1");
  VariableItem other;
  other.kind = kItemFormula;
  other.formula = formulas.Formula("y");

  VariableItem* answer = value - formula;
  EXPECT_EQ(answer->kind, kItemFormula);
  // A formula operand goes in wrapped in parentheses and a value goes in bare, which keeps the
  // formula's own "+" from binding to the "5 -" before it.
  EXPECT_EQ(ScopedTextFormulas::Text(answer->formula.get()), "5 - (x + 1)");
  answer = formula * value;
  EXPECT_EQ(ScopedTextFormulas::Text(answer->formula.get()), "(x + 1) * 5");
  answer = formula > other;
  EXPECT_EQ(ScopedTextFormulas::Text(answer->formula.get()), "(x + 1) > (y)");
  EXPECT_EQ(value.kind, kItemValue);
  EXPECT_EQ(formula.kind, kItemFormula);
  EXPECT_EQ(ScopedTextFormulas::Text(formula.formula.get()), "x + 1");

  // A value answer after a formula answer on the same left item.
  answer = value + *ValueItem(TextValue("t"));
  // The result item last held a formula for this left operand, so its kind has to be set back to
  // value or the old formula would still count.
  EXPECT_EQ(answer->kind, kItemValue);
  EXPECT_EQ(answer->value->text, "5t");
}

TEST_F(NamedOperand, NotOfValuesAndFormulas) {
  ScopedTextFormulas formulas;
  EXPECT_TRUE(!*ValueItem(TextValue("")));
  VariableItem formula;
  formula.kind = kItemFormula;
  formula.formula = formulas.Formula("x");
  EXPECT_FALSE(!formula);
  VariableItem arrayItem;
  // Only the kind is set, without an array object, so the operator must decide by kind and not
  // touch the array.
  arrayItem.kind = kItemArray;
  EXPECT_FALSE(!arrayItem);
  // The list holds a single error, so negating the formula gave false without reporting anything.
  EXPECT_EQ(ReportedErrors(), std::vector<std::string>{"operator ! does not apply to an array"});
}

TEST_F(NamedOperand, IncrementStepsValuesAndFormulasInPlace) {
  ScopedTextFormulas formulas;
  auto number = ValueItem(IntValue(1));
  // The prefix operator returns the item itself, not a result item.
  EXPECT_EQ(&++*number, number.get());
  EXPECT_EQ(TextOf(*number->value), "2");
  VariableItem formula;
  formula.kind = kItemFormula;
  formula.formula = formulas.Formula("x");
  ++formula;
  --formula;
  // Steps on a formula are appended as text in order and are not cancelled out: "x" becomes "x +
  // 1", then "x + 1 - 1".
  EXPECT_EQ(ScopedTextFormulas::Text(formula.formula.get()), "x + 1 - 1");
  VariableItem empty;
  ++empty;
  // Unlike the left operand of a two-operand operator, an empty item gets no value from a step.
  EXPECT_FALSE(empty.HasValue());
}

TEST_F(NamedOperand, CompoundAssignmentsByKinds) {
  ScopedTextFormulas formulas;
  auto text = ValueItem(TextValue("a"));
  *text += *ValueItem(TextValue("b"));
  EXPECT_EQ(text->value->text, "ab");

  VariableItem f;
  f.kind = kItemFormula;
  f.formula = formulas.Formula("f");
  VariableItem g;
  g.kind = kItemFormula;
  g.formula = formulas.Formula("g");
  f *= g;
  EXPECT_EQ(ScopedTextFormulas::Text(f.formula.get()), "f *= (g)");
  f -= *ValueItem(IntValue(2));
  EXPECT_EQ(ScopedTextFormulas::Text(f.formula.get()), "(f *= (g)) - 2");

  auto value = ValueItem(IntValue(3));
  *value += g;
  // Adding a formula to a value turns the left item itself into a formula, built from its old
  // value 3.
  EXPECT_EQ(value->kind, kItemFormula);
  EXPECT_EQ(ScopedTextFormulas::Text(value->formula.get()), "3 + (g)");
  EXPECT_TRUE(value->HasValue());  // kept, no longer counting

  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  *text += arrayItem;
  // A compound assignment that does not apply leaves its left item as it was, whereas a
  // two-operand operator clears its result item.
  EXPECT_EQ(text->value->text, "ab");
  EXPECT_EQ(ReportedErrors(), std::vector<std::string>{"operator += does not apply to a text and an array"});
}

TEST_F(NamedOperand, NumberPairsComputeThroughTheValues) {
  auto left = ValueItem(IntValue(6));
  auto right = ValueItem(IntValue(4));
  // Each answer is read at once, because the next operator on left writes into the same result
  // item.
  EXPECT_EQ(TextOf(*(*left - *right)->value), "2");
  EXPECT_EQ(TextOf(*(*left > *right)->value), "1");
  EXPECT_EQ(TextOf(*(*left < *right)->value), "0");
  *left /= *right;
  // Dividing the ints 6 and 4 is not cut down to 1: the left item itself now holds 1.5.
  EXPECT_EQ(TextOf(*left->value), "1.5");
}

}  // namespace
}  // namespace orbenta::test
