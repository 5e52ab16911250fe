#pragma once

// Rational answers of roots, powers and logarithms, found with integers. A
// transcendental or irrational value never ends on a digit boundary, so the
// bounds of the approximating kernels always come apart around it; a
// rational one may sit exactly on a boundary (√0.0004 = 0.02, lg 1000 = 3),
// where no approximation can decide the cut. The kernels find these values
// here, exactly, before they approximate anything.

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/natural.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

// A prime of a base and how often it divides the base: 10 is 2·5, 16 is 2^4.
struct PrimeFactor {
  uint64_t prime;
  int64_t multiplicity;
};
std::vector<PrimeFactor> BasePrimes(uint64_t base);

// |x| ≠ 0 over the primes of its base: unit × Π primes[i]^exponents[i], the
// unit a natural sharing no prime with the base. Every number of the base has
// this form, whatever its exponent, without the power of the base being made.
struct BasePrimeForm {
  Natural unit;
  std::vector<int64_t> exponents;
};
BasePrimeForm ToBasePrimeForm(const ScaledNumber& x);
ScaledNumber FromBasePrimeForm(const BasePrimeForm& form, uint64_t base);

// |x|^(1/k) when it is rational (a number of x's base then), else nothing.
std::optional<ScaledNumber> ExactRoot(const ScaledNumber& x, const Natural& k);

// log_b(x) as a reduced fraction when it is rational (x^denominator =
// b^numerator), else nothing. x and b positive, b not 1.
struct Ratio {
  Natural numerator;
  Natural denominator;
  bool negative = false;
};
std::optional<Ratio> RationalLogarithm(const ScaledNumber& x, const ScaledNumber& b);

// The largest k dividing `within` (any k when `within` is 0) for which n is a
// perfect k-th power; `within` itself when n is 1.
uint64_t PerfectPowerExponent(const Natural& n, uint64_t within);

}  // namespace orbenta::kernel
