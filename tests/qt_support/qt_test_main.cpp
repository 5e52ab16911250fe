// Shared main of the Qt test executables (app, and later editor, graph, options): one offscreen
// QApplication for the whole process, and, as for every test, fresh data and configuration folders and
// the library's digit loops. The windows look the same whatever else the machine has installed: the
// fonts are the DejaVu fonts the build installs and no others, and no platform theme or style of the
// user's environment is taken.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "digit_loops/loops.h"
#include "script/expr/algebra/formula_operations.h"
#include "support/temp_dir.h"

namespace {

// The fonts of the build's packages (fonts-dejavu-core); other installed fonts would change the
// text's sizes and with them the windows' layout, and every font found takes fontconfig time. The
// system's rules (aliases, hinting) still apply; the caches of the fonts are the system's and the
// user's.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

void UseOnlyTheBuildsFonts(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "fonts.conf";
  std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      << "<fontconfig>\n"
                      << "  <dir>" << kFontFolder << "</dir>\n"
                      << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                      << "  <selectfont>\n"
                      << "    <rejectfont><glob>*</glob></rejectfont>\n"
                      << "    <acceptfont><glob>" << kFontFolder << "/*</glob></acceptfont>\n"
                      << "  </selectfont>\n"
                      << "  <cachedir>/var/cache/fontconfig</cachedir>\n"
                      << "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
                      << "</fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace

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
  UseOnlyTheBuildsFonts(home.path());
  for (const char* setting : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                              "QT_FONT_DPI"}) {
    ::unsetenv(setting);
  }
  orbenta::InstallExpressionFormulaAlgebra();
  orbenta::digit_loops::Install();
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // Windows the tests close must not end anything.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
