#include "kernel/decimal.h"

#include <algorithm>
#include <bit>

#include "kernel/thresholds.h"

namespace orbenta::kernel {

namespace {

// floor((high · 2^64 + low) / divisor) for high < divisor, and the remainder.
inline uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder) {
#if defined(__x86_64__)
  uint64_t quotient;
  __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  const unsigned __int128 value = (static_cast<unsigned __int128>(high) << 64) | low;
  remainder = static_cast<uint64_t>(value % divisor);
  return static_cast<uint64_t>(value / divisor);
#endif
}

// Limbs of GMP holding `count` slots of `width` bits, plus room for the reads
// of the carry pass beyond the last slot.
size_t SlotLimbs(size_t count, unsigned width) { return (count * width + 63) / 64 + 4; }

// The limbs of a, one limb per slot of `width` bits (width >= 128, so a limb
// of a spans at most two limbs of the string).
std::vector<mp_limb_t> SlotString(const DecimalLimbs& a, unsigned width) {
  std::vector<mp_limb_t> slots(SlotLimbs(a.size(), width), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    const size_t bit = i * width;
    const size_t limb = bit / 64;
    const unsigned shift = bit % 64;
    slots[limb] |= static_cast<mp_limb_t>(a[i]) << shift;
    if (shift != 0) slots[limb + 1] |= static_cast<mp_limb_t>(a[i]) >> (64 - shift);
  }
  return slots;
}

// The value of the slot of `width` bits at `bit` (width 128 to 191): three words.
struct Slot {
  uint64_t low;
  uint64_t middle;
  uint64_t high;
};

inline Slot ReadSlot(const mp_limb_t* limbs, size_t bit, unsigned width) {
  const size_t limb = bit / 64;
  const unsigned shift = bit % 64;
  Slot slot{limbs[limb], limbs[limb + 1], limbs[limb + 2]};
  if (shift != 0) {
    slot.low = (slot.low >> shift) | (slot.middle << (64 - shift));
    slot.middle = (slot.middle >> shift) | (slot.high << (64 - shift));
    slot.high = (slot.high >> shift) | (limbs[limb + 3] << (64 - shift));
  }
  const unsigned topBits = width - 128;
  slot.high &= topBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << topBits) - 1;
  return slot;
}

