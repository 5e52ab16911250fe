#include "kernel/factorial.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "kernel/division.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"
#include "kernel/thresholds.h"

namespace orbenta::kernel {

namespace {

// Binomials (n over k) with k from here on and n at least kBinomialTreeRatio
// times k are made as n × ... × (n - k + 1) / k!; below, GMP's binomial is
// the faster (measured at n from 10^5 to 2^31).
constexpr uint64_t kBinomialTreeLeastK = 10'000;
constexpr uint64_t kBinomialTreeRatio = 16;

// log2(n!) by the log-gamma function, with room for its rounding.
long double Log2Factorial(long double n) { return std::lgamma(n + 1.0L) / std::numbers::ln2_v<long double>; }

uint64_t BitsFromLog2(long double bits) {
  // A relative error of the log-gamma function far below 1e-12 is covered by
  // the slack; the two extra bits cover the rounding down of the count.
  const long double bound = std::floor(bits * (1.0L + 1e-12L)) + 66.0L;
  return bound >= 1.8e19L ? UINT64_MAX : static_cast<uint64_t>(bound);
}

// n × (n - 1) × ... × (n - count + 1) for a small n, balanced.
Natural RangeProduct(const Natural& top, uint64_t count) {
  if (count == 0) return Natural(1);
  if (count < kProductTreeThreshold) {
    Natural product(top);
    Natural factor(top);
    for (uint64_t i = 1; i < count; ++i) {
      mpz_sub_ui(factor.get(), factor.get(), 1);
      mpz_mul(product.get(), product.get(), factor.get());
    }
    return product;
  }
  const uint64_t half = count / 2;
  Natural lowerTop;
  mpz_sub_ui(lowerTop.get(), top.get(), half);
  return Multiply(RangeProduct(top, half), RangeProduct(lowerTop, count - half));
}

}  // namespace

uint64_t FactorialBitsBound(uint64_t n) {
  if (n < 2) return 1;
  return BitsFromLog2(Log2Factorial(static_cast<long double>(n)));
}

uint64_t BinomialBitsBound(uint64_t n, uint64_t k) {
  if (k > n) return 1;
  const auto N = static_cast<long double>(n);
  const auto K = static_cast<long double>(k);
  return BitsFromLog2(Log2Factorial(N) - Log2Factorial(K) - Log2Factorial(N - K));
}

uint64_t BinomialBitsBound(const Natural& n, uint64_t k) {
  if (n.FitsUInt64()) return BinomialBitsBound(n.ToUInt64(), k);
  if (k == 0) return 1;
  // (n over k) < n^k / k!, and n < 2^BitLength(n).
  const long double bits = static_cast<long double>(n.BitLength()) * static_cast<long double>(k) -
                           Log2Factorial(static_cast<long double>(k)) * (1.0L - 1e-12L);
  return BitsFromLog2(std::max(bits, 0.0L));
}

uint64_t FallingFactorialBitsBound(const Natural& n, uint64_t k) {
  if (k == 0) return 1;
  uint64_t total = 0;
  // Each of the k factors has at most as many bits as n.
  if (__builtin_mul_overflow(n.BitLength(), k, &total)) return UINT64_MAX;
  if (n.FitsUInt64()) {
    const uint64_t small = n.ToUInt64();
    if (k > small) return 1;
    const auto N = static_cast<long double>(small);
    return std::min(total, BitsFromLog2(Log2Factorial(N) - Log2Factorial(N - static_cast<long double>(k))));
  }
  return total;
}

Natural Factorial(uint64_t n) {
  RequireBits(FactorialBitsBound(n));
  Natural product;
  mpz_fac_ui(product.get(), n);
  return product;
}

Natural MultiFactorial(uint64_t n, uint64_t step) {
  if (step == 0) throw std::domain_error("The step of a multifactorial must be at least 1");
  // n!^(1/step) bounds it from above, by a few bits.
  RequireBits(FactorialBitsBound(n) / step + 66);
  Natural product;
  if (n == 0) {
    mpz_set_ui(product.get(), 1);
  } else {
    mpz_mfac_uiui(product.get(), n, step);
  }
  return product;
}

Natural FallingFactorial(const Natural& n, uint64_t k) {
  if (n.FitsUInt64() && k > n.ToUInt64()) return Natural();
  RequireBits(FallingFactorialBitsBound(n, k));
  return RangeProduct(n, k);
}

Natural Binomial(const Natural& n, uint64_t k) {
  Natural count;
  if (n.FitsUInt64()) {
    const uint64_t small = n.ToUInt64();
    if (k > small) return count;
    RequireBits(BinomialBitsBound(small, k));
    // GMP's own binomial multiplies in one factor at a time once n is far
    // above k (minutes at n = 2^31, k = 10^6): the falling factorial as a
    // balanced product, divided exactly by k!, is subquadratic there.
    if (k >= kBinomialTreeLeastK && small / kBinomialTreeRatio >= k) {
      return ExactQuotient(RangeProduct(n, k), Factorial(k));
    }
    mpz_bin_uiui(count.get(), small, k);
    return count;
  }
  RequireBits(BinomialBitsBound(n, k));
  mpz_bin_ui(count.get(), n.get(), k);
  return count;
}

Natural Multinomial(std::span<const uint64_t> parts) {
  // The product of (k1 + ... + ki over ki): each factor exact, the chain balanced.
  std::vector<Natural> factors;
  factors.reserve(parts.size());
  uint64_t sum = 0;
  for (uint64_t part : parts) {
    if (__builtin_add_overflow(sum, part, &sum)) throw KernelSizeError();
    factors.push_back(Binomial(Natural(sum), part));
  }
  return Product(factors.data(), factors.size());
}

Natural SuperFactorial(uint64_t n) {
  // 1! × 2! × ... × n! = the product of i^(n + 1 - i) for i = 2 .. n.
  long double bits = 0;
  for (uint64_t i = 2; i <= n; ++i) bits += static_cast<long double>(n + 1 - i) * std::log2(static_cast<long double>(i));
  RequireBits(BitsFromLog2(bits));
  std::vector<Natural> factors;
  factors.reserve(n);
  for (uint64_t i = 2; i <= n; ++i) factors.push_back(Power(Natural(i), n + 1 - i));
  return Product(factors.data(), factors.size());
}

}  // namespace orbenta::kernel
