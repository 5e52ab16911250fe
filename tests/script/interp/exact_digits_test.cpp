// Scripts that ask for their own digit counts with setexact: the counts reach
// the operations through variables, function calls and arithmetic, and print
// shows every digit asked, whatever the output-digit setting.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "platform/folders.h"
#include "runtime/memory_manager.h"
#include "settings/app_context.h"
#include "settings/library_constants.h"
#include "support/scoped_option.h"

namespace orbenta {
namespace {

struct GoldenCase {
  const char* expression;
  const char* printed;
};

// Cut digits from Python's integers, decimal module and mpmath.
const GoldenCase kGoldens[] = {
#include "exact_digit_cases.inc"
};

class ExactDigits : public test::InterpreterTest {
 protected:
  ExactDigits() : previousCaller_(FunctionCallerInstance()) {
    InstallFunctionDispatcher();
    // ln is the logarithm to the library's e: its first 1 000 digits.
    std::ifstream file(platform::ProgramFolder() / "Data" / "eln.txt");
    std::string digits;
    std::getline(file, digits);
    EXPECT_GT(digits.size(), 1002u);
    library_.SetConstantFromText(LibraryConstants::kE, digits.substr(0, 1002));
  }
  ~ExactDigits() override {
    library_.ExactDigitsMode = 0;
    SetFunctionCaller(previousCaller_);
  }

  // The report lines of a script run.
  std::vector<std::string> Printed(const std::string& text) {
    script_.EndRun();
    EXPECT_TRUE(script_.Open(text));
    EXPECT_TRUE(script_.Start(nullptr));
    return Report();
  }

  // The lines, one a line, for a failure message.
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  FunctionCaller* previousCaller_;
  // Extreme numbers and their trigonometric path on, the settings' own digit
  // counts below what the scripts ask, and print cutting at 12 fraction digits.
  test::ScopedOption<bool> extreme_{App().options.EnableExtNumber, true};
  test::ScopedOption<bool> trigonometric_{App().options.ExtremeTrigonometric, true};
  test::ScopedOption<int32_t> division_{App().options.DivExact, 15};
  test::ScopedOption<int32_t> root_{App().options.RadExact, 15};
  test::ScopedOption<int32_t> logarithm_{App().options.LogExact, 15};
  test::ScopedOption<int32_t> shown_{App().options.OutputDigitExact, 12};
};

// The number of fraction digits of a printed value ("0.142857 ").
size_t FractionDigits(const std::string& line) {
  const size_t point = line.find('.');
  if (point == std::string::npos) return 0;
  const size_t end = line.find_first_not_of("0123456789", point + 1);
  return (end == std::string::npos ? line.size() : end) - point - 1;
}

TEST_F(ExactDigits, RootsLogarithmsFunctionsAndQuotientsGiveEveryAskedDigit) {
  std::string script;
  for (const GoldenCase& c : kGoldens) script += std::string("print(") + c.expression + ");\n";
  const std::vector<std::string> lines = Printed(script);
  ASSERT_EQ(lines.size(), std::size(kGoldens)) << Joined(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], std::string(kGoldens[i].printed) + " ") << kGoldens[i].expression;
  }
}

