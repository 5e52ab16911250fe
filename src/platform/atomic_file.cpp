#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <system_error>

namespace orbenta::platform {
namespace {

std::atomic<FileOperations*> installedOperations{nullptr};

FileOperations& CurrentOperations() {
  FileOperations* operations = installedOperations.load(std::memory_order_acquire);
  return operations != nullptr ? *operations : SystemFileOperations();
}

// The permission bits the process gives new files: 0666 less its umask. The umask is read from
// /proc, as setting it to learn it would change it for every other thread meanwhile.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
      return static_cast<mode_t>(0666 & ~mask);
    }
  }
  return 0644;
}

WriteFailure Failure(WriteStep step, int error) { return WriteFailure{step, error != 0 ? error : EIO}; }

}  // namespace

std::string WriteFailure::Reason() const { return SystemErrorText(error); }

std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file, int* error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = file.string() + ".damaged-" + stamp;
  std::filesystem::path aside = stem;
  std::error_code taken;
  for (int n = 2; std::filesystem::exists(aside, taken); ++n) aside = stem + "-" + std::to_string(n);
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    if (error != nullptr) *error = errno;
    return std::nullopt;
  }
  return aside;
}

std::string SystemErrorText(int error) {
  char buffer[256] = {};
  return ::strerror_r(error, buffer, sizeof(buffer));
}

int FileOperations::CreateTemporary(std::string& nameTemplate) { return ::mkostemp(nameTemplate.data(), O_CLOEXEC); }

ssize_t FileOperations::Write(int fd, const char* data, size_t size) { return ::write(fd, data, size); }

int FileOperations::Sync(int fd) { return ::fsync(fd); }

int FileOperations::Close(int fd) { return ::close(fd); }

int FileOperations::Rename(const char* from, const char* to) { return ::rename(from, to); }

int FileOperations::SyncFolder(const char* folder) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

int FileOperations::Remove(const char* path) { return ::unlink(path); }

FileOperations& SystemFileOperations() {
  static FileOperations operations;
  return operations;
}

ScopedFileOperations::ScopedFileOperations(FileOperations& operations)
    : previous_(installedOperations.exchange(&operations, std::memory_order_acq_rel)) {}

ScopedFileOperations::~ScopedFileOperations() { installedOperations.store(previous_, std::memory_order_release); }

std::optional<WriteFailure> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  FileOperations& operations = CurrentOperations();
  std::filesystem::path target = path;
  std::error_code error;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) target = resolved;
  }
  mode_t mode = 0;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    // Renaming over a device or a pipe would put a plain file in its place.
    if (!S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) return Failure(WriteStep::kOpen, ENOTSUP);
    mode = old.st_mode & 07777;
  } else {
    mode = NewFileMode();
  }

  std::string temporary = target.string() + ".XXXXXX";
  const int fd = operations.CreateTemporary(temporary);
  if (fd < 0) return Failure(WriteStep::kOpen, errno);
  // A file system without permission bits refuses this; the bytes matter more.
  (void)::fchmod(fd, mode);

  auto abandon = [&](WriteStep step, int failure, bool open) {
    if (open) operations.Close(fd);
    operations.Remove(temporary.c_str());
    return Failure(step, failure);
  };
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = operations.Write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(WriteStep::kWrite, n < 0 ? errno : EIO, true);
    written += static_cast<size_t>(n);
  }
  if (operations.Sync(fd) != 0) return abandon(WriteStep::kSync, errno, true);
  // The descriptor is gone after a failed close too: it is not closed again.
  if (operations.Close(fd) != 0) return abandon(WriteStep::kClose, errno, false);
  if (operations.Rename(temporary.c_str(), target.c_str()) != 0) return abandon(WriteStep::kRename, errno, false);

  // The new file is in place; the folder's sync only makes the rename outlast a power cut, and a
  // file system that cannot sync folders has nothing to say about the file.
  const std::filesystem::path folder = target.parent_path();
  operations.SyncFolder(folder.empty() ? "." : folder.c_str());
  return std::nullopt;
}

}  // namespace orbenta::platform
