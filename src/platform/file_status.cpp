/*
 * Asks the system about paths and open streams; a failed query yields false or nullopt.
 */
#include "platform/file_status.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orbenta::platform {

// A dangling link counts as missing.
bool PathExists(const std::filesystem::path& path) { return ::access(path.c_str(), F_OK) == 0; }

// On success `error` keeps its old value.
std::optional<int64_t> SizeAt(const std::filesystem::path& path, int& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = errno;
    return std::nullopt;
  }
  return static_cast<int64_t>(info.st_size);
}

std::optional<int64_t> RegularFileSize(std::FILE* stream) {
  struct stat status {};
  // Output still in the stream's buffer is not counted.
  if (::fstat(::fileno(stream), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return std::nullopt;
  return static_cast<int64_t>(status.st_size);
}

// Unread input is dropped too.
void DiscardBufferedBytes(std::FILE* stream) { __fpurge(stream); }

}  // namespace orbenta::platform
