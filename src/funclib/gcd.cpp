// Greatest common divisors, of machine ints and of extreme integers, by
// Euclid's rule.

#include <optional>

#include "funclib/kernel_road.h"
#include "funclib/operation_support.h"
#include "kernel/gcd.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using namespace funclib_detail;

int32_t XFuncLib::IntGcd(int32_t a, int32_t b) {
  while (a > 0 && b > 0) {
    if (b < a) {
      a %= b;
    } else {
      b %= a;
    }
  }
  // Wrapping sum: with negative arguments the plain sum comes back, which two
  // extreme ints would overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

namespace {

// The digits of a whole number (no exponent part, exact fraction or non-zero
// fraction digit), without leading zeros.
std::optional<DigitArray> WholeDigits(const ExtNumber& number) {
  if (number.mantissaType != __mantissaNone || MarkedExactFraction(number)) return std::nullopt;
  const DigitView view = NormalDigits(number);
  if (!view.fraction.empty()) return std::nullopt;
  return DigitArray(view.integer.begin(), view.integer.end());
}

// What Euclid's loop ends with: the gcd is the first operand, the second, or
// another number (its digits).
struct GcdFound {
  int which = 2;
  DigitArray digits;
};

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::ExtGcd(const ExtNumber* a, const ExtNumber* b) {
  const ExtNumberOperation& ops = *numberOps;
  auto x = ops.Copy(&RequireOperand(a));
  auto y = ops.Copy(&RequireOperand(b));
  if (KernelRoadOn() && x->sign > 0 && y->sign > 0 && x->DigitCapacity == y->DigitCapacity) {
    std::optional<DigitArray> dx = WholeDigits(*x);
    std::optional<DigitArray> dy = WholeDigits(*y);
    if (dx && dy && !dx->empty() && !dy->empty()) {
      // Euclid's loop ends with one of the two zero and the other the gcd: the
      // untouched copy of an operand that divides the other, else a remainder.
      const int32_t baseCode = x->DigitCapacity;
      const uint64_t digits = dx->size() + dy->size();
      std::optional<GcdFound> found = RunKernelWork(
          digits >= kKernelHelperDigits ? this : nullptr, digits,
          [p = std::move(*dx), q = std::move(*dy), baseCode](KernelSteps& steps) {
            const kernel::Natural first = NaturalOfDigits(p, baseCode);
            const kernel::Natural second = NaturalOfDigits(q, baseCode);
            const kernel::Natural g = kernel::Gcd(first, second);
            steps.Done(1);
            GcdFound gcd;
            if (g == first) {
              gcd.which = 0;
            } else if (g == second) {
              gcd.which = 1;
            } else {
              gcd.digits = DigitsOfNatural(g, baseCode);
            }
            return gcd;
          });
      if (!found) return nullptr;
      auto zero = NewResult(baseCode);
      zero->sign = 0;
      if (found->which == 0) return Summation(x.get(), zero.get(), OpFlagNone);
      if (found->which == 1) return Summation(zero.get(), y.get(), OpFlagNone);
      const auto remainder = ScaledNumber(std::move(found->digits), 0, 1, baseCode);
      return Summation(remainder.get(), zero.get(), OpFlagNone);
    }
  }
  while (ops.Compare(x.get(), nullptr) == kExtGreater && ops.Compare(y.get(), nullptr) == kExtGreater) {
    if (ops.Compare(x.get(), y.get()) == kExtGreater) {
      x = Mod(x.get(), y.get(), OpFlagNone);
      if (!x) return nullptr;
    } else {
      y = Mod(y.get(), x.get(), OpFlagNone);
      if (!y) return nullptr;
    }
  }
  return Summation(x.get(), y.get(), OpFlagNone);
}

}  // namespace orbenta
