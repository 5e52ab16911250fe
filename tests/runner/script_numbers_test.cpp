// Numbers, texts and files as a script meets them in orbenta-run: failed writes, extreme numbers
// used as degrees, lengths and counts, number texts with blanks, the sign of a remainder, and
// refusals in the report. Golden digits come from Python's decimal module, cut (not rounded).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/program_home.h"

namespace orbenta {
namespace {

using test::Outcome;
using test::ReadFile;
using test::WriteFile;
namespace fs = std::filesystem;

class ScriptNumbers : public test::ProgramHome {};

struct ScriptCase {
  std::string script;
  int exitCode;
  std::string out;
  std::string err;
};

void ExpectOutcome(const Outcome& outcome, const ScriptCase& c) {
  EXPECT_EQ(outcome.exitCode, c.exitCode);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
}

// A write the system refuses is an error of its line with the system's reason; the run goes on
// and ends with errors.
TEST_F(ScriptNumbers, AFailedWriteIsAnErrorOfItsLine) {
  const Outcome outcome = Run(
      "h = openfile(\"/dev/full\", \"wb\");\n"
      "writefile(h, \"hello\", 5);\n"
      "closefile(h);\n"
      "print(\"done\");\n");
  ExpectOutcome(outcome, {"", 1,
                          "In function writefile exist errors, Line: 2\n"
                          "Error in line 2 of the script: the bytes were not written to the file: No space left on "
                          "device\n"
                          "done \n",
                          ""});
}

// The script file's bytes are text in the ANSI code page: its texts print as that code page
// reads them (bytes it cannot read as the replacement character), and its lines are counted
// as written.
TEST_F(ScriptNumbers, TheScriptFileIsTextInTheAnsiCodePage) {
  struct Case {
    const char* codePage;
    std::string literal;  // the bytes between the quotes
    std::string out;      // as printed, in UTF-8
  };
  const Case cases[] = {
      {"65001", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e 7 \n"},
      {"1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 6 \n"},
      {"65001", "a\xFF" "b", "a\xEF\xBF\xBD" "b 5 \n"},
  };
  const fs::path registry = ProgramData() / "machine-registry.xml";
  const std::string shipped = ReadFile(registry);
  const size_t end = shipped.rfind("</registry>");
  ASSERT_NE(end, std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codePage << " " << testing::PrintToString(c.literal));
    WriteFile(registry, shipped.substr(0, end) +
                            "<key name=\"SYSTEM\"><key name=\"CurrentControlSet\"><key name=\"Control\">"
                            "<key name=\"Nls\"><key name=\"CodePage\"><value name=\"ACP\" type=\"string\">" +
                            c.codePage + "</value></key></key></key></key></key>\n" + shipped.substr(end));
    const Outcome outcome = Run("t = \"" + c.literal + "\";\r\nprint(t, strlen(t));\r\nb = 0;\r\nc = 1.5 / b;\r\n");
    ExpectOutcome(outcome, {"", 1, c.out + "Error in line 4 of the script: Division by zero (value: 1.5).\n", ""});
  }
}

// A root's degree is its whole value: beyond 2^31 - 1 it was cut to 2^31 - 1, and an even degree
// could pass for an odd one. Degrees in 64 bits are computed on the kernels, a power of ten beyond
// them as its successive tenth roots.
TEST_F(ScriptNumbers, ARootsDegreeIsNeverCut) {
  const Outcome outcome = Run(
      "print(rad(toextnumber(2), toextnumber(\"4294967296\")));\n"
      "print(rad(toextnumber(2), toextnumber(\"1000000000000000000\")));\n"
      "print(rad(toextnumber(2), toextnumber(\"2147483647\")));\n"
      "print(rad(toextnumber(-8), toextnumber(\"4294967297\")));\n"
      "print(rad(toextnumber(2), toextnumber(\"-4294967296\")));\n"
      "print(rad(toextnumber(2), toextnumber(\"100000000000000000000\")));\n");
  ExpectOutcome(outcome, {"", 0,
                          "1.00000000016138590420965976120397663110198503274461 \n"
                          "1.00000000000000000069314718055994530965745862841727 \n"
                          "1.00000000032277180859566726840708505646978792137378 \n"
                          "-1.00000000048415771259438876196821616338774548672013 \n"
                          "0.9999999998386140958163856488693894830754264056181 \n"
                          "1.00000000000000000000693147180559945309419634386527 \n",
                          ""});
}

// Numbers narrowed to machine integers: each is its whole value or an error of the call, never
// another number (a length read from the text "1E+9" as 1, a degree cut to 2^31 - 1).
TEST_F(ScriptNumbers, NumbersBeyondTheMachineRangeAreRefusedNotCut) {
  const std::string box = "Calculation error: Calculation error: ";
  const std::vector<ScriptCase> cases = {
      {"print(substr(\"abcdef\", 0, 1000000000));", 0, "abcdef \n", ""},
      {"print(substr(\"abcdef\", 1, 12345678.9));", 0, "bcdef \n", ""},
      {"print(substr(\"abcdef\", toextnumber(\"2\"), toextnumber(\"3.9\")));", 0, "cde \n", ""},
      {"s = substr(\"abcdef\", 0, 10000000000);", 1, "In function substr exist errors, Line: 1\n", ""},
      {"s = substr(\"abcdef\", toextnumber(\"1E+30\"), 1);", 1, "In function substr exist errors, Line: 1\n",
       ""},
      {"x = setexact(2, 10000000000, 0, 0);", 1, "In function setexact exist errors, Line: 1\n", ""},
      {"x = setexact(2, 10, 0, -3000000000.5);", 1, "In function setexact exist errors, Line: 1\n", ""},
      {"setexactoption(10000000000);", 1, "In function setexactoption exist errors, Line: 1\n", ""},
      {"p = setpoint(1, toextnumber(\"4294967296\"));", 1, "In function setpoint exist errors, Line: 1\n", ""},
      {"print(rad(toextnumber(-8), toextnumber(\"4294967296\")));", 1,
       "Error in line 1 of the script: Root: a negative number has no root of even degree (value: -8).\n", ""},
      {"print(rad(toextnumber(2), toextnumber(\"100000000000000000001\")));", 1,
       "Error in line 1 of the script: The root's degree lies beyond 9223372036854775807, the largest a root "
       "takes.\n",
       box + "The root's degree lies beyond 9223372036854775807, the largest a root takes\n"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    ExpectOutcome(Run(c.script + "\n"), c);
  }
}

// An integer exponent beyond 2^31 - 1 is met by the memory limit every power has, not by the
// int range: a base of 1 or -1 gives its value, any other base is refused up front with the size.
// 2^(3*10^10) has 3*10^10 * log10(2) = 9.03e9 digits (Python: 3e10 * math.log10(2)).
TEST_F(ScriptNumbers, AnExponentBeyondTheIntRangeMeetsTheMemoryLimit) {
  const std::string refused = "Error in line 1 of the script: The power would have about ";
  const std::vector<ScriptCase> cases = {
      {"print(toextnumber(1) ^ toextnumber(\"3000000000\"));", 0, "1 \n", ""},
      {"print(toextnumber(-1) ^ toextnumber(\"3000000001\"));", 0, "-1 \n", ""},
      {"print(toextnumber(-1) ^ toextnumber(\"3000000000\"));", 0, "1 \n", ""},
      {"print(1 ^ toextnumber(\"3000000000\"), 1.0 ^ toextnumber(\"3000000000\"));", 0, "1 1 \n", ""},
      {"x = toextnumber(2) ^ toextnumber(\"30000000000\");", 1,
       refused + "9.0e9 digits, more than the memory can hold.\n", ""},
      {"x = 2 ^ toextnumber(\"30000000000\");", 1, refused + "9.0e9 digits, more than the memory can hold.\n", ""},
      {"x = toextnumber(-2) ^ toextnumber(\"30000000001\");", 1,
       refused + "9.0e9 digits, more than the memory can hold.\n", ""},
      {"x = toextnumber(2) ^ toextnumber(\"-30000000000\");", 1,
       refused + "9.0e9 digits, more than the memory can hold.\n", ""},
      {"x = toextnumber(\"1000000000000\") ^ toextnumber(\"30000000000\");", 1,
       refused + "3.6e11 digits, more than the memory can hold.\n", ""},
      {"x = toextnumber(2) ^ toextnumber(\"300000000000000000000\");", 1,
       refused + "9.0e19 digits, more than the memory can hold.\n", ""},
      {"x = toextnumber(2) ^ toextnumber(\"3E+400\");", 1,
       "Error in line 1 of the script: The power would have more than 1.8e19 digits, more than the memory can "
       "hold.\n",
       ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    ExpectOutcome(Run(c.script + "\n"), c);
  }
}

// Blanks around a number text are skipped; a text that holds no number is refused, as texts too
// large to read are, whether the result is an extreme number or a double.
TEST_F(ScriptNumbers, NumberTextsSkipBlanksAndRefuseTextsWithoutANumber) {
  ExpectOutcome(Run("print(toextnumber(\" 12\"), toextnumber(\"\t12\"), toextnumber(\" \r\n 12 \"), "
                    "toextnumber(\"\t-1.5e3 \"), toextnumber(\"12 \"));\n"
                    "enable_extnumber(0);\n"
                    "print(toextnumber(\" 12\"), toextnumber(\"\t2.5\"));\n"),
                {"", 0, "12 12 12 -1500 12 \n12 2.5 \n", ""});
  const std::vector<ScriptCase> cases = {
      {"abc", 1, "after \n", "Orbenta Error: number text: \"abc\" is no number\n"},
      {"", 1, "after \n", "Orbenta Error: number text: \"\" is no number\n"},
      {" \t ", 1, "after \n", "Orbenta Error: number text: \" \t \" is no number\n"},
      {"x12", 1, "after \n", "Orbenta Error: number text: \"x12\" is no number\n"},
      {"- 12", 1, "after \n", "Orbenta Error: number text: \"- 12\" is no number\n"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    for (const char* extreme : {"1", "0"}) {
      ExpectOutcome(
          Run("enable_extnumber(" + std::string(extreme) + ");\nprint(toextnumber(\"" + c.script +
              "\"));\nprint(\"after\");\n"),
          c);
    }
  }
}

// One rule for every kind of number: the remainder of the division whose quotient is cut toward
// zero, with the sign of the dividend (Python's decimal: Decimal(-7) % Decimal(2) is -1).
TEST_F(ScriptNumbers, TheRemainderHasTheDividendsSignForEveryKind) {
  ExpectOutcome(Run("print(mod(-7, 2), mod(toextnumber(-7), 2), -7 % 2, toextnumber(-7) % 2);\n"
                    "print(mod(7, -2), mod(toextnumber(7), toextnumber(-2)), 7 % -2, toextnumber(7) % -2);\n"
                    "print(mod(-7, -2), mod(toextnumber(-7), toextnumber(-2)), mod(-6, 2), mod(toextnumber(-6), 2));\n"
                    "print(mod(-7.5, 2), mod(toextnumber(\"-7.5\"), 2), mod(toextnumber(\"-1234.5\"), "
                    "toextnumber(\"0.7\")));\n"
                    "print(mod(toextnumber(\"-100000000000000000007\"), 10), mod(-2147483648, 10));\n"),
                {"", 0,
                 "-1 -1 -1 -1 \n"
                 "1 1 1 1 \n"
                 "-1 -1 0 0 \n"
                 "-1.5 -1.5 -0.4 \n"
                 "-7 -8 \n",
                 ""});
}

// What Help says of them: a refusal is in the report too, arcsinh of an extreme number is a double
// while its siblings are extreme numbers, median is a triangle's.
TEST_F(ScriptNumbers, TheProgramDoesWhatHelpSays) {
  ExpectOutcome(Run("print(factorial(2147483647));\nprint(\"after\");\n"),
                {"", 1,
                 "Error in line 1 of the script: The factorial would have about 1.9e10 digits, more than "
                 "the memory can hold.\nafter \n",
                 "Calculation error: Calculation error: The factorial would have about 1.9e10 digits, more than the "
                 "memory can hold\n"});
  ExpectOutcome(Run("print(gettype(arcsinh(toextnumber(1))), gettype(arccosh(toextnumber(2))), "
                    "gettype(arccosech(toextnumber(2))));\n"
                    "print(median(3, 4, 5), median(3, 4, 5, 100));\n"),
                {"", 0, "1 3 3 \n2.5 2.5 \n", ""});
}

}  // namespace
}  // namespace orbenta
