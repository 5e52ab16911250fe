// Evaluation by priority, operator application and assignments.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/expr/evaluation_test_support.h"
#include "runtime/alloc_statistics.h"
#include "runtime/run_control.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/run/script_window_list.h"
#include "script/values/variable_array.h"
#include "settings/app_context.h"
#include "settings/library_constants.h"

namespace orbenta::test {
namespace {

using Evaluation = EvaluationTest;

TEST_F(Evaluation, OperatorsApplyByTheirPriorities) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"2+3*4", "14"},
      {"10-4-3", "3"},
      {"2^3^2", "64"},  // left to right: (2^3)^2
      {"8/4/2", "1"},
      {"3+5%4", "0"},   // "%" binds looser than "+": (3+5)%4
      {"2*(3+4)", "14"},
      {"3<4", "1"},
      {"4<3", "0"},
      {"3>=3", "1"},
      {"3>3", "0"},
      {"2<=1", "0"},
      {"2==2", "1"},
      {"2!=2", "0"},
      {"1&&0", "0"},
      {"1||0", "1"},
      {"!0", "1"},
      {"!5", "0"},
      {"1<2==1", "1"},
      {"-2^2", "4"},    // the sign belongs to the literal
      {"2*-3", "-6"},
      {"2- -3", "5"},
      {"1+!0", "2"},
      {"7", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunText(c.text), c.expected) << c.text;
}

TEST_F(Evaluation, AStatementIsNeverChangedByItsEvaluation) {
  SetGlobal("x", 4);
  Parsed parsed = Parse("y = 2 + 3 * x");
  const std::string before = parsed.item->elements->ToText();
  EXPECT_EQ(ResultText(CalcEquation(*parsed.item).get()), "14");
  EXPECT_EQ(ResultText(CalcEquation(*parsed.item).get()), "14");
  EXPECT_EQ(parsed.item->elements->ToText(), before);
  EXPECT_EQ(Variable("y"), "14");
}

// A stop that comes within a statement ends it before its next operator:
// nothing after that step is called or stored.
TEST_F(Evaluation, AStopEndsTheStatementBeforeItsNextOperator) {
  std::atomic<bool> stop{false};
  const ScopedThreadStop stopScope(stop);
  caller_.handlers["abs"] = [&stop](EquationItem&, EquationElement&) {
    stop = true;
    return IntItem(2);
  };
  caller_.handlers["sin"] = [](EquationItem&, EquationElement&) { return IntItem(1); };
  EXPECT_EQ(RunText("y = abs(1) * 3 + sin(1) + sin(2)"), "null");
  EXPECT_EQ(caller_.calls, std::vector<std::string>{"abs"});
  stop = false;
  EXPECT_EQ(Variable("y"), "null");
}

// t = s of a long text copies it from s and into t, and no more: the statement's value moves out
// of the reduction. A copy of 256 MB more held a stop up for a tenth of a second.
TEST_F(Evaluation, AnAssignedTextIsCopiedOnlyIntoItsVariable) {
  Run("s = \"0123456789abcdef\"");
  for (int i = 0; i < 16; ++i) Run("s = s + s");  // 1 MiB
  constexpr int64_t kSize = int64_t{16} << 16;
  const AllocationStatistics before = GlobalAllocationStatistics();
  const std::unique_ptr<VariableItem> value = Run("t = s");
  const AllocationStatistics after = GlobalAllocationStatistics();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(ResultText(value.get()).size(), static_cast<size_t>(kSize));
  EXPECT_EQ(Variable("t"), Variable("s"));
#if ORBENTA_REPLACE_NEW
  // The value fetched from s and the copy stored in t.
  EXPECT_LT(after.bytes - before.bytes, 5 * kSize / 2);
#else
  (void)before;
  (void)after;
#endif
}

