// Terms and sums of arithmetic and geometric progressions. Each step is one
// number-model operation in the order written, so a quotient or a power of
// integers becomes a double.

#include <cstdint>
#include <memory>

#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/builtins/calculation_refused.h"
#include "script/builtins/number_results.h"

namespace orbenta {

namespace {

enum ProgressionMode : int32_t { kProgressionTerm = 0, kProgressionSum = 1 };

// 0 for an empty list, 1 for one number; null when the formula can be used.
std::unique_ptr<XNumber> ShortListValue(const NumberList& list) {
  if (list.size() >= 3) return nullptr;
  if (list.size() == 2) throw CalculationRefused("A progression needs three numbers");
  return NewIntNumber(static_cast<int32_t>(list.size()));
}

}  // namespace

std::unique_ptr<XNumber> XFuncLib::ArithmeticProgression(const NumberList& list, int32_t mode) {
  if (auto value = ShortListValue(list)) return value;
  XNumber t0(*list[0]);
  XNumber t1(*list[1]);
  XNumber t2(*list[2]);
  if (mode == kProgressionTerm) {
    // t1 · (t2 − 1) + t0
    auto r = std::make_unique<XNumber>(t2);
    *r -= 1;
    *r *= t1;
    *r += t0;
    return r;
  }
  // (t0 + t1) · t2 / 2
  XNumber r(t0);
  r += t1;
  r *= t2;
  XNumber two;
  XNumber::AssignNumber(&two, "2", kArgText, false);
  return TakeAnswer(r, r / two);
}

std::unique_ptr<XNumber> XFuncLib::GeometricProgression(const NumberList& list, int32_t mode) {
  if (auto value = ShortListValue(list)) return value;
  XNumber t0(*list[0]);
  XNumber t1(*list[1]);
  XNumber t2(*list[2]);
  if (mode == kProgressionTerm) {
    // t1 ^ (t2 − 1) · t0
    XNumber exponent(t2);
    exponent -= 1;
    XNumber power(t1);
    std::unique_ptr<XNumber> r = TakeAnswer(power, power ^ exponent);
    if (r->marked != 0) return r;
    return TakeAnswer(*r, *r * t0);
  }
  // (t1 − t0) / (t2 − 1)
  XNumber divisor(t2);
  divisor -= 1;
  XNumber r(t1);
  r -= t0;
  return TakeAnswer(r, r / divisor);
}

}  // namespace orbenta
