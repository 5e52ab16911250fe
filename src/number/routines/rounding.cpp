// Round and RoundExt: rounding at a digit position, ties
// away from zero, for every kind of number.

#include "number/routines/rounding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "extnum/exponent_value.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"

namespace orbenta {
namespace {

using Digits = std::vector<int64_t>;

// Adds one unit at the last digit of `digits` (most significant first); a
// digit that reaches the base becomes 0 and carries on. Answers true when
// the carry ran past the first digit: the caller puts a new leading 1.
bool AddUnitAtEnd(Digits& digits, int64_t base) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (++digits[i] < base) return false;
    digits[i] = 0;
  }
  return true;
}

Digits DigitsOf(const DigitArray& array, uint64_t count) {
  Digits digits;
  const uint64_t n = std::min<uint64_t>(count, array.size());
  digits.reserve(n);
  for (uint64_t i = 0; i < n; ++i) digits.push_back(array[i].value);
  return digits;
}

template <typename Cells>
void StoreDigits(Cells& array, uint64_t& count, const Digits& digits) {
  array.assign(digits.begin(), digits.end());
  count = digits.size();
}

bool AllZero(const Digits& digits) {
  for (int64_t d : digits) {
    if (d != 0) return false;
  }
  return true;
}

// The stored fraction position that a value position n stands for: an
// exponent e moves every digit e places, so the value's n-th fraction digit is
// the stored digit n + e. Clamped to the int64 range.
int64_t StoredPosition(const ExtNumber& x, int32_t n) {
  const ExponentValue position = ExponentValue(n) + ExponentValue::ExponentOf(x);
  if (auto exact = position.ToInt64()) return *exact;
  return position.Sign() > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// ---- Doubles -------------------------------------------------------------------

// The shortest decimal text of a finite double as digits and the position of
// the point: value = 0.d1 d2 d3 ... × 10^point.
struct DecimalDigits {
  std::string digits;
  int64_t point = 0;
  bool negative = false;
};

DecimalDigits ShortestDecimal(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) throw std::runtime_error("Round: a double without a decimal text");
  const std::string text(buffer, end);
  DecimalDigits out;
  size_t i = 0;
  if (text[i] == '-') {
    out.negative = true;
    ++i;
  }
  const size_t e = text.find('e');
  for (; i < e; ++i) {
    if (text[i] != '.') out.digits += text[i];
  }
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  out.point = exponent + 1;
  return out;
}

// A double rounded to n fraction digits (integer places for n < 0) of its
// shortest decimal text, ties away from zero, so that 2.675 gives 2.68 as it
// reads.
double RoundDouble(double value, int32_t n) {
  if (!std::isfinite(value) || value == 0.0) return value;
  DecimalDigits d = ShortestDecimal(value);
  const int64_t keep = d.point + n;  // digits kept of `d.digits`
  if (keep >= static_cast<int64_t>(d.digits.size())) return value;
  if (keep < 0) return d.negative ? -0.0 : 0.0;
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  std::string kept = d.digits.substr(0, static_cast<size_t>(keep));
  int64_t point = d.point;
  if (up) {
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++point;
    } else {
      ++kept[i - 1];
    }
  }
  if (kept.empty()) return d.negative ? -0.0 : 0.0;
  const std::string text = (d.negative ? "-0." : "0.") + kept + "e" + std::to_string(point);
  double result = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

// ---- Integers and fractions -------------------------------------------------------

__int128 PowerOfTen(int32_t k) {
  __int128 p = 1;
  for (int32_t i = 0; i < k; ++i) p *= 10;
  return p;
}

// |value| rounded to 10^k, ties away from zero, with the sign put back.
__int128 RoundToPlaces(__int128 value, int32_t k) {
  const __int128 unit = PowerOfTen(k);
  const __int128 magnitude = value < 0 ? -value : value;
  const __int128 rounded = (magnitude + unit / 2) / unit * unit;
  return value < 0 ? -rounded : rounded;
}

