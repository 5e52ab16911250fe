/*
 * Checks how EquationItem::Tokenize cuts script text into tokens. Table rows pair a text with its
 * expected tokens, and the Tokens helper runs the call and checks its return value before the
 * lists are compared. The last two tests cover long input and an embedded zero byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/expr/syntax/equation_item.h"

namespace orbenta::test {
namespace {

TokenList Tokens(std::string_view text) {
  TokenList tokens;
  // A non-fatal check, so a wrong return value is reported and the caller still compares whatever
  // tokens were produced.
  EXPECT_EQ(EquationItem::Tokenize(text, tokens), 1);
  return tokens;
}

struct TokenCase {
  std::string text;
  TokenList tokens;
};

TEST(Tokenizer, CutsTextsIntoOperatorsBracketsStringsAndRuns) {
  // Operators take the longest match from the left, so "===" gives "==" then "=". Space, tab and
  // \r end a run but \n does not: "a\r\nb" gives "a" and "\nb".
  const TokenCase cases[] = {
      {"x+=1", {"x", "+=", "1"}},
      {"x ++", {"x", "++"}},
      {"x + + 1", {"x", "+", "+", "1"}},
      {"a != b", {"a", "!=", "b"}},
      {"a ! = b", {"a", "!", "=", "b"}},
      {"a == b", {"a", "==", "b"}},
      {"a === b", {"a", "==", "=", "b"}},
      {"x %= 2", {"x", "%=", "2"}},
      {"a <> b", {"a", "<", ">", "b"}},
      {"a & & b", {"a", "&", "&", "b"}},
      {"a&&b||c|d&e", {"a", "&&", "b", "||", "c", "|", "d", "&", "e"}},
      {"a-=1;b--", {"a", "-=", "1;b", "--"}},
      {"x*=2/=3^=4<=5>=6", {"x", "*=", "2", "/=", "3", "^=", "4", "<=", "5", ">=", "6"}},
      {"ab c", {"ab", "c"}},
      {"12 34", {"12", "34"}},
      {"a\tb", {"a", "b"}},
      {"a\r\nb", {"a", "\nb"}},
      {"a\nb", {"a\nb"}},
      {"e steps++", {"e", "steps", "++"}},
      {"1.5e10", {"1.5e10"}},
      {"1e-5", {"1e", "-", "5"}},
      {"sin(x)*2", {"sin", "(", "x", ")", "*", "2"}},
      {"a[i]{1,2}", {"a", "[", "i", "]", "{", "1", ",", "2", "}"}},
      {"sin(x)   ", {"sin", "(", "x", ")"}},
      {"", {}},
      {" \t\r ", {}},
      {"x'", {"x'"}},
      {"a+'+b", {"a", "+", "'", "+", "b"}},
      {"$", {"$"}},
      {"#?@:;~`\\", {"#?@:;~`\\"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, QuotedStringsKeepTheirQuotesBlanksAndEscapes) {
  // An opening quote continues the current run, while a closing quote ends the token. Escapes stay
  // undecoded, and an escaped backslash does not escape the quote after it.
  const TokenCase cases[] = {
      {"s = \"a b\"", {"s", "=", "\"a b\""}},
      {R"(x = "say \"hi\"")", {"x", "=", R"("say \"hi\"")"}},
      {R"("\65\66x")", {R"("\65\66x")"}},
      {R"("a\\" + b)", {R"("a\\")", "+", "b"}},
      {"name\"s\"", {"name\"s\""}},
      {"na me\"s\"", {"na", "me\"s\""}},
      {"name \"s\"", {"name", "\"s\""}},
      {"\"s\"name", {"\"s\"", "name"}},
      {"\"open to the end", {"\"open to the end"}},
      {"\"(+)\"", {"\"(+)\""}},
      {"\"\"", {"\"\""}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, LongRunsAndStringsAreKeptWhole) {
  const std::string name(1000, 'n');
  const std::string digits(600, '7');
  const std::string quoted = "\"" + std::string(400, 'q') + "\"";
  EXPECT_EQ(Tokens(name + "=" + digits + "+" + quoted), (TokenList{name, "=", digits, "+", quoted}));
}

TEST(Tokenizer, AZeroByteEndsTheText) {
  // The explicit length 6 carries the zero byte and "+c" into the view; without it the view would
  // stop at "a+b".
  EXPECT_EQ(Tokens(std::string_view("a+b\0+c", 6)), (TokenList{"a", "+", "b"}));
}

}  // namespace
}  // namespace orbenta::test
