/*
 * Registers the built-in function names and the colour names in a LibraryTables object, then pins
 * the list sizes, the names at chosen positions and that a second registration leaves both sizes
 * as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "funclib/library_tables.h"

namespace orbenta::test {
namespace {

// Matches by content: name == entry compares a std::string with a C string, while two const char*
// values would be compared by address.
bool Holds(const std::vector<const char*>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const char* entry) { return name == entry; });
}

TEST(NameTables, HoldTheBuiltInAndColourNamesInOrder) {
  orbenta::LibraryTables tables;  // the test programs hold a fixture of the same name
  EXPECT_TRUE(tables.FunctionNames().empty());
  tables.RegisterFunctionNames();
  tables.RegisterColorNames();
  const auto& functions = tables.FunctionNames();
  const auto& colors = tables.ColorNames();
  ASSERT_EQ(functions.size(), 114u);
  ASSERT_EQ(colors.size(), 181u);
  EXPECT_STREQ(functions.front(), "log");
  // Indexes count from 0, so pi is the 23rd name; a name inserted before it shifts both checks.
  EXPECT_STREQ(functions[22], "pi");
  EXPECT_STREQ(functions[23], "e");
  EXPECT_STREQ(functions.back(), "seekfile");
  EXPECT_STREQ(colors.front(), "color_AlizarinCrimson");
  EXPECT_STREQ(colors.back(), "color_Zinnwaldite");
  for (const char* name : {"factorialdbl", "arphsum", "enable_extnumber", "creatematrix", "seekfile", "sin"}) {
    EXPECT_TRUE(Holds(functions, name)) << name;
  }
  EXPECT_FALSE(Holds(functions, "Sin"));
  // rfind with start 0 can match only at index 0, which makes this a prefix test.
  for (const char* name : colors) EXPECT_EQ(std::string(name).rfind("color_", 0), 0u) << name;
}

TEST(NameTables, RegisteringAgainAddsNothing) {
  orbenta::LibraryTables tables;
  tables.RegisterFunctionNames();
  tables.RegisterColorNames();
  tables.RegisterFunctionNames();
  tables.RegisterColorNames();
  EXPECT_EQ(tables.FunctionNames().size(), 114u);
  EXPECT_EQ(tables.ColorNames().size(), 181u);
}

}  // namespace
}  // namespace orbenta::test
