// The compiled form of frozen expressions: made once, kept while the tree
// stays as it is, dropped with the frozen mark when the expression is given
// another tree.

#include <gtest/gtest.h>

#include <string>

#include "script/expr/evaluation_test_support.h"
#include "script/expr/compile/compiled_lists.h"

namespace orbenta::test {
namespace {

class CompiledForm : public EvaluationTest {
 protected:
  // A frozen statement, evaluated once so that its compiled form is made.
  std::unique_ptr<EquationItem> Frozen(const char* text) {
    auto expression = std::make_unique<EquationItem>();
    EXPECT_EQ(expression->SetEquation(text), 1);
    expression->Freeze();
    return expression;
  }
  static std::string Value(EquationItem& expression) { return ResultText(expression.CalcEquation().get()); }
};

TEST_F(CompiledForm, AFrozenStatementKeepsOneFormForEveryEvaluation) {
  const std::unique_ptr<EquationItem> statement = Frozen("k = k + 2 * 3");
  Run("k = 1");
  const CompiledExpression* form = &statement->Compiled();
  EXPECT_EQ(Value(*statement), "7");
  EXPECT_EQ(Value(*statement), "13");
  EXPECT_EQ(&statement->Compiled(), form);
  EXPECT_EQ(Variable("k"), "13");
}

TEST_F(CompiledForm, AStatementRunOnceKeepsNoForm) {
  // A long script's straight lines run once each: their forms would only take room.
  const std::unique_ptr<EquationItem> statement = Frozen("k = k + 2 * (k - 1)");
  Run("k = 2");
  EXPECT_EQ(Value(*statement), "4");
  EXPECT_EQ(statement->KeptForm(), nullptr);
  EXPECT_EQ(Value(*statement), "10");
  const CompiledExpression* form = statement->KeptForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Value(*statement), "28");
  EXPECT_EQ(statement->KeptForm(), form);
  // Given another tree and frozen again, it starts counting again.
  statement->SetEquation("k - 1");
  statement->Freeze();
  EXPECT_EQ(Value(*statement), "27");
  EXPECT_EQ(statement->KeptForm(), nullptr);
}

TEST_F(CompiledForm, AStatementGivenAnotherTreeIsEvaluatedByTheNewTree) {
  // Each way a tree changes: a parse, an assignment, the formula algebra in
  // place; the statement is no longer frozen, and it evaluates what it holds now.
  const struct {
    const char* name;
    void (*change)(EquationItem&);
    const char* value;
  } kChanges[] = {
      {"parse", [](EquationItem& e) { e.SetEquation("6 * 7"); }, "42"},
      {"assignment",
       [](EquationItem& e) {
         EquationItem other;
         other.SetEquation("100 - 1");
         e = other;
       },
       "99"},
      {"increment", [](EquationItem& e) { ++e; }, "4"},
      {"subtraction in place",
       [](EquationItem& e) {
         EquationItem other;
         other.SetEquation("1");
         e -= other;
       },
       "2"},
  };
  for (const auto& change : kChanges) {
    const std::unique_ptr<EquationItem> statement = Frozen("1 + 2");
    EXPECT_EQ(Value(*statement), "3") << change.name;
    change.change(*statement);
    EXPECT_EQ(statement->frozenSerial, 0u) << change.name;
    EXPECT_EQ(Value(*statement), change.value) << change.name;
    // Frozen again, it is compiled again.
    statement->Freeze();
    EXPECT_EQ(Value(*statement), change.value) << change.name;
  }
}

TEST_F(CompiledForm, ACopyOfAFrozenStatementStartsUnfrozen) {
  const std::unique_ptr<EquationItem> statement = Frozen("2 + 2");
  EXPECT_EQ(Value(*statement), "4");
  EquationItem copy(*statement);
  EXPECT_EQ(copy.frozenSerial, 0u);
  EXPECT_EQ(Value(copy), "4");
}

}  // namespace
}  // namespace orbenta::test
