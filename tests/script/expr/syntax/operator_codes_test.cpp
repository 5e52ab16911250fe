#include <gtest/gtest.h>

#include <string>

#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta::test {
namespace {

struct OperatorCase {
  int32_t code;
  std::string spelling;
  int priority;
};

// The language's operator table: code, spelling, priority.
const OperatorCase kOperatorTable[] = {
    {1, "=", 2},    {2, ",", 1},    {3, "==", 9},   {4, "<", 10},   {5, ">", 10},   {6, "<=", 10},
    {7, ">=", 10},  {8, "!", 14},   {9, "!=", 9},   {10, "+", 15},  {11, "-", 16},  {12, "*", 19},
    {13, "/", 20},  {14, "%", 13},  {15, "^", 24},  {16, "", 0},    {17, "'", 0},   {18, "$", 0},
    {19, "++", 22}, {20, "--", 22}, {21, "+=", 2},  {22, "-=", 2},  {23, "*=", 2},  {24, "/=", 2},
    {25, "^=", 2},  {26, "&", 8},   {27, "|", 6},   {28, "&&", 5},  {29, "||", 4},
};

TEST(OperatorTable, EveryCodeHasItsSpellingAndPriority) {
  for (const OperatorCase& c : kOperatorTable) {
    EXPECT_EQ(OperatorSpelling(c.code), c.spelling) << c.code;
    EXPECT_EQ(OperatorPriority(c.code), c.priority) << c.code;
    if (!c.spelling.empty()) {
      EXPECT_EQ(OperatorCodeOf(c.spelling), c.code) << c.spelling;
      EXPECT_TRUE(EquationItem::IsOperatorToken(c.spelling)) << c.spelling;
    }
  }
}

TEST(OperatorTable, CodesOutsideTheTableHaveNoSpellingAndNoPriority) {
  for (const int32_t code : {-1, 0, 30, 1000}) {
    EXPECT_EQ(OperatorSpelling(code), "") << code;
    EXPECT_EQ(OperatorPriority(code), 0) << code;
  }
}

TEST(OperatorTable, RemainderAssignmentAndOtherTextsSpellNoOperator) {
  for (const char* token : {"%=", "", "===", "<>", "**", "#", "x", "(", "[", "&&&"}) {
    EXPECT_FALSE(OperatorCodeOf(token).has_value()) << token;
    EXPECT_FALSE(EquationItem::IsOperatorToken(token)) << token;
  }
}

TEST(OperatorTable, PrioritiesAreTheLanguagesOwn) {
  // "-" above "+", "/" above "*", "%" below both, "!" below arithmetic.
  EXPECT_GT(OperatorPriority(kOperatorSubtract), OperatorPriority(kOperatorAdd));
  EXPECT_GT(OperatorPriority(kOperatorDivide), OperatorPriority(kOperatorMultiply));
  EXPECT_LT(OperatorPriority(kOperatorRemainder), OperatorPriority(kOperatorAdd));
  EXPECT_LT(OperatorPriority(kOperatorNot), OperatorPriority(kOperatorAdd));
  EXPECT_GT(OperatorPriority(kOperatorPower), OperatorPriority(kOperatorIncrement));
}

}  // namespace
}  // namespace orbenta::test
