// The compiled form of frozen expressions: made once, kept while the tree
// stays as it is, dropped with the frozen mark when the expression is given
// another tree.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>

#include "runtime/alloc_statistics.h"
#include "runtime/cx_allocator.h"
#include "runtime/run_control.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/expr/evaluation_test_support.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/loop_statements.h"
#include "support/reference_evaluation.h"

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
  static std::string Value(EquationItem& expression) { return ResultText(CalcEquation(expression).get()); }
};

TEST_F(CompiledForm, AFrozenStatementKeepsOneFormForEveryEvaluation) {
  const std::unique_ptr<EquationItem> statement = Frozen("k = k + 2 * 3");
  Run("k = 1");
  const CompiledExpression* form = &Compiled(*statement);
  EXPECT_EQ(Value(*statement), "7");
  EXPECT_EQ(Value(*statement), "13");
  EXPECT_EQ(&Compiled(*statement), form);
  EXPECT_EQ(Variable("k"), "13");
}

TEST_F(CompiledForm, AStatementRunOnceKeepsNoForm) {
  // A long script's straight lines run once each: their forms would only take room.
  const std::unique_ptr<EquationItem> statement = Frozen("k = k + 2 * (k - 1)");
  Run("k = 2");
  EXPECT_EQ(Value(*statement), "4");
  EXPECT_EQ(orbenta::CompiledForm(*statement), nullptr);
  EXPECT_EQ(Value(*statement), "10");
  const CompiledExpression* form = orbenta::CompiledForm(*statement);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Value(*statement), "28");
  EXPECT_EQ(orbenta::CompiledForm(*statement), form);
  // Given another tree and frozen again, it starts counting again.
  statement->SetEquation("k - 1");
  statement->Freeze();
  EXPECT_EQ(Value(*statement), "27");
  EXPECT_EQ(orbenta::CompiledForm(*statement), nullptr);
}

// A long statement's compiling takes as long as many steps of its reduction:
// a stopped run ends the statement before its form is made, and the next
// evaluation makes it.
TEST_F(CompiledForm, AStopEndsTheStatementBeforeItsFormIsMade) {
  const std::unique_ptr<EquationItem> statement = Frozen("k = k + 2 * (k - 1)");
  Run("k = 2");
  EXPECT_EQ(Value(*statement), "4");
  {
    const std::atomic<bool> stop{true};
    const ScopedThreadStop stopped(stop);
    EXPECT_EQ(Value(*statement), "null");
  }
  EXPECT_EQ(orbenta::CompiledForm(*statement), nullptr);
  EXPECT_EQ(Variable("k"), "4");
  EXPECT_EQ(Value(*statement), "10");
  EXPECT_NE(orbenta::CompiledForm(*statement), nullptr);
}

