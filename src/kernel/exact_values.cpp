/*
 * Splits numbers into powers of their base's primes and a coprime unit, so that roots and
 * logarithms become integer tests on exponents plus one root or power of the unit. ExactRoot
 * divides the exponents, takes the unit's root and rebuilds a scaled number; RationalLogarithm
 * reduces b to its smallest root g and looks for x as a power of g. Exponent lists follow the
 * order of BasePrimes, so two forms compare index by index only when they come from the same base.
 */
#include "kernel/exact_values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kernel/power.h"

namespace orbenta::kernel {

namespace {

bool IsPrime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

uint64_t NextPrime(uint64_t p) {
  do ++p;
  while (!IsPrime(p));
  return p;
}

// a × b + c, raising KernelSizeError rather than letting an exponent wrap.
int64_t CheckedMulAdd(int64_t a, int64_t b, int64_t c) {
  int64_t product = 0;
  int64_t sum = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) throw KernelSizeError();
  return sum;
}

// The exact k-th root of n, or nothing.
std::optional<Natural> ExactNaturalRoot(const Natural& n, uint64_t k) {
  // 0 and 1 are their own roots of every degree. The callers rule out k = 0 before they get here.
  if (k == 1 || mpz_cmp_ui(n.get(), 1) <= 0) return n;
  // A natural of b bits above 1 is no k-th power for k ≥ b.
  if (k >= n.BitLength()) return std::nullopt;
  Natural root;
  if (mpz_root(root.get(), n.get(), k) == 0) return std::nullopt;
  return root;
}

}  // namespace

std::vector<PrimeFactor> BasePrimes(uint64_t base) {
  std::vector<PrimeFactor> primes;
  for (uint64_t p = 2; p * p <= base; ++p) {
    int64_t count = 0;
    while (base % p == 0) {
      base /= p;
      ++count;
    }
    if (count > 0) primes.push_back({p, count});
  }
  // What is left has no divisor up to its square root, so it is a prime itself: 12 gives 2 twice,
  // then leaves 3.
  if (base > 1) primes.push_back({base, 1});
  return primes;
}

BasePrimeForm ToBasePrimeForm(const ScaledNumber& x) {
  BasePrimeForm form;
  form.unit = x.magnitude;
  for (const PrimeFactor& factor : BasePrimes(x.base)) {
    Natural prime(factor.prime);
    const auto removed = static_cast<int64_t>(mpz_remove(form.unit.get(), form.unit.get(), prime.get()));
    // 0.0004 as 4 × 10^-4 gives 2^(-4 + 2) and 5^-4 with unit 1.
    form.exponents.push_back(CheckedMulAdd(factor.multiplicity, x.exponent, removed));
  }
  return form;
}

ScaledNumber FromBasePrimeForm(const BasePrimeForm& form, uint64_t base) {
  const std::vector<PrimeFactor> primes = BasePrimes(base);
  // The largest power of the base that every prime's exponent still covers.
  int64_t exponent = INT64_MAX;
  for (size_t i = 0; i < primes.size(); ++i) {
    const int64_t e = form.exponents[i];
    const int64_t m = primes[i].multiplicity;
    // This is floor(e / m), also for negative e, so no prime is left with a negative power below.
    // For base 12 and 2^3 · 3^-1 the floors are 1 and -1; exponent -1 leaves 2^5, giving 32 ×
    // 12^-1.
    exponent = std::min(exponent, e >= 0 ? e / m : -((-e + m - 1) / m));
  }
  ScaledNumber x;
  x.base = base;
  x.exponent = exponent;
  x.magnitude = form.unit;
  for (size_t i = 0; i < primes.size(); ++i) {
    const int64_t left = form.exponents[i] - primes[i].multiplicity * exponent;
    if (left == 0) continue;
    Natural factor = Power(Natural(primes[i].prime), static_cast<uint64_t>(left));
    mpz_mul(x.magnitude.get(), x.magnitude.get(), factor.get());
  }
  return x;
}

std::optional<ScaledNumber> ExactRoot(const ScaledNumber& x, const Natural& k) {
  if (x.IsZero()) return ScaledNumber{Natural(), 0, false, x.base};
  BasePrimeForm form = ToBasePrimeForm(x);
  if (!k.FitsUInt64()) {
    // Only 1 is a perfect power of a degree this large.
    const bool one = mpz_cmp_ui(form.unit.get(), 1) == 0 &&
                     std::all_of(form.exponents.begin(), form.exponents.end(), [](int64_t e) { return e == 0; });
    if (!one) return std::nullopt;
    return ScaledNumber{Natural(1), 0, false, x.base};
  }
  const uint64_t degree = k.ToUInt64();
  if (degree == 0) return std::nullopt;
  for (int64_t& e : form.exponents) {
    // A degree above INT64_MAX cannot be cast for the signed division, so only zero exponents pass
    // there.
    if (degree <= static_cast<uint64_t>(INT64_MAX)) {
      // Factorization is unique, so the root is rational only if the degree divides every exponent
      // and the unit has an exact root.
      if (e % static_cast<int64_t>(degree) != 0) return std::nullopt;
      e /= static_cast<int64_t>(degree);
    } else if (e != 0) {
      return std::nullopt;
    }
  }
  std::optional<Natural> unit = ExactNaturalRoot(form.unit, degree);
  if (!unit) return std::nullopt;
  form.unit = std::move(*unit);
  return FromBasePrimeForm(form, x.base);
}

