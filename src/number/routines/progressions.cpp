// Terms and sums of arithmetic and geometric progressions. Each step of the
// number-model forms is one operation in the order written, so a quotient or a
// power of integers becomes a double; the double forms work on the items' doubles.

#include "number/routines/progressions.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "extnum/ext_number_operation.h"
#include "funclib/calculation_refused.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

namespace {

enum ProgressionMode : int32_t { kProgressionTerm = 0, kProgressionSum = 1 };

// 0 for an empty list, 1 for one number; null when the formula can be used.
std::unique_ptr<XNumber> ShortListValue(const NumberList& list) {
  if (list.size() >= 3) return nullptr;
  if (list.size() == 2) throw CalculationRefused("A progression needs three numbers");
  return NewIntNumber(static_cast<int32_t>(list.size()));
}

// The first three items' doubles; false with `value` set for shorter lists.
bool ReadTerms(const ExtNumberOperation& ops, const ExtNumberList& list, double (&t)[3], double& value) {
  if (list.size() < 3) {
    if (list.size() == 2) throw CalculationRefused("A progression needs three numbers");
    value = static_cast<double>(list.size());
    return false;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (!IsValidPointer(list[i].get())) throw std::bad_alloc();
    t[i] = ops.ToDouble(list[i].get());
  }
  return true;
}

}  // namespace

namespace routines {

std::unique_ptr<XNumber> ArithmeticProgression(const NumberList& list, int32_t mode) {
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

std::unique_ptr<XNumber> GeometricProgression(const NumberList& list, int32_t mode) {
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

double ArithmeticProgressionDouble(XFuncLib& library, const ExtNumberList& list, int32_t mode) {
  double t[3];
  double value = 0.0;
  if (!ReadTerms(*library.numberOps, list, t, value)) return value;
  if (mode == kProgressionTerm) return t[0] + t[1] * (t[2] - 1);
  return (t[0] + t[1]) * t[2] / 2;
}

double GeometricProgressionDouble(XFuncLib& library, const ExtNumberList& list, int32_t mode) {
  double t[3];
  double value = 0.0;
  if (!ReadTerms(*library.numberOps, list, t, value)) return value;
  if (mode == kProgressionTerm) return t[0] * std::pow(t[1], t[2] - 1);
  return (t[1] * t[2] - t[0]) / (t[2] - 1);
}

double StepDownProduct(double x) {
  double product = 1.0;
  // Once the product is infinite (or NaN) it stays so; a huge x that the step
  // no longer lowers would otherwise be counted down for ever.
  do {
    x -= 2;
    product *= x;
  } while (x > 3 && std::isfinite(product));
  return product;
}

double TetrationDouble(double x, int32_t n) {
  double tower = 1.0;
  for (int32_t level = 0; level < n; ++level) {
    const double next = std::pow(x, tower);
    // A tower that no longer changes (1, infinity, a fixed point) is final.
    if (next == tower) break;
    tower = next;
  }
  return tower;
}

}  // namespace routines
}  // namespace orbenta