// A compile that looks at the stop ends a long list's compile when the run
// is to stop, leaving no form; a short list's, or a compile that does not
// look, is made whole. The form of a frozen statement whose tree is still
// packed is not made under a stop: the tree's build looks at once.
TEST_F(CompiledForm, AStopEndsTheCompileOfALongListOnlyWhereTheCompileLooks) {
  const auto sum = [](int terms) {
    std::string text = "k = 1";
    for (int i = 1; i < terms; ++i) text += " + 1";
    return text;
  };
  const struct {
    int terms;
    CompileStops stops;
    bool stopped;
    bool formMade;  // the statement's own form, from its packed tree
    bool listMade;  // a form of its built tree
  } kCases[] = {
      {20000, CompileStops::kLook, true, false, false}, {20000, CompileStops::kLook, false, true, true},
      {20000, CompileStops::kNo, true, true, true},     {3, CompileStops::kLook, true, false, true},
      {3, CompileStops::kNo, true, true, true},         {1000, CompileStops::kLook, true, false, true},
      {2100, CompileStops::kLook, true, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.terms) + (c.stops == CompileStops::kLook ? " looking" : "") +
                 (c.stopped ? " stopped" : ""));
    const std::unique_ptr<EquationItem> statement = Frozen(sum(c.terms).c_str());
    ASSERT_TRUE(statement->elements.Packed());
    bool formMade = false;
    bool listMade = false;
    {
      const std::atomic<bool> stop{c.stopped};
      const ScopedThreadStop stopping(stop);
      try {
        formMade = Compiled(*statement, c.stops).Root() != nullptr;
      } catch (const CompileStopped&) {
      }
      EXPECT_EQ(statement->elements.Built() != nullptr, c.formMade);
      try {
        const CompiledExpression alone(*statement->elements, c.stops);
        listMade = alone.Root() != nullptr;
      } catch (const CompileStopped&) {
      }
    }
    EXPECT_EQ(formMade, c.formMade);
    EXPECT_EQ(listMade, c.listMade);
    EXPECT_EQ(orbenta::CompiledForm(*statement) != nullptr, c.formMade);
    // Once the stop is gone the form is made and gives the whole sum.
    const CompiledExpression* form = &Compiled(*statement, c.stops);
    EXPECT_EQ(form, orbenta::CompiledForm(*statement));
    EXPECT_EQ(Value(*statement), std::to_string(c.terms));
  }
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

// A loop runs its statements and conditions by the programs of their kept
// forms: a statement given another tree between the loop's runs (its form
// dropped, a new one made) runs by the new tree, each path of a loop's
// statement in turn: no program yet, the program of the form kept.
TEST_F(CompiledForm, ALoopRunsAStatementGivenAnotherTreeByTheNewTree) {
  const struct {
    const char* before;
    const char* after;
    bool condition;
    const char* start;
    // Three runs before the change, three after: k after each run of a
    // statement, whether a condition held (1 or 0) at each test.
    const char* seen;
  } kCases[] = {
      {"k = k + 2 * 3", "k = k - 1", false, "k = 1", "7 13 19 18 17 16"},
      {"k += 2", "k *= 3", false, "k = 1", "3 5 7 21 63 189"},
      {"k++", "k = k * k", false, "k = 1", "2 3 4 16 256 65536"},
      {"k = k * 2 - 1", "k--", false, "k = 1", "1 1 1 0 -1 -2"},
      {"k < 2 * 3", "k > 2 * 3", true, "k = 5", "1 1 1 0 0 0"},
      {"k - 5 == 0", "k + 5 == 0", true, "k = 5", "1 1 1 0 0 0"},
      {"k * 0 != 0", "k * 1 != 0", true, "k = 5", "0 0 0 1 1 1"},
  };
  for (const auto& c : kCases) {
    Run(c.start);
    const std::unique_ptr<EquationItem> expression = Frozen(c.before);
    std::string seen;
    for (int run = 0; run < 6; ++run) {
      if (run == 3) {
        ASSERT_NE(orbenta::CompiledForm(*expression), nullptr) << c.before;
        EXPECT_EQ(expression->SetEquation(c.after), 1);
        expression->Freeze();
      }
      if (!seen.empty()) seen += ' ';
      if (c.condition) {
        seen += LoopConditionHolds(*expression) ? "1" : "0";
      } else {
        RunLoopStatement(*expression);
        seen += Variable("k");
      }
    }
    EXPECT_EQ(seen, c.seen) << c.before << " then " << c.after;
  }
}

