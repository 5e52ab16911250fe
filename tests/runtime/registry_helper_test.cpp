/*
 * Runs the registry calls against a store kept in files: values written under the current-user
 * root land in Orbenta/registry.xml below XDG_CONFIG_HOME, while the local-machine root answers
 * from seeded values and refuses writes. Each test points that variable at its own temporary
 * folder, so nothing carries over from one test to the next. Failures come back in two ways, which
 * the tests keep apart: WriteString shows a message box, the other writing and deleting calls
 * return a nonzero code.
 */
#include "runtime/registry_helper.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/message_box.h"
#include "support/recording_message_boxes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

constexpr const char* kKey = "Software\\Orbenta";

// The order of the members matters: the folder must exist before the variable can name it, and
// since members are destroyed in reverse, the variable is put back before the folder object goes.
// The recorder takes the message boxes so that tests can count them.
class RegistryHelperTest : public testing::Test {
 protected:
  test::TempDir config_;
  test::ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path().string()};
  test::ScopedRecordingMessageBoxes boxes_;
};

TEST_F(RegistryHelperTest, StringsAndDwordsSurviveInAnotherHelper) {
  {
    // The writer is gone before the reader is made, so the values below can't come from state held
    // in the same object.
    RegistryHelper writer;
    writer.WriteString(HKEY_CURRENT_USER, kKey, "LanguageFile", "russian.xml");
    EXPECT_EQ(writer.WriteDword(HKEY_CURRENT_USER, kKey, "Runs", 42), 0);
    const uint8_t blob[] = {1, 2, 3};
    EXPECT_EQ(writer.WriteBinary(HKEY_CURRENT_USER, kKey, "Blob", blob, sizeof(blob)), 0);
  }
  RegistryHelper reader;
  EXPECT_EQ(reader.ReadString(HKEY_CURRENT_USER, kKey, "LanguageFile"), "russian.xml");
  EXPECT_EQ(reader.ReadDword(HKEY_CURRENT_USER, kKey, "Runs"), 42u);
  EXPECT_EQ(reader.ReadBinary(HKEY_CURRENT_USER, kKey, "Blob"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(std::filesystem::exists(config_.path() / "Orbenta" / "registry.xml"));
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(RegistryHelperTest, ReadsOfMissingOrMistypedValuesGiveNothing) {
  RegistryHelper registry;
  ASSERT_EQ(registry.WriteDword(HKEY_CURRENT_USER, kKey, "Number", 7), 0);
  registry.WriteString(HKEY_CURRENT_USER, kKey, "Text", "7");
  EXPECT_EQ(registry.ReadString(HKEY_CURRENT_USER, kKey, "Number"), std::nullopt);  // a DWORD is not text
  // The text "7" is not parsed into a number: a value of another type reads as 0, just as a
  // missing one does. The string and binary reads return nullopt instead, so only they can tell a
  // missing value from a stored one.
  EXPECT_EQ(registry.ReadDword(HKEY_CURRENT_USER, kKey, "Text"), 0u);
  EXPECT_EQ(registry.ReadBinary(HKEY_CURRENT_USER, kKey, "Text"), std::nullopt);
  EXPECT_EQ(registry.ReadString(HKEY_CURRENT_USER, kKey, "Missing"), std::nullopt);
  EXPECT_EQ(registry.ReadDword(HKEY_CURRENT_USER, "Software\\Nowhere", "Number"), 0u);  // same as a stored 0
  EXPECT_EQ(registry.ReadString(HKEY_USERS, kKey, "Text"), std::nullopt);  // a root without a store
}

TEST_F(RegistryHelperTest, AnEmptyTextIsStoredAsAnEmptyValue) {
  RegistryHelper registry;
  registry.WriteString(HKEY_CURRENT_USER, kKey, "Empty", "");
  EXPECT_EQ(registry.ReadString(HKEY_CURRENT_USER, kKey, "Empty"), "");
}

TEST_F(RegistryHelperTest, KeysAreCreatedEnumeratedAndDeleted) {
  RegistryHelper registry;
  EXPECT_EQ(registry.CreateKey(HKEY_CURRENT_USER, "Software\\Orbenta\\Recent"), 0);
  EXPECT_EQ(registry.CreateKey(HKEY_CURRENT_USER, "Software\\Orbenta\\Windows"), 0);
  registry.WriteString(HKEY_CURRENT_USER, kKey, "A", "1");
  registry.WriteString(HKEY_CURRENT_USER, kKey, "B", "2");
  EXPECT_EQ(registry.EnumKeys(HKEY_CURRENT_USER, kKey), 2);
  // Both keys were created without a value in them, and an empty key is still listed.
  EXPECT_EQ(registry.keyNames, (std::vector<std::string>{"Recent", "Windows"}));
  EXPECT_EQ(registry.EnumValues(HKEY_CURRENT_USER, kKey), 2);
  // The return value counts the names found by this call alone, 2 again, while valueNames has
  // grown to 4. A caller that reuses a helper must not take the size of the list for the count.
  EXPECT_EQ(registry.EnumValues(HKEY_CURRENT_USER, kKey), 2);  // names are appended
  EXPECT_EQ(registry.valueNames, (std::vector<std::string>{"A", "B", "A", "B"}));
  EXPECT_EQ(registry.EnumKeys(HKEY_CURRENT_USER, "Software\\Missing"), 0);

  // A refused delete must leave the key whole: "Windows" and value "B" are still found further
  // down.
  EXPECT_NE(registry.DeleteKey(HKEY_CURRENT_USER, kKey), 0);  // it still has subkeys
  EXPECT_EQ(registry.DeleteKey(HKEY_CURRENT_USER, "Software\\Orbenta\\Recent"), 0);
  EXPECT_EQ(registry.DeleteValue(HKEY_CURRENT_USER, kKey, "A"), 0);
  // The first delete has removed the value, so a second one reports an error instead of passing as
  // done.
  EXPECT_NE(registry.DeleteValue(HKEY_CURRENT_USER, kKey, "A"), 0);
  // A new helper starts with empty name lists, so keyNames holds just what is left in the store.
  RegistryHelper fresh;
  EXPECT_EQ(fresh.EnumKeys(HKEY_CURRENT_USER, kKey), 1);
  EXPECT_EQ(fresh.keyNames, (std::vector<std::string>{"Windows"}));
  EXPECT_EQ(fresh.ReadString(HKEY_CURRENT_USER, kKey, "A"), std::nullopt);
  EXPECT_EQ(fresh.ReadString(HKEY_CURRENT_USER, kKey, "B"), "2");
}

TEST_F(RegistryHelperTest, MachineStoreIsSeededAndReadOnly) {
  RegistryHelper registry;
  EXPECT_EQ(registry.ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbenta", "LanguageFile"), "english.xml");
  // The line above spells the key with "SOFTWARE" and this one with "Software": both reach the
  // same seeded key, so key names match without regard to case.
  EXPECT_EQ(registry.ReadString(HKEY_LOCAL_MACHINE, kKey, "DefLanguageFile"), "english.xml");
  EXPECT_EQ(registry.ReadString(HKEY_LOCAL_MACHINE, kKey, "Options"), "options.xml");

  registry.WriteString(HKEY_LOCAL_MACHINE, kKey, "LanguageFile", "russian.xml");
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Register error");
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_FALSE(boxes[0].text.empty());
  // These two calls report the refusal by their result, where WriteString had to show a box.
  EXPECT_NE(registry.WriteDword(HKEY_LOCAL_MACHINE, kKey, "Runs", 1), 0);
  EXPECT_NE(registry.CreateKey(HKEY_LOCAL_MACHINE, "Software\\New"), 0);
  EXPECT_EQ(registry.ReadString(HKEY_LOCAL_MACHINE, kKey, "LanguageFile"), "english.xml");
}

TEST_F(RegistryHelperTest, MachineRootReportsTheProcessorClock) {
  RegistryHelper registry;
  EXPECT_GT(registry.ReadDword(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz"), 0u);
  // The clock answers only to the exact name with its tilde and only under the machine root; the
  // two near misses read as 0, like any missing value.
  EXPECT_EQ(registry.ReadDword(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "MHz"), 0u);
  EXPECT_EQ(registry.ReadDword(HKEY_CURRENT_USER, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz"), 0u);
}

TEST_F(RegistryHelperTest, AFailedWriteShowsRegisterErrorAndKeepsTheStore) {
  RegistryHelper registry;
  // This write succeeds and creates the folder and file, so that the next step damages a store
  // that was good.
  registry.WriteString(HKEY_CURRENT_USER, kKey, "Kept", "yes");
  const std::filesystem::path storeFile = config_.path() / "Orbenta" / "registry.xml";
  // The temporary stream closes at the end of this statement, which puts the added bytes in the
  // file before it is read back.
  std::ofstream(storeFile, std::ios::app) << "<broken";  // the store can no longer be read as a whole
  std::ifstream before(storeFile);
  const std::string damaged((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

  registry.WriteString(HKEY_CURRENT_USER, kKey, "Lost", "no");
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_EQ(boxes_->Boxes()[0].caption, "Register error");
  std::ifstream after(storeFile);
  // Comparing the bytes shows that the failed write neither replaced the damaged file nor started
  // a new store, either of which would have lost "Kept".
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), damaged);

  // A configuration folder that cannot be made fails the same way.
  test::TempDir other;
  std::ofstream(other.path() / "Orbenta") << "a file where the folder should be";
  test::ScopedEnv blocked("XDG_CONFIG_HOME", other.path().string());
  // The same helper now fails in the new location, so the folder is looked up again after the
  // variable changes. The count of 2 is the box of the damaged store plus this one.
  registry.WriteString(HKEY_CURRENT_USER, kKey, "Value", "x");
  EXPECT_EQ(boxes_->Boxes().size(), 2u);
}

}  // namespace
}  // namespace orbenta
