#pragma once

// The script file format: the editor's text in the ANSI code page, written as it stands (no
// byte-order mark, no terminating zero, no header). Reading takes the bytes up to the first zero
// byte. The editor splits lines only at CR LF, so a file whose lines end in LF alone is shown with
// CR LF and written back with LF, keeping the bytes of a file that was not changed.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace orbenta::app {

enum class LineEnds { kCrLf, kLf };

struct ScriptText {
  std::u16string text;  // CR LF between lines
  LineEnds lineEnds = LineEnds::kCrLf;
};

// The text of a file's bytes: cut at the first zero byte, converted from the ANSI code page, lone
// LFs turned into CR LF. A file with LF line ends and no CR LF keeps kLf.
ScriptText ScriptTextOfBytes(std::string_view bytes);

// The bytes of the editor's text for a file with those line ends.
std::string ScriptFileBytes(std::u16string_view text, LineEnds lineEnds);

// Reads a whole file; none, with the system's reason in `error`, when it cannot be read.
std::optional<std::string> ReadFileBytes(const QString& path, QString* error);

// Replaces the file's contents with `bytes` so that the file is either the old one or the whole new
// one (platform::WriteFileAtomically). False, with the system's reason in `error` ("No space left
// on device") and the old file untouched, when that fails.
bool WriteFileAtomically(const QString& path, std::string_view bytes, QString* error);

// The file name part of a path (after the last "/").
QString FileNameOf(const QString& path);

}  // namespace orbenta::app
