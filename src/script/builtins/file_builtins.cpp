// The file built-ins: handle values sharing a ScriptFile, our own mode
// parser, reads and writes of raw bytes.

#include "script/builtins/file_builtins.h"

#include <cerrno>

#include <algorithm>
#include <array>
#include <vector>

#include "number/number_record.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// Bytes read per step: a large count never sizes a buffer before the bytes
// are there.
constexpr size_t kReadChunk = 64 * 1024;
// The text a script writes is followed by this many zero bytes, which a count
// beyond the text may still reach.
constexpr size_t kZeroBytesAfterText = 2;

// Every file the scripts opened, for the close at the end of a run.
std::mutex gOpenFilesMutex;
std::vector<std::weak_ptr<ScriptFile>> gOpenFiles;  // guarded by gOpenFilesMutex

void RememberOpenFile(const std::shared_ptr<ScriptFile>& file) {
  const std::lock_guard hold(gOpenFilesMutex);
  std::erase_if(gOpenFiles, [](const std::weak_ptr<ScriptFile>& entry) { return entry.expired(); });
  gOpenFiles.push_back(file);
}

// "In function NAME exist errors, Line: N: " and the reason.
void ReportFileError(BuiltinCall& call, ErrorMessageIndex reason) { call.ReportFunctionCause(reason); }

// The same with the system's text of the error after the reason.
void ReportSystemError(BuiltinCall& call, ErrorMessageIndex reason, int error) {
  call.ReportCallError(0, ApplicationErrorReporter().MessageText(reason) + ' ' + platform::SystemErrorText(error));
}

// The file of a handle argument; null for any other argument.
std::shared_ptr<ScriptFile> FileOf(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value) return nullptr;
  return std::static_pointer_cast<ScriptFile>(item->value->SharedReference(kRefFile));
}

std::optional<std::string> TextOf(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value) return std::nullopt;
  if (item->value->kind != kValueText) return std::nullopt;
  return item->value->text.Copied();
}

// A number argument used as a count or a position (doubles truncated); 0 when
// it is no number; none, with the call's report line, when it lies beyond the
// int range.
std::optional<int32_t> IntArgument(BuiltinCall& call, int32_t index) {
  const std::unique_ptr<XNumber> number = call.NumberArgument(index);
  if (!number) return 0;
  return call.FittingInt(*number);
}

// A handle argument: its file when it has a stream; `closed` (with a script
// error reported) when closefile was called on it before. Any other argument
// gives neither.
struct HandleArgument {
  std::shared_ptr<ScriptFile> file;
  bool closed = false;
  int openError = 0;  // the handle's openfile failed for this reason of the system
};

HandleArgument EvaluateHandle(BuiltinCall& call, int32_t index) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(index);
  HandleArgument handle;
  std::shared_ptr<ScriptFile> file = FileOf(item.get());
  if (!file) return handle;
  if (file->IsClosed()) {
    ReportFileError(call, kErrorMessageFileClosed);
    handle.closed = true;
  } else if (file->IsOpen()) {
    handle.file = std::move(file);
  } else {
    handle.openError = file->OpenError();
  }
  return handle;
}

}  // namespace

std::optional<FileMode> ParseFileMode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  FileMode mode;
  switch (text[0]) {
    case 'r':
    case 'w':
    case 'a':
      mode.access = text[0];
      break;
    default:
      return std::nullopt;
  }
  bool translation = false;  // "b" or "t" seen
  for (const char c : text.substr(1)) {
    if (c == '+' && !mode.update) {
      mode.update = true;
    } else if ((c == 'b' || c == 't') && !translation) {
      translation = true;
    } else {
      return std::nullopt;
    }
  }
  return mode;
}

// ---- ScriptFile ---------------------------------------------------------------------

ScriptFile::ScriptFile(const std::string& path, const FileMode& mode) {
  // Binary on this system whatever the script asked; "e" keeps the stream
  // out of programs the process may start.
  std::string system = {mode.access};
  if (mode.update) system += '+';
  system += 'e';
  errno = 0;
  stream_ = std::fopen(path.c_str(), system.c_str());
  if (stream_ == nullptr) openError_ = errno != 0 ? errno : EIO;
  writable_ = mode.access != 'r' || mode.update;
}

