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

// A whole number (no exponent part, exact fraction or non-zero fraction
// digit), its digits read as a natural.
std::optional<kernel::Natural> WholeNatural(const ExtNumber& number) {
  if (number.mantissaType != __mantissaNone || MarkedExactFraction(number)) return std::nullopt;
  const DigitView view = NormalDigits(number);
  if (!view.fraction.empty()) return std::nullopt;
  return NaturalOfDigits(view.integer, number.DigitCapacity);
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::ExtGcd(const ExtNumber* a, const ExtNumber* b) {
  const ExtNumberOperation& ops = *numberOps;
  auto x = ops.Copy(&RequireOperand(a));
  auto y = ops.Copy(&RequireOperand(b));
  if (KernelRoadOn() && x->sign > 0 && y->sign > 0 && x->DigitCapacity == y->DigitCapacity) {
    std::optional<kernel::Natural> nx = WholeNatural(*x);
    std::optional<kernel::Natural> ny = WholeNatural(*y);
    if (nx && ny && !nx->IsZero() && !ny->IsZero()) {
      // Euclid's loop ends with one of the two zero and the other the gcd: the
      // untouched copy of an operand that divides the other, else a remainder.
      const int32_t baseCode = x->DigitCapacity;
      const uint64_t digits = x->leftL + y->leftL;
      std::optional<kernel::Natural> gcd = RunKernelWork(
          digits >= kKernelHelperDigits ? this : nullptr, digits,
          [p = std::move(*nx), q = std::move(*ny)](KernelSteps& steps) {
            kernel::Natural g = kernel::Gcd(p, q);
            steps.Done(1);
            return g;
          });
      if (!gcd) return nullptr;
      auto zero = NewResult(baseCode);
      zero->sign = 0;
      if (*gcd == *WholeNatural(*x)) return Summation(x.get(), zero.get(), OpFlagNone);
      if (*gcd == *WholeNatural(*y)) return Summation(zero.get(), y.get(), OpFlagNone);
      const auto remainder = IntegerNumber(*gcd, baseCode);
      return Summation(remainder.get(), zero.get(), OpFlagNone);
    }
  }
  // Each pass replaces the larger by its remainder by the other (the second
  // when they are equal), so it ends with one of them zero.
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
