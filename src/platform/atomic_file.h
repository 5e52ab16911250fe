#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta::platform {

// The steps of a whole-or-nothing write, in the order they run. There is no buffer of our own:
// every write goes to the system and is checked; the sync makes the system put the bytes on the
// disk (a full disk or a failing device shows up there at the latest), the close hands back the
// file (network file systems report write errors there).
enum class WriteStep { kOpen, kWrite, kSync, kClose, kRename };

// Why a write failed: the step and the system's error number.
struct WriteFailure {
  WriteStep step = WriteStep::kOpen;
  int error = 0;

  // The system's own text for the error ("No space left on device").
  std::string Reason() const;
};

// The system calls of the write. Tests put their own in place to fail one step; each call answers
// as the system call does (-1 with errno set on failure).
class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // Creates and opens a new file from a template ending in "XXXXXX" (mkostemp), which receives its name.
  virtual int CreateTemporary(std::string& nameTemplate);
  virtual ssize_t Write(int fd, const char* data, size_t size);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // Syncs a folder, so that a rename in it is on the disk.
  virtual int SyncFolder(const char* folder);
  virtual int Remove(const char* path);
};

// The system's own operations.
FileOperations& SystemFileOperations();

// Puts `operations` in place of the system's for every write of the process while the object
// lives. For tests.
class ScopedFileOperations {
 public:
  explicit ScopedFileOperations(FileOperations& operations);
  ~ScopedFileOperations();
  ScopedFileOperations(const ScopedFileOperations&) = delete;
  ScopedFileOperations& operator=(const ScopedFileOperations&) = delete;

 private:
  FileOperations* previous_;
};

// Replaces the file at `path` by `bytes`, whole or not at all: the bytes go to a new file beside
// it, which is synced and then renamed over the old one; the folder is synced after the rename.
// A link is followed (the file it names is replaced, the link stays). The new file keeps the old
// one's permissions; a new file gets those the process gives new files. When any step fails, the
// old file is untouched, the temporary file is removed and the failure is answered. A path that
// names something other than a file (a device, a pipe) is never replaced: that fails at the open
// step with ENOTSUP.
std::optional<WriteFailure> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The system's text of an error number.
std::string SystemErrorText(int error);

// Moves a damaged file aside, to "<file>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3", ... after it
// when that name is taken), so that it is kept for the user and a new one can take its place.
// The new name; none, with the system's error in `error`, when it cannot be moved.
std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file, int* error);

}  // namespace orbenta::platform
