#pragma once

#include <cstdint>
#include <climits>

// The values an option can take: the options file's load refuses others, and the options
// dialog's up-down edits offer these (a few options also take 0 from the file, for "none").
namespace orbenta::option_ranges {

struct Range {
  int32_t lowest;
  int32_t highest;
};

inline constexpr Range kPrecisionDigits{0, 1000000};  // fraction digits of the operations
// Fraction digits shown of a number with an exponent: a shown number never has more digits than
// the number itself, so every count up to the int range costs no memory of its own.
inline constexpr Range kOutputDigits{0, INT32_MAX};
inline constexpr Range kPiDigits{2, 10000};
inline constexpr Range kEDigits{2, 5000};
inline constexpr Range kIterations{2, 1000000};  // series terms and root iterations
inline constexpr Range kGroupThreads{2, 512};    // workers of one kind
inline constexpr Range kAllThreads{2, 8192};     // workers in all
inline constexpr Range kMemorySizeIndex{0, 34};  // the memory-size table

}  // namespace orbenta::option_ranges

namespace orbenta {

// The most calculation workers the program starts (`AllThreadsCount`): kWorkersPerProcessor for
// each logical processor online, within the system's thread limit and the option's range. Workers
// beyond them only wait for a processor, while each costs the start and the end of the program a
// thread's hand-over (8192 took a minute to start and 45 s to stop).
inline constexpr int32_t kWorkersPerProcessor = 8;
int32_t StartableWorkerCount();

}  // namespace orbenta
