#pragma once

#include <cstdint>

// The values an option can take: the options file's load refuses others, and the options
// dialog's up-down edits offer these (a few options also take 0 from the file, for "none").
namespace orbenta::option_ranges {

struct Range {
  int32_t lowest;
  int32_t highest;
};

inline constexpr Range kPrecisionDigits{0, 1000000};  // fraction digits of the operations and of output
inline constexpr Range kPiDigits{2, 10000};
inline constexpr Range kEDigits{2, 5000};
inline constexpr Range kIterations{2, 1000000};  // series terms and root iterations
inline constexpr Range kGroupThreads{2, 512};    // workers of one kind
inline constexpr Range kAllThreads{2, 8192};     // workers in all
inline constexpr Range kMemorySizeIndex{0, 34};  // the memory-size table

}  // namespace orbenta::option_ranges
