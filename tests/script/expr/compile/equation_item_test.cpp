/*
 * Tests the expression object itself: its state when new, what assignment and copy construction
 * carry over, whom it owns, and the questions it answers about its element tree. Most cases parse
 * a text through the fixture and then query or copy the resulting item; the operator code
 * comparison is fed with elements made by hand. Several cases also fix what happens without a
 * tree, where the queries answer false or 0.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "script/expr/expr_test_support.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta::test {
namespace {

class Expression : public ExpressionTest {};

TEST_F(Expression, ANewExpressionIsEmpty) {
  const EquationItem item;
  // A new expression has no list at all, which is not the same as the empty list that copying from
  // it produces.
  EXPECT_EQ(item.elements, nullptr);
  EXPECT_TRUE(item.text.empty());
  EXPECT_TRUE(item.text2.empty());
  EXPECT_TRUE(item.text3.empty());
  EXPECT_EQ(item.scope, nullptr);
  EXPECT_EQ(item.line, 0);
  EXPECT_EQ(item.error, 0);
  EXPECT_EQ(item.windowCreated, 0);
  EXPECT_EQ(item.parsed, 0);
}

TEST_F(Expression, AllExpressionsShareOneLanguageRegistration) {
  const EquationItem first;
  const EquationItem second;
  EXPECT_GT(first.GetLanguageId(), 0);
  EXPECT_EQ(first.GetLanguageId(), second.GetLanguageId());
}

TEST_F(Expression, CopyingReplacesTheListAndTextsAndKeepsScopeLineAndError) {
  Parsed source = Parse("y = sin(x) * 2");
  source.item->text2 = "two";
  Parsed target = Parse("a + b");
  target.item->line = 12;
  target.item->error = 3;
  // The script's address serves only as a recognisable pointer value. It does not point to a
  // ScriptFunction, so nothing may follow it; the test just compares it after the assignment.
  auto* scope = reinterpret_cast<ScriptFunction*>(&script_);
  target.item->scope = scope;
  // The source's text3 is empty, so this text must vanish: the assignment overwrites all three
  // texts, even with empty ones.
  target.item->text3 = "three";

  *target.item = *source.item;
  EXPECT_EQ(target.item->elements->ToText(), source.item->elements->ToText());
  EXPECT_EQ(target.item->text, "y = sin(x) * 2");
  EXPECT_EQ(target.item->text2, "two");
  EXPECT_EQ(target.item->text3, "");
  EXPECT_EQ(target.item->line, 12);
  EXPECT_EQ(target.item->error, 3);
  EXPECT_EQ(target.item->scope, scope);
  // Both the list and its first element must be at new addresses. A copy sharing elements would be
  // left with dangling ones once the source is reset below.
  EXPECT_NE(target.item->elements.get(), source.item->elements.get());
  EXPECT_NE(target.item->elements->At(0), source.item->elements->At(0));

  // The copy shares nothing: the source may go.
  source.item.reset();
  EXPECT_EQ(target.item->elements->ToText(), "y=sin((x))*2");

  // A copy constructed from an expression starts with line, error and scope of a new one.
  const EquationItem copied(*target.item);
  EXPECT_EQ(copied.elements->ToText(), "y=sin((x))*2");
  EXPECT_EQ(copied.line, 0);
  EXPECT_EQ(copied.error, 0);
  EXPECT_EQ(copied.scope, nullptr);
}

TEST_F(Expression, CopyingAnExpressionWithoutElementsGivesAnEmptyList) {
  const EquationItem empty;
  Parsed target = Parse("a + b");
  *target.item = empty;
  // The source's list is null, yet the target gets a list of size 0, so its old a + b is gone and
  // the list can be used without a null check.
  ASSERT_NE(target.item->elements, nullptr);
  EXPECT_EQ(target.item->elements->Size(), 0u);
  EXPECT_EQ(target.item->text, "");
}

TEST_F(Expression, DestroyingAStatementLeavesItsFunctionAlone) {
  DefineUserFunction("f");
  ScriptFunction* function = script_.FindFunction("f").get();
  auto statement = std::make_unique<EquationItem>();
  statement->SetEquation("x = 1");
  // The scope is a plain pointer that the statement does not own; the script keeps the function.
  statement->scope = function;
  statement.reset();
  EXPECT_EQ(script_.FindFunction("f").get(), function);
  // This reads through the pointer taken before the statement was destroyed, so it relies on the
  // function still being alive.
  EXPECT_EQ(function->name, "f");
}

TEST_F(Expression, SetErrorKeepsTheCodeAndAnswersZero) {
  EquationItem item;
  // The answer is 0 and not the code, so the code has to be read from the item's error field.
  EXPECT_EQ(item.SetError(kEquationFormulaIndexTooDeep), 0);
  EXPECT_EQ(item.error, kEquationFormulaIndexTooDeep);
}

TEST_F(Expression, QueriesOverTheWholeTree) {
  DefineUserFunction("f");
  // The call to calcvalues stands inside the arguments of f, so UsesCalcFunctions finds it only by
  // going down into nested blocks.
  const Parsed parsed = Parse("y = f((x), calcvalues(g, 2)) ^ 2");
  EXPECT_TRUE(parsed.item->HasLiteral());
  EXPECT_TRUE(parsed.item->HasCall());
  EXPECT_TRUE(parsed.item->UsesCalcFunctions());
  EXPECT_TRUE(parsed.item->HasVariable());
  EXPECT_TRUE(parsed.item->HasOperator(kOperatorPower));
  EXPECT_TRUE(parsed.item->HasOperator(kOperatorAssign));
  EXPECT_FALSE(parsed.item->HasOperator(kOperatorAdd));
  const Parsed plain = Parse("\"text\"");
  EXPECT_TRUE(plain.item->HasLiteral());
  EXPECT_FALSE(plain.item->HasCall());
  EXPECT_FALSE(plain.item->HasVariable());
  const EquationItem empty;
  EXPECT_FALSE(empty.HasLiteral());
  EXPECT_FALSE(empty.HasOperator(kOperatorAssign));
  EXPECT_EQ(empty.GetCallListSize(), 0);
}

TEST_F(Expression, CallListSizeLooksAtTheLastTopLevelCall) {
  DefineUserFunction("f");
  // The size is not the number of arguments: f(a) and f(a, b, c) both give 1. A call inside
  // brackets does not count, because only the top level is looked at.
  const struct {
    std::string text;
    int32_t size;
  } cases[] = {
      {"x + 1", 0},
      {"f(a)", 1},
      {"f({1, 2, 3})", 1},
      {"f((a, b, c))", 1},
      {"f(a, b, c)", 1},  // the first argument's block holds one element
      {"f({1, 2}) + f(a, b)", 1},
      {"(f(a))", 0},  // no call at the top level
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text).item->GetCallListSize(), c.size) << c.text;
}

TEST_F(Expression, BlockVariableNameIsTheNameOfABlocksLeadingVariable) {
  const Parsed first = Parse("(a + 1)");
  // The brackets parse to a block that holds a further block, so the first At(0) gives the outer
  // one and the second the group whose leading element is a.
  const EquationElement* group = first.item->elements->At(0)->items->At(0);
  EXPECT_EQ(EquationItem::GetBlockVariableName(group), "a");
  const Parsed second = Parse("(1 + a)");
  EXPECT_EQ(EquationItem::GetBlockVariableName(second.item->elements->At(0)->items->At(0)), "");
  // A bare variable is not a block, so it gives the empty name, just like a block that starts with
  // a literal. Only a null element throws.
  EXPECT_EQ(EquationItem::GetBlockVariableName(Parse("a").item->elements->At(0)), "");
  EXPECT_THROW(EquationItem::GetBlockVariableName(nullptr), std::bad_alloc);
}

TEST_F(Expression, OperatorCodeComparisonAndOrdering) {
  EquationElement one;
  one.codes = {kOperatorMultiply};
  EquationElement two;
  two.codes = {kOperatorMultiply, kOperatorSubtract};
  EquationElement smallSum;
  smallSum.codes = {kOperatorAdd};
  // The answer is 1 when the second element has more codes than the first, or as many with a
  // smaller sum, as with add (10) against multiply (12). Otherwise, equal elements included, it is
  // 0. The notes at the line ends describe the second element.
  EXPECT_EQ(EquationItem::CompareOperatorCodes(two, one), 0);   // fewer codes
  EXPECT_EQ(EquationItem::CompareOperatorCodes(one, two), 1);   // more codes
  EXPECT_EQ(EquationItem::CompareOperatorCodes(one, smallSum), 1);  // as many, smaller sum
  EXPECT_EQ(EquationItem::CompareOperatorCodes(smallSum, one), 0);
  EXPECT_EQ(EquationItem::CompareOperatorCodes(one, one), 0);
  // A consumed element counts with its result element's codes.
  EquationElement consumed;
  consumed.consumed = 1;
  consumed.result = std::make_unique<EquationElement>();
  // The consumed element has no codes of its own and would compare as having fewer. The 1 below
  // comes from the two codes of its result.
  consumed.result->codes = {kOperatorMultiply, kOperatorNot};
  EXPECT_EQ(EquationItem::CompareOperatorCodes(one, consumed), 1);

  // The elements a, *, b, +, c have 0, 1, 0, 1, 0 codes. Comparing each with its right neighbour
  // gives 1 at positions 0 and 2 and 0 at positions 1 and 3, which agrees with the expected list.
  const Parsed parsed = Parse("a * b + c");
  std::vector<int32_t> positions;
  EquationItem::OrderByOperators(*parsed.item->elements, positions);
  // b (no codes) after "*" has fewer codes; "+" after b has more.
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 2}));
}

}  // namespace
}  // namespace orbenta::test
