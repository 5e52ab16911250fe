/*
 * Converts path texts to UTF-8 file system names and runs the existence, length, read and write
 * calls on the result; the remaining helpers cut names and extensions out of path texts. Open
 * streams are owned by a FilePointer, so early returns close them, but the two writers close by
 * hand because a failed close means lost data. Whole-file reads and writes report a failure in a
 * message box as well as in their result, while AppendLineToFile reports it by its result alone.
 */
#include "runtime/file_helpers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/code_page.h"
#include "platform/file_status.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "runtime/text_conversion.h"

namespace orbenta {
namespace {

struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not lead to
  // fclose on null.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

void ShowFileError(std::string_view text) {
  platform::ShowMessageBox(text, kFileErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

}  // namespace

std::filesystem::path AnsiPathToFileSystem(std::string_view path) {
  // File names are UTF-8 on this system.
  return std::filesystem::path(AnsiToUtf8(path));
}

std::filesystem::path WidePathToFileSystem(std::u16string_view path) {
  return std::filesystem::path(platform::FromUtf16(path, platform::kCodePageUtf8));
}

bool FileExists(std::u16string_view path) {
  return platform::PathExists(WidePathToFileSystem(path));
}

bool FileExistsAnsi(std::string_view path) { return platform::PathExists(AnsiPathToFileSystem(path)); }

bool FileExistsString(const std::u16string& path) { return FileExists(path); }

int64_t GetFileLength(std::string_view path) {
  int error = 0;
  return platform::SizeAt(AnsiPathToFileSystem(path), error).value_or(0);
}

int64_t GetFileLengthWide(std::u16string_view path) {
  const std::filesystem::path file = WidePathToFileSystem(path);
  int error = 0;
  if (std::optional<int64_t> size = platform::SizeAt(file, error)) {
    return *size;
  }
  // perror takes its message from errno, so the code handed back by SizeAt is stored there first.
  // The branches below test the local copy, since the output calls may change errno.
  errno = error;
  std::perror("Problem getting information");
  if (error == ENOENT) {
    std::fprintf(stderr, "File %s not found.\n", file.c_str());
  } else if (error == EINVAL) {
    std::fprintf(stderr, "Invalid parameter to _stat.\n");
  } else {
    std::fprintf(stderr, "Unexpected error in _stat.\n");
  }
  return -1;
}

std::optional<std::string> ReadWholeFileWithSize(std::string_view path, int64_t& size) {
  size = 0;
  const std::filesystem::path file = AnsiPathToFileSystem(path);
  if (!platform::PathExists(file)) {
    ShowFileError(kFileNotFoundText);
    return std::nullopt;
  }
  FilePointer stream(std::fopen(file.c_str(), "rb"));
  if (!stream) {
    ShowFileError(kFileNotOpenedText);
    return std::nullopt;
  }
  int error = 0;
  std::string content;
  // The reported size only sets the capacity; when it is 0 or too small, append grows the text as
  // needed.
  content.reserve(static_cast<size_t>(platform::SizeAt(file, error).value_or(0)));
  // Read to the end rather than trusting the size: files such as /proc ones report 0.
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), stream.get())) > 0) {
    content.append(chunk, got);
  }
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. After
  // an error the bytes read so far are dropped and size keeps the 0 set at the start.
  if (std::ferror(stream.get())) {
    ShowFileError(kFileNotReadText);
    return std::nullopt;
  }
  size = static_cast<int64_t>(content.size());
  return content;
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
  int64_t size = 0;
  return ReadWholeFileWithSize(path, size);
}

int32_t WriteWholeFile(std::string_view path, std::string_view data) {
  // Opening with "w+b" already empties an existing file, so a write that fails later does not
  // leave the old contents in place.
  FilePointer stream(std::fopen(AnsiPathToFileSystem(path).c_str(), "w+b"));
  if (!stream) {
    ShowFileError(kFileNotOpenedText);
    return 0;
  }
  // An empty view may carry a null data pointer, so fwrite is skipped for it; 0 written then
  // equals the size and counts as success.
  const size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), stream.get());
  // Buffered bytes reach the disk only at close: a full disk shows up there.
  const bool closed = std::fclose(stream.release()) == 0;
  if (written != data.size() || !closed) {
    ShowFileError(kFileNotReadText);
    return 0;
  }
  return 1;
}

bool AppendLineToFile(std::string_view text, std::string_view path) {
  FilePointer stream(std::fopen(AnsiPathToFileSystem(path).c_str(), "ab"));
  if (!stream) {
    return false;
  }
  std::string line(text);
  line += "\r\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), stream.get()) == line.size();
  // fclose stands on the left of && so that it runs even after a short write. release() gives up
  // ownership first, otherwise the deleter would close the stream a second time.
  return std::fclose(stream.release()) == 0 && written;
}

std::u16string GetProgramFolder() {
  std::string folder = platform::ProgramFolder().string();
  // The size test keeps a lone "/", so a program in the root folder does not end up with an empty
  // text.
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return platform::ToUtf16(folder, platform::kCodePageUtf8);
}

std::string ExtractFileName(std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') {
    --end;
  }
  // For "/a/b/" end is 4, the search back from index 3 finds the slash at 2, and the part from 3
  // of length 1 is "b". A text of slashes alone brings end to 0 and gives an empty name.
  const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  const size_t start = slash == std::string::npos || end == 0 ? 0 : slash + 1;
  path = path.substr(start, end - start);
  return path;
}

std::string GetFileExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::optional<std::u16string> GetFileExtensionW(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) {
    return std::nullopt;
  }
  return std::u16string(path.substr(dot + 1));
}

std::u16string GetFileExtensionString(const std::u16string& path) {
  return GetFileExtensionW(path).value_or(std::u16string());
}

}  // namespace orbenta
