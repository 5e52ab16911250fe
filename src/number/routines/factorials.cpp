// Factorials and combinatorics on number-model values. Every product and
// quotient is a number-model operation, so integer results that overflow go on
// as doubles or extreme numbers as the overflow settings say.

#include "number/routines/factorials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "funclib/calculation_refused.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "extnum/operation_context.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "funclib/operation_frame.h"
#include "funclib/result_size.h"
#include "number/routines/whole_numbers.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/multiplication.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

// Levels of FactorialMultiply beyond this are refused: each level costs one
// product per term, and the values outgrow any memory long before.
constexpr int64_t kMaxFactorialLevels = 1 << 20;

using funclib_detail::OnKernels;

// ---- The rest of a product loop on the kernels ------------------------------------
//
// Once a loop's product is an extreme whole number, each of its further steps
// multiplies it by a whole number exactly; the kernels give all of them at
// once. The same products, so the same digits.

// The base code integers take when they become extreme numbers.
int32_t ConvertedBaseCode() { return RunningDigitCapacity(); }

// A positive extreme whole number without exponent part or exact fraction, in
// the base that converted integers take: the loop's products with it stay
// whole and exact.
bool ExactExtremeWhole(const XNumber& number) {
  if (number.kind != __xnExtNumber || !number.xtNumber) return false;
  const ExtNumber& x = *number.xtNumber;
  if (x.sign <= 0 || x.LeftL() == 0 || x.mantissaType != __mantissaNone || x.ownsFraction != 0) return false;
  for (uint64_t i = 0; i < x.rightL; ++i) {
    if (x.right[i].value != 0) return false;
  }
  return x.DigitCapacity == ConvertedBaseCode();
}

// Integers become extreme numbers without an exponent part unless the
// exponent setting asks for one (which cuts the products' digits).
bool IntegersConvertWithoutExponent() {
  const int32_t setting = OperationScope()->mantissaType;
  return setting != __mantissaNormal && setting != __mantissaExtreme;
}

// The value of a whole int, or of an extreme whole number, of at most 64 bits.
std::optional<uint64_t> WholeOf(const XNumber& number) {
  if (number.kind == __xnIntNumber) {
    const __int128 value = number.IntegerValue();
    if (value < 0 || value > static_cast<__int128>(std::numeric_limits<uint64_t>::max())) return std::nullopt;
    return static_cast<uint64_t>(value);
  }
  if (number.kind == __xnExtNumber && number.xtNumber) return funclib_detail::WholeValue(*number.xtNumber);
  return std::nullopt;
}

// Bits enough for the digits of a whole number.
uint64_t WholeBits(const ExtNumber& x) {
  return x.LeftL() * static_cast<uint64_t>(std::ceil(std::log2(static_cast<double>(DigitBase(x.DigitCapacity)))));
}

// Refuses a result of about `bits` bits that the memory could not hold.
void RefuseBeyondMemory(const char* what, double bits, bool atLeast = false) {
  funclib_detail::RefuseBitsBeyondMemory(what, bits, ConvertedBaseCode(), atLeast);
}

// A whole count as an exact extreme number, in the base integers take.
std::unique_ptr<XNumber> ExtremeWhole(uint64_t value) { return routines::WholeNumberOf(kernel::Natural(value), true); }

// log2 of the product of the terms of x, x − step, x − 2·step, … above 1:
// about log2(x!) / step. Only for refusing values far beyond any memory.
double DescendingBits(double x, double step) {
  if (!(x > 1.0) || !(step > 0.0)) return 0.0;
  const long double log2Factorial = std::lgamma(static_cast<long double>(x) + 1.0L) / std::numbers::ln2_v<long double>;
  return static_cast<double>(log2Factorial / static_cast<long double>(step));
}

// The last counter of the factorial loops for x: the first integer at or
// above x, 1 for x ≤ 1. None when it would not fit 62 bits (a NaN, or a value
// whose factorial no memory holds).
std::optional<uint64_t> CounterEnd(const XNumber& x) {
  double value = 0.0;
  x.ToDouble(value);
  if (std::isnan(value) || !(value < 0x1p62)) return std::nullopt;
  uint64_t n = value <= 1.0 ? 1 : static_cast<uint64_t>(std::ceil(value));
  // The double may be off by one for a long x: the loop's own test decides.
  while (n > 1 && !(*ExtremeWhole(n - 1) < x)) --n;
  while (*ExtremeWhole(n) < x) ++n;
  return n;
}

