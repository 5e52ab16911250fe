// Type, conversion and string built-ins called from script statements.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script_call_support.h"
#include "settings/app_context.h"
#include "value_description.h"

namespace orbenta::test {
namespace {

// Most tests are tables of an expression and the description expected for it, evaluated one by one
// through Value. Variables needed by a table are set first, either by a script statement or, for
// bytes that are awkward in script source, by SetText.
class StringBuiltins : public ScriptBuiltinTest {
 protected:
  std::string Value(const std::string& expression) { return DescribeResult(Run(expression).get()); }

  // Writes the text straight into the script's globals without going through the parser, so tabs,
  // line ends and bytes above 0x7F arrive exactly as given.
  void SetText(const char* name, const std::string& text) {
    VariableItem item;
    item.value = std::make_unique<XVariable>();
    item.value->kind = kValueText;
    item.value->text = text;
    script_.globals.AddItem(name, &item);
  }
};

struct StringCase {
  const char* expression;
  const char* expected;
};

TEST_F(StringBuiltins, TypeCodesAndKindTests) {
  // 12345678901234567890 does not fit into 64 signed bits and gets the extreme number code 3. A
  // variable that does not exist gives 0, the same code as an integer.
  const std::vector<StringCase> cases = {
      {"gettype(5)", "int:0"},
      {"gettype(2.5)", "int:1"},
      {"gettype(12345678901234567890)", "int:3"},
      {"gettype(\"a\")", "int:6"},
      {"gettype(creatematrix())", "int:7"},
      {"gettype(nosuchvariable)", "int:0"},
      {"isint(5)", "int:1"},
      {"isfloat(5)", "int:0"},
      {"isint(2.5)", "int:0"},
      {"isfloat(2.5)", "int:1"},
      {"isstring(\"\")", "int:1"},
      {"isstring(5)", "int:0"},
      {"isextnumber(12345678901234567890)", "int:1"},
      {"isextnumber(5)", "int:0"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

TEST_F(StringBuiltins, Conversions) {
  // tonumber picks the kind from the text: "12" becomes an int and "1.5" a double. onlyint cuts
  // towards zero, so -3.7 gives -3 and stays a double, and it answers 0 for a text instead of
  // converting it.
  const std::vector<StringCase> cases = {
      {"tonumber(\"12\")", "int:12"},
      {"tonumber(\"1.5\")", "double:1.5"},
      {"tonumber(7)", "int:7"},
      {"tonumber(creatematrix())", "int:0"},
      {"tostring(5)", "text:5"},
      {"tostring(\"a\")", "text:a"},
      {"tostring(creatematrix())", "text:<none>"},
      {"onlyint(-3.7)", "double:-3"},
      {"onlyint(7)", "int:7"},
      {"onlyint(\"7\")", "int:0"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

TEST_F(StringBuiltins, ToExtNumberFollowsTheExtremeNumberSwitch) {
  // Kept for the last line of the test, because the switch belongs to the application context and
  // would otherwise carry over to later tests.
  const bool previous = App().options.EnableExtNumber.get();
  App().options.EnableExtNumber = false;
  EXPECT_EQ(Value("toextnumber(1.5)"), "double:1.5");
  EXPECT_EQ(Value("toextnumber(\"2.25\")"), "double:2.25");
  App().options.EnableExtNumber = true;
  // With the switch on, the value itself would look much the same, so the test asks for its type
  // code instead.
  EXPECT_EQ(Value("gettype(toextnumber(1.5))"), "int:3");
  EXPECT_EQ(Value("toextnumber(creatematrix())"), "empty");
  App().options.EnableExtNumber = previous;
}

TEST_F(StringBuiltins, TrimsKeepOrDropLineEnds) {
  // The blanks before the line end tell the functions apart. trim does not remove "\r\n", so the
  // two blanks in front of it stay as well, while rtrim removes the line end and then the blanks.
  SetText("padded", " \t x y  \r\n");
  SetText("blanks", "  \t ");
  // For a text of blanks only, trim and rtrim return an empty text, but ltrim returns no value at
  // all, and so does trim for a number.
  const std::vector<StringCase> cases = {
      {"trim(padded)", "text:x y  \r\n"},
      {"rtrim(padded)", "text: \t x y"},
      {"ltrim(padded)", "text:x y  \r\n"},
      {"trim(blanks)", "text:"},
      {"rtrim(blanks)", "text:"},
      {"ltrim(blanks)", "empty"},
      {"trim(5)", "empty"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
  EXPECT_EQ(Value("padded"), "text: \t x y  \r\n") << "the argument is not changed";
}

TEST_F(StringBuiltins, CodesComparisonsAndLengths) {
  // The literal is split because a hex escape takes in every hex digit that follows, and a, b and
  // c are hex digits.
  SetText("high", "\xC0" "abc");
  // asc reads the byte as signed: 0xC0 is 192, and 192 - 256 = -64. strcmp orders bytes as
  // unsigned, so the same text comes after "a". Numbers are compared and measured by their text,
  // so 10 equals "10" and 123 has length 3.
  const std::vector<StringCase> cases = {
      {"asc(high)", "int:-64"},
      {"asc(\"A\")", "int:65"},
      {"asc(\"\")", "int:0"},
      {"asc(5)", "int:0"},
      {"strcmp(\"a\", \"b\")", "int:-1"},
      {"strcmp(\"b\", \"a\")", "int:1"},
      {"strcmp(10, \"10\")", "int:0"},
      {"strcmp(high, \"a\")", "int:1"},
      {"strcmp(creatematrix(), \"a\")", "int:0"},
      {"strlen(\"hello\")", "int:5"},
      {"strlen(123)", "int:3"},
      {"strlen(creatematrix())", "int:0"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

TEST_F(StringBuiltins, PositionsAndParts) {
  // strpos counts from the start offset: the o of "hello" is at 4, so a search from 1 gives 3. A
  // result of 0 can mean a match right at the offset, no match or a refused offset. substr cuts
  // 2.9 to 2, reads "3x" as 3 and shortens a count that runs past the end. Case changes leave
  // bytes above 0x7F alone.
  const std::vector<StringCase> cases = {
      {"strpos(\"hello\", \"l\", 0)", "uint:2"},
      {"strpos(\"hello\", \"l\", 3)", "uint:0"},
      {"strpos(\"hello\", \"o\", 1)", "uint:3"},
      {"strpos(\"hello\", \"z\", 0)", "uint:0"},
      {"strpos(\"hello\", \"l\", -1)", "uint:0"},
      {"strpos(\"hello\", \"l\", 99)", "uint:0"},
      {"strpos(\"hello\", \"l\", \"1\")", "uint:0"},
      {"substr(\"abcdef\", 2, 3)", "text:cde"},
      {"substr(\"abc\", 1, 10)", "text:bc"},
      {"substr(\"abc\", 1, 0)", "text:"},
      {"substr(\"abcdef\", 2.9, \"3x\")", "text:cde"},
      {"substr(\"abc\", -1, 2)", "text:"},
      {"substr(\"abc\", 1, -2)", "text:"},
      {"substr(\"abc\", 3, 1)", "text:"},
      {"substr(\"abc\", 99, 1)", "text:"},
      {"substr(\"abc\", creatematrix(), 1)", "empty"},
      {"strrev(123)", "text:321"},
      {"strrev(creatematrix())", "int:0"},
      {"strtolower(\"AbC-\xC0\")", "text:abc-\xC0"},
      {"strtoupper(\"aBc-\xE0\")", "text:ABC-\xE0"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(Value(c.expression), c.expected) << c.expression;
}

// Texts longer than the pieces strrev writes between its looks at the stop,
// read where the variable holds them: the variable keeps its text.
TEST_F(StringBuiltins, LongTextsAreReadInPlaceAndStayTheVariables) {
  // Twenty doublings of "ab" give 2 * 2^20 = 2097152 characters, and the "c" added below makes
  // 2097153. That single c at the end makes the text and its reverse differ from the first
  // character.
  std::vector<std::string> doubling(20, "s = s + s");
  RunAll({"s = \"ab\""});
  RunAll(doubling);
  RunAll({"s = s + \"c\""});
  std::string expected = "c";
  for (int i = 0; i < (1 << 20); ++i) expected += "ba";
  EXPECT_EQ(Value("strlen(s)"), "int:" + std::to_string(expected.size()));
  EXPECT_EQ(Value("strrev(s)"), "text:" + expected);
  EXPECT_EQ(Value("strcmp(strrev(strrev(s)), s)"), "int:0");
  // s begins with "a" and its reverse with "c", so s comes first.
  EXPECT_EQ(Value("strcmp(s, strrev(s))"), "int:-1");
  // Turning the expected reverse around gives the original text, which s must still hold after all
  // the calls above.
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(Value("s"), "text:" + expected);
  EXPECT_EQ(Value("strrev(\"\")"), "text:");
}

TEST_F(StringBuiltins, StrtokWalksTheVariableAndStartsAgainOnANewText) {
  RunAll({"s = \"a,b,,c\""});
  std::vector<std::string> tokens;
  for (int i = 0; i < 6; ++i) tokens.push_back(Value("strtok(s, \",\")"));
  EXPECT_EQ(tokens, (std::vector<std::string>{"text:a", "text:b", "text:", "text:c", "text:<none>", "text:<none>"}));

  // Assigning a new text drops the position kept for s, so the next call starts at its first token
  // although the old text had been used up.
  RunAll({"s = \"x;y\""});
  EXPECT_EQ(Value("strtok(s, \";\")"), "text:x");
  EXPECT_EQ(Value("strtok(s, \";\")"), "text:y");
  EXPECT_EQ(Value("strtok(s, \";\")"), "text:<none>");
  // A literal has no variable to keep the position: always its first token.
  EXPECT_EQ(Value("strtok(\"p;q\", \";\")"), "text:p");
  EXPECT_EQ(Value("strtok(\"p;q\", \";\")"), "text:p");
  EXPECT_EQ(Value("strtok(creatematrix(), \";\")"), "int:0");
}

TEST_F(StringBuiltins, WrongCountsWriteTheReportLine) {
  RunAll({"strpos(\"a\", \"b\")", "substr(\"abc\")", "gettype()"}, 4);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"In function strpos exist errors, Line: 5",
                                               "In function substr exist errors, Line: 5",
                                               "In function gettype exist errors, Line: 5"}));
}

}  // namespace
}  // namespace orbenta::test
