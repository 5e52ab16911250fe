/*
 * These tests run the file helpers on real files in a temporary folder and the path helpers on
 * plain texts. A recorder stands in for the message boxes, so a failure can be checked by its
 * return value and by the box it shows. The tests pin down how similar functions differ in their
 * answers to a missing file or extension, which callers depend on.
 */
#include "runtime/file_helpers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own folder and recorder.
class FileHelpersTest : public testing::Test {
 protected:
  // Only joins the names and creates nothing, so it also serves for paths that must not exist.
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }

  // Checks caption and icon of each box while collecting the texts, so a test that compares texts
  // covers these too. The checks must stay EXPECT: the fatal ASSERT forms do not compile in a
  // function that returns a value.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_->Boxes()) {
      EXPECT_EQ(box.caption, kFileErrorCaption);
      EXPECT_EQ(box.icon, platform::MessageIcon::Error);
      texts.push_back(box.text);
    }
    return texts;
  }

  test::TempDir folder_;
  test::ScopedRecordingMessageBoxes boxes_;
};

TEST_F(FileHelpersTest, WholeFilesAreWrittenAndReadByteForByte) {
  // The length is passed because the literal contains a zero byte, where a plain C string would
  // end. The mixed line ends would reveal any newline translation.
  const std::string bytes = std::string("line 1\r\nline 2\n\0\xFF end", 20);
  ASSERT_EQ(WriteWholeFile(PathOf("data.bin"), bytes), 1);
  int64_t size = -1;
  EXPECT_EQ(ReadWholeFileWithSize(PathOf("data.bin"), size), bytes);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(GetFileLength(PathOf("data.bin")), 20);
  EXPECT_EQ(GetFileLengthWide((folder_.path() / "data.bin").u16string()), 20);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FileHelpersTest, EmptyFilesAreEmptyTextsAndEmptyWritesSucceed) {
  ASSERT_EQ(WriteWholeFile(PathOf("empty.txt"), "old contents"), 1);
  // Writing nothing still replaces the file: the 12 old bytes are gone and the result is 1, not a
  // failure.
  EXPECT_EQ(WriteWholeFile(PathOf("empty.txt"), ""), 1);
  EXPECT_EQ(GetFileLength(PathOf("empty.txt")), 0);
  int64_t size = -1;
  EXPECT_EQ(ReadWholeFileWithSize(PathOf("empty.txt"), size), "");
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FileHelpersTest, FailuresShowTheirBoxes) {
  int64_t size = -1;
  EXPECT_EQ(ReadWholeFileWithSize(PathOf("missing.txt"), size), std::nullopt);
  // The size was -1 before the call, so 0 shows that a failed read sets it too.
  EXPECT_EQ(size, 0);
  EXPECT_EQ(WriteWholeFile(PathOf("no-such-folder/file.txt"), "x"), 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File not found", "File not opened: invalid handle"}));
  boxes_->Clear();

  // A folder exists but reads as no file.
  std::filesystem::create_directory(folder_.path() / "folder");
  EXPECT_EQ(ReadWholeFile(PathOf("folder")), std::nullopt);
  ASSERT_EQ(BoxTexts().size(), 1u);
  // The exact text is left open; it only has to differ from the one for a missing file.
  EXPECT_NE(BoxTexts()[0], "File not found");
  boxes_->Clear();

  // A full device: nothing written is reported, not taken for success.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(WriteWholeFile("/dev/full", std::string(100000, 'x')), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File not opened: file no read"}));
  }
}

TEST_F(FileHelpersTest, SizesAreSixtyFourBit) {
  const std::string big = PathOf("big.bin");
  {
    std::ofstream create(big);
  }
  // The length is 5,368,709,123, above 4 GiB. Cut to 32 bits it would read 1,073,741,827, so a
  // narrow type on the way is noticed.
  std::filesystem::resize_file(big, (int64_t{5} << 30) + 3);  // sparse: takes no disk space
  EXPECT_EQ(GetFileLength(big), (int64_t{5} << 30) + 3);
  // The narrow version answers 0 for a missing file, the same as for an empty one. The wide
  // version below answers -1 and writes to stderr.
  EXPECT_EQ(GetFileLength(PathOf("missing")), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetFileLengthWide(u"/no/such/file"), -1);
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_NE(diagnostic.find("Problem getting information"), std::string::npos);
  EXPECT_NE(diagnostic.find("File /no/such/file not found."), std::string::npos);
}