// t = s of a long text shares it: nothing is copied until one of the two changes, and a change to
// one never reaches the other. A copy of 256 MB held a stop up for a quarter of a second.
TEST_F(Evaluation, AnAssignedTextIsSharedUntilEitherVariableChanges) {
  Run("s = \"0123456789abcdef\"");
  for (int i = 0; i < 16; ++i) Run("s = s + s");  // 1 MiB
  constexpr int64_t kSize = int64_t{16} << 16;
  const std::string original = Variable("s");
  ASSERT_EQ(original.size(), static_cast<size_t>(kSize));

  const AllocationStatistics before = GlobalAllocationStatistics();
  Run("t = s");
  Run("u = t");
  const AllocationStatistics after = GlobalAllocationStatistics();
#if ORBENTA_REPLACE_NEW
  EXPECT_LT(after.bytes - before.bytes, kSize / 4);
#else
  (void)before;
  (void)after;
#endif

  struct Case {
    const char* statement;
    std::string s, t, u;
  };
  const Case cases[] = {
      {"t += \"x\"", original, original + "x", original},
      {"t = t + \"y\"", original, original + "xy", original},
      {"u = u + 1", original, original + "xy", original + "1"},
      {"s += \"z\"", original + "z", original + "xy", original + "1"},
      {"t = s", original + "z", original + "z", original + "1"},
      {"s = s + \"w\"", original + "zw", original + "z", original + "1"},
  };
  for (const Case& c : cases) {
    Run(c.statement);
    EXPECT_EQ(Variable("s"), c.s) << c.statement;
    EXPECT_EQ(Variable("t"), c.t) << c.statement;
    EXPECT_EQ(Variable("u"), c.u) << c.statement;
  }
}

TEST_F(Evaluation, AnUnknownRightOperandMakesTheStatementAFormula) {
  EXPECT_EQ(RunText("y = x + 1"), "formula:x+1");
  EXPECT_EQ(Variable("y"), "formula:x+1");
  EXPECT_EQ(RunText("y = x + 1"), "formula:x+1");

  Run("x = 3");
  EquationItem expression;
  std::unique_ptr<VariableItem> y = FindVariable(expression, "y");
  ASSERT_TRUE(y && y->formula);
  EXPECT_EQ(ResultText(CalcEquation(*y->formula).get()), "4");
}

TEST_F(Evaluation, ComputedPartsStandInTheFormulaAsTheirValues) {
  EXPECT_EQ(RunText("y = 2 * 3 + x"), "formula:6+x");
  EXPECT_EQ(RunText("z = x - 2 * 4"), "formula:x-8");
}

TEST_F(Evaluation, AnExpressionWithAFormulaVariableStaysAFormula) {
  Run("y = x + 1");
  EXPECT_EQ(RunText("g = y * 2"), "formula:y*2");
}

TEST_F(Evaluation, LoneValuesAndUnknownNames) {
  EXPECT_EQ(RunText("\"abc\""), "abc");
  EXPECT_EQ(RunText("x"), "null");
  SetGlobal("x", 2);
  EXPECT_EQ(RunText("-x"), "-2");
  EXPECT_EQ(Variable("x"), "2");
  EXPECT_EQ(RunText("(x + 1, 5)"), "3");  // a group gives its first item's value
}

TEST_F(Evaluation, TrailingOperatorCodesApplyToTheRightOperand) {
  SetGlobal("a", 2);
  SetGlobal("b", 3);
  SetGlobal("t", 1);
  SetGlobal("f", 0);
  EXPECT_EQ(RunText("x = -5"), "-5");
  EXPECT_EQ(Variable("x"), "-5");
  EXPECT_EQ(RunText("a * -b"), "-6");
  EXPECT_EQ(RunText("t && !f"), "1");
  EXPECT_EQ(RunText("t && !t"), "0");
  EXPECT_EQ(RunText("a - -b"), "5");
  EXPECT_EQ(RunText("a + +b"), "5");
}

TEST_F(Evaluation, AFoldedSignNegatesItsOperandOnce) {
  SetGlobal("x", 2);
  EXPECT_EQ(RunText("-x + 1"), "-1");
  EXPECT_EQ(RunText("-x + 1 + 2"), "1");
  EXPECT_EQ(RunText("-(x + 1) * 2"), "-6");
  EXPECT_EQ(Variable("x"), "2");
}

TEST_F(Evaluation, IncrementAndDecrementChangeAVariable) {
  SetGlobal("i", 1);
  EXPECT_EQ(RunText("i++"), "2");
  EXPECT_EQ(Variable("i"), "2");
  EXPECT_EQ(RunText("i--"), "1");
  EXPECT_EQ(RunText("++i"), "2");
  EXPECT_EQ(RunText("i++ + 10"), "13");
  EXPECT_EQ(Variable("i"), "3");
  EXPECT_EQ(RunText("2 * i++"), "8");
  EXPECT_EQ(RunText("i++ ^ 2"), "25");
  EXPECT_EQ(Variable("i"), "5");
}

TEST_F(Evaluation, IncrementOfAnUnknownVariableIsAFormula) {
  EXPECT_EQ(RunText("n++"), "formula:n++");
  EXPECT_EQ(Variable("n"), "null");
}