// The coefficients of a product, read from its slots, as numbers in base
// 10^19 with the carries passed up. Coefficient k is slot k of `even`, or,
// with `odd`, slot k / 2 of `even` for even k and of `odd` for odd k.
DecimalLimbs CarryPass(const mp_limb_t* even, const mp_limb_t* odd, size_t count, unsigned width) {
  DecimalLimbs out(count);
  uint64_t carryLow = 0;
  uint64_t carryHigh = 0;
  for (size_t k = 0; k < count; ++k) {
    Slot v = odd == nullptr ? ReadSlot(even, k * width, width) : ReadSlot(k % 2 == 0 ? even : odd, k / 2 * width, width);
    // The slot plus the carry: its top word stays below 2^63 + 1 < 10^19, so
    // each quotient word fits 64 bits.
    v.low += carryLow;
    uint64_t up = v.low < carryLow ? 1 : 0;
    v.middle += up;
    up = v.middle < up ? 1 : 0;
    v.middle += carryHigh;
    up += v.middle < carryHigh ? 1 : 0;
    v.high += up;
    uint64_t rest = 0;
    carryHigh = DivideWide(v.high, v.middle, kDecimalLimbBase, rest);
    carryLow = DivideWide(rest, v.low, kDecimalLimbBase, rest);
    out[k] = rest;
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

// A coefficient of the product is a sum of at most `terms` products of two
// limbs, each below 10^38 < 2^126.24: this many bits hold it.
unsigned CoefficientBits(size_t terms) { return 127 + static_cast<unsigned>(std::bit_width(terms)); }

// One point: the slot strings at 2^width, one product.
DecimalLimbs MultiplyAtOnePoint(const DecimalLimbs& longer, const DecimalLimbs& shorter, bool square) {
  const unsigned width = CoefficientBits(shorter.size());
  const size_t count = longer.size() + shorter.size();
  const std::vector<mp_limb_t> x = SlotString(longer, width);
  const size_t xLimbs = (longer.size() * width + 63) / 64;
  std::vector<mp_limb_t> product(SlotLimbs(count, width) + 1, 0);
  if (square) {
    mpn_sqr(product.data(), x.data(), static_cast<mp_size_t>(xLimbs));
  } else {
    const std::vector<mp_limb_t> y = SlotString(shorter, width);
    const size_t yLimbs = (shorter.size() * width + 63) / 64;
    mpn_mul(product.data(), x.data(), static_cast<mp_size_t>(xLimbs), y.data(), static_cast<mp_size_t>(yLimbs));
  }
  return CarryPass(product.data(), nullptr, count, width);
}

// A polynomial at 2^s and at -2^s: the slot string of all coefficients, and
// that of the even ones minus that of the odd ones, with its sign.
struct TwoPoints {
  std::vector<mp_limb_t> plus;
  std::vector<mp_limb_t> minus;
  bool minusNegative = false;
};

TwoPoints Evaluate(const DecimalLimbs& a, unsigned s, size_t limbs) {
  std::vector<mp_limb_t> even(limbs + 4, 0);
  std::vector<mp_limb_t> odd(limbs + 4, 0);
  for (size_t i = 0; i < a.size(); ++i) {
    std::vector<mp_limb_t>& slots = i % 2 == 0 ? even : odd;
    const size_t bit = i * s;
    const unsigned shift = bit % 64;
    slots[bit / 64] |= static_cast<mp_limb_t>(a[i]) << shift;
    if (shift != 0) slots[bit / 64 + 1] |= static_cast<mp_limb_t>(a[i]) >> (64 - shift);
  }
  TwoPoints points;
  points.plus.resize(limbs + 4);
  // The slots of the two never overlap (a limb is below 2^s): the sum is an or.
  for (size_t i = 0; i < points.plus.size(); ++i) points.plus[i] = even[i] | odd[i];
  points.minus.assign(limbs + 4, 0);
  const auto n = static_cast<mp_size_t>(limbs);
  points.minusNegative = mpn_cmp(even.data(), odd.data(), n) < 0;
  if (points.minusNegative) {
    mpn_sub_n(points.minus.data(), odd.data(), even.data(), n);
  } else {
    mpn_sub_n(points.minus.data(), even.data(), odd.data(), n);
  }
  return points;
}

// Two points: h = f g at 2^s and at -2^s, with 2s bits enough for a
// coefficient. Their sum is twice the even coefficients at 2^(2s), their
// difference 2^(s+1) times the odd ones: two products of half the length of
// the one-point product (Harvey's KS2).
DecimalLimbs MultiplyAtTwoPoints(const DecimalLimbs& longer, const DecimalLimbs& shorter, bool square) {
  const unsigned width = CoefficientBits(shorter.size());
  const unsigned s = std::max(64u, (width + 1) / 2);
  const size_t count = longer.size() + shorter.size();
  const size_t xLimbs = (longer.size() * s + 63) / 64 + 1;
  const size_t yLimbs = (shorter.size() * s + 63) / 64 + 1;
  const size_t limbs = xLimbs + yLimbs;
  std::vector<mp_limb_t> plus(limbs + 8, 0);
  std::vector<mp_limb_t> minus(limbs + 8, 0);
  const TwoPoints x = Evaluate(longer, s, xLimbs);
  bool minusNegative = false;
  if (square) {
    mpn_sqr(plus.data(), x.plus.data(), static_cast<mp_size_t>(xLimbs));
    mpn_sqr(minus.data(), x.minus.data(), static_cast<mp_size_t>(xLimbs));
  } else {
    const TwoPoints y = Evaluate(shorter, s, yLimbs);
    mpn_mul(plus.data(), x.plus.data(), static_cast<mp_size_t>(xLimbs), y.plus.data(), static_cast<mp_size_t>(yLimbs));
    mpn_mul(minus.data(), x.minus.data(), static_cast<mp_size_t>(xLimbs), y.minus.data(),
            static_cast<mp_size_t>(yLimbs));
    minusNegative = x.minusNegative != y.minusNegative;
  }
  // even = (h(2^s) + h(-2^s)) / 2, odd = (h(2^s) - h(-2^s)) / 2^(s+1); both
  // sums are taken over one limb more than the products, for a carry.
  const auto n = static_cast<mp_size_t>(limbs + 1);
  std::vector<mp_limb_t> even(limbs + 8, 0);
  std::vector<mp_limb_t> odd(limbs + 8, 0);
  if (minusNegative) {
    mpn_sub_n(even.data(), plus.data(), minus.data(), n);
    mpn_add_n(odd.data(), plus.data(), minus.data(), n);
  } else {
    mpn_add_n(even.data(), plus.data(), minus.data(), n);
    mpn_sub_n(odd.data(), plus.data(), minus.data(), n);
  }
  mpn_rshift(even.data(), even.data(), n, 1);
  const size_t shiftLimbs = (s + 1) / 64;
  const unsigned shiftBits = (s + 1) % 64;
  const auto rest = static_cast<mp_size_t>(limbs + 1 - shiftLimbs);
  if (shiftBits != 0) {
    mpn_rshift(odd.data(), odd.data() + shiftLimbs, rest, shiftBits);
  } else {
    mpn_copyi(odd.data(), odd.data() + shiftLimbs, rest);
  }
  std::fill(odd.begin() + rest, odd.end(), 0);
  return CarryPass(even.data(), odd.data(), count, 2 * s);
}

}  // namespace

DecimalLimbs MultiplyDecimal(const DecimalLimbs& a, const DecimalLimbs& b) {
  if (a.empty() || b.empty()) return {};
  const bool square = &a == &b;
  const DecimalLimbs& longer = a.size() >= b.size() ? a : b;
  const DecimalLimbs& shorter = a.size() >= b.size() ? b : a;
  RequireBits(static_cast<uint64_t>(longer.size() + shorter.size()) * CoefficientBits(shorter.size()));
  if (shorter.size() < kDecimalTwoPointLimbs) return MultiplyAtOnePoint(longer, shorter, square);
  return MultiplyAtTwoPoints(longer, shorter, square);
}

DecimalLimbs DecimalFromNatural(const Natural& n) {
  const std::vector<unsigned char> digits = DigitBytes(n, 10);
  return DecimalFromDigits(std::span<const unsigned char>(digits));
}

Natural NaturalFromDecimal(const DecimalLimbs& n) {
  std::vector<unsigned char> digits;
  AppendDecimalDigits(n, digits);
  return NaturalFromDigitBytes(digits, 10);
}

}  // namespace orbenta::kernel
