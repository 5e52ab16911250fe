#pragma once

// Reading numbers out of value texts, independent of the C locale. Internal
// to the values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbenta::values_detail {

// The decimal number at the start of a text: blanks skipped, an optional
// sign, integer digits, an optional "." with fraction digits, an optional
// exponent ("e" or "E", an optional sign, at least one digit); reading stops
// at the first character that does not fit.
struct NumberText {
  bool found = false;        // at least one digit was read
  bool negative = false;
  std::string sign;          // the sign as written: "", "-" or "+"
  // The number written out without exponent: the integer digits and the
  // fraction digits (either may be empty: ".5" has no integer digits).
  std::string integerDigits;
  std::string fractionDigits;
  // The exponent was too large to write the number out; `written` then
  // holds the number's text as it stands, exponent included.
  bool exponentTooLarge = false;
  std::string written;
  // Where the number ends in the text read.
  size_t end = 0;
};

NumberText ReadNumberText(std::string_view text);

// The number a text holds, without the blanks around it; a text that is not
// wholly one number (no digits, or anything but blanks after it: "12abc",
// "1 2", "1.2.3") raises NumberTextError, which names the text.
std::string_view WholeNumberText(std::string_view text);

// The number as a plain decimal text: "-" when negative, the integer digits
// ("0" when there are none), then "." and the fraction digits when there are
// any. A number whose exponent is too large keeps its written form.
std::string PlainNumberText(const NumberText& number);

// The number read as the C library's strtod reads a decimal text: 0.0 when
// the text has no number, an infinity beyond the double range.
double NumberTextToDouble(const NumberText& number);

}  // namespace orbenta::values_detail
