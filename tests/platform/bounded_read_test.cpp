#include "platform/bounded_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

namespace fs = std::filesystem;

TEST(BoundedRead, AFileIsReadWholeWithinItsBoundAndEveryOtherThingSaysWhy) {
  test::TempDir folder;
  const fs::path file = folder.path() / "file.txt";
  std::ofstream(file, std::ios::binary) << std::string(100, 'x');
  BoundedRead read = ReadFileWithin(file, 100);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.bytes, std::string(100, 'x'));

  struct Case {
    fs::path path;
    uint64_t limit;
    ReadProblem problem;
    std::string reason;
  };
  fs::create_directory(folder.path() / "folder");
  ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  const Case cases[] = {
      {file, 99, ReadProblem::kTooLarge, "it is larger than 99 bytes"},
      {folder.path() / "missing", 100, ReadProblem::kMissing, "the file does not exist"},
      {file / "below a file", 100, ReadProblem::kMissing, "the file does not exist"},
      {folder.path() / "folder", 100, ReadProblem::kNotAFile, "it is a folder"},
      // A pipe is never opened: a reader would wait for a writer.
      {folder.path() / "pipe", 100, ReadProblem::kNotAFile, "it is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    read = ReadFileWithin(c.path, c.limit);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.Reason(), c.reason);
    EXPECT_TRUE(read.bytes.empty());
    // A probe meets the same problem without reading.
    const BoundedRead probe = ProbeFileWithin(c.path, c.limit);
    EXPECT_EQ(probe.problem, c.problem);
    EXPECT_EQ(probe.Reason(), c.reason);
  }
  const BoundedRead probe = ProbeFileWithin(file, 100);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe.size, 100u);
  EXPECT_TRUE(probe.bytes.empty());
  // A file that reports no size is still read only within the bound.
  read = ReadFileWithin("/proc/self/status", 10);
  EXPECT_EQ(read.problem, ReadProblem::kTooLarge);
  EXPECT_TRUE(ReadFileWithin("/proc/self/status", 1 << 20));
}

// With a stop look the file is read in pieces of a mebibyte, and the look is asked before each: a
// stop ends the read within one piece, and nothing of it is kept.
TEST(BoundedRead, AStopLookIsAskedBetweenPiecesAndEndsTheRead) {
  test::TempDir folder;
  const fs::path file = folder.path() / "file.txt";
  const std::string bytes = std::string((5 << 20) + 3, 'x');
  std::ofstream(file, std::ios::binary) << bytes;

  int looks = 0;
  BoundedRead read = ReadFileWithin(file, 8 << 20, [&] {
    ++looks;
    return false;
  });
  ASSERT_TRUE(read);
  EXPECT_EQ(read.bytes, bytes);
  // Six pieces, the last short: a short read at the size the file had is its end.
  EXPECT_EQ(looks, 6);

  looks = 0;
  read = ReadFileWithin(file, 8 << 20, [&] { return ++looks == 3; });
  EXPECT_EQ(read.problem, ReadProblem::kStopped);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_EQ(looks, 3);
}

}  // namespace
}  // namespace orbenta::platform
