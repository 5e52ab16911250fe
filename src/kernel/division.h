#pragma once

// Quotients and remainders of naturals, truncated: the exact integer quotient
// is unique, so every cut and digit count above it is the caller's choice.

#include "kernel/natural.h"

namespace orbenta::kernel {

// floor(n / d) and n - d × floor(n / d). A zero divisor raises
// std::domain_error (the operations answer division by zero before).
struct QuotientRemainder {
  Natural quotient;
  Natural remainder;
};
QuotientRemainder DivideWithRemainder(const Natural& n, const Natural& d);

// floor(n / d).
Natural Quotient(const Natural& n, const Natural& d);

// n mod d.
Natural Remainder(const Natural& n, const Natural& d);

// n / d when d divides n (quicker than Quotient; wrong otherwise).
Natural ExactQuotient(const Natural& n, const Natural& d);

}  // namespace orbenta::kernel
