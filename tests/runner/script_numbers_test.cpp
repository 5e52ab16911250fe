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
                          "In function writefile exist errors, Line: 2: the bytes were not written to the file: No "
                          "space left on device\n"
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
  const std::string box = "Calculation error: ";
  const std::vector<ScriptCase> cases = {
      {"print(substr(\"abcdef\", 0, 1000000000));", 0, "abcdef \n", ""},
      {"print(substr(\"abcdef\", 1, 12345678.9));", 0, "bcdef \n", ""},
      {"print(substr(\"abcdef\", toextnumber(\"2\"), toextnumber(\"3.9\")));", 0, "cde \n", ""},
      {"s = substr(\"abcdef\", 0, 10000000000);", 1,
       "In function substr exist errors, Line: 1: the length is 1E+10, beyond the "
       "whole numbers from -2147483648 to 2147483647 that it may be\n",
       ""},
      {"s = substr(\"abcdef\", 1, 4294967297);", 1,
       "In function substr exist errors, Line: 1: the length is 4.294967297E+9, "
       "beyond the whole numbers from -2147483648 to 2147483647 that it may be\n",
       ""},
      {"s = substr(\"abcdef\", toextnumber(\"1E+30\"), 1);", 1,
       "In function substr exist errors, Line: 1: the start is 1E+30, beyond the "
       "whole numbers from -2147483648 to 2147483647 that it may be\n",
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

// tonumber and toextnumber read every text alike: blanks around a number are skipped (a text
// of ten characters or more that started with a blank read 0 in tonumber), and any other text
// that is not wholly a number is refused by both (tonumber read "abc" as 0 and "12abc" as 12) as
// an error of its line in the report, after which the run goes on.
TEST_F(ScriptNumbers, TonumberAndToextnumberReadEveryTextAlike) {
  struct Read {
    std::string text;
    std::string shown;  // tonumber's value, toextnumber's, then toextnumber's double
  };
  const std::vector<Read> numbers = {
      {" 123456789", "123456789 1.23456789E+8 \n1.23456789E+8 \n"},
      {"         1", "1 1 \n1 \n"},
      {"  0012.50 ", "12.5 12.5 \n12.5 \n"},
      // Long texts are extreme numbers in tonumber too.
      {"\t\t+000123.4500\t", "123.45 123.45 \n123.4500000000000028421709430404007434845 \n"},
      {" \r\n 12 ", "12 12 \n12 \n"},
      {"\t-1.5e3 ", "-1500 -1500 \n-1500 \n"},
      {"12 ", "12 12 \n12 \n"},
      {"5.", "5 5 \n5 \n"},
      {".25", "0.25 0.25 \n0.25 \n"},
  };
  for (const Read& c : numbers) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::string text = "\"" + c.text + "\"";
    ExpectOutcome(Run("print(tonumber(" + text + "), toextnumber(" + text + "));\nenable_extnumber(0);\n"
                      "print(toextnumber(" + text + "));\n"),
                  {"", 0, c.shown, ""});
  }
  const std::vector<std::string> refused = {"abc", "x12", "12abc", "1 2", "1.2.3", "", " \t ", "- 12", "1e", "+-1"};
  const std::string box = "Calculation error: ";
  for (const std::string& text : refused) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string why = "The text \"" + text + "\" is not a number";
    for (const char* call : {"tonumber", "toextnumber"}) {
      for (const char* extreme : {"1", "0"}) {
        ExpectOutcome(Run("enable_extnumber(" + std::string(extreme) + ");\nx = " + call + "(\"" + text +
                          "\");\nprint(isset(x));\n"),
                      {"", 1, "Error in line 2 of the script: " + why + ".\n0 \n", box + why + "\n"});
      }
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

// A remainder by zero is the error "Division by zero" of its line for every kind of number, as
// a quotient by zero is; the machine numbers gave -1.#IND and no error.
TEST_F(ScriptNumbers, ARemainderByZeroIsADivisionByZeroForEveryKind) {
  struct Case {
    std::string expression;
    std::string dividend;
  };
  const std::vector<Case> cases = {
      {"mod(7, 0)", "7"},           {"7 % 0", "7"},
      {"mod(7.5, 0)", "7.5"},       {"7 % 0.0", "7"},
      {"7.5 % -0.0", "7.5"},        {"toextnumber(7) % 0", "7"},
      {"7 % toextnumber(0)", "7"},  {"mod(-2147483648, 0)", "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ExpectOutcome(Run("print(1);\nprint(" + c.expression + ");\nprint(2);\n"),
                  {"", 1, "1 \nError in line 2 of the script: Division by zero (value: " + c.dividend + ").\n", ""});
  }
  // The machine numbers' own path, in a loop.
  ExpectOutcome(Run("x = 7.5;\nfor (i = 2; i >= 0; i--) { y = i * 1.0; r = x % y; s = 7 % i; print(r, s); }\n"),
                {"", 1, "1.5 1 \n0.5 0 \nError in line 2 of the script: Division by zero (value: 7.5).\n", ""});
}

// The counts of combinatorics are computed whenever they fit: 2^64 over 2 has 39 digits, and no
// factorial of 2^64 is asked for (it was refused as "The factorial would have about 3.4e20
// digits"). Python's math.comb and math.perm give the values.
TEST_F(ScriptNumbers, CountsOfCombinatoricsAreComputedWheneverTheyFit) {
  ExpectOutcome(Run("n = toextnumber(\"18446744073709551616\");\n"
                    "print(countcombin(n, 2), countcombin(n, 0), countcombin(n, n), countcombin(n, n - 1));\n"
                    "print(countcombin(n - 1, 2), arrangement(n, 2), countcombin(n * n, 3));\n"
                    "print(countcombin(2 ^ 64, 2), countcombin(2 ^ 64, 0), arrangement(2 ^ 64, 2), "
                    "gettype(countcombin(2 ^ 64, 2)));\n"),
                {"", 0,
                 "1.7014118346046923172246393167902932992E+38 1 1 1.8446744073709551616E+19 \n"
                 "1.70141183460469231704017187605319778305E+38 3.4028236692093846344492786335805865984E+38 "
                 "6.56700103273241320204650668335726896745539383379224E+114 \n"
                 // Doubles: the nearest double to the count.
                 "1.70141183460469231731687303715884105728E+38 1 3.40282366920938463463374607431768211456E+38 1 \n",
                 ""});
}

// An operation whose kernel process ended before it answered is a failed operation: the error of
// its line names the reason, and its variable gets no value, as a refused one does (a product
// left 0 in its variable, and the reason of a logarithm reached only standard error). Here every
// kernel process ends on SIGKILL as it starts.
TEST_F(ScriptNumbers, AnOperationWhoseKernelProcessEndedLeavesNoValue) {
  const fs::path kernel = Program().parent_path() / "orbenta-kernel";
  WriteFile(kernel, "#!/bin/sh\nkill -KILL $$\n");
  fs::permissions(kernel, fs::perms::owner_all);
  const std::string why = "The number kernel's process ended on signal 9";
  // An operator's failure ends the run, as its refusal does.
  ExpectOutcome(Run("b = 1;\nb = toextnumber(7) ^ 2000000;\nprint(b);\n"),
                {"", 1, "Error in line 2 of the script: " + why + ".\n", ""});
  // A built-in's failure leaves no value and the run goes on.
  ExpectOutcome(Run("x = setexact(2, 0, 0, 40000);\nl = ln(x);\nprint(isset(l));\n"),
                {"", 1, "Error in line 2 of the script: " + why + ".\n0 \n",
                 "Calculation error: " + why + "\n"});
}

// In bases 16, 256 and 65536 a number is shown by its value's decimal digits, cut as in base 10,
// whatever its size: past 500 000 digits of its base the digits of its base and their exponent
// were written as if decimal ("1.5E+500001" for 2^2000003 * 3), and the scaling and the cut
// counted places of its base, so 3^1000 showed 478 digits of which the last 416 were wrong.
// Python's decimal module gives the digits.
TEST_F(ScriptNumbers, EveryBaseShowsTheDecimalDigitsOfTheValue) {
  struct Case {
    const char* base;
    std::string script;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"1", "print(toextnumber(\"3\") ^ 1300000);\nprint(toextnumber(\"2\") ^ 2000003 * 3);\n",
       "4.27696366943532354963427122049571820727531150939375E+620257 \n"
       "2.35255185049669617981438618895145711956186363199312E+602061 \n"},
      {"2", "print(toextnumber(\"3\") ^ 2600000);\nprint(toextnumber(\"2\") ^ 4000003 * 3);\n",
       "1.82924182296696675732812990875711316840284527724083E+1240515 \n"
       "2.30604175386476230569468369412775211327925556419942E+1204121 \n"},
      {"3", "print(toextnumber(\"3\") ^ 5100000);\nprint(toextnumber(\"2\") ^ 8000003 * 3);\n",
       "2.50651482962316603653205058481857612361560575203175E+2433318 \n"
       "2.21576190440319540685533099288505839548089306599411E+2408241 \n"},
  };
  const std::string small = "print(toextnumber(\"3\") ^ 1000, toextnumber(\"-255.5\"), toextnumber(\"123456\"));\n";
  const std::string smallOut = "1.32207081948080663689045525975214436596542203275214E+477 -255.5 1.23456E+5 \n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    WriteFile(UserOptions(), OptionsWith("TypeNumber", c.base));
    ExpectOutcome(Run(small + c.script), {"", 0, smallOut + c.out, ""});
  }
}

// What Help says of them: a refusal is in the report too, arcsinh of an extreme number is a double
// while its siblings are extreme numbers, median is a triangle's.
TEST_F(ScriptNumbers, TheProgramDoesWhatHelpSays) {
  ExpectOutcome(Run("print(factorial(2147483647));\nprint(\"after\");\n"),
                {"", 1,
                 "Error in line 1 of the script: The factorial would have about 1.9e10 digits, more than "
                 "the memory can hold.\nafter \n",
                 "Calculation error: The factorial would have about 1.9e10 digits, more than the "
                 "memory can hold\n"});
  ExpectOutcome(Run("print(gettype(arcsinh(toextnumber(1))), gettype(arccosh(toextnumber(2))), "
                    "gettype(arccosech(toextnumber(2))));\n"
                    "print(median(3, 4, 5), median(3, 4, 5, 100));\n"),
                {"", 0, "1 3 3 \n2.5 2.5 \n", ""});
}

}  // namespace
}  // namespace orbenta
