#pragma once

// The factorial family and the counts of combinatorics, exact.

#include <cstdint>
#include <span>

#include "kernel/natural.h"

namespace orbenta::kernel {

// The most bits of n!, (n over k) and n × (n-1) × ... × (n-k+1): what an
// operation weighs against memory before it asks for them. Bounds, a little
// above the true lengths; UINT64_MAX when beyond 64 bits.
uint64_t FactorialBitsBound(uint64_t n);
uint64_t BinomialBitsBound(uint64_t n, uint64_t k);
uint64_t BinomialBitsBound(const Natural& n, uint64_t k);
uint64_t FallingFactorialBitsBound(const Natural& n, uint64_t k);

// n! (0! = 1).
Natural Factorial(uint64_t n);

// n × (n - step) × (n - 2·step) × ... over the terms above 0; 1 for n = 0.
// step >= 1 (DomainError otherwise); step 2 is the double factorial.
Natural MultiFactorial(uint64_t n, uint64_t step);

// n × (n - 1) × ... × (n - k + 1): the arrangements of k of n items; 1 for
// k = 0 and 0 for k > n.
Natural FallingFactorial(const Natural& n, uint64_t k);

// n over k; 0 for k > n.
Natural Binomial(const Natural& n, uint64_t k);

// (k1 + k2 + ...)! / (k1! × k2! × ...).
Natural Multinomial(std::span<const uint64_t> parts);

// 1! × 2! × ... × n!.
Natural SuperFactorial(uint64_t n);

}  // namespace orbenta::kernel