// Refuses the factorial of an x whose counter end is beyond 62 bits.
void RefuseFactorialOfHugeValue(const char* what, const XNumber& x) {
  double value = 0.0;
  x.ToDouble(value);
  if (value > 1.0) RefuseBeyondMemory(what, std::isfinite(value) ? DescendingBits(value, 1.0) : HUGE_VAL);
}

std::vector<kernel::Natural> Naturals(kernel::Natural n) {
  std::vector<kernel::Natural> naturals;
  naturals.push_back(std::move(n));
  return naturals;
}

// A whole task of the kernels (funclib/kernel_tasks.h) on small counts.
funclib_detail::KernelTask WholeTask(funclib_detail::KernelTaskKind kind, std::vector<uint64_t> numbers,
                                     std::vector<kernel::Natural> naturals = {}) {
  funclib_detail::KernelTask task;
  task.kind = kind;
  task.numbers = std::move(numbers);
  task.naturals = std::move(naturals);
  return task;
}

// product × rest (the whole task `rest`), through the number model's product
// as the loop's steps. False when the run was stopped before rest was ready.
bool MultiplyByKernelRest(XNumber& product, uint64_t resultDigits, funclib_detail::KernelTask rest) {
  const int32_t baseCode = ConvertedBaseCode();
  rest.baseCode = baseCode;
  rest.digitsOut = true;
  std::optional<funclib_detail::KernelTaskAnswer> digits = funclib_detail::RunKernelTask(
      resultDigits >= funclib_detail::kKernelHelperDigits ? &FuncLib() : nullptr, resultDigits, std::move(rest));
  if (!digits) return false;
  XNumber factor;
  factor.kind = __xnExtNumber;
  factor.xtNumber = funclib_detail::ScaledNumber(std::move(digits->digits.at(0)), 0, 1, baseCode);
  product *= factor;
  return true;
}

