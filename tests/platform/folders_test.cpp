/*
 * Checks where the program finds its own files and the user's data and configuration. The folder
 * functions take their answers from the running executable and from environment variables, so the
 * tests point those variables at temporary folders and compare the resulting paths. Path joining
 * is tested apart from them, with a table of folders and names.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

TEST(Folders, ProgramFolderHoldsTheRunningExecutableAndItsData) {
  const std::filesystem::path executable = ExecutablePath();
  ASSERT_FALSE(executable.empty());
  EXPECT_TRUE(std::filesystem::exists(executable));
  EXPECT_EQ(ProgramFolder(), executable.parent_path());
  // The build puts Data/ beside the binaries, as an installation does.
  EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder() / "Data"));
}

// Names set below a folder in one piece give the path that appending them one by one gives.
TEST(Folders, NamesBelowAFolderAreThePathThatAppendingGives) {
  struct Case {
    std::filesystem::path folder;
    std::initializer_list<std::string_view> names;
    std::string expected;
  };
  const Case cases[] = {
      {"/opt/orbenta", {"Data", "pi.txt"}, "/opt/orbenta/Data/pi.txt"},
      {"/opt/orbenta/", {"Data"}, "/opt/orbenta/Data"},
      {"/", {"Data", "Languages", "english.xml"}, "/Data/Languages/english.xml"},
      {"relative/folder", {"options.xml"}, "relative/folder/options.xml"},
      {"", {"Data", "x"}, "Data/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    std::filesystem::path appended = c.folder;
    // The reference result: operator/= adds a separator only where one is needed, so
    // "/opt/orbenta/" and "Data" give "/opt/orbenta/Data", and an empty folder adds no leading
    // separator.
    for (const std::string_view name : c.names) appended /= name;
    const std::filesystem::path below = PathBelow(c.folder, c.names);
    // Compared as text because path equality goes element by element and would accept a doubled
    // separator.
    EXPECT_EQ(below.native(), c.expected);
    EXPECT_EQ(below, appended);
    EXPECT_EQ(below.filename(), appended.filename());
  }
}

TEST(Folders, DataAndConfigFoldersFollowTheXdgVariables) {
  test::TempDir root;
  // Each variable is set for the lifetime of its object, so these must stay alive until the last
  // folder has been asked for.
  test::ScopedEnv data("XDG_DATA_HOME", (root.path() / "data").string());
  test::ScopedEnv config("XDG_CONFIG_HOME", (root.path() / "config").string());
  EXPECT_EQ(DataFolder(), root.path() / "data" / "Orbenta");
  EXPECT_TRUE(std::filesystem::is_directory(root.path() / "data" / "Orbenta"));  // made on demand
  EXPECT_EQ(ConfigFolder(), root.path() / "config" / "Orbenta");
  EXPECT_EQ(ConfigFile("registry.xml").string(), (root.path() / "config" / "Orbenta" / "registry.xml").string());
}

TEST(Folders, UnsetOrRelativeXdgVariablesFallBackToHome) {
  test::TempDir home;
  test::ScopedEnv homeVariable("HOME", home.path().string());
  // A relative value counts as unset, as the XDG base directory rules have it, so the data folder
  // comes from HOME just like the configuration folder, whose variable is really unset.
  test::ScopedEnv data("XDG_DATA_HOME", std::string("relative/data"));
  test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(DataFolder(), home.path() / ".local/share/Orbenta");
  EXPECT_EQ(ConfigFolder(), home.path() / ".config/Orbenta");
  // A home named with a closing separator gives no doubled one.
  test::ScopedEnv slashedHome("HOME", home.path().string() + "/");
  // The strings are compared, not the paths, since "home//.config" and "home/.config" are equal as
  // paths.
  EXPECT_EQ(ConfigFile("registry.xml").string(), (home.path() / ".config/Orbenta/registry.xml").string());
}

}  // namespace
}  // namespace orbenta::platform