bool FitsWidth(__int128 value, int32_t type) {
  switch (type) {
    case kIntTypeInt:
    case kIntTypeLong:
      return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    case kIntTypeUInt:
    case kIntTypeULong:
      return value >= 0 && value <= std::numeric_limits<uint32_t>::max();
    case kIntTypeInt64:
      return value >= std::numeric_limits<int64_t>::min() && value <= std::numeric_limits<int64_t>::max();
    case kIntTypeUInt64:
      return value >= 0 && value <= static_cast<__int128>(std::numeric_limits<uint64_t>::max());
    default:
      return false;
  }
}

void SetInteger(XNumber& number, __int128 value, int32_t type) {
  number.kind = __xnIntNumber;
  number.intType = type;
  switch (type) {
    case kIntTypeInt: number.iNumber = static_cast<int32_t>(value); break;
    case kIntTypeUInt: number.uiNumber = static_cast<uint32_t>(value); break;
    case kIntTypeLong: number.lNumber = static_cast<int32_t>(value); break;
    case kIntTypeULong: number.ulNumber = static_cast<uint32_t>(value); break;
    case kIntTypeInt64: number.i64Number = static_cast<int64_t>(value); break;
    case kIntTypeUInt64: number.ui64Number = static_cast<uint64_t>(value); break;
  }
}

// An integer keeps its value for n >= 0; n < 0 rounds it to 10^-n in its own
// width, or in 64 bits, or as a double when the rounded value needs more.
std::unique_ptr<XNumber> RoundInteger(const XNumber& x, int32_t n) {
  auto result = std::make_unique<XNumber>(x);
  if (n >= 0) return result;
  // Every 64-bit value is below half of 10^20: from 20 places on it rounds to 0.
  constexpr int64_t kZeroPlaces = 20;
  const int64_t places = -static_cast<int64_t>(n);
  const __int128 value = x.IntegerValue();
  const __int128 rounded = places >= kZeroPlaces ? 0 : RoundToPlaces(value, static_cast<int32_t>(places));
  if (FitsWidth(rounded, x.intType)) {
    SetInteger(*result, rounded, x.intType);
  } else if (FitsWidth(rounded, kIntTypeInt64)) {
    SetInteger(*result, rounded, kIntTypeInt64);
  } else {
    *result = static_cast<double>(rounded);
  }
  return result;
}

// A fraction rounded exactly while the denominator 10^n and the result fit
// the fraction's 32-bit parts; otherwise through its double.
std::unique_ptr<XNumber> RoundFraction(const XNumber& x, int32_t n) {
  auto result = std::make_unique<XNumber>(x);
  if (!x.fraction) throw std::bad_alloc();
  constexpr int32_t kMaxPlaces = 9;
  const IntFraction& f = *x.fraction;
  if (n > kMaxPlaces || n < -kMaxPlaces) {
    double value = 0.0;
    x.ToDouble(value);
    *result = RoundDouble(value, n);
    return result;
  }
  const __int128 den = f.denominator == 0 ? 1 : f.denominator;
  const __int128 magnitude = static_cast<__int128>(f.whole) * den + f.numerator;  // over den
  __int128 numerator = 0;  // of the rounded magnitude, over `scale`
  __int128 scale = 1;
  if (n >= 0) {
    scale = PowerOfTen(n);
    numerator = (2 * magnitude * scale + den) / (2 * den);
  } else {
    const __int128 unit = PowerOfTen(-n);
    numerator = (2 * magnitude + unit * den) / (2 * unit * den) * unit;
  }
  const __int128 whole = numerator / scale;
  __int128 rest = numerator % scale;
  __int128 below = rest == 0 ? 0 : scale;
  if (rest != 0) {
    const __int128 g = std::gcd(static_cast<int64_t>(rest), static_cast<int64_t>(below));
    rest /= g;
    below /= g;
  }
  if (whole > std::numeric_limits<int32_t>::max()) {
    double value = 0.0;
    x.ToDouble(value);
    *result = RoundDouble(value, n);
    return result;
  }
  IntFraction& r = *result->fraction;
  r.whole = static_cast<int32_t>(whole);
  r.numerator = static_cast<int32_t>(rest);
  r.denominator = static_cast<int32_t>(below);
  r.sign = numerator == 0 ? 0 : f.sign;
  return result;
}

}  // namespace