ScriptFile::~ScriptFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool ScriptFile::IsOpen() const {
  const std::lock_guard hold(mutex_);
  return stream_ != nullptr;
}

bool ScriptFile::IsClosed() const {
  const std::lock_guard hold(mutex_);
  return closed_;
}

bool ScriptFile::Close(int* error) {
  const std::lock_guard hold(mutex_);
  if (error != nullptr) *error = 0;
  if (closed_) return false;
  closed_ = true;
  if (stream_ != nullptr) {
    errno = 0;
    if (std::fclose(stream_) != 0 && error != nullptr) *error = errno != 0 ? errno : EIO;
  }
  stream_ = nullptr;
  return true;
}

void ScriptFile::SwitchTo(LastStep step) {
  if (last_ != LastStep::kNone && last_ != step) std::fseek(stream_, 0, SEEK_CUR);
  last_ = step;
}

std::string ScriptFile::Read(int32_t count, bool* bounded) {
  const std::lock_guard hold(mutex_);
  std::string bytes;
  if (bounded != nullptr) *bounded = false;
  if (stream_ == nullptr || count <= 0) return bytes;
  SwitchTo(LastStep::kRead);
  size_t wanted = static_cast<size_t>(count);
  // A regular file ends where its size says; a device or a pipe may never
  // end, and /dev/zero would fill the count with zeros.
  const std::optional<int64_t> fileSize = platform::RegularFileSize(stream_);
  size_t expected = wanted;
  bool sized = false;  // `expected` is what the file still holds up to the count
  if (fileSize) {
    const long position = std::ftell(stream_);
    if (position >= 0 && position <= *fileSize) {
      expected = std::min(wanted, static_cast<size_t>(*fileSize - position));
      sized = true;
    }
  }
  const bool cut = expected > kReadBound && (!fileSize || !MemoryAvailableFor(2 * static_cast<uint64_t>(expected)));
  if (cut) wanted = kReadBound;
  // Room for all the file still holds up to the count, taken at once: a text
  // doubled as it grows copies what it holds, and a copy of many megabytes
  // would answer no stop.
  if (sized) bytes.reserve(std::min(wanted, expected));
  std::array<char, kReadChunk> chunk;
  // A stop ends a long read between two chunks; the run then keeps nothing of it.
  while (wanted > 0 && !RunStopRequested()) {
    const size_t got = std::fread(chunk.data(), 1, std::min(wanted, chunk.size()), stream_);
    bytes.append(chunk.data(), got);
    if (got == 0) break;
    wanted -= got;
  }
  // Only a read that the bound ended, not one that met the end, was cut.
  if (bounded != nullptr) *bounded = cut && bytes.size() == kReadBound;
  return bytes;
}

int ScriptFile::Write(std::string_view bytes) {
  const std::lock_guard hold(mutex_);
  if (stream_ == nullptr) return EBADF;
  SwitchTo(LastStep::kWrite);
  errno = 0;
  int error = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) error = errno != 0 ? errno : EIO;
  // Handed to the system now, so that a full disk is met by this call and
  // later reads through another handle of the same file see the bytes.
  if (std::fflush(stream_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    platform::DiscardBufferedBytes(stream_);
    std::clearerr(stream_);
  }
  return error;
}

bool ScriptFile::Seek(int32_t position) {
  const std::lock_guard hold(mutex_);
  if (stream_ == nullptr) return false;
  last_ = LastStep::kNone;
  return std::fseek(stream_, position, SEEK_SET) == 0;
}

int32_t CloseScriptFilesLeftOpen() {
  std::vector<std::shared_ptr<ScriptFile>> files;
  {
    const std::lock_guard hold(gOpenFilesMutex);
    for (const std::weak_ptr<ScriptFile>& entry : gOpenFiles) {
      if (std::shared_ptr<ScriptFile> file = entry.lock()) files.push_back(std::move(file));
    }
    gOpenFiles.clear();
  }
  int32_t closed = 0;
  for (const std::shared_ptr<ScriptFile>& file : files) {
    if (file->IsOpen() && file->Close()) ++closed;
  }
  return closed;
}

std::optional<std::string> FailedOpenReason(const XVariable& value) {
  const auto file = std::static_pointer_cast<ScriptFile>(value.SharedReference(kRefFile));
  if (!file || file->OpenError() == 0) return std::nullopt;
  return platform::SystemErrorText(file->OpenError());
}