TEST_F(Evaluation, CompoundAssignments) {
  SetGlobal("x", 3);
  EXPECT_EQ(RunText("x ^= 2"), "9");
  EXPECT_EQ(Variable("x"), "9");
  EXPECT_EQ(RunText("x += 1"), "10");
  EXPECT_EQ(RunText("x -= 4"), "6");
  EXPECT_EQ(RunText("x *= 2"), "12");
  EXPECT_EQ(RunText("x /= 4"), "3");
  Run("s = \"ab\"");
  Run("s += \"cd\"");
  EXPECT_EQ(Variable("s"), "abcd");
}

TEST_F(Evaluation, ACompoundAssignmentToAnUnknownVariableStoresNothing) {
  EXPECT_EQ(RunText("u += 1"), "formula:u+=1");
  EXPECT_EQ(Variable("u"), "null");
}

TEST_F(Evaluation, AssignmentsGoToTheGlobalsOutsideFunctions) {
  Run("x = 5");
  EXPECT_EQ(script_.globals.Count(), 1u);
  Run("x = 6");
  EXPECT_EQ(script_.globals.Count(), 1u);
  EXPECT_EQ(Variable("x"), "6");
  Run("y = x");
  EXPECT_EQ(Variable("y"), "6");
  EXPECT_EQ(Variable("x"), "6");
}

TEST_F(Evaluation, LookupSeesLocalsThenParametersThenGlobals) {
  ScriptFunction* f = Function("f");
  SetGlobal("a", 1);
  SetGlobal("g", 7);
  std::unique_ptr<VariableItem> parameter = IntItem(2);
  f->params.AddItem("a", parameter.get());

  EXPECT_EQ(Variable("a", f), "2");  // the parameter hides the global
  EXPECT_EQ(Variable("g", f), "7");
  EquationItem inside;
  inside.scope = f;
  std::unique_ptr<XVariable> value = FindVariableValue(inside, "a");
  ASSERT_TRUE(value && value->number);
  EXPECT_TRUE(*value->number == 2);
  value = FindVariableValue(inside, "g");
  ASSERT_TRUE(value && value->number);
  EXPECT_TRUE(*value->number == 7);

  std::unique_ptr<VariableItem> local = IntItem(3);
  f->locals.AddItem("a", local.get());
  EXPECT_EQ(Variable("a", f), "3");  // a local hides the parameter
}

TEST_F(Evaluation, AssignmentsInsideAFunctionStoreWhereTheNameLives) {
  ScriptFunction* f = Function("f");
  SetGlobal("g", 1);
  std::unique_ptr<VariableItem> parameter = IntItem(2);
  f->params.AddItem("p", parameter.get());

  Run("g = 10", f);
  Run("p = 20", f);
  Run("n = 30", f);
  EXPECT_EQ(Variable("g"), "10");
  EXPECT_EQ(Variable("p", f), "20");
  EXPECT_EQ(Variable("n", f), "30");
  EXPECT_EQ(Variable("n"), "null");  // a new name inside a function is a local
  EXPECT_EQ(f->locals.Count(), 1u);
}

TEST_F(Evaluation, ArrayElementsGrowTheArray) {
  Run("a[2] = 7");
  EquationItem expression;
  std::unique_ptr<VariableItem> a = FindVariable(expression, "a");
  ASSERT_TRUE(a && a->array);
  EXPECT_EQ(a->kind, kItemArray);
  EXPECT_EQ(a->array->Sizes(), std::vector<int32_t>{3});
  EXPECT_EQ(RunText("a[2]"), "7");

  Run("a[1] = 5");
  EXPECT_EQ(RunText("a[1] + 1"), "6");
  EXPECT_EQ(RunText("a[2]"), "7");
  EXPECT_EQ(RunText("a[9]"), "<empty>");  // outside the array
  EXPECT_EQ(Variable("a"), "array");

  Run("a[1] += 4");
  EXPECT_EQ(RunText("a[1]"), "9");
  // Indexes are read as ints: numbers by their integer part, texts by their leading digits.
  EXPECT_EQ(RunText("a[1.9]"), "9");
  EXPECT_EQ(RunText("a[\"2x\"]"), "7");
}

