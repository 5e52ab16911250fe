/*
 * Exercises a script library's run flags and function list, and the error store of a reporter,
 * partly from several threads at once. Functions go in through AddFunction and come back by name
 * through FindFunction; error records go in through AddErrorRecord and are read through
 * VisitErrorRecords. The threaded tests take no lock of their own, so they depend on both classes
 * guarding their own state.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"

namespace orbenta {
namespace {

TEST(ScriptLibrary, StartsWithEveryRunFlagClearAndIsPublishedOnce) {
  ScriptLibrary library;
  EXPECT_EQ(library.running.load(), 0);
  EXPECT_EQ(library.paused.load(), 0);
  EXPECT_EQ(library.stop.load(), 0);
  // The library is a local variable, so the earlier instance is put back before the test ends;
  // otherwise the published pointer would outlive the object.
  ScriptLibrary* previous = ScriptLibraryInstance();
  SetScriptLibraryInstance(&library);
  EXPECT_EQ(ScriptLibraryInstance(), &library);
  SetScriptLibraryInstance(previous);
}

TEST(ScriptLibrary, FindsTheFirstFunctionOfAName) {
  ScriptLibrary library;
  EXPECT_EQ(library.FindFunction("f"), nullptr);
  auto first = std::make_unique<ScriptFunction>();
  first->name = "f";
  ScriptFunction* added = library.AddFunction(std::move(first));
  auto second = std::make_unique<ScriptFunction>();
  second->name = "f";
  library.AddFunction(std::move(second));
  // Comparing addresses shows that the lookup returns the first "f" and that adding the second did
  // not replace it.
  EXPECT_EQ(library.FindFunction("f").get(), added);
  EXPECT_EQ(library.FindFunction("F"), nullptr);
  library.ClearFunctions();
  EXPECT_EQ(library.FindFunction("f"), nullptr);
}

TEST(ScriptLibrary, FunctionsAreFoundWhileAnotherThreadAddsThem) {
  ScriptLibrary library;
  std::thread adder([&library] {
    // Names are added in rising order, so once the main thread sees f499, f0 must be there as
    // well. Until then its lookups run against a list that is still growing.
    for (int i = 0; i < 500; ++i) {
      auto function = std::make_unique<ScriptFunction>();
      function->name = "f" + std::to_string(i);
      library.AddFunction(std::move(function));
    }
  });
  while (library.FindFunction("f499") == nullptr) library.FindFunction("f0");
  adder.join();
  EXPECT_NE(library.FindFunction("f0"), nullptr);
}

TEST(ScriptErrorReporter, KeepsTheLastErrorCode) {
  ScriptErrorReporter reporter;
  EXPECT_EQ(reporter.CurrentErrorCode(), 0);
  EXPECT_EQ(reporter.SetErrorCode(8), 0);
  EXPECT_EQ(reporter.CurrentErrorCode(), 8);
}

TEST(ScriptErrorReporter, RecordsKeepTheirFieldsInOrderAndOwnTheirNumbers) {
  ScriptErrorReporter reporter;
  auto number = std::make_unique<ExtNumber>();
  number->sign = 1;
  // The raw address is kept because the pointer itself is moved away in the call; finding the same
  // address in the record later shows that the number was handed over, not copied.
  ExtNumber* given = number.get();
  reporter.AddErrorRecord(kErrorRecordPrecisionWarning, "Division", 12, std::move(number), 7);
  reporter.AddErrorRecord(kErrorRecordCalculationError, nullptr, 3, nullptr, 0);
  ASSERT_EQ(reporter.ErrorRecordCount(), 2u);
  std::vector<const ErrorRecord*> seen;
  reporter.VisitErrorRecords([&](const ErrorRecord& record) { seen.push_back(&record); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]->type, 1);
  EXPECT_EQ(seen[0]->text, "Division");
  EXPECT_EQ(seen[0]->line, 12);
  EXPECT_EQ(seen[0]->number.get(), given);
  EXPECT_EQ(seen[0]->value, 7);
  EXPECT_EQ(seen[1]->type, 2);
  EXPECT_FALSE(seen[1]->text.has_value());
  EXPECT_EQ(seen[1]->number, nullptr);
  reporter.ClearErrorRecords();
  EXPECT_EQ(reporter.ErrorRecordCount(), 0u);
}

// Each thread's warnings on its own line: every one is counted, each line's
// warning kept once.
TEST(ScriptErrorReporter, RecordsFromSeveralThreadsAreAllKept) {
  ScriptErrorReporter reporter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&reporter, t] {
      // Type, text and line are the same for all calls of one thread and only the value i differs,
      // so 200 calls fold into one record with count 200.
      for (int i = 0; i < 200; ++i) reporter.AddErrorRecord(1, "w", t, nullptr, i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(reporter.ErrorRecordCount(), 4u);
  reporter.VisitErrorRecords([](const ErrorRecord& record) { EXPECT_EQ(record.count, 200u); });
}

}  // namespace
}  // namespace orbenta
