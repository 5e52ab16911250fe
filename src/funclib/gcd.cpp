// Greatest common divisors, of machine ints and of extreme integers, by
// Euclid's rule.

#include "funclib/operation_support.h"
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

std::unique_ptr<ExtNumber> XFuncLib::ExtGcd(const ExtNumber* a, const ExtNumber* b) {
  const ExtNumberOperation& ops = *numberOps;
  auto x = ops.Copy(&RequireOperand(a));
  auto y = ops.Copy(&RequireOperand(b));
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
