// Digit texts in base 16 and base 2: numbers and doubles written as digits,
// digit texts read back, and the two percentage helpers.

#include "number/routines/digit_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "number/number_record.h"
#include "runtime/run_control.h"

namespace orbenta {
namespace {

constexpr char kDigitCharacters[] = "0123456789ABCDEF";

// The value of one digit character in the base, or -1 when it is none.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

std::vector<int> DigitValues(std::string_view text, int base) {
  std::vector<int> digits;
  digits.reserve(text.size());
  for (char c : text) {
    const int d = DigitValue(c, base);
    if (d < 0) {
      throw std::invalid_argument("\"" + std::string(text) + "\" is not a number in base " + std::to_string(base));
    }
    digits.push_back(d);
  }
  return digits;
}

// |floor(value)| in base 2^bitsPerDigit, exact for every finite double.
std::string DoubleDigits(double value, int bitsPerDigit) {
  if (!std::isfinite(value)) throw std::invalid_argument("an infinite or undefined value has no digits");
  const double magnitude = std::fabs(std::floor(value));
  // magnitude = mantissa × 2^exponent with a 53-bit integer mantissa.
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  constexpr int kMantissaBits = 53;
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, kMantissaBits));
  exponent -= kMantissaBits;
  if (exponent < 0) {
    mantissa >>= std::min(-exponent, 63);
    exponent = 0;
  }
  // Bits, least significant first: `exponent` zeros, then the mantissa.
  std::vector<int> bits(static_cast<size_t>(exponent), 0);
  for (; mantissa != 0; mantissa >>= 1) bits.push_back(static_cast<int>(mantissa & 1));
  std::string text;
  for (size_t i = 0; i < bits.size(); i += static_cast<size_t>(bitsPerDigit)) {
    int digit = 0;
    for (int b = bitsPerDigit - 1; b >= 0; --b) {
      const size_t at = i + static_cast<size_t>(b);
      digit = digit * 2 + (at < bits.size() ? bits[at] : 0);
    }
    text += kDigitCharacters[digit];
  }
  if (text.empty()) text = "0";
  std::reverse(text.begin(), text.end());
  return text;
}

std::string MagnitudeDigits(unsigned __int128 magnitude, int base) {
  std::string text;
  do {
    text += kDigitCharacters[static_cast<int>(magnitude % static_cast<unsigned>(base))];
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude > 0);
  std::reverse(text.begin(), text.end());
  return text;
}

// The integer part of |x| in the base, most significant digit first; 0 gives
// "0". Machine values are written exactly; an extreme number by repeated
// division in the number model.
std::string NumberDigits(const XNumber& x, int base) {
  const int bitsPerDigit = base == 16 ? 4 : 1;
  switch (x.kind) {
    case __xnIntNumber: {
      const __int128 value = x.IntegerValue();
      return MagnitudeDigits(static_cast<unsigned __int128>(value < 0 ? -value : value), base);
    }
    case __xnDoubleNumber:
      if (!std::isfinite(x.fNumber)) throw std::invalid_argument("an infinite or undefined value has no digits");
      return DoubleDigits(std::trunc(std::fabs(x.fNumber)), bitsPerDigit);
    case __xnIntFraction:
      if (!x.fraction) throw std::bad_alloc();
      return MagnitudeDigits(static_cast<uint32_t>(x.fraction->whole), base);
    default:
      break;
  }
  XNumber rest(x);
  if (rest < 0) rest.Negate();
  rest.Truncate(false);
  std::string text;
  do {
    XNumber digit(*(rest % base));
    int32_t value = 0;
    digit.ToInt(value);
    if (value < 0 || value >= base) throw std::logic_error("a remainder outside the digit range");
    text += kDigitCharacters[value];
    rest /= base;
    rest.Truncate(false);
  } while (rest > 0 && !RunStopRequested());
  std::reverse(text.begin(), text.end());
  return text;
}

double DigitsToDouble(std::string_view text, int base) {
  double value = 0.0;
  for (int d : DigitValues(text, base)) value = value * base + d;
  return value;
}

// Read by Horner's rule in the number model, which widens to 64 bits and on
// to the overflow kinds, so long texts keep every digit where the settings
// allow it.
std::unique_ptr<XNumber> DigitsToNumber(std::string_view text, int base) {
  const std::vector<int> digits = DigitValues(text, base);
  auto value = std::make_unique<XNumber>();
  for (int d : digits) {
    *value *= base;
    *value += d;
  }
  return value;
}

}  // namespace

namespace routines {

std::string NumberToHex(const XNumber& x) { return NumberDigits(x, 16); }
std::string NumberToBin(const XNumber& x) { return NumberDigits(x, 2); }
std::string DoubleToHex(double value) { return DoubleDigits(value, 4); }
std::string DoubleToBin(double value) { return DoubleDigits(value, 1); }
std::unique_ptr<XNumber> HexToNumber(std::string_view text) { return DigitsToNumber(text, 16); }
std::unique_ptr<XNumber> BinToNumber(std::string_view text) { return DigitsToNumber(text, 2); }
double HexToDouble(std::string_view text) { return DigitsToDouble(text, 16); }
double BinToDouble(std::string_view text) { return DigitsToDouble(text, 2); }

std::unique_ptr<XNumber> NumberPercent(const XNumber& x) {
  XNumber value(x);
  return std::make_unique<XNumber>(*(value * 100));
}

std::unique_ptr<XNumber> NumberPercentOf(const XNumber& a, const XNumber& b) {
  XNumber left(a);
  XNumber right(b);
  auto product = std::make_unique<XNumber>(*(left * right));
  *product /= 100;
  return product;
}

}  // namespace routines
}  // namespace orbenta
