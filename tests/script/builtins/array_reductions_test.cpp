// summation and multiplying as scripts write them: statements parsed and
// evaluated, the calls going through the process's dispatcher with their
// argument elements as the parser built them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../expr/evaluation_test_support.h"
#include "script/interp/script_function_caller.h"
#include "support/recording_report_output.h"

namespace orbenta::test {
namespace {

// Statements evaluated with the process's dispatcher.
class ArrayReductionsTest : public EvaluationTest {
 protected:
  ArrayReductionsTest() { SetFunctionCaller(&dispatcher_); }

  // Runs each statement in turn; the text of the last one's result.
  std::string RunAll(const std::vector<std::string_view>& statements) {
    std::string text;
    for (std::string_view statement : statements) text = RunText(statement);
    return text;
  }

  ScriptFunctionCaller dispatcher_;
  ScopedRecordingReportOutput report_;
};

TEST_F(ArrayReductionsTest, SumsAndProductsOfTheNumbersInAnArray) {
  RunAll({"a[0] = 1", "a[1] = \"two\"", "a[2] = 2", "p[0] = 2", "p[1] = 3"});
  EXPECT_EQ(RunText("summation(a[0])"), "3") << "the string is passed over";
  EXPECT_EQ(RunText("summation(a[2])"), "3") << "the index is not read";
  EXPECT_EQ(RunText("multiplying(p[0])"), "6");
  EXPECT_EQ(RunText("multiplying(a[0])"), "2");
  EXPECT_EQ(RunText("s = summation(p[0]) + 1"), "6");
  EXPECT_EQ(Variable("s"), "6");
  EXPECT_TRUE(report_.Lines().empty());
}

TEST_F(ArrayReductionsTest, MixedKindsAndEveryElementOfATwoDimensionalArray) {
  // 2 x 3 elements: all six are visited, not just as many as the sizes add up to.
  RunAll({"g[0][0] = 1", "g[0][1] = 2", "g[0][2] = 3", "g[1][0] = 4", "g[1][1] = 5", "g[1][2] = 6"});
  EXPECT_EQ(RunText("summation(g[0][0])"), "21");
  EXPECT_EQ(RunText("multiplying(g[1][1])"), "720");
  RunAll({"m[0] = 1.5", "m[1] = 2", "m[2] = 0.25"});
  EXPECT_EQ(RunText("summation(m[0])"), "3.75");
  EXPECT_EQ(RunText("multiplying(m[0])"), "0.75");
  // With extreme numbers on, integers past 32 bits widen as the number model says.
  const bool extreme = App().options.EnableExtNumber;
  App().options.EnableExtNumber = true;
  RunAll({"w[0] = 100000", "w[1] = 100000", "w[2] = 100000"});
  EXPECT_EQ(RunText("multiplying(w[0])"), "1000000000000000");
  App().options.EnableExtNumber = extreme;
}

TEST_F(ArrayReductionsTest, AnArrayWithoutNumbersGivesTheStartValue) {
  RunAll({"t[0] = \"x\"", "t[1] = \"y\""});
  EXPECT_EQ(RunText("summation(t[0])"), "0");
  EXPECT_EQ(RunText("multiplying(t[0])"), "1");
}

TEST_F(ArrayReductionsTest, AMatrixIsReducedOverItsElements) {
  RunAll({"m = creatematrix()", "setmatrixsize(m, 2, 2)", "m[0][0] = 2", "m[0][1] = 3", "m[1][0] = 4",
          "m[1][1] = 5"});
  EXPECT_EQ(RunText("summation(m[0][0])"), "14");
  EXPECT_EQ(RunText("multiplying(m[0][0])"), "120");
}

TEST_F(ArrayReductionsTest, APlainNameGivesTheVariableUnchanged) {
  RunAll({"x = 5", "s = \"text\""});
  EXPECT_EQ(RunText("summation(x)"), "5");
  EXPECT_EQ(RunText("multiplying(s)"), "text");
  EXPECT_EQ(Variable("x"), "5");
  RunAll({"a[0] = 1", "a[1] = 2"});
  EXPECT_EQ(RunText("summation(a)"), "array") << "the array itself, not its sum";
  EXPECT_TRUE(report_.Lines().empty());
}

TEST_F(ArrayReductionsTest, AnUnknownNameGivesTheEmptyValueSilently) {
  EXPECT_EQ(RunText("summation(nosuchname)"), "<empty>");
  EXPECT_EQ(RunText("summation(nosuchname[0])"), "<empty>");
  EXPECT_EQ(RunText("multiplying(nosuchname[0])"), "<empty>");
  EXPECT_TRUE(report_.Lines().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(ArrayReductionsTest, TheArgumentIsReadAsWrittenNotEvaluated) {
  RunAll({"i = 0", "a[0] = 4", "a[1] = 5"});
  EXPECT_EQ(RunText("summation(a[i++])"), "9");
  EXPECT_EQ(Variable("i"), "0") << "the index expression is not evaluated";
}

TEST_F(ArrayReductionsTest, AnArgumentThatNamesNoArrayIsAScriptError) {
  RunAll({"x = 5", "a[0] = 1"});
  struct Case {
    const char* statement;
    const char* function;
  } cases[] = {
      {"summation(x[0])", "summation"},      // a variable without an array
      {"multiplying(x[0])", "multiplying"},  //
      {"summation(2)", "summation"},         // a literal
      {"summation(x + 1)", "summation"},     // an expression
      {"summation(-a[0])", "summation"},     // a negated name is no plain name
      {"multiplying(-x)", "multiplying"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    report_.Clear();
    EXPECT_EQ(RunText(c.statement), "<empty>");
    EXPECT_EQ(report_.Lines(),
              std::vector<std::string>{"In function " + std::string(c.function) + " exist errors, Line: 1"});
  }
  EXPECT_EQ(Variable("x"), "5");
  EXPECT_EQ(RunText("summation(a[0])"), "1") << "the array is untouched";
}

TEST_F(ArrayReductionsTest, AWrongArgumentCountIsReported) {
  RunAll({"a[0] = 1"});
  EXPECT_EQ(RunText("summation(a[0], a[0])"), "<empty>");
  EXPECT_EQ(RunText("multiplying()"), "<empty>");
  EXPECT_EQ(report_.Lines(), (std::vector<std::string>{"In function summation exist errors, Line: 1",
                                                       "In function multiplying exist errors, Line: 1"}));
}

}  // namespace
}  // namespace orbenta::test
