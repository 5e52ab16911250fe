/*
 * Rescales and compares exact values of the form magnitude × base^exponent using integers, with
 * doubles only for the log2 estimate. A cut adds the requested digits to the exponent, and the
 * floor routine multiplies or divides by that power. Both that routine and the comparison with one
 * first weigh bit lengths, so a huge power is seldom built.
 */
#include "kernel/scaled_number.h"

#include <bit>
#include <cmath>
#include <limits>

#include "kernel/division.h"
#include "kernel/multiplication.h"

namespace orbenta::kernel {

namespace {

// Whole bits every digit of the base is worth: base^k ≥ 2^(k × this).
uint64_t FloorLog2(uint64_t base) { return static_cast<uint64_t>(std::bit_width(base) - 1); }

// -1, 0 or 1 as n is below, equal to or above base^k; sizes decide where they
// can, so a power far from n's size is never made.
int CompareWithBasePower(const Natural& n, uint64_t base, uint64_t k) {
  uint64_t lowBits = 0;
  if (__builtin_mul_overflow(k, FloorLog2(base), &lowBits)) return -1;
  // base^k has more than lowBits bits and at most highBits. For 10^3 these are 9 and 12, so only a
  // 10- to 12-bit n needs the power itself.
  if (n.BitLength() <= lowBits) return -1;
  uint64_t highBits = 0;
  if (!__builtin_mul_overflow(k, FloorLog2(base) + 1, &highBits) && n.BitLength() > highBits) return 1;
  const int order = mpz_cmp(n.get(), BasePower(base, k).get());
  return (order > 0) - (order < 0);
}

// -x as an unsigned count, for any negative x.
uint64_t Magnitude(int64_t x) { return static_cast<uint64_t>(-(x + 1)) + 1; }

}  // namespace

double ApproxLog2Magnitude(const ScaledNumber& x) {
  if (x.IsZero()) return -std::numeric_limits<double>::infinity();
  long bits = 0;
  // Splitting off the binary exponent keeps a magnitude beyond double's range finite.
  const double leading = mpz_get_d_2exp(&bits, x.magnitude.get());
  return std::log2(leading) + static_cast<double>(bits) +
         static_cast<double>(x.exponent) * std::log2(static_cast<double>(x.base));
}

ScaledNumber WithoutTrailingZeros(const ScaledNumber& x) {
  ScaledNumber y;
  y.base = x.base;
  if (x.IsZero()) return y;
  y.negative = x.negative;
  uint64_t zeros = 0;
  if (std::has_single_bit(x.base)) {
    const uint64_t bits = static_cast<uint64_t>(std::countr_zero(x.base));
    // A zero digit is a whole group of zero bits: 0x1200 in base 16 has its lowest set bit at 9,
    // and 9 / 4 gives 2 zeros.
    zeros = mpz_scan1(x.magnitude.get(), 0) / bits;
    mpz_fdiv_q_2exp(y.magnitude.get(), x.magnitude.get(), zeros * bits);
  } else {
    Natural base(x.base);
    zeros = mpz_remove(y.magnitude.get(), x.magnitude.get(), base.get());
  }
  if (__builtin_add_overflow(x.exponent, static_cast<int64_t>(zeros), &y.exponent)) throw KernelSizeError();
  return y;
}

int CompareMagnitudeWithOne(const ScaledNumber& x) {
  if (x.IsZero()) return -1;
  if (x.exponent > 0) return 1;
  if (x.exponent == 0) return mpz_cmp_ui(x.magnitude.get(), 1) > 0 ? 1 : 0;
  return CompareWithBasePower(x.magnitude, x.base, Magnitude(x.exponent));
}

Natural FloorScaled(const Natural& n, uint64_t base, int64_t shift, bool* exact) {
  if (exact != nullptr) *exact = true;
  if (n.IsZero() || shift == 0) return n;
  if (shift > 0) return MultiplyByBasePower(n, base, static_cast<uint64_t>(shift));
  const uint64_t k = Magnitude(shift);
  // Past this test n ≥ base^k, so the bit count k × log2(base) below is under n's own length and
  // cannot overflow.
  if (CompareWithBasePower(n, base, k) < 0) {
    if (exact != nullptr) *exact = false;
    return Natural();
  }
  if (std::has_single_bit(base)) {
    const uint64_t bits = k * static_cast<uint64_t>(std::countr_zero(base));
    Natural q;
    mpz_fdiv_q_2exp(q.get(), n.get(), bits);
    // Exact when the lowest set bit lies at or above the bits shifted out.
    if (exact != nullptr) *exact = mpz_scan1(n.get(), 0) >= bits;
    return q;
  }
  QuotientRemainder qr = DivideWithRemainder(n, BasePower(base, k));
  if (exact != nullptr) *exact = qr.remainder.IsZero();
  return std::move(qr.quotient);
}

Cut CutOf(const ScaledNumber& x, int64_t fractionDigits) {
  Cut cut;
  int64_t shift = 0;
  if (__builtin_add_overflow(x.exponent, fractionDigits, &shift)) {
    if (fractionDigits > 0) throw KernelSizeError();
    // Both terms were negative, so the lowest shift stands in for the sum: any nonzero magnitude
    // still cuts to zero, inexactly.
    shift = INT64_MIN;
  }
  cut.digits = FloorScaled(x.magnitude, x.base, shift, &cut.exact);
  cut.negative = x.negative && !cut.digits.IsZero();
  return cut;
}

}  // namespace orbenta::kernel
