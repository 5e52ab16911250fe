/*
 * Turns doubles into label text and works out how many fraction digits a label needs. StepDecimals
 * reads the count off a grid step, and GridDecimals starts from it and adds digits until
 * DecimalText writes neighbouring lines differently. ResolutionDecimals derives a count from the
 * size of a unit instead. A negative count stands for a place left of the point, and no state is
 * kept between calls.
 */
#include "graph/axis_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "runtime/number_text.h"

namespace orbenta::graph {
namespace {

// Significant digits a step is shown with.
constexpr int kStepSignificantDigits = 3;
// Digits a double's value can be trusted with.
constexpr int kMaxSignificantDigits = 15;
// A grid's labels take at most this many more digits than their step shows.
constexpr int32_t kMaxExtraGridDecimals = 3;

// Widens char by char, which is right only for ASCII such as std::to_chars writes.
std::u16string Widened(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Drops trailing zeros of a fraction and a point left without digits.
void TrimFraction(std::string& mantissa) {
  // Without a point the zeros belong to the value: 100 must not become 1.
  if (mantissa.find('.') == std::string::npos) return;
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
}

// "-0", "-0.0" and the like are 0.
bool AllZero(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '.' || c == '-'; });
}

}  // namespace

int32_t StepDecimals(double step) {
  step = std::fabs(step);
  if (!std::isfinite(step) || step == 0.0) return 0;
  char buffer[32];
  const auto converted =
      std::to_chars(buffer, buffer + sizeof(buffer), step, std::chars_format::scientific, kStepSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<size_t>(converted.ptr - buffer));
  const size_t mark = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, mark)) {
    if (c != '.') digits.push_back(c);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::string_view exponentText = text.substr(mark + 1);
  // std::from_chars takes a minus sign but no plus: "+03" would leave the exponent at 0.
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  // 1234 is written 1.23e+03, so 3 digits - 1 - 3 = -1; 0.0625 is 6.25e-02 and gives 3 - 1 + 2 =
  // 4.
  return static_cast<int32_t>(digits.size()) - 1 - exponent;
}

int32_t ResolutionDecimals(double unit) {
  unit = std::fabs(unit);
  if (!std::isfinite(unit) || unit == 0.0) return 0;
  int32_t decimals = static_cast<int32_t>(std::ceil(-std::log10(unit)));
  // log10 may land a hair beside a power of ten.
  while (decimals > 0 && std::pow(10.0, -(decimals - 1)) <= unit) --decimals;
  while (std::pow(10.0, -decimals) > unit) ++decimals;
  return decimals;
}

int32_t GridDecimals(double step, int64_t first, int64_t last) {
  const int32_t base = StepDecimals(step);
  for (int32_t decimals = base; decimals < base + kMaxExtraGridDecimals; ++decimals) {
    bool apart = true;
    std::u16string previous = DecimalText(static_cast<double>(first) * step, decimals);
    // With `first` at or past `last` there is no pair to compare, and the step's own digits are
    // returned.
    for (int64_t n = first + 1; apart && n <= last; ++n) {
      std::u16string text = DecimalText(static_cast<double>(n) * step, decimals);
      apart = text != previous;
      previous = std::move(text);
    }
    if (apart) return decimals;
  }
  return base + kMaxExtraGridDecimals;
}

std::u16string DecimalText(double value, int32_t decimals) {
  if (!std::isfinite(value)) return DoubleToText(value);
  char buffer[512];
  if (std::fabs(value) < kMaxFixedMagnitude && decimals <= kMaxFixedDecimals) {
    // Digits left of the point are never rounded away: a label names its grid line.
    const auto converted =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, std::max(decimals, 0));
    std::string text(buffer, converted.ptr);
    TrimFraction(text);
    // -0.001 at two decimals is written -0.00 and trimmed to -0; the sign goes here.
    if (AllZero(text)) return u"0";
    return Widened(text);
  }
  // log10 of 0 is minus infinity, which no int can hold.
  if (value == 0.0) return u"0";
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // 2.5e15 with decimals -14 gives 15 - 14 + 1 = 2 digits, so 2.5e+15. A value smaller than the
  // last place still shows one digit.
  const int significant = std::clamp(exponent + decimals + 1, 1, kMaxSignificantDigits);
  const auto converted =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, significant - 1);
  const std::string_view text(buffer, static_cast<size_t>(converted.ptr - buffer));
  const size_t mark = text.find('e');
  // Trimmed apart from the exponent, whose zeros count: e+20 must not become e+2.
  std::string mantissa(text.substr(0, mark));
  TrimFraction(mantissa);
  return Widened(mantissa + std::string(text.substr(mark)));
}

}  // namespace orbenta::graph
