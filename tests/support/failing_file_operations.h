#pragma once

#include <cerrno>
#include <optional>
#include <string>

#include "platform/atomic_file.h"

namespace orbenta::test {

// The system's file operations, except that one step of every whole-or-nothing write fails with
// the given error, as a full disk or a failing device makes it fail. Installed for the life of the
// object. A write step fails on its first call, after the bytes it was given have gone to the
// file only in part when `partialWrite` is set (a disk that fills up in the middle).
class FailingFileOperations : public platform::FileOperations {
 public:
  FailingFileOperations(platform::WriteStep step, int error) : step_(step), error_(error), scope_(*this) {}

  bool partialWrite = false;
  // The temporary file's name, once made.
  std::string temporary;

  int CreateTemporary(std::string& nameTemplate) override {
    if (step_ == platform::WriteStep::kOpen) return Fail();
    const int fd = FileOperations::CreateTemporary(nameTemplate);
    temporary = nameTemplate;
    return fd;
  }
  ssize_t Write(int fd, const char* data, size_t size) override {
    if (step_ != platform::WriteStep::kWrite) return FileOperations::Write(fd, data, size);
    if (partialWrite && size > 1 && !wrotePart_) {
      wrotePart_ = true;
      return FileOperations::Write(fd, data, size / 2);
    }
    return Fail();
  }
  int Sync(int fd) override { return step_ == platform::WriteStep::kSync ? Fail() : FileOperations::Sync(fd); }
  int Close(int fd) override {
    if (step_ != platform::WriteStep::kClose) return FileOperations::Close(fd);
    FileOperations::Close(fd);  // the system closes it even when it reports a failure
    return Fail();
  }
  int Rename(const char* from, const char* to) override {
    return step_ == platform::WriteStep::kRename ? Fail() : FileOperations::Rename(from, to);
  }

 private:
  int Fail() const {
    errno = error_;
    return -1;
  }

  platform::WriteStep step_;
  int error_;
  bool wrotePart_ = false;
  platform::ScopedFileOperations scope_;
};

}  // namespace orbenta::test
