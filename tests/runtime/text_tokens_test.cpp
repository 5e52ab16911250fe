/*
 * Pins down how texts are split into tokens, trimmed and joined. Most splitting cases collect a
 * complete split into a list; one test steps through a text itself, where the caller's position
 * variable carries the state from call to call and nullopt marks the end.
 */
#include "runtime/text_tokens.h"

#include <gtest/gtest.h>

namespace orbenta {
namespace {

// Starts from an empty vector each time, so a case sees just its own tokens.
std::vector<std::string> Tokens(std::string_view text, std::string_view separators, bool whole) {
  std::vector<std::string> tokens;
  SplitText(tokens, text, separators, whole);
  return tokens;
}

TEST(TextTokens, NextTokenSplitsByCharactersOrByTheWholeSeparator) {
  using List = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* separators;
    bool whole;
    List tokens;
  };
  // By characters, the separators are tried in string order and the first that occurs anywhere
  // ahead makes the cut, not the nearest. For "a;b,c" with ",;" the comma at index 3 wins and
  // gives "a;b".
  const Case cases[] = {
      {"a;;b", ";", false, {"a", "", "b"}},
      {"a;", ";", false, {"a"}},                 // no empty last token
      {"a;b,c", ",;", false, {"a;b", "c"}},      // the separator string's order decides
      {"a;b,c", ";,", false, {"a", "b", "c"}},  // ";" no longer occurs after "a", so "," ends "b"
      {"x,y;z", ";,", false, {"x,y", "z"}},
      {"line1\r\nline2\r\nline3", "\r\n", true, {"line1", "line2", "line3"}},
      {"a--b-c", "--", true, {"a", "b-c"}},
      {"abc", ";", false, {"abc"}},
      {"", ";", false, {}},
      {";", ";", false, {""}},
      {"abc", "", true, {"abc"}},                // an empty whole separator matches nowhere
      {"abc", "", false, {"abc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.text, c.separators, c.whole), c.tokens) << c.text << " / " << c.separators;
  }
}

TEST(TextTokens, NextTokenMovesThePositionPastTheSeparator) {
  size_t position = 0;
  EXPECT_EQ(NextToken("ab;cd", ";", position, false), "ab");
  // The token ends at index 2 and the one-byte separator is skipped.
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(NextToken("ab;cd", ";", position, false), "cd");
  // The last token leaves the position at the text's length, which the next call reads as the end.
  EXPECT_EQ(position, 5u);
  EXPECT_EQ(NextToken("ab;cd", ";", position, false), std::nullopt);
  // A position beyond the end is accepted and also means no more tokens.
  position = 99;
  EXPECT_EQ(NextToken("ab", ";", position, false), std::nullopt);

  size_t widePosition = 0;
  EXPECT_EQ(NextTokenW(u"x||y", u"||", widePosition, true), u"x");
  EXPECT_EQ(NextTokenW(u"x||y", u"||", widePosition, true), u"y");
  EXPECT_EQ(NextTokenW(u"x||y", u"||", widePosition, true), std::nullopt);
}

TEST(TextTokens, TrimBlanksRemovesBlanksAndTabsAtBothEnds) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {{"  a b\t", "a b"}, {"", ""}, {" \t  ", ""}, {"x", "x"}, {"\tx y z ", "x y z"},
                        {"a\n", "a\n"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
  }
}

TEST(TextTokens, JoinsWithAndWithoutSeparators) {
  const std::vector<std::string> list = {"a", "b"};
  // With true the separator follows each item, the last one too; with false it is ignored.
  EXPECT_EQ(JoinStringList(list, ";", true), "a;b;");
  EXPECT_EQ(JoinStringList(list, ";", false), "ab");
  EXPECT_EQ(JoinStringList({}, ";", true), "");
  EXPECT_EQ(JoinWithSeparator({"a", "", "c"}, ", "), "a, , c");
  EXPECT_EQ(JoinWithSeparator({"only"}, ", "), "only");
  EXPECT_EQ(JoinWithSeparator({}, ", "), "");
}

}  // namespace
}  // namespace orbenta
