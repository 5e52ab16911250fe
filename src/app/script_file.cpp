/*
 * Converts script text between file bytes and the editor's CR LF form, and reads and writes those
 * bytes. Loading takes ReadFileBytes, then ScriptTextOfBytes; saving takes ScriptFileBytes, then
 * WriteFileAtomically. The LineEnds value found on loading is what lets ScriptFileBytes give the
 * file its own line ends again.
 */
#include "app/script_file.h"

#include <QFile>

#include "platform/atomic_file.h"
#include "runtime/text_conversion.h"

namespace orbenta::app {

ScriptText ScriptTextOfBytes(std::string_view bytes) {
  // Without a zero byte, find gives npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find('\0'));
  const std::u16string wide = AnsiToWide(bytes);
  ScriptText result;
  result.text.reserve(wide.size() + wide.size() / 16);
  bool loneLf = false;
  bool crLf = false;
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t unit = wide[i];
    if (unit == u'\n') {
      if (i > 0 && wide[i - 1] == u'\r') {
        crLf = true;
      } else {
        loneLf = true;
        result.text.push_back(u'\r');
      }
    }
    result.text.push_back(unit);
  }
  // "a\nb" becomes "a\r\nb" with kLf. A file that mixes both line ends, or has none, gets kCrLf,
  // so its lone LFs are saved as CR LF.
  result.lineEnds = loneLf && !crLf ? LineEnds::kLf : LineEnds::kCrLf;
  return result;
}

std::string ScriptFileBytes(std::u16string_view text, LineEnds lineEnds) {
  if (lineEnds == LineEnds::kCrLf) return WideToAnsi(text);
  std::u16string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone CR stays in the text.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    lf.push_back(text[i]);
  }
  return WideToAnsi(lf);
}

std::optional<std::string> ReadFileBytes(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  // Read to the end rather than trusting the size.
  const QByteArray bytes = file.readAll();
  // readAll also returns an empty or partial array on failure, so only the error state tells that
  // from a short file.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool WriteFileAtomically(const QString& path, std::string_view bytes, QString* error) {
  const QByteArray name = QFile::encodeName(path);
  const std::filesystem::path file(std::string(name.constData(), static_cast<size_t>(name.size())));
  const std::optional<platform::WriteFailure> failure = platform::WriteFileAtomically(file, bytes);
  if (failure && error) *error = QString::fromLocal8Bit(failure->Reason());
  return !failure;
}

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace orbenta::app
