#include "kernel/digit_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "kernel/thresholds.h"

namespace orbenta::kernel {

namespace conversion_detail {

void ThrowBadBase(uint64_t base) {
  throw DigitValueError("The number kernels do not convert digits of base " + std::to_string(base));
}

void ThrowBadDigit(int64_t digit, uint64_t base) {
  throw DigitValueError("The digit " + std::to_string(digit) + " is not a digit of base " + std::to_string(base));
}

}  // namespace conversion_detail

namespace {

// Bits of one digit of `base`, as a bound for buffer sizes.
double BitsPerDigit(uint64_t base) { return std::log2(static_cast<double>(base)); }

}  // namespace

int PackedDigitBits(uint64_t base) noexcept {
  if (!std::has_single_bit(base) || base < 2) return 0;
  const int bits = std::countr_zero(base);
  return GMP_NUMB_BITS % bits == 0 && bits <= 32 ? bits : 0;
}

bool IsDigitBase(uint64_t base) noexcept { return (base >= 2 && base <= 256) || PackedDigitBits(base) != 0; }

std::vector<unsigned char> DigitBytes(const Natural& n, uint64_t base) {
  if (base < 2 || base > 256) conversion_detail::ThrowBadBase(base);
  if (n.IsZero()) return {};
  const mp_size_t limbs = static_cast<mp_size_t>(n.Limbs());
  // GMP wants room for the largest number of that many limbs, plus one.
  const auto room = static_cast<size_t>(static_cast<double>(limbs) * GMP_NUMB_BITS / BitsPerDigit(base)) + 3;
  std::vector<unsigned char> digits(room);
  // mpn_get_str overwrites its input in bases that are not powers of two.
  std::vector<mp_limb_t> scratch(mpz_limbs_read(n.get()), mpz_limbs_read(n.get()) + limbs);
  const size_t written = mpn_get_str(digits.data(), static_cast<int>(base), scratch.data(), limbs);
  digits.resize(written);
  const auto first = std::find_if(digits.begin(), digits.end(), [](unsigned char d) { return d != 0; });
  digits.erase(digits.begin(), first);
  return digits;
}

void AppendDigitCharacters(const Natural& n, uint64_t base, std::string& text) {
  if (base < 2 || base > 10) conversion_detail::ThrowBadBase(base);
  if (n.IsZero()) return;
  const mp_size_t limbs = static_cast<mp_size_t>(n.Limbs());
  const auto room = static_cast<size_t>(static_cast<double>(limbs) * GMP_NUMB_BITS / BitsPerDigit(base)) + 3;
  const size_t at = text.size();
  text.resize(at + room);
  std::vector<mp_limb_t> scratch(mpz_limbs_read(n.get()), mpz_limbs_read(n.get()) + limbs);
  auto* out = reinterpret_cast<unsigned char*>(text.data() + at);
  const size_t written = mpn_get_str(out, static_cast<int>(base), scratch.data(), limbs);
  // Leading zeros go and the digit values become characters in one pass.
  size_t first = 0;
  while (first < written && out[first] == 0) ++first;
  for (size_t i = first; i < written; ++i) out[i - first] = static_cast<unsigned char>('0' + out[i]);
  text.resize(at + written - first);
}

Natural NaturalFromDigitBytes(std::span<const unsigned char> digits, uint64_t base) {
  if (base < 2 || base > 256) conversion_detail::ThrowBadBase(base);
  for (unsigned char digit : digits) {
    if (digit >= base) conversion_detail::ThrowBadDigit(digit, base);
  }
  size_t skip = 0;
  while (skip < digits.size() && digits[skip] == 0) ++skip;
  digits = digits.subspan(skip);
  Natural n;
  if (digits.empty()) return n;
  const double bits = static_cast<double>(digits.size()) * BitsPerDigit(base);
  if (bits >= static_cast<double>(kMaxBits)) throw KernelSizeError();
  // GMP wants room for the largest number of that many digits, plus one limb.
  const auto room = static_cast<mp_size_t>(bits / GMP_NUMB_BITS) + 2;
  mp_limb_t* limbs = mpz_limbs_write(n.get(), room);
  const mp_size_t used = mpn_set_str(limbs, digits.data(), digits.size(), static_cast<int>(base));
  mpz_limbs_finish(n.get(), used);
  return n;
}

namespace {

// The digits of x < radix^(2^(level+1)), least significant first, appended to
// `out`; with `pad`, exactly 2^(level+1) of them (x is a lower piece, whose
// leading zeros are digits of the whole).
void AppendRadixDigits(const Natural& x, int level, bool pad, const std::vector<Natural>& powers,
                       std::vector<Natural>& out) {
  const size_t start = out.size();
  if (level < 0 || powers[static_cast<size_t>(level)].Limbs() < kRadixSplitThresholdLimbs) {
    Natural rest(x);
    Natural digit;
    while (!rest.IsZero()) {
      mpz_tdiv_qr(rest.get(), digit.get(), rest.get(), powers[0].get());
      out.push_back(std::move(digit));
      digit = Natural();
    }
    if (pad) {
      const uint64_t count = uint64_t{1} << (level + 1);
      while (out.size() - start < count) out.emplace_back();
    }
    return;
  }
  Natural high;
  Natural low;
  mpz_tdiv_qr(high.get(), low.get(), x.get(), powers[static_cast<size_t>(level)].get());
  AppendRadixDigits(low, level - 1, true, powers, out);
  if (pad || !high.IsZero()) AppendRadixDigits(high, level - 1, pad, powers, out);
}

}  // namespace

std::vector<Natural> RadixDigits(const Natural& n, const Natural& radix) {
  if (mpz_cmp_ui(radix.get(), 2) < 0) throw std::domain_error("A radix must be at least 2");
  std::vector<Natural> digits;
  if (n.IsZero()) {
    digits.emplace_back();
    return digits;
  }
  if (radix.FitsUInt64() && radix.ToUInt64() <= 256) {
    const std::vector<unsigned char> bytes = DigitBytes(n, radix.ToUInt64());
    digits.reserve(bytes.size());
    for (size_t i = bytes.size(); i-- > 0;) digits.emplace_back(bytes[i]);
    return digits;
  }
  // powers[k] = radix^(2^k), while its square could still be at most n.
  std::vector<Natural> powers{radix};
  while (2 * powers.back().BitLength() - 1 <= n.BitLength()) {
    Natural square;
    mpz_mul(square.get(), powers.back().get(), powers.back().get());
    powers.push_back(std::move(square));
  }
  // n < radix^(2^powers.size()): split at the last power. The bit test above
  // may have squared once too often, which leaves zeros on top.
  AppendRadixDigits(n, static_cast<int>(powers.size()) - 1, false, powers, digits);
  while (digits.size() > 1 && digits.back().IsZero()) digits.pop_back();
  return digits;
}

}  // namespace orbenta::kernel
