#pragma once

// The digit files of pi and e ("Data/pi.txt", "Data/eln.txt"): "3." or "2." and the fraction
// digits. A file is checked against the constant before its digits are used: against the
// digits the program holds, and beyond them against the constant computed on the kernels, which
// compute pi and e to any length, so a damaged file is never needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/library_constants.h"

namespace orbenta {

// The shipped files hold 20 000 digits; one larger than this is no digit file.
inline constexpr uint64_t kDigitFileLimit = uint64_t{4} << 20;

// pi or e as the digit files hold it, with `fractionDigits` fraction digits, every digit right.
std::string ComputedDigitText(LibraryConstants::Constant which, int64_t fractionDigits);

// The program holds this many fraction digits of pi and e: more than the default count of 1 000
// that the start-up checks.
inline constexpr int64_t kHeldFractionDigits = 1100;

// "3." or "2." and the kHeldFractionDigits fraction digits the program holds.
std::string_view HeldDigitText(LibraryConstants::Constant which);

// The same text as ComputedDigitText: from the held digits when they are enough, else computed.
std::string ConstantDigitText(LibraryConstants::Constant which, int64_t fractionDigits);

// What is wrong with a digit file, in both languages.
struct DigitFileFault {
  std::string english;
  std::string russian;
};

// Checks a digit file's text: the integer part, the point, digits only (one line end may follow
// them; it is taken off `text`), and its first `checkedDigits` fraction digits (all it holds when
// fewer) against the constant (ConstantDigitText). None when the text is sound.
std::optional<DigitFileFault> CheckDigitText(std::string& text, LibraryConstants::Constant which,
                                             int64_t checkedDigits);

// The fault of a file larger than kDigitFileLimit.
DigitFileFault OversizedDigitFile();

}  // namespace orbenta
