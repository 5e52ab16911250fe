#pragma once

// Greatest common divisors and least common multiples of naturals.

#include "kernel/natural.h"

namespace orbenta::kernel {

// gcd(a, b); gcd(0, b) = b, gcd(0, 0) = 0.
Natural Gcd(const Natural& a, const Natural& b);

// lcm(a, b); 0 when either is 0.
Natural Lcm(const Natural& a, const Natural& b);

}  // namespace orbenta::kernel
