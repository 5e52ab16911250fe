#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/failing_file_operations.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class AtomicWrite : public testing::Test {
 protected:
  test::TempDir folder_;
  fs::path file_ = folder_.path() / "script.orbscr";
};

TEST_F(AtomicWrite, AWriteReplacesTheFileWholeAndKeepsItsPermissions) {
  WriteFile(file_, "old text that is longer than the new one");
  ::chmod(file_.c_str(), 0640);
  EXPECT_FALSE(WriteFileAtomically(file_, "new"));
  EXPECT_EQ(ReadFile(file_), "new");
  EXPECT_EQ(ModeOf(file_), 0640u);
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"script.orbscr"});

  // A new file gets what the process gives new files; no bytes make an empty file.
  const fs::path fresh = folder_.path() / "fresh.txt";
  const mode_t mask = ::umask(022);
  EXPECT_FALSE(WriteFileAtomically(fresh, ""));
  ::umask(mask);
  EXPECT_TRUE(fs::is_regular_file(fresh));
  EXPECT_EQ(fs::file_size(fresh), 0u);
  EXPECT_EQ(ModeOf(fresh), 0644u);
}

TEST_F(AtomicWrite, ALinkKeepsPointingAtTheFileItNames) {
  const fs::path real = folder_.path() / "real.orbscr";
  WriteFile(real, "old");
  fs::create_symlink(real, file_);
  EXPECT_FALSE(WriteFileAtomically(file_, "new"));
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadFile(real), "new");
}

// Every step of the write, failed as a full disk or a failing device fails it: the old file stays
// as it was, the temporary file goes, and the failure says which step and the system's reason.
TEST_F(AtomicWrite, AFailureAtAnyStepLeavesTheOldFileAndGivesTheSystemsReason) {
  struct Case {
    WriteStep step;
    int error;
    bool partialWrite;
  };
  const Case cases[] = {
      {WriteStep::kOpen, ENOSPC, false},  {WriteStep::kWrite, ENOSPC, false}, {WriteStep::kWrite, ENOSPC, true},
      {WriteStep::kSync, EIO, false},     {WriteStep::kClose, ENOSPC, false}, {WriteStep::kRename, EACCES, false},
  };
  const std::string big(100000, 'x');  // past any buffer of a library
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    WriteFile(file_, "old");
    test::FailingFileOperations failing(c.step, c.error);
    failing.partialWrite = c.partialWrite;
    const std::optional<WriteFailure> failure = WriteFileAtomically(file_, big);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, c.step);
    EXPECT_EQ(failure->error, c.error);
    EXPECT_EQ(failure->Reason(), std::strerror(c.error));
    EXPECT_EQ(ReadFile(file_), "old");
    EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"script.orbscr"});
  }
  // A file that did not exist is not made.
  test::FailingFileOperations failing(WriteStep::kSync, ENOSPC);
  EXPECT_TRUE(WriteFileAtomically(folder_.path() / "new.orbscr", "x"));
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"script.orbscr"});
}

TEST_F(AtomicWrite, RealFailuresOfTheSystem) {
  WriteFile(file_, "old");
  {
    // Files may not grow past 1000 bytes: the write fails after the first 1000 went to the file.
    test::ScopedFileSizeLimit limit(1000);
    const std::optional<WriteFailure> failure = WriteFileAtomically(file_, std::string(5000, 'n'));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, WriteStep::kWrite);
    EXPECT_EQ(failure->error, EFBIG);
  }
  EXPECT_EQ(ReadFile(file_), "old");
  EXPECT_EQ(NamesIn(folder_.path()), std::vector<std::string>{"script.orbscr"});

  // A folder in the file's place cannot be replaced by a file.
  const fs::path folder = folder_.path() / "folder";
  fs::create_directory(folder);
  std::optional<WriteFailure> failure = WriteFileAtomically(folder, "x");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, WriteStep::kRename);
  EXPECT_EQ(failure->error, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder));

  // A pipe is never replaced by a plain file.
  const fs::path pipe = folder_.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  failure = WriteFileAtomically(pipe, "x");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, WriteStep::kOpen);
  EXPECT_TRUE(fs::is_fifo(pipe));

  // A folder that does not exist holds no temporary file.
  failure = WriteFileAtomically(folder_.path() / "missing" / "x.txt", "x");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->step, WriteStep::kOpen);
  EXPECT_EQ(failure->error, ENOENT);
  EXPECT_EQ(NamesIn(folder_.path()).size(), 3u);
}

}  // namespace
}  // namespace orbenta::platform
