#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta {

// Decimal texts of machine numbers. None depends on the C locale.

std::string IntToAnsiText(int32_t value);

// The decimal int at the start of a text as C's atoi reads it: white space
// (" \t\n\v\f\r"), one optional sign, then the digits up to the first other
// character; 0 when no digit comes. A value beyond the int range is held at
// its nearer end.
int32_t LeadingInt(std::string_view text) noexcept;
// The same, or none for a value beyond the int range.
std::optional<int32_t> LeadingIntInRange(std::string_view text) noexcept;

// The number-text rule: a text of up to 9 characters whose exponent (after
// the one "E" or "e" it holds) is below 306 in magnitude reads as a double,
// the way C's strtod reads it; any other text, and a short one beyond the
// double range ("99999e305"), makes an extreme number. The double, or none.
std::optional<double> ShortNumberTextValue(std::string_view text);

bool IntToAnsiTextInto(int32_t value, std::string& buffer);
std::u16string IntToText(int32_t value);

// A double with 40 significant digits in the classic general form: fixed
// notation while the decimal exponent lies in -1..39, else d.ddd...e+NN /
// e-NN (at least two exponent digits); trailing zeros of the fraction and a
// point left without digits are dropped (1 gives "1", 0.5 gives "0.5", 0.1 its
// exact 40 digits, 0.0625 gives "6.25e-02"). Infinities are "1.#INF" and
// "-1.#INF", NaN "1.#QNAN", or "-1.#IND" when its sign bit is set.
std::string DoubleToAnsiText(double value);
std::u16string DoubleToText(double value);

// The shortest text that reads back to the same double: 0.01 gives "0.01",
// 1e-05 gives "1e-05", 7.648351650648621 gives itself. Infinities and NaN are
// written as DoubleToAnsiText writes them.
std::string ShortestDoubleAnsiText(double value);
std::u16string ShortestDoubleText(double value);

// The mantissa type whose E-notation ExpandExponentText writes out in full.
inline constexpr int32_t kMantissaNone = 1;

// Exponents beyond this many places are left in E-notation by ExpandExponentText.
inline constexpr int32_t kMaxExpandedExponent = 1000000;

// The plain decimal form of "mantissa E exponent" (E or e): 1.5E-2 gives 0.015,
// 12.5E-1 gives 1.25, 2E3 gives 2000, 3E0 gives 3. A text without exponent
// gives its mantissa. When mantissaType is not kMantissaNone the exponent is
// not applied: the mantissa is returned and the exponent text is handed back
// through `exponentText` (when not null). An exponent beyond
// kMaxExpandedExponent, or too large to read, leaves the text as it stands.
std::string ExpandExponentText(std::string_view text, std::string* exponentText, int32_t mantissaType);

}  // namespace orbenta