// Array elements as operands, with no plain variable or literal beside them.
TEST_F(Evaluation, ArrayElementsTakePartInOperations) {
  struct Case {
    std::vector<std::string> statements;  // the last one's result is checked
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"a[0] + a[1]"}, "8"},
      {{"a[0] - a[1] * a[0]"}, "-10"},
      {{"a[1] * 4"}, "12"},
      {{"x = a[0]", "x"}, "5"},
      {{"x = a[0]", "y = a[1]", "x + y"}, "8"},
      {{"x = a[0]", "x + 1"}, "6"},
      {{"a[0] > a[1]"}, "1"},
      {{"a[1] >= a[0]"}, "0"},
      {{"a[0] == a[0]"}, "1"},
      // The swap of a bubble sort.
      {{"t = a[0]", "a[0] = a[1]", "a[1] = t", "a[0]"}, "3"},
      {{"t = a[0]", "a[0] = a[1]", "a[1] = t", "a[1]"}, "5"},
      {{"a[0] = a[1]", "a[0] + a[1]"}, "6"},
      {{"m[1][2] - a[1]"}, "1"},
      {{"m[1][2] * m[1][2]"}, "16"},
      {{"z = m[1][2]", "z"}, "4"},
  };
  for (const Case& c : cases) {
    Run("a[0] = 5");
    Run("a[1] = 3");
    Run("m[1][2] = 4");
    std::string result;
    for (const std::string& statement : c.statements) result = RunText(statement);
    EXPECT_EQ(result, c.expected) << c.statements.back() << " after " << c.statements.front();
  }
}

TEST_F(Evaluation, GrowingAnArrayNeverShrinksADimension) {
  Run("m[0][3] = 1");
  Run("m[2][0] = 2");
  EquationItem expression;
  std::unique_ptr<VariableItem> m = FindVariable(expression, "m");
  ASSERT_TRUE(m && m->array);
  EXPECT_EQ(m->array->Sizes(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(RunText("m[0][3]"), "1");
  EXPECT_EQ(RunText("m[2][0]"), "2");
}

TEST_F(Evaluation, AnElementStoreTurnsAPlainVariableIntoAnArray) {
  SetGlobal("x", 5);
  Run("x[1] = 3");
  EXPECT_EQ(Variable("x"), "array");
  EXPECT_EQ(RunText("x[1]"), "3");
}

TEST_F(Evaluation, MismatchedArrayStoresAreReported) {
  Run("a[1][1] = 1");
  EXPECT_EQ(RunText("a[1] = 2"), "null");
  ASSERT_EQ(ErrorTexts().size(), 1u);
  EXPECT_EQ(ErrorTexts()[0], "a has 2 dimensions, not 1");
  EXPECT_EQ(RunText("a[-1][0] = 2"), "null");
  EXPECT_EQ(ErrorTexts().size(), 2u);
}

TEST_F(Evaluation, MatricesAndTabulationsAreIndexed) {
  for (const int32_t kind : {kRefMatrix, kRefTabulation}) {
    auto array = std::make_shared<VariableArray>();
    const int32_t sizes[] = {2, 2};
    ASSERT_TRUE(array->SetSizes(sizes));
    std::unique_ptr<VariableItem> element = IntItem(42);
    const int32_t tuple[] = {1, 0};
    array->SetElement(*element, tuple);
    auto value = std::make_unique<XVariable>();
    value->SetReference(kind, array);
    auto item = std::make_unique<VariableItem>();
    item->value = std::move(value);
    script_.globals.Clear();
    script_.globals.AddItem("m", item.get());
    EXPECT_EQ(RunText("m[1][0]"), "42") << kind;
    EXPECT_EQ(RunText("m[0][0]"), "<empty>") << kind;
  }
  // A store into a matrix changes the matrix every copy refers to.
  Run("m[0][1] = 5");
  EXPECT_EQ(RunText("m[0][1]"), "5");
}

TEST_F(Evaluation, AssigningToAValueIsAScriptError) {
  SetGlobal("x", 1);
  Parsed statement = Parse("5 = x");
  EXPECT_EQ(ResultText(CalcEquation(*statement.item).get()), "null");
  EXPECT_EQ(statement.item->error, kEquationSyntaxError);
  EXPECT_TRUE(boxes_->Boxes().empty());
  ASSERT_EQ(ErrorTexts().size(), 1u);
  EXPECT_EQ(ErrorTexts()[0], "a value can only be assigned to a variable, not to 5");
}

TEST_F(Evaluation, NothingIsStoredWhileTheRunStops) {
  // Parsed first: a stop also ends a parse.
  const Parsed parsed = Parse("x = 5");
  script_.stop = 1;
  CalcEquation(*parsed.item);
  script_.stop = 0;
  EXPECT_EQ(Variable("x"), "null");
}

TEST_F(Evaluation, OperandsWithoutAnOperatorEndWithASyntaxError) {
  // Two operands side by side, as a built list may hold them.
  EquationItem expression;
  expression.elements = std::make_unique<EquationElementList>();
  for (const int32_t number : {1, 2}) {
    auto literal = std::make_unique<EquationElement>();
    literal->value = IntItem(number);
    expression.elements->Append(std::move(literal));
  }
  EXPECT_EQ(ResultText(CalcEquation(expression).get()), "null");
  EXPECT_EQ(expression.error, kEquationSyntaxError);
}

// A list that is no expression, as a failed parse leaves it: evaluated, it
// is a syntax error that computes, assigns and stores nothing, the steps
// before the fault included.
TEST_F(Evaluation, AListThatIsNoExpressionIsASyntaxErrorThatChangesNothing) {
  const char* const texts[] = {
      "k = 1 2",    // operands without an operator between them
      "k++ m",      // the same after a postfix step
      "k = 3 +",    // an operator without its right operand
      "k += 3 4",   // a compound assignment before the fault
      "a[1] =",     // an element store without its value
      "u v",        // names no table holds
  };
  SetGlobal("k", 7);
  Run("a[1] = 4");
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.item->error, kEquationSyntaxError) << "the parser refuses it";
    parsed.item->SetError(0);
    EXPECT_EQ(ResultText(CalcEquation(*parsed.item).get()), "null");
    EXPECT_EQ(parsed.item->error, kEquationSyntaxError);
    EXPECT_EQ(Variable("k"), "7");
    EXPECT_EQ(RunText("a[1]"), "4");
    EXPECT_TRUE(ErrorTexts().empty());
  }
}

