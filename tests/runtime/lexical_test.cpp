/*
 * These tests run tables of short texts through the checks for numbers, identifiers and quoted
 * texts, and through the function that takes a quoted value apart. The tables record where the
 * rules are looser or stricter than expected, so a change in them shows up as a failing row.
 * UnquoteText is more lenient than IsQuotedText: it also takes single quotes, text before the
 * opening quote and a missing closing quote.
 */
#include "runtime/lexical.h"

#include <gtest/gtest.h>

namespace orbenta {
namespace {

TEST(Lexical, NumberTexts) {
  struct Case {
    const char* text;
    bool allowPoint;
    bool number;
  };
  // An empty text counts as a number, but a lone minus does not. With points allowed they are not
  // counted, so 1..2 passes, and so does a minus with a point, though a point alone fails.
  const Case cases[] = {
      {"123", false, true},  {"-5", false, true},   {"-", false, false},   {"-", true, false},
      {"1.5", false, false}, {"1.5", true, true},   {"", false, true},     {"", true, true},
      {"1-2", false, false}, {"1..2", true, true},  {"-.", true, true},    {".", true, false},
      {"7", false, true},    {"12a", true, false},  {"+1", false, false},  {" 1", false, false},
      {"\xB2", false, false},  // a high byte is not a digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumberText(c.text, c.allowPoint), c.number) << '"' << c.text << "\" point " << c.allowPoint;
  }
}

TEST(Lexical, IdentifierTexts) {
  struct Case {
    const char* text;
    bool identifier;
  };
  // Digits are fine after the first character only, and bytes above 127 are refused in any
  // position.
  const Case cases[] = {{"_a1", true},  {"Name", true},   {"x", true},       {"_", true},
                        {"1a", false},  {"", false},      {"a b", false},    {"a-b", false},
                        {"\xC0z", false}, {"z\xE9", false}, {"A_9_b", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsIdentifierText(c.text), c.identifier) << '"' << c.text << '"';
  }
}

TEST(Lexical, QuotedTexts) {
  struct Case {
    const char* text;
    bool quoted;
  };
  // Several quoted pieces may follow each other, with or without blanks between. A backslash takes
  // the next character with it, so an escaped quote does not close the text, while a doubled
  // backslash leaves the quote after it free to close.
  const Case cases[] = {
      {R"("abc")", true},        {R"("a"  "b")", true},    {R"("a""b")", true},      {R"("")", true},
      {R"("a\"b")", true},       {R"(  "x"	)", true},     {R"("\\")", true},        {R"("\65\66")", true},
      {R"("abc)", false},        {R"("abc"x)", false},     {"abc", false},           {"'abc'", false},
      {"", false},               {"   ", false},           {R"("a\")", false},       {R"(x"a")", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsQuotedText(c.text), c.quoted) << c.text;
  }
}

TEST(Lexical, UnquoteReplacesEscapes) {
  struct Case {
    const char* text;
    std::string value;
  };
  // Digits after a backslash form a decimal number, so 65 gives A. An unknown escape such as \q
  // keeps its backslash.
  const Case cases[] = {
      {R"("a\tb")", "a\tb"},
      {R"("\65\66")", "AB"},
      {R"("x\qy")", "x\\qy"},
      {R"('it''s')", "it"},                    // a single quote opens, the next one closes
      {R"(say "hi" there)", "hi"},
      {R"("a\"b")", "a\"b"},
      {R"("\'\\\?\n\r")", "'\\?\n\r"},
      {R"("open)", "open"},                    // no closing quote: up to the end
      {"no quotes", ""},
      {R"("a\0b")", "a"},                      // a zero byte ends the value
      {R"("\321x")", "Ax"},                    // 321 mod 256 = 65
      {R"("\000000000065")", "A"},             // a 12-digit escape: read whole, no overrun
      {R"("\999999999999999999999z")", "\xFF" "z"},  // 10^21 - 1 mod 256 = 255
      {R"("end\)", "end\\"},
      {R"('a"b\tc' d)", "a\"b\tc"},       // the other quote is a plain character
  };
  for (const Case& c : cases) {
    // Both sides are std::string, so the length is compared too and extra bytes after the expected
    // value would fail.
    EXPECT_EQ(UnquoteText(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace orbenta
