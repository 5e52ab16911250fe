#include "runtime/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace orbenta {
namespace {

constexpr int kSignificantDigits = 40;

// The classic general form switches to E-notation below this decimal exponent
// and above kSignificantDigits - 1.
constexpr int kLowestFixedExponent = -1;

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void StripTrailingFractionZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
  }
}

// The sign and the digits of a leading decimal int; the magnitude stops
// growing once it lies beyond the int range, so it never overflows.
struct LeadingDigits {
  bool negative = false;
  int64_t magnitude = 0;
};

constexpr int64_t kMagnitudeCap = int64_t{std::numeric_limits<int32_t>::max()} + 2;

LeadingDigits ReadLeadingDigits(std::string_view text) noexcept {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  LeadingDigits read;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) read.negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    read.magnitude = std::min(read.magnitude * 10 + (text[i] - '0'), kMagnitudeCap);
  }
  return read;
}

int64_t SignedValue(const LeadingDigits& read) noexcept { return read.negative ? -read.magnitude : read.magnitude; }

}  // namespace

int32_t LeadingInt(std::string_view text) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(SignedValue(ReadLeadingDigits(text)),
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::optional<int32_t> LeadingIntInRange(std::string_view text) noexcept {
  const int64_t value = SignedValue(ReadLeadingDigits(text));
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

namespace {

// The number-text rule: texts up to this long whose exponent lies below the
// limit are read as doubles; all others become extreme numbers.
constexpr size_t kShortNumberText = 9;
constexpr int64_t kShortNumberExponentLimit = 306;

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The exponent of a number text: when exactly one of "E" and "e" occurs, the
// magnitude of the int after its first occurrence; otherwise 0.
int64_t TextExponent(std::string_view text) {
  const size_t upper = text.find('E');
  const size_t lower = text.find('e');
  if ((upper == std::string_view::npos) == (lower == std::string_view::npos)) return 0;
  const size_t at = upper != std::string_view::npos ? upper : lower;
  const int64_t exponent = LeadingInt(text.substr(at + 1));
  return exponent < 0 ? -exponent : exponent;
}

// The text read as a double the way the C library's strtod reads it (blanks,
// a sign, digits, point, exponent; it stops at the first character that does
// not fit; no number gives 0.0), independent of the locale. Nullopt when the
// value lies beyond the double range.
std::optional<double> ReadLeadingDouble(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // One sign only: the reader below would take a second "-" as its own.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
  double value = 0.0;
  const auto read = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large does not read at all.
    const auto digits = text.substr(i);
    const size_t e = digits.find_first_of("eE");
    const bool tinyExponent = e != std::string_view::npos && LeadingInt(digits.substr(e + 1)) < 0;
    if (!tinyExponent) return std::nullopt;
    value = 0.0;
  } else if (read.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> ShortNumberTextValue(std::string_view text) {
  if (text.size() > kShortNumberText || TextExponent(text) >= kShortNumberExponentLimit) return std::nullopt;
  // A short text beyond the double range ("99999e305") is kept exactly.
  return ReadLeadingDouble(text);
}

std::string IntToAnsiText(int32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

bool IntToAnsiTextInto(int32_t value, std::string& buffer) {
  buffer = IntToAnsiText(value);
  return true;
}

std::u16string IntToText(int32_t value) { return Widen(IntToAnsiText(value)); }

std::string DoubleToAnsiText(double value) {
  if (std::isnan(value)) {
    return std::signbit(value) ? "-1.#IND" : "1.#QNAN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-1.#INF" : "1.#INF";
  }
  // 40 correctly rounded significant digits: d.ddd...e±XX
  char buffer[64];
  const auto converted =
      std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific,
                    kSignificantDigits - 1);
  const std::string_view scientific(buffer, static_cast<size_t>(converted.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string digits;
  digits.reserve(kSignificantDigits);
  for (char c : scientific.substr(0, e)) {
    if (c != '.') {
      digits.push_back(c);
    }
  }
  int exponent = 0;
  std::string_view exponentText = scientific.substr(e + 1);
  if (!exponentText.empty() && exponentText.front() == '+') {
    exponentText.remove_prefix(1);
  }
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  std::string text = std::signbit(value) ? "-" : "";
  if (value == 0.0) {
    return text + "0";
  }
  if (exponent < kLowestFixedExponent || exponent > kSignificantDigits - 1) {
    std::string fraction = digits.substr(1);
    StripTrailingFractionZeros(fraction);
    text += digits[0];
    if (!fraction.empty()) {
      text += '.';
      text += fraction;
    }
    text += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) {
      text += '0';
    }
    text += std::to_string(magnitude);
    return text;
  }
  std::string integer;
  std::string fraction;
  if (exponent < 0) {
    integer = "0";
    fraction = digits;  // exponent -1: every digit lies right of the point
  } else {
    integer = digits.substr(0, static_cast<size_t>(exponent) + 1);
    fraction = digits.substr(static_cast<size_t>(exponent) + 1);
  }
  StripTrailingFractionZeros(fraction);
  text += integer;
  if (!fraction.empty()) {
    text += '.';
    text += fraction;
  }
  return text;
}

std::u16string DoubleToText(double value) { return Widen(DoubleToAnsiText(value)); }

std::string ShortestDoubleAnsiText(double value) {
  if (!std::isfinite(value)) return DoubleToAnsiText(value);
  char buffer[64];
  const auto converted = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, converted.ptr);
}

std::u16string ShortestDoubleText(double value) { return Widen(ShortestDoubleAnsiText(value)); }

std::string ExpandExponentText(std::string_view text, std::string* exponentText, int32_t mantissaType) {
  const size_t mark = text.find_first_of("Ee");
  if (mark == std::string_view::npos) {
    return std::string(text);
  }
  std::string mantissa(text.substr(0, mark));
  std::string exponentPart;
  for (char c : text.substr(mark + 1)) {
    if (c != 'E' && c != 'e') {
      exponentPart.push_back(c);
    }
  }
  if (exponentPart.empty()) {
    return mantissa;
  }
  if (mantissaType != kMantissaNone) {
    if (exponentText != nullptr) {
      *exponentText = std::move(exponentPart);
    }
    return mantissa;
  }
  const std::optional<int32_t> parsed = LeadingIntInRange(exponentPart);
  if (!parsed || std::llabs(*parsed) > kMaxExpandedExponent) {
    return std::string(text);  // writing it out would take gigabytes: keep the E-notation
  }
  const int64_t exponent = *parsed;
  if (exponent == 0) {
    return mantissa;
  }
  std::string_view rest = mantissa;
  std::string sign;
  if (!rest.empty() && rest.front() == '-') {
    sign = "-";
    rest.remove_prefix(1);
  }
  const size_t point = rest.find('.');
  const std::string_view integer = rest.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  std::string result = sign;
  if (exponent > 0) {
    const auto places = static_cast<size_t>(exponent);
    result += integer;
    if (fraction.size() > places) {
      result += fraction.substr(0, places);
      result += '.';
      result += fraction.substr(places);
    } else {
      result += fraction;
      result.append(places - fraction.size(), '0');
    }
    return result;
  }
  const auto places = static_cast<size_t>(-exponent);
  if (places >= integer.size()) {
    result += "0.";
    result.append(places - integer.size(), '0');
    result += integer;
    result += fraction;
  } else {
    result += integer.substr(0, integer.size() - places);
    result += '.';
    result += integer.substr(integer.size() - places);
    result += fraction;
  }
  return result;
}

}  // namespace orbenta
