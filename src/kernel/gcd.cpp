/*
 * GMP wrappers returning fresh results; only the multiple can outgrow both inputs, so only it is
 * checked against the size limit.
 */
#include "kernel/gcd.h"

namespace orbenta::kernel {

Natural Gcd(const Natural& a, const Natural& b) {
  Natural divisor;
  mpz_gcd(divisor.get(), a.get(), b.get());
  return divisor;
}

Natural Lcm(const Natural& a, const Natural& b) {
  RequireBits(a.BitLength() + b.BitLength());
  Natural multiple;
  mpz_lcm(multiple.get(), a.get(), b.get());
  return multiple;
}

}  // namespace orbenta::kernel
