// Means, greatest common divisor and least common multiple of number-model
// values.

#include <cmath>
#include <cstdint>
#include <memory>

#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/builtins/calculation_refused.h"
#include "script/builtins/number_results.h"
#include "script/interp/script_library.h"

namespace orbenta {

namespace {

// |x| by the number model's product, so that the smallest int widens instead
// of wrapping.
void MakeMagnitude(XNumber& x) {
  if (!(x < 0)) return;
  x *= *NewIntNumber(-1);
}

bool IsFinite(const XNumber& x) {
  if (x.kind != __xnDoubleNumber) return true;
  return std::isfinite(x.fNumber);
}

// Whether x leaves no remainder by 1, by the number model's remainder.
bool IsWholeNumber(XNumber& x) {
  const XNumber* remainder = x % *NewIntNumber(1);
  return remainder != nullptr && remainder->marked == 0 && *remainder == 0;
}

}  // namespace

std::unique_ptr<XNumber> XFuncLib::Mean(const NumberList& list) {
  const auto count = static_cast<int32_t>(list.size());
  if (count == 0) return NewIntNumber(0);
  const std::unique_ptr<XNumber> sum = SumAll(list);
  if (!sum) return nullptr;
  // An integer sum by the integer count follows the number model's division.
  return TakeAnswer(*sum, *sum / count);
}

std::unique_ptr<XNumber> XFuncLib::GeometricMean(const NumberList& list) {
  const auto count = static_cast<int32_t>(list.size());
  if (count == 0) return NewIntNumber(0);
  auto product = NewIntNumber(1);
  for (const auto& item : list) *product *= *item;
  const std::unique_ptr<XNumber> degree = NewIntNumber(count);
  return NumberRadical(*product, *degree, 0);
}

std::unique_ptr<XNumber> XFuncLib::Gcd(const XNumber& a, const XNumber& b) {
  XNumber x(a);
  XNumber y(b);
  MakeMagnitude(x);
  MakeMagnitude(y);
  while (x > 0 && y > 0) {
    // A remainder that is not below its divisor means the operation failed
    // (the number model has reported why); going on would repeat for ever.
    if (x > y) {
      x %= y;
      if (!(x < y) && !ScriptStopRequested()) throw CalculationRefused("The remainder of a division failed");
    } else {
      y %= x;
      if (!(y < x) && !ScriptStopRequested()) throw CalculationRefused("The remainder of a division failed");
    }
  }
  auto result = std::make_unique<XNumber>(x);
  *result += y;
  return result;
}

std::unique_ptr<XNumber> XFuncLib::Lcm(const NumberList& list) {
  if (list.empty()) return NewIntNumber(0);
  for (const auto& item : list) {
    // No candidate is a multiple of 0, of an infinity or of a NaN.
    if (*item == 0) throw CalculationRefused("The least common multiple of a list holding 0 does not exist");
    if (!IsFinite(*item)) throw CalculationRefused("The least common multiple needs finite numbers");
    // The search tries whole candidates, which a fraction like 0.3 held in
    // binary never divides.
    XNumber copy(*item);
    if (!IsWholeNumber(copy) && !ScriptStopRequested()) throw CalculationRefused("The least common multiple needs whole numbers");
  }
  auto result = NewIntNumber(1);
  XNumber candidate;
  while (!ScriptStopRequested()) {
    XNumber::Step(candidate, 1);
    bool multipleOfAll = true;
    for (const auto& item : list) {
      XNumber* remainder = candidate % *item;
      if (remainder == nullptr || remainder->marked != 0) {
        throw CalculationRefused("The remainder of a division failed");
      }
      if (!(*remainder == 0)) {
        multipleOfAll = false;
        break;
      }
    }
    if (multipleOfAll) {
      *result = candidate;
      break;
    }
  }
  return result;
}

}  // namespace orbenta