TEST_F(ExactDigits, TheDigitsTravelThroughVariablesFunctionsAndArithmetic) {
  const std::vector<std::string> lines = Printed(
      "function q(number a) { return a / 7; }\n"
      "function same(number a) { b = a; return b; }\n"
      "x = setexact(1, 120, 0, 0);\n"
      "print(x / 7);\n"               // directly
      "print(q(x));\n"                // an argument, and the quotient returned
      "print(same(x) / 7);\n"         // an argument kept in a local and returned
      "y = x; y += 1; print(y / 7);\n"  // an assignment and a compound one
      "print(-x / 7);\n"              // the negated copy
      "print((x * 3 + 1) / 7);\n"     // results of arithmetic
      "print(abs(-x) / 7);\n"         // a built-in's result
      "print(setexact(x, 20, 0, 0) / 7);\n"  // setexact replaces what x carries
      "print(toextnumber(1) / 7);\n");       // a number without digits of its own
  const std::vector<size_t> expected = {120, 120, 120, 120, 120, 120, 120, 20, 12};  // 15 computed, 12 shown
  ASSERT_EQ(lines.size(), expected.size()) << Joined(lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(FractionDigits(lines[i]), expected[i]) << lines[i];
  std::string seventh = "0.";
  for (int i = 0; i < 20; ++i) seventh += "142857";
  EXPECT_EQ(lines[0], seventh + " ");
  EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(ExactDigits, TheModeChoosesBetweenTwoOperandsDigits) {
  const std::vector<std::string> lines = Printed(
      "a = setexact(1, 30, 0, 0); b = setexact(3, 40, 0, 0);\n"
      "print(a / b);\n"
      "setexactoption(1); print(a / b);\n"
      "setexactoption(2); print(a / b);\n"
      "setexactoption(3); print(a / b);\n"
      "setexactoption(0); c = a + b; print(c / 7);\n");
  const std::vector<size_t> expected = {40, 30, 30, 40, 40};
  ASSERT_EQ(lines.size(), expected.size()) << Joined(lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(FractionDigits(lines[i]), expected[i]) << lines[i];
}

TEST_F(ExactDigits, RootAndLogarithmDigitsComeFromTheirOwnFields) {
  const std::vector<std::string> lines = Printed(
      "r = setexact(2, 5, 40, 0); print(rad(r, 2));\n"
      "l = setexact(2, 5, 0, 30); print(ln(l));\n"
      // a logarithm's result keeps the root digits, 35, of which its own 30 leave 29 certain
      "print(rad(ln(setexact(2, 0, 35, 30)), 2));\n");
  const std::vector<size_t> expected = {40, 30, 29};
  ASSERT_EQ(lines.size(), expected.size()) << Joined(lines);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(FractionDigits(lines[i]), expected[i]) << lines[i];
}

// A digit count, of a number's own or of a power of e, that the memory cannot
// hold is refused before the first digit; the machine here is one with less
// than 1 GiB to give (no block of 1 GiB or more is granted).
TEST_F(ExactDigits, ResultsTheMemoryCannotHoldAreRefusedBeforeAnyDigit) {
  SetAllocAttemptFilter([](int allocator, uint64_t size) { return allocator == 0 && size >= (uint64_t{1} << 30); });
  const std::string beyond = " digits, more than the memory can hold";
  struct Case {
    const char* script;
    std::string text;
  };
  const Case cases[] = {
      {"x = 1 / setexact(3, 2147483647, 0, 0);", "The quotient would have about 2.1e9" + beyond},
      {"x = setexact(3, 40000000, 0, 0) / 7;", "The quotient would have about 4.0e7" + beyond},
      {"x = rad(setexact(3, 0, 2147483647, 0), 2);", "The root would have about 2.1e9" + beyond},
      {"x = ln(setexact(3, 0, 0, 2147483647));", "The logarithm would have about 2.1e9" + beyond},
      {"x = exp(setexact(3, 2147483647, 0, 0));", "The power of e would have about 2.1e9" + beyond},
      {"x = exp(2147483647);", "The power of e would have about 9.3e8" + beyond},
      {"x = sinh(4294967296);", "The hyperbolic sine would have about 1.8e9" + beyond},
      {"x = cosh(4294967296);", "The hyperbolic cosine would have about 1.8e9" + beyond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    script_.EndRun();
    output_.Clear();
    boxes_->Clear();
    ASSERT_TRUE(script_.Open(c.script));
    script_.Start(nullptr);
    // A refused operator leaves a calculation error, a refused built-in a box.
    std::string told;
    ApplicationErrorReporter().VisitErrorRecords(
        [&](const ErrorRecord& record) { told += record.text.value_or("") + "\n"; });
    ApplicationErrorReporter().ClearErrorRecords();
    for (const auto& box : boxes_->Boxes()) told += box.text + "\n";
    EXPECT_NE(told.find(c.text), std::string::npos) << told;
  }
  SetAllocAttemptFilter(nullptr);
  // Within what the machine gives, the same counts compute.
  EXPECT_EQ(FractionDigits(Printed("print(1 / setexact(3, 400, 0, 0));")[0]), 400u);
}

}  // namespace
}  // namespace orbenta
