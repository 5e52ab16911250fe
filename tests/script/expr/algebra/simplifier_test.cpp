/*
 * Tests the formula algebra on element lists: Simplify works on a whole formula, SimplifyRange on
 * the elements from a first to a last index, both included, and TermsMatch compares two such
 * ranges. Lists are put together by hand from Variable and Operator elements or parsed from text.
 * Results are checked through Shape, which prints V(name) for a variable and O(code) for an
 * operator, or through the list's own ToText.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "script/expr/algebra/formula_operations.h"
#include "script/expr/expr_test_support.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta::test {
namespace {

// Only kind and name are set. The caller owns the element until Append takes it.
std::unique_ptr<EquationElement> Variable(std::string name) {
  auto element = std::make_unique<EquationElement>();
  element->kind = kElementVariable;
  element->name = std::move(name);
  return element;
}

std::unique_ptr<EquationElement> Operator(int32_t code) {
  auto element = std::make_unique<EquationElement>();
  element->kind = kElementOperator;
  element->codes = {code};
  return element;
}

class Simplifier : public ExpressionTest {};

TEST_F(Simplifier, DropsAPlusStandingAloneBeforeOneOperand) {
  EquationItem formula;
  formula.elements = std::make_unique<EquationElementList>();
  formula.elements->Append(Variable("a"));
  formula.elements->Append(Operator(kOperatorGreater));
  // This plus follows another operator, so it has no left operand. Simplify drops it and keeps the
  // comparison, whose code prints as 5.
  formula.elements->Append(Operator(kOperatorAdd));
  formula.elements->Append(Variable("b"));
  Simplify(formula);
  EXPECT_EQ(Shape(formula.elements.get()), "V(a) O(5) V(b)");

  EquationElementList plusX;
  plusX.Append(Operator(kOperatorAdd));
  plusX.Append(Variable("x"));
  EXPECT_EQ(Shape(SimplifyRange(&plusX, 0, 1).get()), "V(x)");
}

TEST_F(Simplifier, AFormulaOfWellPlacedOperatorsComesBackAsEqualCopies) {
  DefineUserFunction("f");
  for (const char* text : {"a + b * c - d", "x = f(a, b) ^ 2 % 3", "a && b || c < d", "(a + b) * c", "x"}) {
    Parsed parsed = Parse(text);
    const std::string before = parsed.item->elements->ToText();
    // These addresses are only compared, never followed, since Simplify may have destroyed the
    // elements behind them.
    std::vector<const EquationElement*> old;
    for (const auto& element : *parsed.item->elements->items) old.push_back(element.get());
    Simplify(*parsed.item);
    EXPECT_EQ(parsed.item->elements->ToText(), before) << text;
    for (const auto& element : *parsed.item->elements->items) {
      EXPECT_EQ(std::find(old.begin(), old.end(), element.get()), old.end()) << text;
    }
  }
}

TEST_F(Simplifier, RangesWithoutOperatorsAndEmptyRangesAreCopiedAsTheyStand) {
  EquationElementList list;
  list.Append(Variable("a"));
  list.Append(Operator(kOperatorAdd));
  list.Append(Operator(kOperatorMultiply));
  list.Append(Variable("b"));
  // The plus (10) stays here because an operator (12) follows it, not an operand. All four
  // elements come back.
  EXPECT_EQ(Shape(SimplifyRange(&list, 0, 3).get()), "V(a) O(10) O(12) V(b)");
  // A first index past the last means an empty range, which gives a list of size 0 and not a null
  // pointer.
  EXPECT_EQ(SimplifyRange(&list, 2, 1)->Size(), 0u);

  EquationElementList sideBySide;
  sideBySide.Append(Variable("a"));
  sideBySide.Append(Variable("b"));
  sideBySide.Append(Variable("c"));
  EXPECT_EQ(Shape(SimplifyRange(&sideBySide, 0, 2).get()), "V(a) V(b) V(c)");
}

TEST_F(Simplifier, AMissingListIsAnAllocationErrorAndAListWithoutSequenceGivesNothing) {
  EXPECT_THROW(SimplifyRange(nullptr, 0, 1), std::bad_alloc);
  // A default-constructed list has no item sequence, which differs from an empty range: the result
  // is null.
  const EquationElementList noSequence;
  EXPECT_EQ(SimplifyRange(&noSequence, 0, 1), nullptr);
  EquationItem noList;
  EXPECT_NO_THROW(Simplify(noList));
  EXPECT_EQ(noList.elements, nullptr);
}

TEST_F(Simplifier, TermsMatchUpToTheOrderOfTheirFactors) {
  // Each range counts elements, operators included: in "q + a * b" the range 2 to 4 is a, *, b.
  const struct {
    std::string f;
    int32_t first1, last1;
    std::string g;
    int32_t first2, last2;
    bool match;
  } cases[] = {
      {"a * b", 0, 2, "b * a", 0, 2, true},
      {"a * b", 0, 2, "a * c", 0, 2, false},
      {"a * b", 0, 2, "a * b * c", 0, 4, false},
      {"x / y", 0, 2, "x * y", 0, 2, false},
      {"x * y", 0, 2, "x / y", 0, 2, false},
      {"a / b", 0, 2, "a / b", 0, 2, true},
      {"a * b / c", 0, 4, "b * a / c", 0, 4, true},
      {"a * b / c", 0, 4, "a / b * c", 0, 4, false},  // divisions at different places
      {"a ^ 2 * b", 0, 4, "b * a ^ 2", 0, 4, true},
      {"q + a * b", 2, 4, "b * a", 0, 2, true},
  };
  for (const auto& c : cases) {
    const Parsed f = Parse(c.f);
    const Parsed g = Parse(c.g);
    EXPECT_EQ(TermsMatch(*f.item, *g.item, c.first1, c.last1, c.first2, c.last2), c.match)
        << c.f << " vs " << c.g;
  }
  // Two places of one sum: a division counts by its place within its range.
  const Parsed sum = Parse("a / b + a / b");
  // The divisions stand at indexes 1 and 5, but each is one past the start of its range (0 and 4),
  // so the terms match.
  EXPECT_TRUE(TermsMatch(*sum.item, *sum.item, 0, 2, 4, 6));
  const EquationItem empty;
  // A formula without a list matches nothing and, unlike SimplifyRange on a null list, does not
  // throw.
  EXPECT_FALSE(TermsMatch(empty, *sum.item, 0, 2, 0, 2));
}

}  // namespace
}  // namespace orbenta::test