// ---- Branches -----------------------------------------------------------------------

void OpenfileBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> pathItem = call.Evaluate(0);
  const std::optional<std::string> path = TextOf(pathItem.get());
  const std::unique_ptr<VariableItem> modeItem = call.Evaluate(1);
  const std::optional<std::string> modeText = TextOf(modeItem.get());

  std::shared_ptr<ScriptFile> file;
  const std::optional<FileMode> mode = modeText ? ParseFileMode(*modeText) : std::nullopt;
  if (path && mode) {
    file = std::make_shared<ScriptFile>(*path, *mode);
    if (file->IsOpen()) RememberOpenFile(file);
  } else {
    file = std::make_shared<ScriptFile>();
  }
  result.value = std::make_unique<XVariable>();
  if (file->IsOpen() || file->OpenError() != 0) {
    // A handle whose open failed keeps the system's reason for tostring and
    // the writes; isset of it gives 0.
    result.value->SetReference(kRefFile, std::move(file));
  } else {
    // A handle without a stream refers to nothing: isset gives 0.
    result.value->SetReference(kRefFile, nullptr);
  }
}

void ClosefileBranch(BuiltinCall& call, BuiltinResult& /*result*/) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  const std::shared_ptr<ScriptFile> file = FileOf(item.get());
  // A handle whose open failed has nothing to close.
  if (!file || file->OpenError() != 0) return;
  int error = 0;
  if (!file->Close(&error)) {
    ReportFileError(call, kErrorMessageFileClosed);
  } else if (error != 0) {
    ReportSystemError(call, kErrorMessageFileNotClosed, error);
  }
}

void ReadfileBranch(BuiltinCall& call, BuiltinResult& result) {
  const HandleArgument handle = EvaluateHandle(call, 0);
  if (handle.closed) return;
  const std::optional<int32_t> fitting = IntArgument(call, 1);
  if (!fitting) return;
  const int32_t count = *fitting;
  if (count < 0) {
    ReportFileError(call, kErrorMessageCountRefused);
    return;
  }
  // A handle without a stream reads "".
  bool bounded = false;
  std::string bytes = handle.file ? handle.file->Read(count, &bounded) : std::string();
  if (bounded) ReportFileError(call, kErrorMessageReadBounded);
  // The text ends at the first zero byte.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  result.text = std::move(bytes);
}

void WritefileBranch(BuiltinCall& call, BuiltinResult& /*result*/) {
  const HandleArgument handle = EvaluateHandle(call, 0);
  if (handle.closed) return;
  const std::unique_ptr<VariableItem> textItem = call.Evaluate(1);
  const std::optional<std::string> text = TextOf(textItem.get());
  const std::optional<int32_t> fitting = IntArgument(call, 2);
  if (!fitting) return;
  const int32_t count = *fitting;
  // Bytes meant for a file that is not there would be lost without a word.
  if (!handle.file) {
    if (handle.openError != 0) {
      // The reason openfile was refused follows.
      call.ReportCallError(0, ApplicationErrorReporter().MessageText(kErrorMessageNoOpenFile) + ": " +
                                  platform::SystemErrorText(handle.openError));
    } else {
      ReportFileError(call, kErrorMessageNoOpenFile);
    }
    return;
  }
  if (!handle.file->IsWritable()) {
    ReportFileError(call, kErrorMessageReadOnlyFile);
    return;
  }
  if (!text) return;
  if (count < 0 || static_cast<size_t>(count) > text->size() + kZeroBytesAfterText) {
    ReportFileError(call, kErrorMessageCountRefused);
    return;
  }
  std::string bytes = *text;
  bytes.resize(static_cast<size_t>(count), '\0');
  if (const int error = handle.file->Write(bytes); error != 0) ReportSystemError(call, kErrorMessageFileNotWritten, error);
}

void SeekfileBranch(BuiltinCall& call, BuiltinResult& /*result*/) {
  const HandleArgument handle = EvaluateHandle(call, 0);
  if (handle.closed) return;
  const std::optional<int32_t> position = IntArgument(call, 1);
  if (position && handle.file) handle.file->Seek(*position);
}

}  // namespace orbenta
