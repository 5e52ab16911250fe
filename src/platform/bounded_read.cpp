#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/atomic_file.h"

namespace orbenta::platform {
namespace {

BoundedRead Problem(ReadProblem problem, int error, uint64_t limit) {
  BoundedRead read;
  read.problem = problem;
  read.error = error;
  read.limit = limit;
  return read;
}

// The file's size after the checks made before it is opened, or the problem.
BoundedRead CheckWithin(const std::filesystem::path& path, uint64_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    // A file below something that is no folder does not exist either.
    const bool missing = error == ENOENT || error == ENOTDIR;
    return Problem(missing ? ReadProblem::kMissing : ReadProblem::kUnreadable, error, limit);
  }
  if (S_ISDIR(info.st_mode)) return Problem(ReadProblem::kNotAFile, EISDIR, limit);
  if (!S_ISREG(info.st_mode)) return Problem(ReadProblem::kNotAFile, 0, limit);
  if (static_cast<uint64_t>(info.st_size) > limit) return Problem(ReadProblem::kTooLarge, 0, limit);
  BoundedRead checked;
  checked.limit = limit;
  checked.size = static_cast<uint64_t>(info.st_size);
  return checked;
}

// The file opened for reading after its checks, or the problem (fd -1).
BoundedRead OpenWithin(const std::filesystem::path& path, uint64_t limit, int& fd) {
  fd = -1;
  BoundedRead checked = CheckWithin(path, limit);
  if (!checked) return checked;
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Problem(ReadProblem::kUnreadable, errno, limit);
  return checked;
}

}  // namespace

std::string BoundedRead::Reason() const {
  switch (problem) {
    case ReadProblem::kNone: return {};
    case ReadProblem::kMissing: return "the file does not exist";
    case ReadProblem::kNotAFile: return error == EISDIR ? "it is a folder" : "it is not a file";
    case ReadProblem::kTooLarge: return "it is larger than " + std::to_string(limit) + " bytes";
    case ReadProblem::kUnreadable: return SystemErrorText(error);
    case ReadProblem::kStopped: return "the reading was stopped";
  }
  return {};
}

BoundedRead ProbeFileWithin(const std::filesystem::path& path, uint64_t limit) {
  // Whether it may be read is asked without opening it.
  BoundedRead probe = CheckWithin(path, limit);
  if (probe && ::access(path.c_str(), R_OK) != 0) return Problem(ReadProblem::kUnreadable, errno, limit);
  return probe;
}

BoundedRead ReadFileWithin(const std::filesystem::path& path, uint64_t limit) {
  return ReadFileWithin(path, limit, nullptr);
}

BoundedRead ReadFileWithin(const std::filesystem::path& path, uint64_t limit, const std::function<bool()>& stopped) {
  int fd = -1;
  BoundedRead read = OpenWithin(path, limit, fd);
  if (fd < 0) return read;
  // Read straight into the text: callers may run on threads with little stack. The size the file
  // had and one byte more first: a read that gives that size and no more has met the end. A file
  // that grew meanwhile, or that gives no size, is read on in chunks to a read that gives nothing.
  // With a stop look the size the file had is read in pieces too.
  constexpr size_t kChunk = 65536;
  constexpr size_t kStopPiece = size_t{1} << 20;
  const size_t expected = static_cast<size_t>(read.size) + 1;
  try {
    read.bytes.reserve(expected);
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return Problem(ReadProblem::kUnreadable, ENOMEM, limit);
  }
  for (;;) {
    if (stopped && stopped()) {
      ::close(fd);
      return Problem(ReadProblem::kStopped, 0, limit);
    }
    const size_t held = read.bytes.size();
    size_t chunk = held < expected ? expected - held : kChunk;
    if (stopped) chunk = std::min(chunk, kStopPiece);
    try {
      read.bytes.resize(held + chunk);
    } catch (const std::bad_alloc&) {
      ::close(fd);
      return Problem(ReadProblem::kUnreadable, ENOMEM, limit);
    }
    const ssize_t got = ::read(fd, read.bytes.data() + held, chunk);
    read.bytes.resize(held + static_cast<size_t>(got > 0 ? got : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return Problem(ReadProblem::kUnreadable, error, limit);
    }
    if (got == 0) break;
    if (read.size > 0 && read.bytes.size() == read.size && static_cast<size_t>(got) < chunk) break;
    if (read.bytes.size() > limit) {
      ::close(fd);
      return Problem(ReadProblem::kTooLarge, 0, limit);
    }
  }
  ::close(fd);
  return read;
}

}  // namespace orbenta::platform