TEST_F(FileHelpersTest, ExistenceTests) {
  ASSERT_EQ(WriteWholeFile(PathOf("x.txt"), "x"), 1);
  EXPECT_TRUE(FileExistsAnsi(PathOf("x.txt")));
  EXPECT_TRUE(FileExistsAnsi(folder_.path().string()));  // folders count
  EXPECT_FALSE(FileExistsAnsi(PathOf("y.txt")));
  const std::string path = PathOf("x.txt");
  // Widening character by character is right only for ASCII paths; the test with the Cyrillic name
  // converts through std::filesystem instead.
  const std::u16string wide(path.begin(), path.end());
  EXPECT_TRUE(FileExists(wide));
  EXPECT_TRUE(FileExistsString(wide));
  EXPECT_FALSE(FileExists(u"/no/such/file"));
}

TEST_F(FileHelpersTest, NonAsciiNamesAreFileSystemNames) {
  const std::string name = PathOf("Отчёт.txt");
  ASSERT_EQ(WriteWholeFile(name, "data"), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "Отчёт.txt"));
  EXPECT_TRUE(FileExists((folder_.path() / "Отчёт.txt").u16string()));
  EXPECT_EQ(WidePathToFileSystem(u"/tmp/Отчёт.txt"), std::filesystem::path("/tmp/Отчёт.txt"));
}

TEST_F(FileHelpersTest, LinesAreAppendedWithCrLf) {
  EXPECT_TRUE(AppendLineToFile("first", PathOf("lines.txt")));
  // The first call created the file; this one must add to it and not replace it.
  EXPECT_TRUE(AppendLineToFile("second", PathOf("lines.txt")));
  EXPECT_EQ(ReadWholeFile(PathOf("lines.txt")), "first\r\nsecond\r\n");
  EXPECT_FALSE(AppendLineToFile("x", PathOf("no-such-folder/lines.txt")));
}

TEST(FilePaths, ProgramFolderHasNoTrailingSeparator) {
  const std::u16string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), u'/');
  EXPECT_EQ(folder, platform::ProgramFolder().u16string());
}

TEST(FilePaths, FileNamesAndExtensions) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case names[] = {{"/home/user/scripts/test.orbscr", "test.orbscr"},
                        {"folder/sub/file", "file"},
                        {"file.txt", "file.txt"},
                        {"/a/b/", "b"},
                        {"/", ""},
                        {"", ""}};
  for (const Case& c : names) {
    // A fresh copy for each case, because ExtractFileName changes the text it is given.
    std::string path = c.path;
    EXPECT_EQ(ExtractFileName(path), c.name) << c.path;
    EXPECT_EQ(path, c.name) << c.path;  // the caller's text now reads as the name
  }
  EXPECT_EQ(GetFileExtension("a/b/file.orbscr"), "orbscr");
  EXPECT_EQ(GetFileExtension("archive.tar.gz"), "gz");
  // Without a point the three versions differ: this one returns the whole text, GetFileExtensionW
  // returns nullopt and GetFileExtensionString an empty text.
  EXPECT_EQ(GetFileExtension("noextension"), "noextension");
  EXPECT_EQ(GetFileExtensionW(u"file.xml"), u"xml");
  EXPECT_EQ(GetFileExtensionW(u"my.folder/file"), u"folder/file");  // a point in a folder name counts
  EXPECT_EQ(GetFileExtensionW(u"none"), std::nullopt);
  EXPECT_EQ(GetFileExtensionString(u"none"), u"");
  EXPECT_EQ(GetFileExtensionString(u"a.lst"), u"lst");
}

// Eight threads extract 2000 names each. A result kept in a buffer shared between threads could
// come back with another call's number in it.
TEST(FilePaths, ExtractFileNameIsSafeFromManyThreads) {
  std::vector<std::thread> threads;
  // Atomic because all workers add to it; the expectation on it runs in the main thread, after the
  // joins.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        std::string path = "/folder" + std::to_string(t) + "/sub/name" + std::to_string(i) + ".txt";
        if (ExtractFileName(path) != "name" + std::to_string(i) + ".txt") {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace orbenta