namespace routines {

std::unique_ptr<ExtNumber> RoundExt(XFuncLib& library, const ExtNumber* x, int32_t n) {
  if (!x) throw std::bad_alloc();
  const int64_t base = DigitBase(x->DigitCapacity);  // DigitBaseError for a code without a base
  const int64_t half = base / 2;
  const uint64_t integerCount = std::min<uint64_t>(x->LeftL(), x->Left().size());
  const uint64_t fractionCount = std::min<uint64_t>(x->rightL, x->right.size());
  const int64_t position = StoredPosition(*x, n);

  if ((position > 0 && static_cast<uint64_t>(position) >= fractionCount) || (position == 0 && fractionCount == 0)) {
    return library.numberOps->Copy(x);
  }

  auto result = library.numberOps->Copy(x);
  result->fraction.reset();  // the digits change: an exact fraction no longer matches them
  result->ownsFraction = 0;
  Digits integer = DigitsOf(x->Left(), integerCount);
  Digits fraction;

  if (position > 0) {
    // Keep `position` fraction digits; the fraction keeps its length, zero-filled.
    const auto kept = static_cast<size_t>(position);
    Digits all = integer;
    all.insert(all.end(), x->right.begin(), x->right.begin() + static_cast<std::ptrdiff_t>(kept));
    size_t integerSize = integer.size();
    if (x->right[kept].value >= half && AddUnitAtEnd(all, base)) {
      all.insert(all.begin(), 1);
      ++integerSize;
    }
    integer.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(integerSize));
    fraction.assign(all.begin() + static_cast<std::ptrdiff_t>(integerSize), all.end());
    fraction.resize(fractionCount, 0);
  } else if (position == 0) {
    if (x->right[0].value >= half && AddUnitAtEnd(integer, base)) integer.insert(integer.begin(), 1);
  } else {
    const uint64_t places = position == std::numeric_limits<int64_t>::min()
                                ? std::numeric_limits<uint64_t>::max()
                                : static_cast<uint64_t>(-position);
    if (places < integerCount) {
      const auto kept = static_cast<size_t>(integerCount - places);
      const bool up = integer[kept] >= half;
      integer.resize(kept);
      if (up && AddUnitAtEnd(integer, base)) integer.insert(integer.begin(), 1);
      integer.resize(integer.size() + static_cast<size_t>(places), 0);
    } else if (places == integerCount && integerCount > 0 && integer[0] >= half) {
      integer.assign(static_cast<size_t>(places) + 1, 0);
      integer[0] = 1;
    } else {
      integer.clear();
    }
  }

  uint64_t storedIntegerDigits = 0;
  StoreDigits(result->MutableLeft(), storedIntegerDigits, integer);
  result->SetLeftL(storedIntegerDigits);
  StoreDigits(result->right, result->rightL, fraction);
  if (AllZero(integer) && AllZero(fraction)) {
    result->sign = 0;
    result->MutableLeft().clear();
    result->SetLeftL(0);
    result->right.clear();
    result->rightL = 0;
  } else if (result->sign == 0) {
    result->sign = 1;
  }
  return result;
}

std::unique_ptr<XNumber> Round(XFuncLib& library, const XNumber& x, int32_t n) {
  switch (x.kind) {
    case __xnIntNumber:
      return RoundInteger(x, n);
    case __xnDoubleNumber: {
      auto result = std::make_unique<XNumber>();
      *result = RoundDouble(x.fNumber, n);
      return result;
    }
    case __xnIntFraction:
      return RoundFraction(x, n);
    case __xnExtNumber: {
      if (!x.xtNumber) throw std::bad_alloc();
      auto result = std::make_unique<XNumber>();
      *result = *RoundExt(library, x.xtNumber.get(), n);
      return result;
    }
    default:
      return std::make_unique<XNumber>(x);
  }
}

}  // namespace routines
}  // namespace orbenta
