/*
 * Checks existence, size and buffer discarding against files of known content in a temporary
 * folder, plus one device. The first test asks for sizes both by path and through an open stream,
 * because the two answer differently for an empty file: 0 by path, no size by stream. The second
 * test closes a stream that still holds unwritten text and then reads the file back.
 */
#include "platform/file_status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

TEST(FileStatus, SizesAndExistenceAreTheSystemsAnswers) {
  test::TempDir folder;
  const fs::path file = folder.path() / "file.bin";
  // The temporary stream closes at the end of the statement, so all 1234 bytes are in the file
  // before it is measured.
  std::ofstream(file, std::ios::binary) << std::string(1234, 'x');
  const fs::path empty = folder.path() / "empty.bin";
  std::ofstream(empty, std::ios::binary).flush();

  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(folder.path()));
  EXPECT_FALSE(PathExists(folder.path() / "missing"));

  int error = 0;
  EXPECT_EQ(SizeAt(file, error), 1234);
  EXPECT_EQ(SizeAt(empty, error), 0);
  // This must come before the missing file is asked for, since that call sets the error.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(SizeAt(folder.path() / "missing", error), std::nullopt);
  EXPECT_EQ(error, ENOENT);

  // Only a regular file of some bytes tells where its stream ends.
  const FilePointer full(std::fopen(file.c_str(), "rb"));
  const FilePointer none(std::fopen(empty.c_str(), "rb"));
  const FilePointer device(std::fopen("/dev/zero", "rb"));
  ASSERT_TRUE(full && none && device);
  EXPECT_EQ(RegularFileSize(full.get()), 1234);
  EXPECT_EQ(RegularFileSize(none.get()), std::nullopt);
  EXPECT_EQ(RegularFileSize(device.get()), std::nullopt);
}

TEST(FileStatus, DiscardedBytesAreNeverWritten) {
  test::TempDir folder;
  const fs::path file = folder.path() / "file.txt";
  {
    const FilePointer stream(std::fopen(file.c_str(), "wb"));
    ASSERT_TRUE(stream);
    std::fputs("kept", stream.get());
    std::fflush(stream.get());
    std::fputs(" dropped", stream.get());
    // The flush has already put "kept" into the file, while " dropped" still sits in the stream's
    // buffer. The closing brace calls fclose, which would write it out had it not been discarded
    // here.
    DiscardBufferedBytes(stream.get());
  }
  std::ifstream in(file, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "kept");
}

}  // namespace
}  // namespace orbenta::platform
