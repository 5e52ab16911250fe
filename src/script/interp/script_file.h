#pragma once

// The one reader of script files: the script orbenta-run is given and every
// file an `include` names. A script is text of a bounded size; it is read in
// pieces that a stop ends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orbenta {

// The largest script file read; a larger one is refused before it is read.
inline constexpr uint64_t kScriptFileLimit = uint64_t{256} << 20;

struct ScriptFileText {
  enum class Problem {
    kNone,
    kUnreadable,  // missing, no regular file, too large, or refused by the system: see `reason`
    kStopped,     // the stop look said to stop before the end
    kZeroByte,    // the file holds a zero byte, in line `zeroLine`
  };
  std::string bytes;  // the whole file when there was no problem
  Problem problem = Problem::kNone;
  std::string reason;    // why it could not be read, as a user reads it ("the file does not exist")
  int32_t zeroLine = 0;  // the line, from 1, of the first zero byte

  explicit operator bool() const { return problem == Problem::kNone; }
};

// The bytes of the script file at `path`, asking `stopped` between pieces.
ScriptFileText ReadScriptFile(const std::filesystem::path& path, const std::function<bool()>& stopped);

}  // namespace orbenta
