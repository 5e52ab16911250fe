/*
 * Reads a script file within the size limit and sorts the outcome into stopped, unreadable, zero
 * byte or good text. The bytes are handed over only in the last case.
 */
#include "script/interp/script_file.h"

#include <algorithm>

#include "platform/bounded_read.h"

namespace orbenta {

ScriptFileText ReadScriptFile(const std::filesystem::path& path, const std::function<bool()>& stopped) {
  ScriptFileText text;
  platform::BoundedRead file = platform::ReadFileWithin(path, kScriptFileLimit, stopped);
  if (file.problem == platform::ReadProblem::kStopped) {
    text.problem = ScriptFileText::Problem::kStopped;
    return text;
  }
  if (!file) {
    text.problem = ScriptFileText::Problem::kUnreadable;
    text.reason = file.Reason();
    return text;
  }
  // Lines end at LF, as the parser counts them (a CR before it belongs to the line end).
  if (const size_t zero = file.bytes.find('\0'); zero != std::string::npos) {
    text.problem = ScriptFileText::Problem::kZeroByte;
    text.zeroLine = static_cast<int32_t>(
        std::min<std::ptrdiff_t>(std::count(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(zero), '\n'),
                                 INT32_MAX - 1) +
        1);
    return text;
  }
  text.bytes = std::move(file.bytes);
  return text;
}

}  // namespace orbenta
