// CompareNumbers and CompareNumberDigits: three-way comparisons of two
// numbers of any kinds, whole or at a number of fraction digits.

#include <cmath>
#include <limits>
#include <memory>

#include "extnum/exponent_value.h"
#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"

namespace orbenta {
namespace {

constexpr uint8_t kCodeLess = kExtLess;
constexpr uint8_t kCodeEqual = kExtEqual;
constexpr uint8_t kCodeGreater = kExtGreater;

uint8_t CompareIntegers(const XNumber& a, const XNumber& b) {
  const __int128 x = a.IntegerValue();
  const __int128 y = b.IntegerValue();
  if (x < y) return kCodeLess;
  return x == y ? kCodeEqual : kCodeGreater;
}

// A NaN orders nothing: the answer is "less".
uint8_t CompareDoubles(double x, double y) {
  if (y > x) return kCodeLess;
  if (x == y) return kCodeEqual;
  return x > y ? kCodeGreater : kCodeLess;
}

double ComparisonAsDouble(const XNumber& x) {
  double value = 0.0;
  x.ToDouble(value);
  return value;
}

std::unique_ptr<ExtNumber> AsExtreme(const XNumber& x) {
  auto number = std::make_unique<ExtNumber>();
  x.ToExtNumber(*number);
  return number;
}

// Cuts the number toward zero after its n-th fraction digit (n > 0). An
// exponent moves the digits, so the cut falls on the stored fraction digit
// n + exponent; a cut before the point clears the integer digits after it.
void CutAfterFractionDigit(const ExtNumberOperation& ops, ExtNumber& number, int32_t n) {
  const ExponentValue stored = ExponentValue(n) + ExponentValue::ExponentOf(number);
  const std::optional<int64_t> position = stored.ToInt64();
  if (!position || *position >= static_cast<int64_t>(number.rightL)) return;
  if (*position > 0) {
    ops.TruncateFraction(&number, static_cast<uint64_t>(*position));
    return;
  }
  number.rightL = 0;
  const uint64_t cleared = static_cast<uint64_t>(-*position);
  const uint64_t integerCount = std::min<uint64_t>(number.LeftL(), number.Left().size());
  for (uint64_t i = cleared >= integerCount ? 0 : integerCount - cleared; i < integerCount; ++i) {
    number.MutableLeft()[i] = 0;
  }
}

}  // namespace

uint8_t CompareNumbers(const XFuncLib& library, const XNumber& a, const XNumber& b) {
  if (a.kind == __xnExtNumber || b.kind == __xnExtNumber) {
    const auto x = AsExtreme(a);
    const auto y = AsExtreme(b);
    return library.numberOps->Compare(x.get(), y.get());
  }
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber) return CompareIntegers(a, b);
  return CompareDoubles(ComparisonAsDouble(a), ComparisonAsDouble(b));
}

uint8_t CompareNumberDigits(const XFuncLib& library, const XNumber& a, const XNumber& b, int32_t n) {
  if (a.kind == __xnExtNumber || b.kind == __xnExtNumber) {
    const auto x = AsExtreme(a);
    const auto y = AsExtreme(b);
    if (n > 0) {
      CutAfterFractionDigit(*library.numberOps, *x, n);
      CutAfterFractionDigit(*library.numberOps, *y, n);
    }
    return library.numberOps->Compare(x.get(), y.get());
  }
  if (a.kind == __xnIntNumber && b.kind == __xnIntNumber) return CompareIntegers(a, b);
  const double scale = std::pow(10.0, n);
  const double x = std::floor(ComparisonAsDouble(a) * scale) / scale;
  const double y = std::floor(ComparisonAsDouble(b) * scale) / scale;
  return CompareDoubles(x, y);
}

}  // namespace orbenta
