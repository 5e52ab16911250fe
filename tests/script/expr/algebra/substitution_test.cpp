// Formula substitution: numbers in place of a formula's variables, the
// formula left as it was.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "script/expr/algebra/formula_operations.h"
#include "script/expr/evaluation_test_support.h"
#include "funclib/worker_pool.h"
#include "number/number_record.h"
#include "script/expr/algebra/bound_formula.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"

namespace orbenta::test {
namespace {

using Substitution = EvaluationTest;

XNumber IntNumber(int32_t value) {
  XNumber number;
  number = value;
  return number;
}

TEST_F(Substitution, OneNameTakesTheNumberAndTheFormulaStays) {
  Parsed formula = Parse("x ^ 2 + 1");
  // The tree's text is kept to show that substitution leaves x in place: 3 gives 9 + 1 = 10, and
  // the second call still finds an x to replace, giving 16 + 1 = 17.
  const std::string text = formula.item->elements->ToText();
  EXPECT_EQ(ResultText(CalcValue(*formula.item, "x", IntNumber(3)).get()), "10");
  EXPECT_EQ(ResultText(CalcValue(*formula.item, "x", IntNumber(4)).get()), "17");
  EXPECT_EQ(formula.item->elements->ToText(), text);
  EXPECT_EQ(formula.item->text, "x ^ 2 + 1");
}

TEST_F(Substitution, NamesInsideBracketsAndOtherVariablesKeepTheirPlaces) {
  SetGlobal("a", 2);
  Parsed formula = Parse("(x + 1) * a - x");
  // The global a is read during evaluation, so only x has to be passed: (3 + 1) * 2 - 3 = 5.
  EXPECT_EQ(ResultText(CalcValue(*formula.item, "x", IntNumber(3)).get()), "5");
  // A name the formula does not hold changes nothing; an unknown name is left a formula.
  std::unique_ptr<VariableItem> partial = CalcValue(*formula.item, "z", IntNumber(3));
  // Since x stays unknown, the result is a formula item in which a has already become 2. That
  // formula can be evaluated again with x = 3 and gives the same 5.
  EXPECT_EQ(ResultText(partial.get()), "formula:((x+1)*2)-x");
  ASSERT_TRUE(partial->formula);
  EXPECT_EQ(ResultText(CalcValue(*partial->formula, "x", IntNumber(3)).get()), "5");
  Parsed lone = Parse("q");
  // An unknown name standing alone gives an empty item, not a formula.
  EXPECT_EQ(ResultText(CalcValue(*lone.item, "x", IntNumber(1)).get()), "<empty>");
}

TEST_F(Substitution, SeveralNamesTakeTheirValuesInOrder) {
  Parsed formula = Parse("x - y");
  XNumber one = IntNumber(1);
  XNumber five = IntNumber(5);
  // The argument list holds pointers to these local numbers, so they must outlive each call that
  // uses it.
  XNumber* numbers[] = {&one, &five};
  WorkerListArgs values;
  values.items = numbers;
  values.count = 2;
  EXPECT_EQ(ResultText(CalcValues(*formula.item, {"x", "y"}, values).get()), "-4");
  // Names and numbers pair up by position: here y is 1 and x is 5, so x - y is 4, where the order
  // before gave 1 - 5 = -4.
  EXPECT_EQ(ResultText(CalcValues(*formula.item, {"y", "x"}, values).get()), "4");
  // The counts must be equal. One name for two numbers, or two names for one number as below,
  // gives null instead of a partial substitution.
  EXPECT_EQ(CalcValues(*formula.item, {"x"}, values), nullptr);
  values.count = 1;
  EXPECT_EQ(CalcValues(*formula.item, {"x", "y"}, values), nullptr);
}

TEST_F(Substitution, SubstitutionInsideAListReachesEveryDepth) {
  Parsed formula = Parse("x * (x + (2 - x))");
  // SubstituteVariable changes the list it is given, so it works on a copy and the parsed formula
  // stays whole.
  EquationElementList copy(*formula.item->elements);
  XNumber three = IntNumber(3);
  EXPECT_TRUE(SubstituteVariable(copy, "x", three));
  EXPECT_EQ(copy.ToText(), "3*((3+((2-3))))");  // a parsed group is a block of item blocks
  // Two names with no numbers are refused, as in CalcValues, but the answer here is false.
  EXPECT_FALSE(SubstituteVariables(copy, {"a", "b"}, std::span<XNumber* const>()));
}

XNumber DoubleNumber(double value) {
  XNumber number;
  number = value;
  return number;
}

// The text and kind of a bound formula's value, as CalcValue's item would show them.
struct Shown {
  std::string text;
  int32_t kind = -1;  // the number's kind; -1 for no number
  bool operator==(const Shown&) const = default;
};

// The kind stays -1 for a null item, a formula or a value without a number, so comparing two Shown
// values also tells apart numbers that print alike but differ in kind.
Shown ShowItem(const VariableItem* item) {
  Shown shown{ResultText(item)};
  if (item != nullptr && item->kind == kItemValue && item->value && item->value->number) {
    shown.kind = item->value->number->kind;
  }
  return shown;
}

// A value with held set carries its number in itself, otherwise it carries an item. The held
// number is written into a fresh item, so both cases are shown by the same code.
Shown ShowValue(BoundFormula::Value& value) {
  if (!value.held) return ShowItem(value.item.get());
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  item->value->number = std::make_unique<XNumber>();
  value.number.AssignTo(*item->value->number);
  return ShowItem(item.get());
}

TEST_F(Substitution, ABoundFormulaGivesTheSubstitutionsValueAtEveryNumber) {
  SetGlobal("a", 2);
  // A call sees the number in its argument.
  DefineUserFunction("twice");
  // The argument is evaluated only when the call runs, so it must already hold the substituted
  // number: for x = 3, twice(x - 1) is 4 and the whole formula -3 + 4 = 1.
  caller_.handlers["twice"] = [](EquationItem& expression, EquationElement& call) {
    std::unique_ptr<XNumber> argument = EvalArgumentNumber(expression, *call.items->At(0));
    *argument *= 2;
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->number = std::move(argument);
    return item;
  };
  const char* formulas[] = {"x ^ 2 / 4 - 5",        "(x + 1) * a - x", "x * (x + (2 - x))", "-x + twice(x - 1)",
                            "x / 0",                "x > 2 && x < 5",  "q + x",             "x ^ 40",
                            "\"t\" + x",            "!x",              "a",                 "x % 3 + x * 0.5"};
  XNumber wide;
  // 2 to the power 40 does not fit in 32 bits, so this number has to be kept as a 64-bit integer.
  MachineNumber{__xnIntNumber, kIntTypeInt64, int64_t{1} << 40, 0.0}.Write(wide);
  XNumber extreme = DoubleNumber(1.5);
  extreme.ChangeType(__xnExtNumber);
  // Machine numbers of every width, and an extreme number, which takes the substitution itself.
  const XNumber numbers[] = {IntNumber(3), DoubleNumber(0.5),    IntNumber(0), IntNumber(-7),
                             wide,         DoubleNumber(-2.25), IntNumber(INT32_MAX), extreme, IntNumber(5)};
  for (const char* text : formulas) {
    Parsed formula = Parse(text);
    const std::string elements = formula.item->elements->ToText();
    // One bound formula serves all the numbers in turn, so anything left over from one evaluation
    // would show in the next. The 5 after the extreme number checks that machine numbers still
    // work after it.
    BoundFormula bound(*formula.item, "x");
    for (const XNumber& number : numbers) {
      std::string shown;
      number.GetValue(shown);
      // The records are cleared before each of the two evaluations, so each list of error texts
      // holds only what its own evaluation reported.
      ApplicationErrorReporter().ClearErrorRecords();
      const Shown expected = ShowItem(CalcValue(*formula.item, "x", number).get());
      const std::vector<std::string> expectedErrors = ErrorTexts();
      ApplicationErrorReporter().ClearErrorRecords();
      BoundFormula::Value value = bound.At(number);
      EXPECT_EQ(ShowValue(value), expected) << text << " at " << shown << ": " << expected.text;
      EXPECT_EQ(ErrorTexts(), expectedErrors) << text << " at " << shown;
    }
    EXPECT_EQ(formula.item->elements->ToText(), elements) << text;
  }
}

TEST_F(Substitution, ABoundFormulaReadsTheVariablesOfTheMomentAtEveryEvaluation) {
  Parsed formula = Parse("x * b + 1");
  // Bound before b exists, the formula must look b up at each evaluation: 2 * 10 + 1 = 21, then 2
  // * 0.5 + 1 = 2.
  BoundFormula bound(*formula.item, "x");
  BoundFormula::Value value = bound.At(IntNumber(2));
  EXPECT_EQ(ShowValue(value).text, "formula:2*b+1");  // b is not known yet
  SetGlobal("b", 10);
  value = bound.At(IntNumber(2));
  EXPECT_EQ(ShowValue(value).text, "21");
  Run("b = 0.5");
  value = bound.At(IntNumber(2));
  EXPECT_EQ(ShowValue(value).text, "2");
  Run("b = \"z\"");
  value = bound.At(IntNumber(2));
  // For a string in b no fixed text is expected; the bound formula only has to agree with
  // CalcValue.
  EXPECT_EQ(ShowValue(value), ShowItem(CalcValue(*formula.item, "x", IntNumber(2)).get()));
}

TEST(NumericLiteral, PlainDecimalNumbers) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // One leading minus and one decimal point are accepted, an exponent is not. The empty text
  // counts as numeric, so a caller that needs digits must check for it separately.
  const Case cases[] = {{"12.5", true}, {"-3", true}, {"0", true},    {"1.2.3", false},
                        {"--5", false}, {"5-", false}, {"1e5", false}, {"", true}};
  for (const Case& c : cases) EXPECT_EQ(IsNumericLiteral(c.text), c.numeric) << c.text;
}

TEST_F(Substitution, PlottingThreadsReadVariablesWhileTheScriptWrites) {
  SetGlobal("a", 1);
  // Both variables are multiplied by 0, so the result is 7 whatever value of a a thread happens to
  // read. Any other text means that a read went wrong.
  Parsed formula = Parse("x * 0 + a * 0 + 7");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> plotters;
  for (int t = 0; t < 2; ++t) {
    plotters.emplace_back([&] {
      // Each thread evaluates its own copy of the formula, so the script's variables are what the
      // threads share with the writer.
      EquationItem own(*formula.item);
      for (int i = 0; i < 300 && !done; ++i) {
        if (ResultText(CalcValue(own, "x", IntNumber(i)).get()) != "7") ++wrong;
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    Run("a = " + std::to_string(i));
    // The first 50 rounds create the variables v0 to v49, later rounds overwrite them, so the
    // threads read both while variables are added and while they change.
    Run("v" + std::to_string(i % 50) + " = a");
  }
  done = true;
  // The threads hold references to formula, done and wrong, so they must be joined before these go
  // out of scope and before the count is final.
  for (std::thread& plotter : plotters) plotter.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orbenta::test
