// Shared main of every test executable: each run gets its own data and
// configuration folders, so no test reads or writes the user's real settings,
// the number core's calculation errors reach the application's reporter, the
// values' formulas are the expression engine's and the library has its digit
// loops, as the engine start-up would install them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "digit_loops/loops.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/values/script_error_reporter.h"
#include "support/reference_evaluation.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // --reference-evaluation: the scripts run in the tests' reference
  // evaluation, which the compiled evaluation is compared with.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--reference-evaluation") {
      orbenta::test::UseEvaluation(orbenta::test::Evaluation::kReference);
    }
  }
  orbenta::test::TempDir home("orbenta-test-home");
  const std::string data = (home.path() / "data").string();
  const std::string config = (home.path() / "config").string();
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(config);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  orbenta::InstallCalculationErrorSink(&orbenta::ApplicationErrorReporter());
  orbenta::InstallExpressionFormulaAlgebra();
  orbenta::digit_loops::Install();
  return RUN_ALL_TESTS();
}
