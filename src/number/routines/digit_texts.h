#pragma once

// Digit texts in base 16 and 2, and percentages, of the built-ins.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "extnum/ext_number.h"
#include "number/number_record.h"

namespace orbenta {
namespace routines {

// Digit texts in base 16 and 2. The number forms write the
// integer part of the magnitude; the double forms the magnitude of the
// floor. A value without digits (an infinity, a NaN) and a text with a
// character that is no digit of the base raise std::invalid_argument; an
// empty text reads as 0.
std::string NumberToHex(const XNumber& x);
std::string NumberToBin(const XNumber& x);
std::string DoubleToHex(double value);
std::string DoubleToBin(double value);
std::unique_ptr<XNumber> HexToNumber(std::string_view text);
std::unique_ptr<XNumber> BinToNumber(std::string_view text);
double HexToDouble(std::string_view text);
double BinToDouble(std::string_view text);
// x × 100, and a × b / 100.
std::unique_ptr<XNumber> NumberPercent(const XNumber& x);
std::unique_ptr<XNumber> NumberPercentOf(const XNumber& a, const XNumber& b);

}  // namespace routines
}  // namespace orbenta
