// Shared main of the Qt test executables (app, and later editor, graph, options): one offscreen
// QApplication for the whole process, and, as for every test, fresh data and configuration folders and
// the library's digit loops.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "digit_loops/loops.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  // No display is needed: the windows are drawn into memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  orbenta::test::TempDir home("orbenta-qt-test-home");
  const std::string data = (home.path() / "data").string();
  const std::string config = (home.path() / "config").string();
  const std::string runtime = (home.path() / "runtime").string();
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  orbenta::digit_loops::Install();
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // Windows the tests close must not end anything.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
