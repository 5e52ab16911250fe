#include "kernel/power.h"

#include <bit>

namespace orbenta::kernel {

uint64_t PowerBitsBound(const Natural& b, uint64_t e) {
  const uint64_t bits = b.BitLength();
  if (bits == 0 || e == 0) return 1;
  uint64_t total = 0;
  if (__builtin_mul_overflow(bits, e, &total)) return UINT64_MAX;
  return total;
}

Natural Power(const Natural& b, uint64_t e) {
  Natural power;
  if (e == 0) {
    mpz_set_ui(power.get(), 1);
    return power;
  }
  if (b.IsZero()) return power;
  RequireBits(PowerBitsBound(b, e));
  // A power of two is a shift; GMP would square its way there.
  if (mpz_popcount(b.get()) == 1) {
    mpz_setbit(power.get(), static_cast<mp_bitcnt_t>(b.BitLength() - 1) * e);
    return power;
  }
  mpz_pow_ui(power.get(), b.get(), e);
  return power;
}

}  // namespace orbenta::kernel
