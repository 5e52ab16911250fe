#pragma once

// Digit strings ⇄ naturals. A digit string is a sequence of digit values
// (not characters), most significant first, as the number core keeps them one
// per cell. Bases that are powers of two (16, 256, 65536) convert by packing
// bits into limbs; other bases up to 256 (10 above all) by GMP's string
// conversions, which are sub-quadratic for long strings.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/natural.h"

namespace orbenta::kernel {

// Raised for a digit that is not below its base, or a base the conversions do
// not take.
class DigitValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Bits per digit of a base whose digits pack whole into limbs (2, 4, 16, 256,
// 65536, ...: a power of two up to 2^32); 0 for any other base.
int PackedDigitBits(uint64_t base) noexcept;

// Bases the digit conversions take: 2 .. 256, and the packed bases above.
bool IsDigitBase(uint64_t base) noexcept;

// Digits of n in `base`, no leading zero; none for zero. Non-packed bases
// only (the packed ones are unpacked in place by AppendDigits).
std::vector<unsigned char> DigitBytes(const Natural& n, uint64_t base);

// Appends the digits of n in a base up to 10 to `text` as characters ('0' and
// up), most significant first, without leading zeros: nothing for zero. They
// are written once, straight into the text.
void AppendDigitCharacters(const Natural& n, uint64_t base, std::string& text);
// The natural whose digits, in a non-packed base up to 256, are `digits`
// (values, not characters; leading zeros allowed).
Natural NaturalFromDigitBytes(std::span<const unsigned char> digits, uint64_t base);

namespace conversion_detail {

[[noreturn]] void ThrowBadBase(uint64_t base);
[[noreturn]] void ThrowBadDigit(int64_t digit, uint64_t base);

template <typename Cell>
int64_t DigitValue(const Cell& cell, uint64_t base) {
  const int64_t digit = static_cast<int64_t>(cell);
  if (digit < 0 || static_cast<uint64_t>(digit) >= base) ThrowBadDigit(digit, base);
  return digit;
}

}  // namespace conversion_detail

// The natural whose digits are `high` followed by `low`: the integer digits
// and then the fraction digits of a number read as one integer.
template <typename Cell>
Natural NaturalFromDigits(std::span<const Cell> high, std::span<const Cell> low, uint64_t base) {
  using conversion_detail::DigitValue;
  if (!IsDigitBase(base)) conversion_detail::ThrowBadBase(base);
  // Leading zeros cost nothing in the result; skip them.
  size_t skip = 0;
  while (skip < high.size() && static_cast<int64_t>(high[skip]) == 0) ++skip;
  high = high.subspan(skip);
  if (high.empty()) {
    skip = 0;
    while (skip < low.size() && static_cast<int64_t>(low[skip]) == 0) ++skip;
    low = low.subspan(skip);
  }
  const uint64_t count = high.size() + low.size();
  Natural n;
  if (count == 0) return n;

  const int bits = PackedDigitBits(base);
  if (bits == 0) {
    std::vector<unsigned char> bytes(count);
    size_t at = 0;
    for (const Cell& cell : high) bytes[at++] = static_cast<unsigned char>(DigitValue(cell, base));
    for (const Cell& cell : low) bytes[at++] = static_cast<unsigned char>(DigitValue(cell, base));
    return NaturalFromDigitBytes(bytes, base);
  }

  // Packed: fill limbs from the least significant digit up.
  const uint64_t totalBits = count * static_cast<uint64_t>(bits);
  RequireBits(totalBits);
  const uint64_t limbs = (totalBits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
  mp_limb_t* out = mpz_limbs_write(n.get(), static_cast<mp_size_t>(limbs));
  uint64_t limb = 0;
  mp_limb_t accumulator = 0;
  int filled = 0;
  auto put = [&](int64_t digit) {
    accumulator |= static_cast<mp_limb_t>(digit) << filled;
    filled += bits;
    if (filled == GMP_NUMB_BITS) {
      out[limb++] = accumulator;
      accumulator = 0;
      filled = 0;
    }
  };
  for (size_t i = low.size(); i-- > 0;) put(DigitValue(low[i], base));
  for (size_t i = high.size(); i-- > 0;) put(DigitValue(high[i], base));
  if (filled > 0) out[limb++] = accumulator;
  mpz_limbs_finish(n.get(), static_cast<mp_size_t>(limb));
  return n;
}

template <typename Cell>
Natural NaturalFromDigits(std::span<const Cell> digits, uint64_t base) {
  return NaturalFromDigits(digits, std::span<const Cell>(), base);
}

// Appends the digits of n in `base` to `out`, most significant first, without
// leading zeros: nothing for zero.
template <typename Cell, typename Allocator>
void AppendDigits(const Natural& n, uint64_t base, std::vector<Cell, Allocator>& out) {
  if (!IsDigitBase(base)) conversion_detail::ThrowBadBase(base);
  if (n.IsZero()) return;
  const int bits = PackedDigitBits(base);
  if (bits == 0) {
    const std::vector<unsigned char> bytes = DigitBytes(n, base);
    const size_t first = out.size();
    out.resize(first + bytes.size());
    Cell* cells = out.data() + first;
    // Blocks of a fixed count, which the compiler widens into vector
    // instructions.
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= bytes.size(); i += kBlock) {
      for (size_t j = 0; j < kBlock; ++j) cells[i + j] = Cell(static_cast<int64_t>(bytes[i + j]));
    }
    for (; i < bytes.size(); ++i) cells[i] = Cell(static_cast<int64_t>(bytes[i]));
    return;
  }
  const uint64_t count = (n.BitLength() + static_cast<uint64_t>(bits) - 1) / static_cast<uint64_t>(bits);
  const mp_limb_t* limbs = mpz_limbs_read(n.get());
  const mp_limb_t mask = (mp_limb_t{1} << bits) - 1;
  const size_t first = out.size();
  out.resize(first + count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t bit = i * static_cast<uint64_t>(bits);
    const mp_limb_t digit = (limbs[bit / GMP_NUMB_BITS] >> (bit % GMP_NUMB_BITS)) & mask;
    out[first + count - 1 - i] = Cell(static_cast<int64_t>(digit));
  }
}

// The digits of n in any radix of 2 or more, least significant first, each
// digit a natural below the radix: what the number core's radix split gives.
// Zero has the one digit 0.
std::vector<Natural> RadixDigits(const Natural& n, const Natural& radix);

}  // namespace orbenta::kernel
