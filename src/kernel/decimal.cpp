#include "kernel/decimal.h"

#include <bit>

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

// The slots of a limb string, read back as numbers in base 10^19 with the
// carries passed up.
DecimalLimbs CarryPass(const std::vector<mp_limb_t>& product, size_t count, unsigned width) {
  DecimalLimbs out(count);
  const unsigned topBits = width - 128;  // bits of a slot in its third word
  const uint64_t topMask = topBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << topBits) - 1;
  uint64_t carryLow = 0;
  uint64_t carryHigh = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t bit = k * width;
    const size_t limb = bit / 64;
    const unsigned shift = bit % 64;
    uint64_t v0 = product[limb];
    uint64_t v1 = product[limb + 1];
    uint64_t v2 = product[limb + 2];
    if (shift != 0) {
      const uint64_t v3 = product[limb + 3];
      v0 = (v0 >> shift) | (v1 << (64 - shift));
      v1 = (v1 >> shift) | (v2 << (64 - shift));
      v2 = (v2 >> shift) | (v3 << (64 - shift));
    }
    v2 &= topMask;
    // The slot plus the carry: its top word stays below 2^63 + 1 < 10^19, so
    // each quotient word fits 64 bits.
    v0 += carryLow;
    uint64_t up = v0 < carryLow ? 1 : 0;
    v1 += up;
    up = v1 < up ? 1 : 0;
    v1 += carryHigh;
    up += v1 < carryHigh ? 1 : 0;
    v2 += up;
    uint64_t rest = 0;
    carryHigh = DivideWide(v2, v1, kDecimalLimbBase, rest);
    carryLow = DivideWide(rest, v0, kDecimalLimbBase, rest);
    out[k] = rest;
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

}  // namespace

DecimalLimbs MultiplyDecimal(const DecimalLimbs& a, const DecimalLimbs& b) {
  if (a.empty() || b.empty()) return {};
  const bool square = &a == &b;
  const DecimalLimbs& longer = a.size() >= b.size() ? a : b;
  const DecimalLimbs& shorter = a.size() >= b.size() ? b : a;
  // A coefficient of the product is a sum of at most shorter.size() products
  // of two limbs, each below 10^38 < 2^126.24.
  const unsigned width = 127 + static_cast<unsigned>(std::bit_width(shorter.size()));
  const size_t count = longer.size() + shorter.size();
  RequireBits(static_cast<uint64_t>(count) * width);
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
  return CarryPass(product, count, width);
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