// Once the run is to stop, a loop's statement run by its program changes
// nothing: neither where the variable's number waits beside its entry (the
// statement's own store before) nor where it is only in its records (the
// entry read whole since).
TEST_F(CompiledForm, ALoopsStatementChangesNothingOnceTheRunIsToStop) {
  const struct {
    const char* statement;
    const char* variable;
    const char* value;  // after the two runs before the stop
  } kCases[] = {
      {"k++", "k", "7"},
      {"k = k + 2", "k", "9"},
      {"k += 2", "k", "9"},
      {"k = m", "k", "7"},
      {"k = k * 2 - 1", "k", "17"},
      {"k = k * 2 - m", "k", "-1"},
      {"a[1] = k + 2", "a[1]", "7"},
  };
  for (const auto& c : kCases) {
    for (const bool settled : {false, true}) {
      Run("k = 5");
      Run("m = 7");
      Run("a[1] = 0");
      const std::unique_ptr<EquationItem> statement = Frozen(c.statement);
      // By the reduction, then by the program of the form kept.
      RunLoopStatement(*statement);
      RunLoopStatement(*statement);
      ASSERT_NE(orbenta::CompiledForm(*statement), nullptr) << c.statement;
      if (settled) Variable(std::string_view(c.variable).substr(0, 1));
      {
        const std::atomic<bool> stop{true};
        const ScopedThreadStop stopped(stop);
        RunLoopStatement(*statement);
      }
      EXPECT_EQ(RunText(c.variable), c.value) << c.statement << (settled ? ", read whole" : "");
    }
  }
}

TEST_F(CompiledForm, ACopyOfAFrozenStatementStartsUnfrozen) {
  const std::unique_ptr<EquationItem> statement = Frozen("2 + 2");
  EXPECT_EQ(Value(*statement), "4");
  EquationItem copy(*statement);
  EXPECT_EQ(copy.frozenSerial, 0u);
  EXPECT_EQ(Value(copy), "4");
}

// A flat statement's program read from its packed block is the one its tree
// compiles to: the same operands, signs and steps in the same order.
TEST_F(CompiledForm, AStraightProgramIsTheProgramOfTheStatementsTree) {
  const struct {
    const char* text;
    bool straight;
  } cases[] = {
      {"k = k + 2 * 3", true},
      {"k = 1 - m - 3 / m * 5 ^ m - 7", true},
      {"k = -m * 3", true},
      {"k = 5 - -m", true},
      {"k = m - - - 3", true},
      {"!m + 1", true},
      {"k = !m + 1", false},  // a "!" after an operator is no sign
      {"k = m == 2 && 3 < m || m != 1", true},
      {"k += m ^ 2", true},
      {"k ^= 2", true},
      {"k++", true},
      {"--k", true},
      {"m++ * 2", false},  // a change before the last step
      {"k = 1.5 * m", true},
      {"k = 123456789 * m", true},
      {"k = m", true},
      {"m + k", true},
      {"k = m = 3", false},      // two changes of variables
      {"k + 1 = 3", false},      // the target is computed
      {"k = (m + 1)", false},    // a block
      {"k = sin(m)", false},     // a call
      {"a[1] = 2", false},       // an indexed name
      {"&f = m ^ 2", false},     // a formula definition
      {"k = \"text\"", false},  // no machine literal: not packed
      {"k", false},              // one element
      {"k m", false},            // operands without an operator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::unique_ptr<EquationItem> statement = Frozen(c.text);
    StraightProgram straight;
    const bool read = straight.Read(statement->elements);
    EXPECT_EQ(read, c.straight);
    if (!read) continue;
    const std::unique_ptr<EquationElementList> tree = statement->elements.BuildOnce();
    const CompiledExpression form(*tree);
    const CompiledList& compiled = *form.Root();
    ASSERT_TRUE(compiled.machineSuits);
    const StraightProgram& view = straight;
    ASSERT_EQ(view.operands.size(), compiled.operands.size());
    for (size_t i = 0; i < view.operands.size(); ++i) {
      SCOPED_TRACE(i);
      const CompiledOperand& a = view.operands[i];
      const CompiledOperand& b = compiled.operands[i];
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.negate, b.negate);
      EXPECT_EQ(a.prefixed, b.prefixed);
      EXPECT_EQ(a.signsOnly, b.signsOnly);
      EXPECT_EQ(a.id, b.id);
      if (a.kind == OperandForm::kVariable) {
        ASSERT_NE(a.name, nullptr);
        EXPECT_EQ(*a.name, *b.name);
      }
      EXPECT_EQ(a.literal.kind, b.literal.kind);
      EXPECT_EQ(a.literal.intType, b.literal.intType);
      EXPECT_EQ(a.literal.integer, b.literal.integer);
      EXPECT_EQ(a.literal.real, b.literal.real);
      EXPECT_EQ(a.literalToken, b.literalToken);
    }
    ASSERT_EQ(view.machine.size(), compiled.machine.size());
    for (size_t i = 0; i < view.machine.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(view.machine[i].position, compiled.machine[i].position);
      EXPECT_EQ(view.machine[i].code, compiled.machine[i].code);
      EXPECT_EQ(view.machine[i].row, compiled.machine[i].row);
      EXPECT_EQ(view.machine[i].left, compiled.machine[i].left);
      EXPECT_EQ(view.machine[i].right, compiled.machine[i].right);
      EXPECT_EQ(view.machine[i].postfix, compiled.machine[i].postfix);
    }
    EXPECT_EQ(view.machineResult, compiled.machineResult);
  }
}

