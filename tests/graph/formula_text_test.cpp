/*
 * Checks that ReadableFormulaText drops the brackets that only repeat those of a group or enclose
 * a whole argument, from a table of formulas and expected texts. Brackets around an operand stay,
 * as in (a)*(b).
 */
#include "graph/formula_text.h"

#include <gtest/gtest.h>

namespace orbenta::graph {
namespace {

TEST(FormulaText, BracketsAroundAWholeGroupOrArgumentAreTakenOut) {
  struct Case {
    const char* text;
    const char* readable;
  };
  // Quoted text is skipped over: the comma in "a," ends no argument and the brackets in "((" open
  // no group.
  const Case cases[] = {
      {"sin((x))*3", "sin(x)*3"},
      {"x^2/4-5", "x^2/4-5"},
      {"((a+b))", "(a+b)"},
      {"(((x)))", "(x)"},
      {"calcfunc((f), (3), (\"x\"))", "calcfunc(f, 3, \"x\")"},
      {"log((x), (2))", "log(x, 2)"},
      {"log((x+1) * 2, (2))", "log((x+1) * 2, 2)"},
      {"ln((0-x*x-1))+sin((cos((x))))", "ln(0-x*x-1)+sin(cos(x))"},
      {"(a)*(b)", "(a)*(b)"},
      {"((a)+(b))", "((a)+(b))"},
      {"f((\"a,\"), (b))", "f(\"a,\", b)"},
      {"f((\"((\"))", "f(\"((\")"},
      {"sin((x)", "sin((x)"},  // brackets that do not match: left as they are
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableFormulaText(c.text), c.readable) << c.text;
}

}  // namespace
}  // namespace orbenta::graph
