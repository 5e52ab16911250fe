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
#include <array>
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

// The two digits of 0..99.
struct DigitPair {
  unsigned char tens;
  unsigned char ones;
};
inline constexpr auto kDigitPairs = [] {
  std::array<DigitPair, 100> pairs{};
  for (int i = 0; i < 100; ++i) pairs[i] = {static_cast<unsigned char>(i / 10), static_cast<unsigned char>(i % 10)};
  return pairs;
}();

// The four digits of value (< 10^4), most significant first, into out.
template <typename Cell>
inline void WriteFourDigits(uint32_t value, Cell* out) {
  const DigitPair high = kDigitPairs[value / 100];
  const DigitPair low = kDigitPairs[value % 100];
  out[0] = Cell(static_cast<int64_t>(high.tens));
  out[1] = Cell(static_cast<int64_t>(high.ones));
  out[2] = Cell(static_cast<int64_t>(low.tens));
  out[3] = Cell(static_cast<int64_t>(low.ones));
}

// The 19 digits of one limb, most significant first, into out[0..18].
template <typename Cell>
void WriteLimb(uint64_t limb, Cell* out) {
  // Three digits above 10^16 and two groups of eight below, each cut in
  // halves of four: the divisions form a tree, not a chain.
  const uint64_t rest = limb % 10'000'000'000'000'000u;
  const auto top = static_cast<uint32_t>(limb / 10'000'000'000'000'000u);
  const auto high = static_cast<uint32_t>(rest / 100'000'000u);
  const auto low = static_cast<uint32_t>(rest % 100'000'000u);
  const DigitPair topPair = kDigitPairs[top % 100];
  out[0] = Cell(static_cast<int64_t>(top / 100));
  out[1] = Cell(static_cast<int64_t>(topPair.tens));
  out[2] = Cell(static_cast<int64_t>(topPair.ones));
  WriteFourDigits(high / 10'000, out + 3);
  WriteFourDigits(high % 10'000, out + 7);
  WriteFourDigits(low / 10'000, out + 11);
  WriteFourDigits(low % 10'000, out + 15);
}

}  // namespace decimal_detail

namespace decimal_detail {

// The value of the digits cells[0..count) (count <= 19), most significant
// first; a cell that is no decimal digit raises DigitValueError.
template <typename Cell>
uint64_t ReadLimb(const Cell* cells, size_t count) {
  // Two halves, so that the two chains of products can overlap.
  const size_t split = count / 2;
  uint64_t high = 0;
  uint64_t low = 0;
  uint64_t scale = 1;
  uint64_t bad = 0;
  for (size_t i = 0; i < split; ++i) {
    const auto digit = static_cast<uint64_t>(static_cast<int64_t>(cells[i]));
    bad |= digit > 9;
    high = high * 10 + digit;
  }
  for (size_t i = split; i < count; ++i) {
    const auto digit = static_cast<uint64_t>(static_cast<int64_t>(cells[i]));
    bad |= digit > 9;
    low = low * 10 + digit;
    scale *= 10;
  }
  if (bad != 0) {
    for (size_t i = 0; i < count; ++i) {
      const auto digit = static_cast<int64_t>(cells[i]);
      if (digit < 0 || digit > 9) conversion_detail::ThrowBadDigit(digit, 10);
    }
  }
  return high * scale + low;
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
