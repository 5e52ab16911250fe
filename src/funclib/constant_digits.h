#pragma once

// The digit files of pi and e ("Data/pi.txt", "Data/eln.txt"): "3." or "2." and the fraction
// digits. A file is checked against the constant computed on the kernels before its digits are
// used; the kernels compute pi and e to any length, so a damaged file is never needed.

#include <cstdint>
#include <optional>
#include <string>

#include "settings/library_constants.h"

namespace orbenta {

// The shipped files hold 20 000 digits; one larger than this is no digit file.
inline constexpr uint64_t kDigitFileLimit = uint64_t{4} << 20;

// pi or e as the digit files hold it, with `fractionDigits` fraction digits, every digit right.
std::string ComputedDigitText(LibraryConstants::Constant which, int64_t fractionDigits);

// What is wrong with a digit file, in both languages.
struct DigitFileFault {
  std::string english;
  std::string russian;
};

// Checks a digit file's text: the integer part, the point, digits only (one line end may follow
// them; it is taken off `text`), and its first `checkedDigits` fraction digits (all it holds when
// fewer) against the constant computed on the kernels. None when the text is sound.
std::optional<DigitFileFault> CheckDigitText(std::string& text, LibraryConstants::Constant which,
                                             int64_t checkedDigits);

// The fault of a file larger than kDigitFileLimit.
DigitFileFault OversizedDigitFile();

}  // namespace orbenta
