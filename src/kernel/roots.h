#pragma once

// Roots of any whole degree, cut after a number of fraction digits. The cut
// root of x = n × base^e is the integer root of n × base^(e + degree × digits),
// which GMP finds exactly (mpz_root, mpz_sqrt); very high degrees go through
// MPFR instead, after the exact roots are found with integers.

#include <cstdint>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

// The degree-th root of x cut after `fractionDigits` digits of x's base. An
// odd root of a negative number is negative; an even one, and degree 0, raise
// KernelDomainError.
Cut RootCut(const ScaledNumber& x, uint64_t degree, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);

// 1 / (the degree-th root of x), the root of degree −degree, cut after
// `fractionDigits` (at least 0) digits of x's base: the root is cut with
// enough digits that the reciprocals of its two bounds cut alike. Zero, like
// the domain of RootCut, raises KernelDomainError.
Cut RootReciprocalCut(const ScaledNumber& x, uint64_t degree, int64_t fractionDigits,
                      const AbandonFlag* abandon = nullptr);

}  // namespace orbenta::kernel
