// Greatest common divisors.

#include "funclib/xfunclib.h"

namespace orbenta {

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

}  // namespace orbenta