// Keeps n = u^k while moving prime factors of the exponent from u into k. For 64 with `within` 0,
// the square root gives u = 8, k = 2, then the cube root u = 2, k = 6; with `within` 4 it stops at
// k = 2.
uint64_t PerfectPowerExponent(const Natural& n, uint64_t within) {
  if (mpz_cmp_ui(n.get(), 1) <= 0) return within;
  Natural u = n;
  uint64_t k = 1;
  // Only primes up to the bit length can divide the exponent of a power above 1.
  for (uint64_t p = 2; p < u.BitLength(); p = NextPrime(p)) {
    if (within != 0 && within / k == 1) break;
    // k may only grow by primes that still divide what remains of `within`, so k always divides
    // it.
    if (within != 0 && (within / k) % p != 0) continue;
    if (!mpz_perfect_power_p(u.get())) break;
    while (within == 0 || (within / k) % p == 0) {
      std::optional<Natural> root = ExactNaturalRoot(u, p);
      if (!root) break;
      u = std::move(*root);
      k *= p;
    }
  }
  return k;
}

std::optional<Ratio> RationalLogarithm(const ScaledNumber& x, const ScaledNumber& b) {
  if (CompareMagnitudeWithOne(x) == 0) return Ratio{Natural(), Natural(1), false};
  // b = g^k with g no perfect power: the exponents' common divisor, narrowed
  // to what the unit allows.
  BasePrimeForm g = ToBasePrimeForm(b);
  uint64_t common = 0;
  for (int64_t e : g.exponents) common = std::gcd(common, static_cast<uint64_t>(e < 0 ? -e : e));
  const uint64_t k = PerfectPowerExponent(g.unit, common);
  // All exponents zero make `common` 0, and a unit of 1 hands that 0 back.
  if (k == 0) return std::nullopt;  // b is 1
  for (int64_t& e : g.exponents) e /= static_cast<int64_t>(k);
  // The root exists because PerfectPowerExponent has just found k, so the optional is not empty.
  g.unit = *ExactNaturalRoot(g.unit, k);

  // x = g^n for an integer n, or log_b(x) is irrational.
  const BasePrimeForm fx = ToBasePrimeForm(x);
  std::optional<int64_t> n;
  // The first nonzero exponent of g fixes the only possible n; the loop further down checks it
  // against the other primes.
  for (size_t i = 0; i < g.exponents.size() && !n; ++i) {
    if (g.exponents[i] == 0) continue;
    if (fx.exponents[i] % g.exponents[i] != 0) return std::nullopt;
    n = fx.exponents[i] / g.exponents[i];
  }
  if (!n) {
    // g is a unit above 1: x is a positive power of it.
    long gBits = 0;
    long xBits = 0;
    // Mantissa and binary exponent are taken apart because the unit itself may be too large for a
    // double.
    const double gLog = std::log2(mpz_get_d_2exp(&gBits, g.unit.get())) + static_cast<double>(gBits);
    const double xLog = std::log2(mpz_get_d_2exp(&xBits, fx.unit.get())) + static_cast<double>(xBits);
    const double estimate = std::round(xLog / gLog);
    // An estimate of 0, as when x's unit is 1, ends here; the upper limit keeps the cast within
    // int64_t. The guess is confirmed exactly below.
    if (!(estimate >= 1 && estimate < 9.0e18)) return std::nullopt;
    n = static_cast<int64_t>(estimate);
  }
  // x is not 1 at this point, so it cannot be g^0.
  if (*n == 0) return std::nullopt;
  for (size_t i = 0; i < g.exponents.size(); ++i) {
    int64_t expected = 0;
    if (__builtin_mul_overflow(*n, g.exponents[i], &expected) || expected != fx.exponents[i]) return std::nullopt;
  }
  const bool unitOne = mpz_cmp_ui(g.unit.get(), 1) == 0;
  if (*n < 0 || unitOne) {
    // A negative power of a unit above 1 would leave a denominator coprime to the base, which no
    // number of that base has; if g's unit is 1, x's must be too.
    if (mpz_cmp_ui(fx.unit.get(), 1) != 0 || !unitOne) return std::nullopt;
  } else {
    const uint64_t power = static_cast<uint64_t>(*n);
    // Sizes first: g^n has between n·(bits−1) and n·bits bits.
    const uint64_t bits = g.unit.BitLength();
    uint64_t most = 0;
    if (__builtin_mul_overflow(power, bits, &most)) return std::nullopt;
    if (fx.unit.BitLength() > most || fx.unit.BitLength() + power < most) return std::nullopt;
    if (Power(g.unit, power) != fx.unit) return std::nullopt;
  }
  const uint64_t magnitude = *n < 0 ? static_cast<uint64_t>(-(*n + 1)) + 1 : static_cast<uint64_t>(*n);
  // x = g^n and b = g^k give log_b(x) = n / k. For x = 4, b = 8: g = 2, n = 2, k = 3, hence 2/3.
  const uint64_t divisor = std::gcd(magnitude, k);
  return Ratio{Natural(magnitude / divisor), Natural(k / divisor), *n < 0};
}

}  // namespace orbenta::kernel
