// Formula substitution: numbers in place of a formula's variables, the
// formula left as it was.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "evaluation_test_support.h"
#include "funclib/worker_pool.h"
#include "number/number_record.h"
#include "script/expr/equation_item.h"

namespace orbenta::test {
namespace {

using Substitution = EvaluationTest;

XNumber IntNumber(int32_t value) {
  XNumber number;
  number = value;
  return number;
}

// Evaluating one item twice shows that the first number was not left behind: 3 gives 9 + 1 = 10,
// and 4 could not give 16 + 1 = 17 if x had already become 3.
TEST_F(Substitution, OneNameTakesTheNumberAndTheFormulaStays) {
  Parsed formula = Parse("x ^ 2 + 1");
  const std::string text = formula.item->elements->ToText();
  EXPECT_EQ(ResultText(formula.item->CalcValue("x", IntNumber(3)).get()), "10");
  EXPECT_EQ(ResultText(formula.item->CalcValue("x", IntNumber(4)).get()), "17");
  // The parsed elements and the source text are checked apart, since a number written into the
  // elements need not show in the text.
  EXPECT_EQ(formula.item->elements->ToText(), text);
  EXPECT_EQ(formula.item->text, "x ^ 2 + 1");
}

TEST_F(Substitution, NamesInsideBracketsAndOtherVariablesKeepTheirPlaces) {
  SetGlobal("a", 2);
  Parsed formula = Parse("(x + 1) * a - x");
  EXPECT_EQ(ResultText(formula.item->CalcValue("x", IntNumber(3)).get()), "5");
  // A name the formula does not hold changes nothing; an unknown name is left a formula.
  std::unique_ptr<VariableItem> partial = formula.item->CalcValue("z", IntNumber(3));
  // The variable a is replaced by its value 2 while x stays a name, so the result is itself a
  // formula that can be calculated later.
  EXPECT_EQ(ResultText(partial.get()), "formula:((x+1)*2)-x");
  ASSERT_TRUE(partial->formula);
  // With x as 3 the kept formula gives (3 + 1) * 2 - 3 = 5, the same as substituting at once.
  EXPECT_EQ(ResultText(partial->formula->CalcValue("x", IntNumber(3)).get()), "5");
  Parsed lone = Parse("q");
  // A formula that is nothing but an unknown name gives an empty result, unlike the larger formula
  // above, which stays a formula.
  EXPECT_EQ(ResultText(lone.item->CalcValue("x", IntNumber(1)).get()), "<empty>");
}

TEST_F(Substitution, SeveralNamesTakeTheirValuesInOrder) {
  Parsed formula = Parse("x - y");
  XNumber one = IntNumber(1);
  XNumber five = IntNumber(5);
  XNumber* numbers[] = {&one, &five};
  WorkerListArgs values;
  values.items = numbers;
  values.count = 2;
  // Names and numbers pair by position: x = 1 and y = 5 give -4, and swapping only the names gives
  // 5 - 1 = 4.
  EXPECT_EQ(ResultText(formula.item->CalcValues({"x", "y"}, values).get()), "-4");
  EXPECT_EQ(ResultText(formula.item->CalcValues({"y", "x"}, values).get()), "4");
  // The count of names must equal the count of numbers; too few or too many names give a null
  // result.
  EXPECT_EQ(formula.item->CalcValues({"x"}, values), nullptr);
  values.count = 1;
  EXPECT_EQ(formula.item->CalcValues({"x", "y"}, values), nullptr);
}

TEST_F(Substitution, SubstitutionInsideAListReachesEveryDepth) {
  Parsed formula = Parse("x * (x + (2 - x))");
  // SubstituteVariable changes the list it is called on, so it works on a copy here.
  EquationElementList copy(*formula.item->elements);
  XNumber three = IntNumber(3);
  EXPECT_TRUE(copy.SubstituteVariable("x", three));
  EXPECT_EQ(copy.ToText(), "3*((3+((2-3))))");  // a parsed group is a block of item blocks
  EXPECT_FALSE(copy.SubstituteVariables({"a", "b"}, std::span<XNumber* const>()));
}

TEST(NumericLiteral, PlainDecimalNumbers) {
  struct Case {
    const char* text;
    bool numeric;
  };
  const Case cases[] = {{"12.5", true}, {"-3", true}, {"0", true},    {"1.2.3", false},
                        {"--5", false}, {"5-", false}, {"1e5", false}, {"", true}};
  for (const Case& c : cases) EXPECT_EQ(EquationItem::IsNumericLiteral(c.text), c.numeric) << c.text;
}

// Both products are zero whatever a holds, so each result must be 7 although the script keeps
// changing a.
TEST_F(Substitution, PlottingThreadsReadVariablesWhileTheScriptWrites) {
  SetGlobal("a", 1);
  Parsed formula = Parse("x * 0 + a * 0 + 7");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> plotters;
  for (int t = 0; t < 2; ++t) {
    plotters.emplace_back([&] {
      // Each thread evaluates its own copy of the item, so what the threads share is the
      // variables.
      EquationItem own(*formula.item);
      for (int i = 0; i < 300 && !done; ++i) {
        if (ResultText(own.CalcValue("x", IntNumber(i)).get()) != "7") ++wrong;
      }
    });
  }
  for (int i = 0; i < 300; ++i) {
    Run("a = " + std::to_string(i));
    // The first 50 rounds make new names v0 to v49 and later rounds store to them again, so
    // readers meet both a growing table and changing values.
    Run("v" + std::to_string(i % 50) + " = a");
  }
  done = true;
  // The threads hold references to locals of this test, so they must be joined before wrong is
  // read and the locals go away.
  for (std::thread& plotter : plotters) plotter.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orbenta::test
