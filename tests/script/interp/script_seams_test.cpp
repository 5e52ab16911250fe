#include <gtest/gtest.h>

#include "script/interp/script_error_reporter.h"
#include "script/interp/script_library.h"

namespace orbenta {
namespace {

TEST(ScriptLibrary, StartsWithEveryRunFlagClearAndIsPublishedOnce) {
  ScriptLibrary library;
  EXPECT_EQ(library.running.load(), 0);
  EXPECT_EQ(library.paused.load(), 0);
  EXPECT_EQ(library.stop.load(), 0);
  ScriptLibrary* previous = ScriptLibraryInstance();
  SetScriptLibraryInstance(&library);
  EXPECT_EQ(ScriptLibraryInstance(), &library);
  SetScriptLibraryInstance(previous);
}

TEST(ScriptErrorReporter, KeepsTheLastErrorCode) {
  ScriptErrorReporter reporter;
  EXPECT_EQ(reporter.CurrentErrorCode(), 0);
  EXPECT_EQ(reporter.SetErrorCode(8), 0);
  EXPECT_EQ(reporter.CurrentErrorCode(), 8);
}

}  // namespace
}  // namespace orbenta
