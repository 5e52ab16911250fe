/*
 * Powers of naturals, refused by a cheap bound before the real work, with zero exponents and zero
 * bases settled first. Both routes turn factors of two into shifts: Power only when b is itself a
 * power of two, PowerInSteps for any even b.
 */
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

Natural PowerInSteps(const Natural& b, uint64_t e, const PowerStep& afterStep) {
  if (e == 0) return Natural(1);
  if (b.IsZero()) return Natural();
  RequireBits(PowerBitsBound(b, e));
  const mp_bitcnt_t twos = mpz_scan1(b.get(), 0);
  Natural odd;
  mpz_tdiv_q_2exp(odd.get(), b.get(), twos);
  Natural power(odd);
  // A power of two leaves 1 here, so afterStep is not called for it.
  if (mpz_cmp_ui(odd.get(), 1) != 0) {
    const int top = std::bit_width(e) - 1;
    // For 12^5, odd is 3 and e is 101 in binary: 3, then 9, then 81 × 3 = 243, in two steps; the
    // final shift by 2 × 5 gives 248832.
    for (int bit = top - 1; bit >= 0; --bit) {
      mpz_mul(power.get(), power.get(), power.get());
      if (((e >> bit) & 1) != 0) mpz_mul(power.get(), power.get(), odd.get());
      afterStep(static_cast<uint64_t>(top - bit), static_cast<uint64_t>(top));
    }
  }
  if (twos != 0) mpz_mul_2exp(power.get(), power.get(), twos * e);
  return power;
}

}  // namespace orbenta::kernel
