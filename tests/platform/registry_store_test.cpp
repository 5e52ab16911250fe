/*
 * Exercises a registry-like store of keys and typed values kept in one XML file. The tests write
 * through one RegistryStore and look at the result through another instance, through the raw bytes
 * of the file, or by counting the files in the folder. They pin down what a failed change must
 * leave behind: an unchanged file, no temporary files and an errno value that tells the reason.
 * The last test covers read scopes, during which a file's content is kept instead of being read
 * for each question.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/failing_file_operations.h"
#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

std::string ReadStoreFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FilesIn(const std::filesystem::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

// The member order matters: file_ is built from folder_, which must therefore be declared first.
// The file does not exist until a test writes it.
class RegistryStoreTest : public testing::Test {
 protected:
  test::TempDir folder_;
  std::filesystem::path file_ = folder_.path() / "registry.xml";
};

TEST_F(RegistryStoreTest, ValuesOfEveryTypeSurviveInANewStoreInstance) {
  // The second argument makes a store read-only, so this one may write and the reader below may
  // not.
  RegistryStore writer(file_, false);
  // Holds what plain XML text would lose or refuse: outer blanks, CR LF, a byte that is not UTF-8
  // and a zero. The zero is added as a character because a string literal would be cut off there.
  const std::string oddText = std::string(" leading blank, tab\t, CR LF\r\n, byte \xFF and zero ") + '\0' + "end ";
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "LanguageFile", RegistryValue::String("russian.xml")), 0);
  // An empty name is a value of its own under the key, apart from the named ones.
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "", RegistryValue::String("/opt/orbenta")), 0);
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "Odd", RegistryValue::String(oddText)), 0);
  // Larger than a signed 32-bit number can hold, so a signed conversion on the way would show.
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "Count", RegistryValue::Dword(4000000000u)), 0);
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "Blob", RegistryValue::Binary({0, 1, 0xFE, 0xFF})), 0);
  ASSERT_EQ(writer.SetValue("Software\\Orbenta", "Empty", RegistryValue::String("")), 0);

  // A fresh instance has none of the writer's state, so what it returns has come from the file.
  RegistryStore reader(file_, true);
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "LanguageFile")->text, "russian.xml");
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "")->text, "/opt/orbenta");
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "Odd")->text, oddText);
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "Count")->type, RegistryValueType::Dword);
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "Count")->dword, 4000000000u);
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "Blob")->bytes, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  // Shows that an empty text is present, unlike the missing name below, which gives no value at
  // all.
  ASSERT_TRUE(reader.GetValue("Software\\Orbenta", "Empty"));
  EXPECT_EQ(reader.GetValue("Software\\Orbenta", "Empty")->text, "");
  EXPECT_FALSE(reader.GetValue("Software\\Orbenta", "Missing"));
  EXPECT_FALSE(reader.GetValue("Software\\Other", "LanguageFile"));
}

TEST_F(RegistryStoreTest, NamesCompareWithoutCaseAndKeepTheirSpelling) {
  RegistryStore store(file_, false);
  ASSERT_EQ(store.SetValue("Software\\Orbenta", "LanguageFile", RegistryValue::String("a")), 0);
  EXPECT_EQ(store.GetValue("SOFTWARE\\ORBENTA", "languagefile")->text, "a");
  ASSERT_EQ(store.SetValue("software\\orbenta", "LANGUAGEFILE", RegistryValue::String("b")), 0);
  // Still one value, not two, and it has taken the spelling of the latest write. The key below
  // keeps the spelling it was created with.
  EXPECT_EQ(store.ValueNames("Software\\Orbenta"), (std::vector<std::string>{"LANGUAGEFILE"}));
  EXPECT_EQ(store.SubKeyNames("Software"), (std::vector<std::string>{"Orbenta"}));
}

TEST_F(RegistryStoreTest, KeysAreCreatedEnumeratedAndDeleted) {
  RegistryStore store(file_, false);
  EXPECT_FALSE(store.KeyExists("A"));
  // A missing key gives no list, which is different from the empty list of a key without subkeys.
  EXPECT_FALSE(store.SubKeyNames("A"));
  ASSERT_EQ(store.CreateKey("A\\B"), 0);
  ASSERT_EQ(store.CreateKey("A\\C"), 0);
  ASSERT_EQ(store.CreateKey("A\\C"), 0);  // already there
  ASSERT_EQ(store.SetValue("A", "x", RegistryValue::Dword(1)), 0);
  ASSERT_EQ(store.SetValue("A", "y", RegistryValue::Dword(2)), 0);
  EXPECT_EQ(store.SubKeyNames("A"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(store.ValueNames("A"), (std::vector<std::string>{"x", "y"}));

  // Refused as long as B and C exist; nothing is deleted along with the parent.
  EXPECT_EQ(store.DeleteKey("A"), EACCES);  // still has subkeys
  EXPECT_EQ(store.DeleteKey("A\\B"), 0);
  // Deleting something a second time is reported as ENOENT, not passed over as success.
  EXPECT_EQ(store.DeleteKey("A\\B"), ENOENT);
  EXPECT_EQ(store.DeleteValue("A", "x"), 0);
  EXPECT_EQ(store.DeleteValue("A", "x"), ENOENT);
  EXPECT_EQ(store.SubKeyNames("A"), (std::vector<std::string>{"C"}));
  EXPECT_EQ(store.ValueNames("A"), (std::vector<std::string>{"y"}));
}

TEST_F(RegistryStoreTest, ReadOnlyStoreRefusesEveryChange) {
  RegistryStore writer(file_, false);
  ASSERT_EQ(writer.SetValue("K", "v", RegistryValue::String("kept")), 0);
  // The raw bytes are kept so that the check below notices any rewriting, even one that leaves the
  // values equal.
  const std::string before = ReadStoreFile(file_);
  RegistryStore readOnly(file_, true);
  EXPECT_EQ(readOnly.SetValue("K", "v", RegistryValue::String("changed")), EACCES);
  EXPECT_EQ(readOnly.CreateKey("K\\New"), EACCES);
  EXPECT_EQ(readOnly.DeleteValue("K", "v"), EACCES);
  EXPECT_EQ(readOnly.DeleteKey("K"), EACCES);
  EXPECT_EQ(ReadStoreFile(file_), before);
  EXPECT_EQ(readOnly.GetValue("K", "v")->text, "kept");
}

TEST_F(RegistryStoreTest, DamagedFileIsReportedAndLeftAsItIs) {
  // Cut off in the middle of a tag, so it cannot be parsed.
  const std::string damaged = "<registry><key name=\"K\"><value";
  std::ofstream(file_, std::ios::binary) << damaged;
  RegistryStore store(file_, false);
  EXPECT_FALSE(store.GetValue("K", "v"));
  // A write starts from what the file holds. As that cannot be read, the change is refused, since
  // writing would replace content that might still be recovered by hand.
  EXPECT_EQ(store.SetValue("K", "v", RegistryValue::String("x")), EBADMSG);
  EXPECT_EQ(ReadStoreFile(file_), damaged);
}

TEST_F(RegistryStoreTest, WritesLeaveNoTemporaryFilesAndFailuresKeepTheOldStore) {
  RegistryStore store(file_, false);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(store.SetValue("K", "v" + std::to_string(i), RegistryValue::Dword(static_cast<uint32_t>(i))), 0);
  }
  // Five writes leave the store's file alone in the folder.
  EXPECT_EQ(FilesIn(folder_.path()), 1u);

  // A store whose folder cannot be made (a file stands in its place) fails without writing.
  std::ofstream(folder_.path() / "blocker") << "file";
  // The parent of this path is a plain file, so the folder can be neither found nor made.
  RegistryStore blocked(folder_.path() / "blocker" / "registry.xml", false);
  EXPECT_NE(blocked.SetValue("K", "v", RegistryValue::Dword(1)), 0);
  // The two are the first store's file and the blocker.
  EXPECT_EQ(FilesIn(folder_.path()), 2u);
  EXPECT_EQ(store.GetValue("K", "v4")->dword, 4u);
}

TEST_F(RegistryStoreTest, AWriteThatFailsAtAnyStepKeepsTheOldStoreAndGivesTheSystemsReason) {
  RegistryStore store(file_, false);
  ASSERT_EQ(store.SetValue("K", "v", RegistryValue::String("kept")), 0);
  const std::string before = ReadStoreFile(file_);
  // The steps of replacing a file, in order. Failing at each in turn shows that the old file stays
  // in place until the rename has succeeded.
  for (const WriteStep step : {WriteStep::kOpen, WriteStep::kWrite, WriteStep::kSync, WriteStep::kClose,
                               WriteStep::kRename}) {
    // Made anew in each pass and gone at its end, so a single step fails at a time and the reads
    // after the loop are not affected.
    test::FailingFileOperations full(step, ENOSPC);
    const int error = store.SetValue("K", "v", RegistryValue::String("lost"));
    EXPECT_EQ(error, ENOSPC);
    // The error is an errno value, and its text is the system's own.
    EXPECT_EQ(RegistryErrorText(error), std::strerror(ENOSPC));
  }
  EXPECT_EQ(ReadStoreFile(file_), before);
  // The temporary file of each failed write has been removed, whichever step failed.
  EXPECT_EQ(FilesIn(folder_.path()), 1u);
  EXPECT_EQ(store.GetValue("K", "v")->text, "kept");
}

// Within a read scope a file is read once: what another program writes meanwhile is seen only after
// the scope, or after a change, which reads the file afresh; what a store of this process changes,
// sets aside or keeps in memory is seen at once.
TEST_F(RegistryStoreTest, AReadScopeReadsAFileOnceAndSeesItsOwnChanges) {
  RegistryStore store(file_, false);
  ASSERT_EQ(store.SetValue("K", "v", RegistryValue::String("first")), 0);
  // Overwrites the file directly, as another program would, so the store gets no notice of it.
  const auto writeBehind = [&](const char* text) {
    std::ofstream(file_, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<registry><key name=\"K\"><value name=\"v\" type=\"string\">" << text
        << "</value></key></registry>\n";
  };
  {
    const RegistryReadScope outer;
    // The first read within the scope; its content is what the scope keeps.
    EXPECT_EQ(store.GetValue("K", "v")->text, "first");
    writeBehind("behind");
    {
      const RegistryReadScope inner;
      // The inner scope joins the outer one and does not read the file again, so "behind" is not
      // seen yet.
      EXPECT_EQ(store.GetValue("K", "v")->text, "first");
    }
    EXPECT_EQ(store.GetValue("K", "v")->text, "first");  // the outer scope still keeps it
    ASSERT_EQ(store.SetValue("K", "w", RegistryValue::String("own")), 0);
    EXPECT_EQ(store.GetValue("K", "w")->text, "own");
    // The write read the file afresh and added w to it. Had it used the kept content, it would
    // have put "first" back and lost the other program's change.
    EXPECT_EQ(store.GetValue("K", "v")->text, "behind");  // the change was made to what the file held
  }
  writeBehind("after");
  // Outside a scope each question sees the file as it is now.
  EXPECT_EQ(store.GetValue("K", "v")->text, "after");

  // Stays open to the end of the test, so everything below has to be seen despite the kept
  // content.
  const RegistryReadScope scope;
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << "<registry><key";
  EXPECT_EQ(store.FileState(), EBADMSG);
  int error = 0;
  ASSERT_TRUE(store.SetAside(&error));
  // With the damaged file out of the way the store is empty and usable: no error, and no value
  // until the next write.
  EXPECT_EQ(store.FileState(), 0);
  EXPECT_FALSE(store.GetValue("K", "v"));
  ASSERT_EQ(store.SetValue("K", "v", RegistryValue::String("new")), 0);
  store.KeepInMemory();
  ASSERT_EQ(store.SetValue("K", "v", RegistryValue::String("in memory")), 0);
  // From KeepInMemory on, changes are seen by readers but do not reach the file.
  EXPECT_EQ(store.GetValue("K", "v")->text, "in memory");
  store.WriteToFileAgain();
  // Back to the file, which still holds the last value written before KeepInMemory; the one kept
  // in memory is dropped.
  EXPECT_EQ(store.GetValue("K", "v")->text, "new");
}

}  // namespace
}  // namespace orbenta::platform
