#pragma once

// Logarithms, exponentials and powers with any real exponent, cut after a
// number of fraction digits. Rational values (ln 1, lg 1000, 4^0.5, 8^(-1/3)
// ...) are found exactly with integers; every other value is transcendental
// or irrational, so Ziv's loop over MPFR's bounds settles its cut digits.
// Arguments and results share one base; x and y of different bases raise
// std::invalid_argument.

#include <cstdint>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

// ln x; x ≤ 0 raises KernelDomainError.
Cut LnCut(const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);

// log_b x; x ≤ 0, b ≤ 0 and b = 1 raise KernelDomainError.
Cut LogCut(const ScaledNumber& x, const ScaledNumber& b, int64_t fractionDigits,
           const AbandonFlag* abandon = nullptr);

// e^x. A result too long for the kernels raises KernelSizeError.
Cut ExpCut(const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);

// x^y for every real y: 0^y for y < 0 and a negative x with an exponent whose
// reduced denominator is even raise KernelDomainError; 0^0 is 1 here (the
// operations decide it before). A negative x with an odd denominator gives
// the real root's power: (-32)^0.2 = -2.
Cut PowerCut(const ScaledNumber& x, const ScaledNumber& y, int64_t fractionDigits,
             const AbandonFlag* abandon = nullptr);

// x^m for a whole m (m = ±magnitude), exactly where the result ends within
// the digits asked or is cheap to find exactly.
Cut IntegerPowerCut(const ScaledNumber& x, const Natural& m, bool mNegative, int64_t fractionDigits,
                    const AbandonFlag* abandon = nullptr);

}  // namespace orbenta::kernel
