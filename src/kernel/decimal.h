#pragma once

// Decimal naturals without a radix conversion. Decimal digits are packed into
// limbs of 19 digits (base 10^19) in linear time, and two such naturals are
// multiplied as polynomials in 10^19 by Kronecker substitution: each
// coefficient goes into a slot of bits wide enough for the sums of the
// convolution, GMP multiplies the slot strings, and a carry pass in base 10^19
// reads the coefficients of the product back. Only linear passes touch the
// digits; the products are GMP's, of strings about 2.2 times as long as the
// binary values (one product), or two products of half that length (the
// polynomials taken at 2^s and -2^s, from kDecimalTwoPointLimbs on).

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/digit_conversion.h"
#include "kernel/natural.h"

namespace orbenta::kernel {

// Decimal digits per limb, and the limb base 10^19 (the largest power of ten
// below 2^64).
inline constexpr int kDecimalLimbDigits = 19;
inline constexpr uint64_t kDecimalLimbBase = 10'000'000'000'000'000'000u;

// A natural in base 10^19: limbs least significant first, no zero limb on
// top; empty for zero.
using DecimalLimbs = std::vector<uint64_t>;

// The product of two decimal naturals.
DecimalLimbs MultiplyDecimal(const DecimalLimbs& a, const DecimalLimbs& b);

// Conversions to and from GMP's binary naturals (sub-quadratic, through GMP's
// string conversions).
DecimalLimbs DecimalFromNatural(const Natural& n);
Natural NaturalFromDecimal(const DecimalLimbs& n);

namespace decimal_detail {

// The 19 digits of one limb, most significant first, into out[0..18].
template <typename Cell>
void WriteLimb(uint64_t limb, Cell* out) {
  // Nine digits above 10^10 and two groups of five below; each group is cut
  // up in 32 bits.
  uint32_t high = static_cast<uint32_t>(limb / 10'000'000'000u);
  const uint64_t low = limb % 10'000'000'000u;
  uint32_t middle = static_cast<uint32_t>(low / 100'000u);
  uint32_t last = static_cast<uint32_t>(low % 100'000u);
  for (int i = 8; i >= 0; --i, high /= 10) out[i] = Cell(static_cast<int64_t>(high % 10));
  for (int i = 13; i >= 9; --i, middle /= 10) out[i] = Cell(static_cast<int64_t>(middle % 10));
  for (int i = 18; i >= 14; --i, last /= 10) out[i] = Cell(static_cast<int64_t>(last % 10));
}

}  // namespace decimal_detail

namespace decimal_detail {

// The limb of the digits cells[0..count) (count <= 19), most significant first.
template <typename Cell>
uint64_t ReadLimb(const Cell* cells, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t digit = static_cast<int64_t>(cells[i]);
    if (static_cast<uint64_t>(digit) > 9) conversion_detail::ThrowBadDigit(digit, 10);
    value = value * 10 + static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace decimal_detail

// The decimal natural whose digits are `high` followed by `low` (digit values
// 0..9, most significant first, leading zeros allowed): the integer digits and
// then the fraction digits of a number read as one integer.
template <typename Cell>
DecimalLimbs DecimalFromDigits(std::span<const Cell> high, std::span<const Cell> low) {
  const size_t count = high.size() + low.size();
  DecimalLimbs limbs((count + kDecimalLimbDigits - 1) / kDecimalLimbDigits);
  // Limb k holds the digits [end - 19, end) of high ++ low, end = count - 19 k.
  size_t end = count;
  for (uint64_t& limb : limbs) {
    const size_t first = end >= kDecimalLimbDigits ? end - kDecimalLimbDigits : 0;
    if (first >= high.size()) {
      limb = decimal_detail::ReadLimb(low.data() + (first - high.size()), end - first);
    } else if (end <= high.size()) {
      limb = decimal_detail::ReadLimb(high.data() + first, end - first);
    } else {
      // Across the point: the last digits of high, then the first of low.
      const size_t lowCount = end - high.size();
      uint64_t scale = 1;
      for (size_t i = 0; i < lowCount; ++i) scale *= 10;
      limb = decimal_detail::ReadLimb(high.data() + first, high.size() - first) * scale +
             decimal_detail::ReadLimb(low.data(), lowCount);
    }
    end = first;
  }
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  return limbs;
}

template <typename Cell>
DecimalLimbs DecimalFromDigits(std::span<const Cell> digits) {
  return DecimalFromDigits(digits, std::span<const Cell>());
}

// Appends the decimal digits of n to `out`, most significant first, without
// leading zeros: nothing for zero.
template <typename Cell, typename Allocator>
void AppendDecimalDigits(const DecimalLimbs& n, std::vector<Cell, Allocator>& out) {
  size_t top = n.size();
  while (top > 0 && n[top - 1] == 0) --top;
  if (top == 0) return;
  Cell lead[kDecimalLimbDigits];
  decimal_detail::WriteLimb(n[top - 1], lead);
  int skip = 0;
  while (static_cast<int64_t>(lead[skip]) == 0) ++skip;
  const size_t first = out.size();
  out.resize(first + (kDecimalLimbDigits - skip) + (top - 1) * kDecimalLimbDigits);
  Cell* at = out.data() + first;
  for (int i = skip; i < kDecimalLimbDigits; ++i) *at++ = lead[i];
  for (size_t limb = top - 1; limb-- > 0; at += kDecimalLimbDigits) decimal_detail::WriteLimb(n[limb], at);
}

}  // namespace orbenta::kernel
