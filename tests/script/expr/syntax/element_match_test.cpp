#include <gtest/gtest.h>

#include <string>

#include "script/expr/expr_test_support.h"

namespace orbenta::test {
namespace {

class Match : public ExpressionTest {
 protected:
  bool Same(std::string_view a, std::string_view b) {
    const Parsed left = Parse(a);
    const Parsed right = Parse(b);
    EXPECT_EQ(left.item->error, 0) << a;
    EXPECT_EQ(right.item->error, 0) << b;
    return EquationElementList::MatchLists(*left.item->elements, *right.item->elements);
  }
};

TEST_F(Match, RangesMatchAroundTheirLoosestOperators) {
  DefineUserFunction("f");
  const struct {
    std::string a;
    std::string b;
    bool match;
  } cases[] = {
      {"a", "a", true},
      {"a", "b", false},
      {"a * b", "b * a", true},
      {"a + b * c", "c * b + a", true},
      {"a - b", "b - a", false},
      {"a - b", "a - b", true},
      {"a / b", "a / b", true},
      {"a / b", "b / a", false},
      {"a < b", "a < b", true},
      {"a < b", "b < a", false},
      {"a + b", "a + b + c", false},
      {"a + b", "a * b", false},
      {"f(a, b + c)", "f(a, c + b)", true},
      {"f(a, b)", "f(b, a)", false},
      {"(a + b) * c", "c * (b + a)", true},
      {"x[i + j]", "x[j + i]", true},
      {"x[i]", "y[i]", false},
      {"-a * b", "b * -a", false},  // the minus of "* -" is a prefix of the operator, not a negated operand
      {"b * -a", "b * -a", true},
      {"-a * b", "b * a", false},
      {"a * -b", "-b * a", false},  // a sign after "*" is not an operand of its own
      {"a && b", "b && a", false},
      {"a = b", "a = b", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Same(c.a, c.b), c.match) << c.a << " vs " << c.b;
}

TEST_F(Match, TheComparisonOfPartsOfTwoLists) {
  const Parsed left = Parse("x + a * b");
  const Parsed right = Parse("b * a - y");
  EXPECT_TRUE(left.item->elements->Match(*right.item->elements, 2, 4, 0, 2));
  EXPECT_FALSE(left.item->elements->Match(*right.item->elements, 0, 2, 0, 2));
  EquationElementList noSequence;
  EXPECT_FALSE(noSequence.Match(*right.item->elements, 0, 0, 0, 0));
}

TEST_F(Match, MirroringTurnsTheComparisonAndSwapsItsSides) {
  const struct {
    std::string text;
    int32_t position;
    std::string mirrored;
  } cases[] = {
      {"a < b + 1", 1, "b+1>a"},
      {"x * 2 >= y", 3, "y<=x*2"},
      {"p <= q", 1, "q>=p"},
      {"p > q", 1, "q<p"},
  };
  for (const auto& c : cases) {
    Parsed parsed = Parse(c.text);
    const int32_t last = static_cast<int32_t>(parsed.item->elements->Size()) - 1;
    EXPECT_TRUE(parsed.item->elements->MirrorComparison(c.position, 0, last)) << c.text;
    EXPECT_EQ(parsed.item->elements->ToText(), c.mirrored) << c.text;
  }
  Parsed notComparison = Parse("a == b");
  EXPECT_FALSE(notComparison.item->elements->MirrorComparison(1, 0, 2));
  EXPECT_EQ(notComparison.item->elements->ToText(), "a==b");
  Parsed outside = Parse("a < b");
  EXPECT_FALSE(outside.item->elements->MirrorComparison(0, 0, 2));
  EXPECT_FALSE(outside.item->elements->MirrorComparison(1, 0, 5));
}

}  // namespace
}  // namespace orbenta::test
