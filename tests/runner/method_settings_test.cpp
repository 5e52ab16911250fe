// The Mathematics page's methods (root method and iterations, series terms) in the shipped
// program: they choose how the digit loops compute, and the digit loops do not run for roots and
// trigonometric functions of ordinary extreme numbers, so every digit stays right whatever the
// methods say.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner/program_home.h"

namespace orbenta {
namespace {

using test::Outcome;
using test::WriteFile;

class MethodSettings : public test::ProgramHome {
 protected:
  // The user's options with the given option texts.
  void SetOptions(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [id, text] : values) WriteFile(UserOptions(), OptionsWith(id, text));
  }
};

constexpr const char* kScript =
    "print(rad(toextnumber(2), 2));\n"
    "print(rad(toextnumber(\"0.5\"), 3));\n"
    "print(sin(setexact(1, 30, 0, 0)));\n"
    "print(arctan(setexact(2, 30, 0, 0)));\n";

// Every digit of the true values, cut after 10 digits (roots) and 30 (the functions).
constexpr const char* kTrueDigits =
    "1.4142135623 \n"
    "0.79370052598409973737 \n"
    "0.841470984807896506652502321630 \n"
    "1.107148717794090503017065460178 \n";

TEST_F(MethodSettings, RootsAndTrigonometricFunctionsHaveEveryDigitRightWhateverTheMethodsSay) {
  struct Methods {
    const char* name;
    const char* alternative;  // QuickRadical
    const char* method;       // AlternateRootIndex: 0 the binomial series, 1 Newton's iterations
    const char* iterations;   // FastRootIndex
    const char* terms;        // TrigonometricExact
  };
  const Methods rows[] = {
      {"the digit method, many terms", "0", "0", "0", "1000"},
      {"the binomial series", "1", "0", "0", "1000"},
      {"three Newton iterations, two terms", "1", "1", "3", "2"},
      {"one Newton iteration, one term", "1", "1", "1", "1"},
  };
  for (const Methods& row : rows) {
    SCOPED_TRACE(row.name);
    SetOptions({{"RadExact", "10"},
                {"ExtremeTrigonometric", "1"},
                {"QuickRadical", row.alternative},
                {"AlternateRootIndex", row.method},
                {"FastRootIndex", row.iterations},
                {"TrigonometricExact", row.terms}});
    const Outcome outcome = Run(kScript);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, kTrueDigits);
  }
}

}  // namespace
}  // namespace orbenta