// A long script's straight lines run once each: in the compiled evaluation, the
// first run of a flat statement reads its program from the packed block,
// builds no tree and allocates nothing; a later run keeps a tree and a form
// as before.
// Whether a list is no expression is found when it is compiled, from its
// elements alone: the forms the parser accepts never are, the lists a failed
// parse leaves are.
TEST_F(CompiledForm, AListThatIsNoExpressionIsFoundWhenCompiled) {
  const struct {
    const char* text;
    bool illFormed;
  } cases[] = {
      {"k = 1 + 2 * m", false},
      {"!m", false},
      {"k = !m + 1", false},
      {"k++", false},
      {"++k * 2", false},
      {"m++ * 2", false},
      {"k = -m", false},
      {"k = m = 3", false},
      {"a[1] = 2", false},
      {"k = sin(m) + (1 + m)", false},
      {"&f = m ^ 2", false},
      {"k", false},
      {"k m", true},
      {"k = 1 2", true},
      {"k++ m", true},
      {"k = 3 +", true},
      {"a[1] =", true},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", true},  // longer than a program's machine path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::unique_ptr<EquationItem> statement = std::make_unique<EquationItem>();
    statement->SetEquation(c.text);
    EXPECT_EQ(statement->error != 0, c.illFormed) << "the parser agrees";
    const CompiledExpression form(*statement);
    ASSERT_NE(form.Root(), nullptr);
    EXPECT_EQ(form.Root()->illFormed, c.illFormed);
    if (c.illFormed) {
      EXPECT_FALSE(form.Root()->machineSuits);
    }
  }
}

TEST_F(CompiledForm, AStatementRunOnceBuildsNothing) {
  const test::ScopedEvaluation compiled(test::Evaluation::kCompiled);
  Run("k = 2");
  Run("m = 1.5");
  for (const char* text : {"k = k + 2 * 3", "k++", "m = -k * m / 4", "k == 8 || m < 0"}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<EquationItem> statement = Frozen(text);
    const AllocationStatistics models = CXAllocator::Statistics();
    const AllocationStatistics globals = GlobalAllocationStatistics();
    CalcStatement(*statement);
    EXPECT_EQ(CXAllocator::Statistics().allocations, models.allocations);
    EXPECT_EQ(GlobalAllocationStatistics().allocations, globals.allocations);
    EXPECT_EQ(statement->elements.Built(), nullptr);
    EXPECT_EQ(orbenta::CompiledForm(*statement), nullptr);
    CalcStatement(*statement);
    EXPECT_NE(statement->elements.Built(), nullptr);
    EXPECT_NE(orbenta::CompiledForm(*statement), nullptr);
  }
  EXPECT_EQ(Variable("k"), "16");
  EXPECT_EQ(Variable("m"), "24");
}

}  // namespace
}  // namespace orbenta::test