TEST_F(Evaluation, FormulaDefinitionsKeepTheirText) {
  EXPECT_EQ(RunText("&f = x ^ 2"), "formula:x^2");
  EquationItem expression;
  std::unique_ptr<VariableItem> f = FindVariable(expression, "f");
  ASSERT_TRUE(f && f->value);
  const EquationItem* formula = f->value->Formula();
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->text, " x ^ 2");

  // The text ends at the statement's ";".
  Parsed statement = Parse("&g = a + 1");
  statement.item->text = "&g = a + 1; b = 2";
  CalcEquation(*statement.item);
  f = FindVariable(expression, "g");
  ASSERT_TRUE(f && f->value && f->value->Formula());
  EXPECT_EQ(f->value->Formula()->text, " a + 1");

  // A definition of the wrong shape defines nothing.
  Parsed wrong = Parse("&h");
  EXPECT_EQ(ResultText(CalcEquation(*wrong.item).get()), "null");
  EXPECT_EQ(Variable("h"), "null");
}

TEST_F(Evaluation, CallsGoToTheDispatcher) {
  caller_.handlers["abs"] = [](EquationItem& expression, EquationElement& call) {
    std::unique_ptr<XNumber> number = EvalArgumentNumber(expression, *call.items->At(0));
    if (*number < 0) number->Negate();
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->number = std::move(number);
    return item;
  };
  SetGlobal("x", -4);
  EXPECT_EQ(RunText("y = abs(x) + 1"), "5");
  EXPECT_EQ(RunText("abs(-x * 2)"), "8");
  EXPECT_EQ(caller_.calls, (std::vector<std::string>{"abs", "abs"}));
}

TEST_F(Evaluation, ACallThatFailsAbandonsTheStatement) {
  caller_.handlers["abs"] = [](EquationItem&, EquationElement&) { return std::unique_ptr<VariableItem>(); };
  EXPECT_EQ(RunText("y = abs(1) + 1"), "null");
  EXPECT_EQ(Variable("y"), "null");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(Evaluation, TabulationOfAFormulaIsComputed) {
  caller_.handlers["calcvalues"] = [](EquationItem&, EquationElement&) { return IntItem(42); };
  Run("&f = x ^ 2");
  EXPECT_EQ(RunText("t = calcvalues(f, 0, 1, 0.25, \"x\", 0)"), "42");
  EXPECT_EQ(Variable("t"), "42");
}

TEST_F(Evaluation, WithoutADispatcherACallIsAnErrorWithItsOwnText) {
  SetFunctionCaller(nullptr);
  EXPECT_EQ(RunText("y = abs(1)"), "null");
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_EQ(boxes_->Boxes()[0].caption, "Orbenta Error");
  EXPECT_EQ(boxes_->Boxes()[0].text, FunctionCallerMissing().what());
}

}  // namespace
}  // namespace orbenta::test

