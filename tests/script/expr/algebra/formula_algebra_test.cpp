// The formula algebra: formulas built from formulas and values, the in-place
// forms, and the values' operators reaching them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/expr/algebra/formula_operations.h"
#include "script/expr/evaluation_test_support.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/formula_algebra.h"

namespace orbenta::test {
namespace {

using FormulaAlgebraTest = EvaluationTest;

// Builds formulas with the C++ operators and compares them as text printed from their elements,
// which is why the expected texts have no spaces. That printed form is separate from the item's
// text member, the source as it was parsed: in-place steps change the elements and leave the
// source text alone, while a rebuilt formula has none. Later tests reach the same operators
// through variable items and through script statements.
std::string TextOf(const EquationItem& formula) { return formula.elements->ToText(); }

TEST_F(FormulaAlgebraTest, FormulaOpFormulaBracketsBothSides) {
  Parsed f = Parse("a % b");
  Parsed g = Parse("x + 1");
  EXPECT_EQ(TextOf(*(*f.item - *g.item)), "(a%b)-(x+1)");
  EXPECT_EQ(TextOf(*(*f.item + *g.item)), "(a%b)+(x+1)");
  EXPECT_EQ(TextOf(*(*f.item >= *g.item)), "(a%b)>=(x+1)");
  EXPECT_EQ(TextOf(*(*f.item || *g.item)), "(a%b)||(x+1)");
  // Both operands stay as they were.
  EXPECT_EQ(TextOf(*f.item), "a%b");
  EXPECT_EQ(TextOf(*g.item), "x+1");
}

TEST_F(FormulaAlgebraTest, BuiltFormulasEvaluateAsTheyRead) {
  Parsed f = Parse("10");
  Parsed g = Parse("x + 1");
  std::unique_ptr<EquationItem> difference = *f.item - *g.item;
  // x is set only after the difference was built, so the formula looks it up when evaluated.
  // Without the brackets the result would be 10 - 3 + 1 = 8.
  SetGlobal("x", 3);
  EXPECT_EQ(ResultText(CalcEquation(*difference).get()), "6");  // 10 - (3 + 1), not 10 - 3 + 1
  EXPECT_TRUE(difference->text.empty());
}

TEST_F(FormulaAlgebraTest, FormulaOpValueHoldsItsOwnCopyOfTheValue) {
  Parsed f = Parse("x");
  XVariable five;
  five = 5;
  std::unique_ptr<EquationItem> product = *f.item * five;
  five = 6;
  // The value stays 5 although the variable is 6 by now. A formula operand is bracketed even when
  // it is a single name; a plain value is not.
  EXPECT_EQ(TextOf(*product), "(x)*5");
}

TEST_F(FormulaAlgebraTest, StepsAppendWithoutFolding) {
  Parsed f = Parse("x * 2");
  ++*f.item;
  EXPECT_EQ(TextOf(*f.item), "x*2+1");
  --*f.item;
  EXPECT_EQ(TextOf(*f.item), "x*2+1-1");
  EXPECT_EQ(f.item->text, "x * 2");  // the source text is kept
}

TEST_F(FormulaAlgebraTest, CompoundForms) {
  Parsed f = Parse("a");
  Parsed g = Parse("b - 1");
  *f.item += *g.item;
  // Adding appends to the left side without bracketing it, so the source text stays; multiplying,
  // below, has to bracket the left side and so rebuilds the formula.
  EXPECT_EQ(TextOf(*f.item), "a+(b-1)");
  EXPECT_EQ(f.item->text, "a");
  *f.item += *f.item;
  // The right side is the formula being extended, so it has to be taken as it was before the
  // append: exactly one bracketed copy of a+(b-1) is added.
  EXPECT_EQ(TextOf(*f.item), "a+(b-1)+(a+(b-1))");

  Parsed h = Parse("c");
  h.item->scope = Function("fn");
  h.item->line = 7;
  *h.item *= *g.item;
  EXPECT_EQ(TextOf(*h.item), "(c)*(b-1)");
  EXPECT_TRUE(h.item->text.empty());  // rebuilt: no texts
  // The line and the scope belong to the item and survive the rebuild, unlike its text.
  EXPECT_EQ(h.item->line, 7);
  EXPECT_NE(h.item->scope, nullptr);
  *h.item ^= *h.item;
  EXPECT_EQ(TextOf(*h.item), "((c)*(b-1))^((c)*(b-1))");
  EXPECT_FALSE(!*h.item);
}

TEST_F(FormulaAlgebraTest, ValuesHoldingFormulasCombineThroughTheAlgebra) {
  Run("y = x + 1");  // y holds the formula x + 1
  EXPECT_EQ(RunText("z = y + 0"), "formula:y+0");  // deferred: y holds a formula
  EquationItem expression;
  std::unique_ptr<VariableItem> y = FindVariable(expression, "y");
  // Looked up twice to get two independent items: after y is stepped to x+1+1, other still reads
  // x+1, as the product below shows.
  std::unique_ptr<VariableItem> other = FindVariable(expression, "y");
  ASSERT_TRUE(y && other && y->kind == kItemFormula);

  EXPECT_EQ(ResultText(*y - *other), "formula:(x+1)-(x+1)");
  std::unique_ptr<VariableItem> two = IntItem(2);
  EXPECT_EQ(ResultText(*y * *two), "formula:(x+1)*2");
  // The operand order is kept when the value stands on the left, and again only the formula gets
  // brackets.
  EXPECT_EQ(ResultText(*two * *y), "formula:2*(x+1)");
  ++*y;
  EXPECT_EQ(ResultText(y.get()), "formula:x+1+1");
  *y *= *other;
  EXPECT_EQ(ResultText(y.get()), "formula:(x+1+1)*(x+1)");
  EXPECT_FALSE(!*y);
  // The algebra copies formulas through the values.
  FormulaPtr copy = CopyFormula(*y->formula);
  EXPECT_EQ(TextOf(*copy), "(x+1+1)*(x+1)");
}

TEST_F(FormulaAlgebraTest, IncrementOfAFormulaVariableKeepsItAFormula) {
  Run("&f = x * 2");
  Run("f++");
  // The step becomes part of the stored formula, and f-- then adds its own -1 rather than
  // cancelling the +1.
  EXPECT_EQ(Variable("f"), "formula:x*2+1");
  Run("f--");
  EXPECT_EQ(Variable("f"), "formula:x*2+1-1");
}

}  // namespace
}  // namespace orbenta::test