// The factorial loop once its product P is an extreme whole number and its
// counter is c: the rest multiplies P by c + 1, ..., N, N being the first
// integer above c that is not below x; that is P × N! / c!. False when the
// loop is to go on by itself.
bool FactorialRestOnKernels(XNumber& product, const XNumber& counter, const XNumber& x) {
  if (!ExactExtremeWhole(product) || !IntegersConvertWithoutExponent() || counter.kind != __xnIntNumber) return false;
  const std::optional<uint64_t> c = WholeOf(counter);
  if (!c || !(counter < x)) return false;
  double last = 0.0;
  x.ToDouble(last);
  last = std::ceil(last);
  if (!(last < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
    // Far beyond what any memory holds; the estimate need not be exact.
    const long double n = std::isfinite(last) ? static_cast<long double>(last) : 1e300L;
    const long double bits = n * (std::log2(n) - 1.4426950408889634L);
    RefuseBeyondMemory("The factorial", static_cast<double>(bits));
    return false;  // memory beyond 2^31! exists: the loop goes on
  }
  // The first counter value the loop ends at, found with the loop's own test.
  uint64_t n = std::max<uint64_t>(*c + 1, static_cast<uint64_t>(std::max(0.0, last)));
  while (n > *c + 1 && !(*NewIntNumber(static_cast<int32_t>(n - 1)) < x)) --n;
  while (*NewIntNumber(static_cast<int32_t>(n)) < x) ++n;
  if (RunStopRequested()) return true;
  const uint64_t bits = WholeBits(*product.xtNumber) + kernel::FactorialBitsBound(n);
  RefuseBeyondMemory("The factorial", static_cast<double>(bits));
  if (!OnKernels()) return false;
  MultiplyByKernelRest(product, funclib_detail::DigitsForBits(bits, ConvertedBaseCode()),
                       WholeTask(funclib_detail::KernelTaskKind::kFactorialQuotient, {n, *c}));
  return true;
}

// The descending loop once its product P is an extreme whole number and its
// next term is the whole number t: the rest multiplies P by t, t − s, t − 2s,
// … down to the last term above 1 (a term 1 adds nothing). False when the
// loop is to go on by itself.
bool DescendingRestOnKernels(XNumber& product, const XNumber& term, const XNumber& step) {
  if (!ExactExtremeWhole(product)) return false;
  if (term.kind == __xnIntNumber ? !IntegersConvertWithoutExponent() : !ExactExtremeWhole(term)) return false;
  const std::optional<uint64_t> t = WholeOf(term);
  const std::optional<uint64_t> s = WholeOf(step);
  if (!t || !s || *t < 2 || *s < 1 || (step.kind == __xnIntNumber && !IntegersConvertWithoutExponent())) {
    return false;
  }
  const uint64_t bits = WholeBits(*product.xtNumber) + kernel::FactorialBitsBound(*t) / *s + 66;
  RefuseBeyondMemory("The multifactorial", static_cast<double>(bits));
  if (!OnKernels()) return false;
  MultiplyByKernelRest(product, funclib_detail::DigitsForBits(bits, ConvertedBaseCode()),
                       WholeTask(funclib_detail::KernelTaskKind::kMultiFactorial, {*t, *s}));
  return true;
}

// x · (x − step) · (x − 2·step) · … while the next term is above 1, at least
// one term. A term that the step does not lower would repeat for ever.
std::unique_ptr<XNumber> DescendingProduct(const XNumber& x, XNumber& step) {
  // Terms beyond 62 bits: a product no memory holds, refused before the
  // loop starts on it.
  double top = 0.0;
  double stride = 0.0;
  x.ToDouble(top);
  step.ToDouble(stride);
  if (top >= 0x1p62 && stride > 0.0) {
    RefuseBeyondMemory("The multifactorial", std::isfinite(top) ? DescendingBits(top, stride) : HUGE_VAL);
  }
  auto product = NewIntNumber(1);
  XNumber term(x);
  for (;;) {
    if (DescendingRestOnKernels(*product, term, step)) break;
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

// log2(1! · 2! · … · n!), from the asymptotic form of the Barnes G function,
// ln G(z + 1) = z²/2 · ln z − 3z²/4 + z/2 · ln 2π − ln z / 12 + ζ'(−1) + O(1/z²),
// with z = n + 1: far below a bit off for the n it is used for.
double SuperFactorialBits(double n) {
  const long double z = static_cast<long double>(n) + 1.0L;
  constexpr long double kZetaPrimeAtMinusOne = -0.1654211437004509292L;
  const long double lnTwoPi = std::log(2 * std::numbers::pi_v<long double>);
  const long double lnG =
      z * z / 2 * std::log(z) - 0.75L * z * z + z / 2 * lnTwoPi - std::log(z) / 12 + kZetaPrimeAtMinusOne;
  return static_cast<double>(lnG / std::numbers::ln2_v<long double>);
}

// Refuses the product x · T(1) · … · T(n) of FactorialMultiply before it is
// started when the memory could not hold it (levels 0 is the superfactorial,
// T(i) = i!). The superfactorial's bits come from their closed form; above
// it, they are summed in logarithms as the loop would build the product,
// term by term, until every term is in or the sum is beyond the kernels
// (then the count told is a lower bound).
void RefuseFactorialProductBeyondMemory(const char* what, const XNumber& x, int64_t levels) {
  constexpr double kSummedTerms = 1'000'000;  // beyond, the closed form
  double value = 0.0;
  x.ToDouble(value);
  if (!(value > 1.0)) return;
  const double passes = std::ceil(value);
  if (levels == 0 && passes > kSummedTerms) {
    RefuseBeyondMemory(what, std::log2(value) + SuperFactorialBits(passes));
    return;
  }
  const auto beyondKernels = static_cast<double>(kernel::kMaxBits);
  double bits = std::log2(value);
  double factorialBits = 0.0;
  std::vector<double> running(static_cast<size_t>(levels), 0.0);
  for (double i = 1.0; i <= passes && bits <= beyondKernels; i += 1.0) {
    const double iBits = std::log2(i);
    factorialBits += iBits;
    double term = factorialBits;
    for (double& below : running) {
      below += term;
      term = iBits + below;
    }
    bits += term;
  }
  RefuseBeyondMemory(what, bits, bits > beyondKernels);
}

// The counts of combinatorics on the kernels take ints and extreme whole
// numbers; doubles keep the loops of the number model, which answer doubles.
std::optional<kernel::Natural> WholeCount(const XNumber& x) {
  if (x.kind == __xnDoubleNumber) return std::nullopt;
  return routines::NonNegativeWhole(x);
}

bool IsExtreme(const XNumber& x) { return x.kind == __xnExtNumber; }

// A whole answer of at most `bits` bits made on the kernels by the whole
// task `count`: refused up front when the memory could not hold it, on a
// helper thread or in the kernel process when it is long; an extreme number
// when `extreme` is set, as an operation on extreme numbers gives. Zero when
// the run was stopped first.
std::unique_ptr<XNumber> WholeAnswerOnKernels(const char* what, uint64_t bits, bool extreme,
                                              funclib_detail::KernelTask count) {
  RefuseBeyondMemory(what, static_cast<double>(bits));
  const uint64_t digits = funclib_detail::DigitsForBits(bits, ConvertedBaseCode());
  std::optional<funclib_detail::KernelTaskAnswer> value = funclib_detail::RunKernelTask(
      digits >= funclib_detail::kKernelHelperDigits ? &FuncLib() : nullptr, digits, std::move(count));
  if (!value) return NewIntNumber(0);
  return routines::WholeNumberOf(std::move(value->naturals.at(0)), extreme);
}

// A double count at or beyond 2^62: the factorial loops of the number model
// would be refused before their first step, so its count is made on the
// kernels from the double's whole value.
bool BeyondFactorialLoops(const XNumber& n) {
  if (n.kind != __xnDoubleNumber) return false;
  double value = 0.0;
  n.ToDouble(value);
  return value >= 0x1p62;
}

// A count on the kernels: a whole int or extreme number, and a whole double
// where the loops cannot take it.
std::optional<kernel::Natural> KernelCount(const XNumber& x, bool doublesToo) {
  if (x.kind == __xnDoubleNumber && doublesToo) return routines::NonNegativeWhole(x);
  return WholeCount(x);
}

// The count of combinatorics `count` of the arguments n and k: an extreme
// number when one of them is; a double when n is a double and the count is
// within the doubles' range; else as an integer result is.
std::unique_ptr<XNumber> CountAnswerOnKernels(const char* what, uint64_t bits, const XNumber& n, const XNumber& k,
                                              funclib_detail::KernelTask count) {
  const bool extreme = IsExtreme(n) || IsExtreme(k);
  const bool toDouble = !extreme && n.kind == __xnDoubleNumber;
  // Exact first, so that the double is the nearest one.
  std::unique_ptr<XNumber> answer = WholeAnswerOnKernels(what, bits, extreme || toDouble, std::move(count));
  if (!toDouble) return answer;
  double value = 0.0;
  answer->ToDouble(value);
  if (!std::isfinite(value)) return answer;
  auto number = std::make_unique<XNumber>();
  XNumber::AssignNumber(number.get(), &value, kArgDouble, false);
  return number;
}

// n! as an exact extreme number: on the kernels, or as the library's
// factorial of extreme numbers on the digit loops.
std::unique_ptr<XNumber> ExtremeFactorial(uint64_t n) {
  if (OnKernels()) {
    return WholeAnswerOnKernels("The factorial", kernel::FactorialBitsBound(n), true,
                                WholeTask(funclib_detail::KernelTaskKind::kFactorial, {n}));
  }
  const std::unique_ptr<XNumber> count = ExtremeWhole(n);
  std::unique_ptr<ExtNumber> factorial = ExtFactorial(FuncLib(), *count->xtNumber);
  if (!factorial) return NewIntNumber(0);
  auto number = std::make_unique<XNumber>();
  number->kind = __xnExtNumber;
  number->xtNumber = std::move(factorial);
  return number;
}

// The superfactorial loop once its product P is an extreme whole number and
// its counter is c: the rest multiplies P by (c + 1)!, …, n!, n being the
// loop's last counter; that is P × sf(n) / sf(c). False when the loop is to
// go on by itself.
bool SuperFactorialRestOnKernels(XNumber& product, const XNumber& counter, const XNumber& x) {
  if (!OnKernels() || !ExactExtremeWhole(product) || counter.kind != __xnIntNumber) return false;
  if (!IsExtreme(x) && !IntegersConvertWithoutExponent()) return false;
  const std::optional<uint64_t> c = WholeOf(counter);
  const std::optional<uint64_t> n = CounterEnd(x);
  if (!c || !n || !(counter < x) || *n <= *c) return false;
  const double bits = static_cast<double>(WholeBits(*product.xtNumber)) + SuperFactorialBits(static_cast<double>(*n)) + 66;
  RefuseBeyondMemory("The superfactorial", bits);
  MultiplyByKernelRest(product, funclib_detail::DigitsForBits(static_cast<uint64_t>(bits), ConvertedBaseCode()),
                       WholeTask(funclib_detail::KernelTaskKind::kSuperFactorialQuotient, {*n, *c}));
  return true;
}

}  // namespace

namespace routines {

std::unique_ptr<XNumber> Factorial(const XNumber& x) {
  // An extreme number gets the exact factorial, an extreme number, whatever
  // the overflow settings say of integers.
  if (IsExtreme(x)) {
    if (const std::optional<uint64_t> n = CounterEnd(x)) return ExtremeFactorial(*n);
    RefuseFactorialOfHugeValue("The factorial", x);
  }
  auto product = NewIntNumber(1);
  if (x == 0) return product;
  XNumber counter;
  // At least one pass: values below 1 give 1, a non-integer the factorial of
  // the next integer.
  do {
    XNumber::Step(counter, 1);
    *product *= counter;
    if (FactorialRestOnKernels(*product, counter, x)) break;
  } while (counter < x);
  return product;
}

double FactorialDouble(double x) {
  if (std::isnan(x)) return x;
  // Counting in doubles: a value past the int range still counts up to the
  // infinity, which comes after 171 factors.
  const double last = std::trunc(x);
  double product = 1.0;
  for (double factor = 2.0; factor <= last && std::isfinite(product); factor += 1.0) product *= factor;
  return product;
}

std::unique_ptr<XNumber> DoubleFactorial(const XNumber& x) {
  // 0!! is the empty product.
  if (x == 0) return NewIntNumber(1);
  return DescendingProduct(x, *NewIntNumber(2));
}

std::unique_ptr<XNumber> MultiFactorial(const XNumber& x, const XNumber& k) {
  if (!(k > 0)) {
    if (RunStopRequested()) return NewIntNumber(1);
    throw CalculationRefused("The step of a multifactorial must be above 0");
  }
  XNumber step(k);
  return DescendingProduct(x, step);
}

std::unique_ptr<XNumber> SuperFactorial(const XNumber& x) {
  RefuseFactorialProductBeyondMemory("The superfactorial", x, 0);
  auto product = std::make_unique<XNumber>(x);
  XNumber i;
  XNumber factorial;  // i!, built up as i grows
  factorial = 1;
  // The factorials of an extreme number's loop are exact extreme numbers.
  if (IsExtreme(x)) factorial = *ExtremeWhole(1);
  while (i < x) {
    if (SuperFactorialRestOnKernels(*product, i, x)) break;
    XNumber::Step(i, 1);
    factorial *= i;
    *product *= factorial;
  }
  return product;
}

// The terms T(i) for i = 1, 2, … are computed level by level without
// recursion: at the base level T0(i) = i!, and each level above it gives
// T(i) = i · T'(1) · … · T'(i) from the level below (a running product).
std::unique_ptr<XNumber> FactorialMultiply(const XNumber& x, const XNumber& k) {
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
  RefuseFactorialProductBeyondMemory("The factorial product", x, levels);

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

std::unique_ptr<XNumber> Multinomial(XFuncLib& library, const NumberList& list) {
  const auto m = static_cast<int32_t>(list.size());
  if (m == 0) return NewIntNumber(0);
  if (m == 1) return NewIntNumber(1);
  OperationFrame frame(library.threads, kOperationMultinomial);
  frame.SetTotal(m);

  XNumber sum(*list[1]);
  for (int32_t i = 2; i < m; ++i) sum += *list[i];
  if (!(*list[0] == sum)) return NewIntNumber(0);

  // Whole parts: the coefficient itself, without the factorials around it.
  if (OnKernels()) {
    std::vector<uint64_t> parts;
    uint64_t n = 0;
    bool extreme = false;
    for (int32_t i = 0; i < m; ++i) {
      extreme = extreme || IsExtreme(*list[i]);
      if (i == 0) continue;
      const std::optional<kernel::Natural> part = WholeCount(*list[i]);
      if (!part || !part->FitsUInt64() || __builtin_add_overflow(n, part->ToUInt64(), &n)) break;
      parts.push_back(part->ToUInt64());
    }
    if (parts.size() == static_cast<size_t>(m - 1)) {
      // log2 of n! / (k1! · k2! · …), from the factorials' bounds (each a
      // little above the true length, by at most 66 bits).
      long double bits = static_cast<long double>(kernel::FactorialBitsBound(n));
      for (const uint64_t part : parts) bits -= static_cast<long double>(kernel::FactorialBitsBound(part)) - 66.0L;
      RefuseBeyondMemory("The multinomial coefficient", static_cast<double>(std::max(bits, 0.0L)) + 66);
      const auto bound = static_cast<uint64_t>(std::max(bits, 0.0L)) + 66;
      return WholeAnswerOnKernels("The multinomial coefficient", bound, extreme,
                                  WholeTask(funclib_detail::KernelTaskKind::kMultinomial, std::move(parts)));
    }
  }

  std::unique_ptr<XNumber> numerator = Factorial(*list[0]);
  auto divisor = NewIntNumber(1);
  for (int32_t i = 1; i < m; ++i) {
    *divisor *= *Factorial(*list[i]);
    frame.SetProgress(i);
  }
  return TakeAnswer(*numerator, *numerator / *divisor);
}

std::unique_ptr<XNumber> CountCombinations(XFuncLib& library, const XNumber& n, const XNumber& k) {
  // No way to choose more items than there are.
  if (k > n) return NewIntNumber(0);
  // Whole counts: the binomial coefficient itself, without whole factorials.
  if (OnKernels()) {
    const bool beyondLoops = BeyondFactorialLoops(n);
    std::optional<kernel::Natural> items = KernelCount(n, beyondLoops);
    const std::optional<kernel::Natural> taken = KernelCount(k, beyondLoops);
    if (items && taken) {
      // n over k is n over n − k: the smaller of the two is multiplied out.
      kernel::Natural rest;
      mpz_sub(rest.get(), items->get(), taken->get());
      std::optional<uint64_t> chosen;
      if (taken->FitsUInt64()) chosen = taken->ToUInt64();
      if (rest.FitsUInt64() && (!chosen || rest.ToUInt64() < *chosen)) chosen = rest.ToUInt64();
      if (chosen) {
        const uint64_t bits = kernel::BinomialBitsBound(*items, *chosen);
        return CountAnswerOnKernels("The number of combinations", bits, n, k,
                                    WholeTask(funclib_detail::KernelTaskKind::kBinomial, {*chosen},
                                              Naturals(std::move(*items))));
      }
    }
  }
  std::unique_ptr<XNumber> numerator = Factorial(n);
  XNumber rest(n);
  XNumber taken(k);
  rest -= taken;
  std::unique_ptr<XNumber> divisor = Factorial(rest);
  *divisor *= *Factorial(k);
  return TakeAnswer(*numerator, *numerator / *divisor);
}

std::unique_ptr<XNumber> Arrangements(XFuncLib& library, const XNumber& n, const XNumber& k) {
  if (n < k) return NewIntNumber(0);
  // Whole counts: n · (n − 1) · … · (n − k + 1), without whole factorials.
  if (OnKernels()) {
    const bool beyondLoops = BeyondFactorialLoops(n);
    std::optional<kernel::Natural> items = KernelCount(n, beyondLoops);
    const std::optional<kernel::Natural> taken = KernelCount(k, beyondLoops);
    if (items && taken && taken->FitsUInt64()) {
      const uint64_t chosen = taken->ToUInt64();
      const uint64_t bits = kernel::FallingFactorialBitsBound(*items, chosen);  // before items moves away
      return CountAnswerOnKernels(
          "The number of arrangements", bits, n, k,
          WholeTask(funclib_detail::KernelTaskKind::kFallingFactorial, {chosen}, Naturals(std::move(*items))));
    }
  }
  std::unique_ptr<XNumber> numerator = Factorial(n);
  XNumber rest(n);
  XNumber taken(k);
  rest -= taken;
  return TakeAnswer(*numerator, *numerator / *Factorial(rest));
}

double ArrangementsDouble(double n, double k) {
  if (n <= k) return 0.0;
  return FactorialDouble(n) / FactorialDouble(n - k);
}

double CombinationsDouble(double a, double b) {
  return FactorialDouble(a) / (FactorialDouble(a - b) * FactorialDouble(b));
}

}  // namespace routines
}  // namespace orbenta
