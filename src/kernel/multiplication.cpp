/*
 * Products and powers whose size is bounded before GMP starts on them. Multiply is the common
 * route: MultiplyByBasePower and Product fall back on it, so each partial product passes its own
 * size check. Bases that are powers of two skip multiplication and become bit positions or shifts.
 */
#include "kernel/multiplication.h"

#include <bit>
#include <cmath>

#include "kernel/thresholds.h"

namespace orbenta::kernel {

namespace {

// Bits of base^count, rounded up; saturates far above what any kernel takes.
uint64_t PowerBits(uint64_t base, uint64_t count) {
  // Base 10, count 3: 9.97 rounds up to 10, plus 1 gives 11, while 1000 needs 10. The saturation
  // below keeps the cast defined, since a double past 64 bits has no uint64_t value.
  const double bits = std::ceil(std::log2(static_cast<double>(base)) * static_cast<double>(count)) + 1;
  return bits >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(bits);
}

}  // namespace

Natural Multiply(const Natural& a, const Natural& b) {
  RequireBits(a.BitLength() + b.BitLength());
  Natural product;
  mpz_mul(product.get(), a.get(), b.get());
  return product;
}

Natural Square(const Natural& a) {
  RequireBits(2 * a.BitLength());
  Natural square;
  mpz_mul(square.get(), a.get(), a.get());
  return square;
}

Natural BasePower(uint64_t base, uint64_t count) {
  Natural power;
  if (base == 0) {
    mpz_set_ui(power.get(), count == 0 ? 1 : 0);
    return power;
  }
  RequireBits(PowerBits(base, count));
  if (std::has_single_bit(base)) {
    // 8^5 sets bit 3 × 5 = 15; base 1 sets bit 0, which is the value 1.
    mpz_setbit(power.get(), static_cast<mp_bitcnt_t>(std::countr_zero(base)) * count);
  } else {
    mpz_ui_pow_ui(power.get(), base, count);
  }
  return power;
}

Natural MultiplyByBasePower(const Natural& a, uint64_t base, uint64_t count) {
  if (a.IsZero() || count == 0) return a;
  if (std::has_single_bit(base)) {
    const uint64_t shift = static_cast<uint64_t>(std::countr_zero(base)) * count;
    RequireBits(a.BitLength() + shift);
    Natural moved;
    mpz_mul_2exp(moved.get(), a.get(), shift);
    return moved;
  }
  return Multiply(a, BasePower(base, count));
}

Natural Product(const Natural* factors, uint64_t count) {
  if (count == 0) return Natural(1);
  if (count == 1) return factors[0];
  if (count < kProductTreeThreshold) {
    Natural product(factors[0]);
    for (uint64_t i = 1; i < count; ++i) product = Multiply(product, factors[i]);
    return product;
  }
  const uint64_t half = count / 2;
  return Multiply(Product(factors, half), Product(factors + half, count - half));
}

}  // namespace orbenta::kernel
