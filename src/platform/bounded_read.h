#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orbenta::platform {

// Why a file could not be read whole.
enum class ReadProblem {
  kNone,
  kMissing,     // nothing has that name
  kNotAFile,    // a folder, a device or a pipe has it
  kTooLarge,    // the file is larger than the reader takes
  kUnreadable,  // the system refused to open or read it
  kStopped,     // the reader's stop look said to stop before the end
};

struct BoundedRead {
  std::string bytes;  // the whole file when there was no problem
  ReadProblem problem = ReadProblem::kNone;
  int error = 0;             // the system's error number, for kUnreadable
  uint64_t limit = 0;        // the bound the file was read within
  uint64_t size = 0;         // the file's size when it was opened

  explicit operator bool() const { return problem == ReadProblem::kNone; }
  // Why the file was not read, as a user reads it: "the file does not exist", "it is a folder",
  // "it is larger than 4194304 bytes", or the system's own text ("Permission denied").
  std::string Reason() const;
};

// Reads the whole file when it is a regular file of at most `limit` bytes. The size is checked
// before anything is read, and again while reading, so a file that grows meanwhile (or one that
// reports no size) never makes the reader take more than `limit` bytes.
BoundedRead ReadFileWithin(const std::filesystem::path& path, uint64_t limit);
// The same in pieces of at most 1 MiB, asking `stopped` before each: a large file read from a slow
// disk answers a stop within one piece. A stop gives kStopped and no bytes.
BoundedRead ReadFileWithin(const std::filesystem::path& path, uint64_t limit, const std::function<bool()>& stopped);

// The checks of ReadFileWithin without the reading: the problem a read would meet before its first
// byte (the file is not opened: the system says whether the process may read it), and the file's
// size. The bytes stay empty.
BoundedRead ProbeFileWithin(const std::filesystem::path& path, uint64_t limit);

}  // namespace orbenta::platform
