/*
 * Checks the tables and run flags that a script library keeps between reading a script and running
 * it. Functions and includes go in as owned objects and come back by name, with the script's own
 * functions ahead of those of includes. ClearRun empties the tables and the call stack but leaves
 * the flags alone, and EndRun lowers the flags. The fixture tests fill the tables through Open, so
 * they also show that a cleared library can read again.
 */
#include "script/interp/script_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/interp/interp_test_support.h"
#include "script/values/variable_item.h"

namespace orbenta {
namespace {

std::unique_ptr<ScriptFunction> Function(const char* name) {
  auto function = std::make_unique<ScriptFunction>();
  function->name = name;
  return function;
}

TEST(ScriptLibraryTables, FunctionsAreFoundByNameFirstMatchFirstAndIncludesAfterTheScript) {
  ScriptLibrary library;
  // Ownership moves into the library, and the raw pointer is only kept to tell the two entries
  // named "f" apart. AddFunction itself accepts the duplicate.
  ScriptFunction* first = library.AddFunction(Function("f"));
  library.AddFunction(Function("f"));
  EXPECT_EQ(library.FindFunction("f").get(), first);
  EXPECT_EQ(library.FindFunction("g"), nullptr);

  ScriptInclude* include = library.AddInclude(std::make_unique<ScriptInclude>());
  // The name is set after the include was added, and FindInclude still finds it below, so the
  // lookup reads the name at the time of the search.
  include->fileName = "lib.orbscr";
  ScriptFunction* g = library.AddFunction(Function("g"), include);
  ScriptFunction* shadowed = library.AddFunction(Function("f"), include);
  ASSERT_EQ(include->functions.size(), 2u);
  EXPECT_EQ(include->functions[1].get(), shadowed);
  EXPECT_EQ(library.FindFunction("g").get(), g) << "functions of included files are callable";
  EXPECT_EQ(library.FindFunction("f").get(), first) << "the script's own table is searched first";
  EXPECT_EQ(library.FindInclude("lib.orbscr"), include);
  EXPECT_EQ(library.FindInclude("other.orbscr"), nullptr);
}

// After Pause and Stop both flags are 1, they are still 1 after ClearRun, and both are 0 after
// EndRun.
TEST(ScriptLibraryTables, RunFlags) {
  ScriptLibrary library;
  library.Pause();
  EXPECT_EQ(library.paused.load(), 1);
  library.Resume();
  EXPECT_EQ(library.paused.load(), 0);
  library.Pause();
  library.Stop();
  EXPECT_EQ(library.stop.load(), 1);
  EXPECT_EQ(library.paused.load(), 1) << "Stop leaves the pause flag as it is";
  library.ClearRun();
  EXPECT_EQ(library.stop.load(), 1) << "clearing keeps the flags";
  library.EndRun();
  EXPECT_EQ(library.stop.load(), 0);
  EXPECT_EQ(library.paused.load(), 0);
}

class ScriptLibraryClearing : public test::InterpreterTest {};

TEST_F(ScriptLibraryClearing, ClearRunEmptiesEveryTableAndTheCallStack) {
  ASSERT_TRUE(script_.Open("function f(number a) { return a; }\nx = 1;"));
  script_.PushCall(*script_.FindFunction("f"));
  script_.globals.AddItem("x", nullptr);
  script_.running = 1;
  script_.ClearRun();
  EXPECT_TRUE(script_.main.body.empty());
  EXPECT_EQ(script_.FindFunction("f"), nullptr);
  EXPECT_TRUE(script_.CallStack().empty());
  EXPECT_EQ(script_.globals.Count(), 0u);
  EXPECT_EQ(script_.running.load(), 1);
  script_.running = 0;
  // A second run of the same text starts from empty tables: no duplicate function.
  EXPECT_TRUE(script_.Open("function f(number a) { return a; }\nx = 1;"));
}

TEST_F(ScriptLibraryClearing, FunctionsHandedOutOutliveTheClearingOfTheRun) {
  // A window holds what it read of the tables while the run thread clears them.
  ASSERT_TRUE(script_.Open("function f(number a) { return a; }\nfunction g() { return 2; }"));
  // Both the found function and the call stack are taken as shared pointers before ClearRun. These
  // shares keep the functions alive once the library has dropped its own.
  const std::shared_ptr<ScriptFunction> found = script_.FindFunction("g");
  script_.PushCall(*script_.FindFunction("f"));
  const std::vector<std::shared_ptr<ScriptFunction>> calls = script_.CallStack();
  script_.ClearRun();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "g");
  EXPECT_EQ(found->body.size(), 1u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->name, "f");
  EXPECT_EQ(calls[0]->paramNames, std::vector<std::string>{"a"});
  EXPECT_EQ(script_.FindFunction("g"), nullptr);
}

}  // namespace
}  // namespace orbenta
