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
#include <type_traits>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define ORBENTA_DECIMAL_SSE2 1
#endif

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
// first, one at a time; a cell that is no decimal digit raises DigitValueError.
template <typename Cell>
uint64_t ReadLimbByDigits(const Cell* cells, size_t count) {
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

#if ORBENTA_DECIMAL_SSE2

// Cells of eight bytes that hold their digit as a whole (ExtDigit, int64_t)
// are read eight at a time.
template <typename Cell>
inline constexpr bool kWideCells = sizeof(Cell) == sizeof(int64_t) && std::is_trivially_copyable_v<Cell>;

// The value of eight cells of eight bytes read as decimal digits. `bits`
// gathers every bit of the cells (a cell outside 0..15 sets one above the
// fourth), `aboveNine` the 16-bit lanes of those that hold 10..15.
inline uint32_t ReadEightCells(const void* cells, __m128i& bits, __m128i& aboveNine) {
  const auto* at = static_cast<const __m128i*>(cells);
  const __m128i c01 = _mm_loadu_si128(at);
  const __m128i c23 = _mm_loadu_si128(at + 1);
  const __m128i c45 = _mm_loadu_si128(at + 2);
  const __m128i c67 = _mm_loadu_si128(at + 3);
  bits = _mm_or_si128(bits, _mm_or_si128(_mm_or_si128(c01, c23), _mm_or_si128(c45, c67)));
  // The low 32 bits of each cell, then the eight as 16 bits, first cell in
  // the lowest lane.
  const __m128i c0123 =
      _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(c01), _mm_castsi128_ps(c23), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i c4567 =
      _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(c45), _mm_castsi128_ps(c67), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i digits = _mm_packs_epi32(c0123, c4567);
  aboveNine = _mm_or_si128(aboveNine, _mm_cmpgt_epi16(digits, _mm_set1_epi16(9)));
  // Pairs, groups of four, then the eight digits: each step multiplies the
  // more significant half and adds the other.
  const __m128i pairs = _mm_madd_epi16(digits, _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10));
  const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
  const __m128i eight =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(eight));
}

// The value of 19 cells of eight bytes: three digits, then two groups of
// eight; a cell that is no decimal digit raises DigitValueError.
template <typename Cell>
uint64_t ReadWholeLimb(const Cell* cells) {
  __m128i bits = _mm_setzero_si128();
  __m128i aboveNine = _mm_setzero_si128();
  const auto d0 = static_cast<uint64_t>(static_cast<int64_t>(cells[0]));
  const auto d1 = static_cast<uint64_t>(static_cast<int64_t>(cells[1]));
  const auto d2 = static_cast<uint64_t>(static_cast<int64_t>(cells[2]));
  const uint32_t middle = ReadEightCells(cells + 3, bits, aboveNine);
  const uint32_t low = ReadEightCells(cells + 11, bits, aboveNine);
  const uint64_t cellBits = static_cast<uint64_t>(_mm_cvtsi128_si64(bits)) |
                            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bits, bits)));
  if ((cellBits & ~uint64_t{15}) != 0 || _mm_movemask_epi8(aboveNine) != 0 || d0 > 9 || d1 > 9 || d2 > 9) {
    ReadLimbByDigits(cells, kDecimalLimbDigits);  // names the first cell that is no digit
  }
  return ((d0 * 100 + d1 * 10 + d2) * 100'000'000 + middle) * 100'000'000 + low;
}

#endif

// The value of the digits cells[0..count) (count <= 19), most significant
// first; a cell that is no decimal digit raises DigitValueError.
template <typename Cell>
uint64_t ReadLimb(const Cell* cells, size_t count) {
#if ORBENTA_DECIMAL_SSE2
  if constexpr (kWideCells<Cell>) {
    if (count == static_cast<size_t>(kDecimalLimbDigits)) return ReadWholeLimb(cells);
  }
#endif
  return ReadLimbByDigits(cells, count);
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
