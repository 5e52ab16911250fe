// Factorials and combinatorics on number-model values. Every product and
// quotient is a number-model operation, so integer results that overflow go on
// as doubles or extreme numbers as the overflow settings say.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "funclib/calculation_refused.h"
#include "funclib/number_results.h"
#include "funclib/operation_frame.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

// Levels of FactorialMultiply beyond this are refused: each level costs one
// product per term, and the values outgrow any memory long before.
constexpr int64_t kMaxFactorialLevels = 1 << 20;

// x · (x − step) · (x − 2·step) · … while the next term is above 1, at least
// one term. A term that the step does not lower would repeat for ever.
std::unique_ptr<XNumber> DescendingProduct(const XNumber& x, XNumber& step) {
  auto product = NewIntNumber(1);
  XNumber term(x);
  for (;;) {
    *product *= term;
    const XNumber previous(term);
    term -= step;
    if (RunStopRequested() || !(term > 1)) break;
    if (!(term < previous)) {
      throw CalculationRefused("The terms of the factorial do not decrease: the step is too small for the value");
    }
  }
  return product;
}

}  // namespace

std::unique_ptr<XNumber> XFuncLib::Factorial(const XNumber& x) {
  auto product = NewIntNumber(1);
  if (x == 0) return product;
  XNumber counter;
  // At least one pass: values below 1 give 1, a non-integer the factorial of
  // the next integer.
  do {
    XNumber::Step(counter, 1);
    *product *= counter;
  } while (counter < x);
  return product;
}

double XFuncLib::FactorialDouble(double x) {
  if (std::isnan(x)) return x;
  // Counting in doubles: a value past the int range still counts up to the
  // infinity, which comes after 171 factors.
  const double last = std::trunc(x);
  double product = 1.0;
  for (double factor = 2.0; factor <= last && std::isfinite(product); factor += 1.0) product *= factor;
  return product;
}

std::unique_ptr<ExtNumber> XFuncLib::ExtFactorial(const ExtNumber& x) {
  std::unique_ptr<ExtNumber> product = numberOps->Copy(&ExtOne());
  if (numberOps->IsZero(&x)) return product;
  std::unique_ptr<ExtNumber> counter = numberOps->Copy(&ExtZero());
  do {
    numberOps->Increment(counter.get());
    std::unique_ptr<ExtNumber> next = Multiplication(product.get(), counter.get(), OpFlagNone);
    if (!next) break;  // the run was stopped: the product so far
    product = std::move(next);
  } while (!RunStopRequested() && numberOps->Compare(counter.get(), &x) == kExtLess);
  return product;
}

std::unique_ptr<XNumber> XFuncLib::DoubleFactorial(const XNumber& x) {
  // 0!! is the empty product.
  if (x == 0) return NewIntNumber(1);
  return DescendingProduct(x, *NewIntNumber(2));
}

std::unique_ptr<XNumber> XFuncLib::MultiFactorial(const XNumber& x, const XNumber& k) {
  if (!(k > 0)) {
    if (RunStopRequested()) return NewIntNumber(1);
    throw CalculationRefused("The step of a multifactorial must be above 0");
  }
  XNumber step(k);
  return DescendingProduct(x, step);
}

std::unique_ptr<XNumber> XFuncLib::SuperFactorial(const XNumber& x) {
  auto product = std::make_unique<XNumber>(x);
  XNumber i;
  XNumber factorial;  // i!, built up as i grows
  factorial = 1;
  while (i < x) {
    XNumber::Step(i, 1);
    factorial *= i;
    *product *= factorial;
  }
  return product;
}

// The terms T(i) for i = 1, 2, … are computed level by level without
// recursion: at the base level T0(i) = i!, and each level above it gives
// T(i) = i · T'(1) · … · T'(i) from the level below (a running product).
std::unique_ptr<XNumber> XFuncLib::FactorialMultiply(const XNumber& x, const XNumber& k) {
  double kValue = 0.0;
  k.ToDouble(kValue);
  // The levels of k − 1, k − 2, … that are above 1 recurse; the first one at
  // or below 1 takes the factorial.
  int64_t levels = 0;
  if (!std::isfinite(kValue)) throw CalculationRefused("The level of a factorial product must be a finite number");
  if (kValue - 1.0 > 1.0) {
    const double count = std::ceil(kValue - 2.0);
    if (count > static_cast<double>(kMaxFactorialLevels)) {
      throw CalculationRefused("The level of a factorial product is too large");
    }
    levels = static_cast<int64_t>(count);
  }

  auto product = std::make_unique<XNumber>(x);
  XNumber i;
  XNumber factorial;
  factorial = 1;
  // running[l]: the product of the terms of level l for 1 … i.
  std::vector<XNumber> running(static_cast<size_t>(levels));
  for (XNumber& r : running) r = 1;
  while (i < x) {
    XNumber::Step(i, 1);
    factorial *= i;
    XNumber term(factorial);
    for (XNumber& below : running) {
      below *= term;
      term = i;
      term *= below;
    }
    *product *= term;
  }
  return product;
}

std::unique_ptr<XNumber> XFuncLib::Multinomial(const NumberList& list) {
  const auto m = static_cast<int32_t>(list.size());
  if (m == 0) return NewIntNumber(0);
  if (m == 1) return NewIntNumber(1);
  OperationFrame frame(*this, kOperationMultinomial);
  frame.SetTotal(m);

  XNumber sum(*list[1]);
  for (int32_t i = 2; i < m; ++i) sum += *list[i];
  if (!(*list[0] == sum)) return NewIntNumber(0);

  std::unique_ptr<XNumber> numerator = Factorial(*list[0]);
  auto divisor = NewIntNumber(1);
  for (int32_t i = 1; i < m; ++i) {
    *divisor *= *Factorial(*list[i]);
    frame.SetProgress(i);
  }
  return TakeAnswer(*numerator, *numerator / *divisor);
}

std::unique_ptr<XNumber> XFuncLib::CountCombinations(const XNumber& n, const XNumber& k) {
  // No way to choose more items than there are.
  if (k > n) return NewIntNumber(0);
  std::unique_ptr<XNumber> numerator = Factorial(n);
  XNumber rest(n);
  XNumber taken(k);
  rest -= taken;
  std::unique_ptr<XNumber> divisor = Factorial(rest);
  *divisor *= *Factorial(k);
  return TakeAnswer(*numerator, *numerator / *divisor);
}

std::unique_ptr<XNumber> XFuncLib::Arrangements(const XNumber& n, const XNumber& k) {
  if (n < k) return NewIntNumber(0);
  std::unique_ptr<XNumber> numerator = Factorial(n);
  XNumber rest(n);
  XNumber taken(k);
  rest -= taken;
  return TakeAnswer(*numerator, *numerator / *Factorial(rest));
}

double XFuncLib::ArrangementsDouble(double n, double k) {
  if (n <= k) return 0.0;
  return FactorialDouble(n) / FactorialDouble(n - k);
}

double XFuncLib::CombinationsDouble(double a, double b) {
  return FactorialDouble(a) / (FactorialDouble(a - b) * FactorialDouble(b));
}

}  // namespace orbenta
