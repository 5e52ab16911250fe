/*
 * Turns argument text into a ScaledNumber and a Cut back into text, both by way of vectors of
 * digit values. Letters carry on after 9, so one digit alphabet serves bases 10 and 16, and output
 * uses capitals, which lets results be compared as plain strings.
 */
#pragma once

// Numbers of the golden tables as text: "-12.5", "3@-40" (3 × base^-40),
// "1A.8" in base 16; and cut results written as "-0.6931…" with exactly the
// digits asked after the point.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/digit_conversion.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel::test {

// Accepts 0 to 35 whatever the base, so 'F' gives 15 even in a base 10 text; a character outside
// the alphabet throws.
inline int DigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  throw std::invalid_argument(std::string("not a digit: ") + c);
}

inline char DigitChar(int64_t digit) {
  return static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
}

inline ScaledNumber ScaledFromText(const std::string& text, uint64_t base) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  std::vector<int64_t> high;
  std::vector<int64_t> low;
  bool fraction = false;
  int64_t exponent = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      fraction = true;
    } else if (c == '@') {
      // The exponent is a signed decimal number in every base and ends the text: "3@-40" yields
      // high digits {3} and exponent -40.
      exponent = std::stoll(text.substr(at + 1));
      break;
    } else {
      (fraction ? low : high).push_back(DigitOf(c));
    }
  }
  return ScaledFromDigits(std::span<const int64_t>(high), std::span<const int64_t>(low), base, negative, exponent);
}

inline std::string CutText(const Cut& cut, uint64_t base, int64_t fractionDigits) {
  std::vector<int64_t> integer;
  std::vector<int64_t> fraction;
  SplitCutDigits(cut.digits, base, fractionDigits, integer, fraction);
  std::string text = cut.negative ? "-" : "";
  if (integer.empty()) text += '0';
  for (int64_t d : integer) text += DigitChar(d);
  if (!fraction.empty()) {
    text += '.';
    for (int64_t d : fraction) text += DigitChar(d);
  }
  return text;
}

}  // namespace orbenta::kernel::test
