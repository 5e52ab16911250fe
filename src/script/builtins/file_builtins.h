#pragma once

// Byte-level file access for scripts: openfile, closefile, readfile,
// writefile and seekfile. A handle value (reference kind 11) shares a
// ScriptFile; copies of the value share the same file, and using a handle
// after closefile is a script error, never a touch of a closed stream. Files a
// run leaves open are closed when the run ends (CloseScriptFilesLeftOpen), or
// when the last value that refers to them goes.
//
// Bytes go in and out as they are: there is no line-end translation, whatever
// the mode says.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "script/builtins/builtin_call.h"

namespace orbenta {

class XVariable;

// An open mode as scripts write it: r, w or a, then optionally "+" (update)
// and one of "b" or "t", each at most once, in any order ("rb+", "r+b", "wt").
struct FileMode {
  char access = 'r';    // 'r', 'w' or 'a'
  bool update = false;  // "+": read and write
};
std::optional<FileMode> ParseFileMode(std::string_view text);

// The object a handle value refers to.
class ScriptFile {
 public:
  // Opens the path; IsOpen() tells whether the system gave a stream.
  ScriptFile(const std::string& path, const FileMode& mode);
  // A handle without a stream (a refused mode, a missing path).
  ScriptFile() = default;
  // The system's error number of a failed open; 0 for a handle that opened
  // or was never tried.
  int OpenError() const { return openError_; }
  ~ScriptFile();  // closes the stream if it is still open
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  bool IsOpen() const;
  // The mode lets bytes be written ("w", "a", or "+").
  bool IsWritable() const { return writable_; }
  // closefile has been called on this handle (or the run ended).
  bool IsClosed() const;
  // Closes the stream; false when it was closed before. `error` gets the
  // system's error number when the close failed (bytes the stream still held
  // did not reach the file), else 0.
  bool Close(int* error = nullptr);

  // Up to `count` bytes from the current position (count >= 0). The caller
  // cuts the text at its first zero byte. A file without a known end (a
  // device, a pipe), or a count the memory cannot hold, is read up to
  // kReadBound bytes at most; `bounded` then tells that the bound cut it.
  std::string Read(int32_t count, bool* bounded = nullptr);
  static constexpr size_t kReadBound = size_t{64} << 20;
  // Writes the bytes and hands them to the system. 0 when every byte went;
  // else the system's error number (EBADF when there is no stream). Bytes
  // the system refused are dropped from the stream: a later write or the
  // close does not fail on them again.
  int Write(std::string_view bytes);
  // Moves to `position` bytes from the start; false when the system refused.
  bool Seek(int32_t position);

 private:
  enum class LastStep { kNone, kRead, kWrite };
  // The C library needs a positioning call between a read and a write.
  void SwitchTo(LastStep step);

  mutable std::mutex mutex_;  // guards every field: a handle may be shared across threads
  std::FILE* stream_ = nullptr;
  bool closed_ = false;
  bool writable_ = false;
  int openError_ = 0;  // set once, by the constructor
  LastStep last_ = LastStep::kNone;
};

// Whether a value is a handle whose openfile failed with a reason of the
// system; that reason ("Permission denied"), which tostring of the handle
// gives, else none.
std::optional<std::string> FailedOpenReason(const XVariable& value);

// Closes every file the scripts have opened that is still open; answers how
// many it closed. The interpreter calls it at the end of every run.
int32_t CloseScriptFilesLeftOpen();

void OpenfileBranch(BuiltinCall& call, BuiltinResult& result);
void ClosefileBranch(BuiltinCall& call, BuiltinResult& result);
void ReadfileBranch(BuiltinCall& call, BuiltinResult& result);
void WritefileBranch(BuiltinCall& call, BuiltinResult& result);
void SeekfileBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