namespace orbenta::test {
namespace {

TEST_F(Evaluation, PiAndEFollowTheConstantSettingUnlessAVariableHidesThem) {
  library_.SetConstantFromText(LibraryConstants::kPi, "3.14159265358979323846264338327950288");
  library_.SetConstantFromText(LibraryConstants::kE, "2.71828182845904523536028747135266249");
  const bool previous = App().options.ViewConstAsExtnum.get();
  EquationItem expression;
  for (const bool extreme : {false, true}) {
    App().options.ViewConstAsExtnum = extreme;
    for (const char* name : {"pi", "e"}) {
      std::unique_ptr<VariableItem> constant = FindVariable(expression, name);
      ASSERT_TRUE(constant && constant->value && constant->value->number) << name;
      EXPECT_EQ(constant->value->number->kind, extreme ? __xnExtNumber : __xnDoubleNumber) << name;
    }
  }
  App().options.ViewConstAsExtnum = false;
  EXPECT_EQ(RunText("pi > 3.14159 && pi < 3.1416"), "1");
  EXPECT_EQ(RunText("e > 2.71828 && e < 2.71829"), "1");
  Run("pi = 3");
  EXPECT_EQ(RunText("pi"), "3");
  App().options.ViewConstAsExtnum = previous;
}

// As extreme numbers pi and e show every digit the settings give them, not only the output
// digits, also through a variable; what is computed from them shows the output digits.
TEST_F(Evaluation, ExtremeConstantsShowTheDigitsTheSettingsGiveThem) {
  const std::string pi =
      "3.1415926535897932384626433832795028841971693993751058209749445923078164062862089986280348253421170679";
  const std::string e = "2.71828182845904523536028747135266249775724709369995957496696762772407663035354759";
  library_.SetConstantFromText(LibraryConstants::kPi, pi);
  library_.SetConstantFromText(LibraryConstants::kE, e);
  ProgramOptions& options = App().options;
  const bool previous = options.ViewConstAsExtnum.get();
  const int32_t piCount = options.PiCount.get();
  const int32_t eCount = options.ExpCount.get();
  options.ViewConstAsExtnum = true;
  options.PiCount = 100;
  options.ExpCount = 80;
  EXPECT_EQ(RunText("pi"), pi);
  EXPECT_EQ(RunText("e"), e);
  Run("x = pi");
  EXPECT_EQ(RunText("x"), pi);
  EXPECT_LT(RunText("pi - 3").size(), pi.size()) << "a difference shows the output digits";
  options.ViewConstAsExtnum = previous;
  options.PiCount = piCount;
  options.ExpCount = eCount;
}

// A call that makes a window, standing for the window built-in: it hands out
// a script-window value (or a plain number) and marks the calling expression.
TEST_F(EvaluationTest, AWindowMadeDuringAnArrayStoreIsListedUnderTheArraysName) {
  struct Case {
    const char* statement;
    bool windowValue;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"w[0] = abs(1)", true, {"w"}},
      {"v[2] = abs(1)", true, {"v"}},
      {"n[0] = abs(1)", false, {}},  // no window in the stored value
      {"x = abs(1)", true, {}},      // not an array store
  };
  for (const Case& c : cases) {
    ClearScriptWindowList();
    caller_.handlers["abs"] = [&c](EquationItem& expression, EquationElement&) {
      expression.windowCreated = 1;
      auto item = std::make_unique<VariableItem>();
      item->value = std::make_unique<XVariable>();
      if (c.windowValue) {
        item->value->SetHandle(kRefScriptWindow, 77);
      } else {
        *item->value = 5;
      }
      return item;
    };
    Parsed parsed = Parse(c.statement);
    ASSERT_EQ(parsed.item->error, 0) << c.statement;
    CalcEquation(*parsed.item);
    std::vector<std::string> listed;
    for (const ScriptWindowEntry& entry : ScriptWindowEntries()) {
      EXPECT_EQ(entry.window, 77u) << c.statement;
      listed.push_back(entry.name);
    }
    EXPECT_EQ(listed, c.listed) << c.statement;
    if (std::string_view(c.statement).find('[') != std::string_view::npos) {
      EXPECT_EQ(parsed.item->windowCreated, 0) << c.statement;
    }
  }
  ClearScriptWindowList();
}

}  // namespace
}  // namespace orbenta::test
