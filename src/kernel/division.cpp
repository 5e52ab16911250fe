/*
 * Wraps GMP's truncating division for naturals, each function checking its divisor before GMP sees
 * it and returning fresh results.
 */
#include "kernel/division.h"

#include <stdexcept>

namespace orbenta::kernel {

namespace {

void RequireDivisor(const Natural& d) {
  // GMP answers a zero divisor with an arithmetic signal, not an exception callers could catch.
  if (d.IsZero()) throw std::domain_error("The number kernels cannot divide by zero");
}

}  // namespace

QuotientRemainder DivideWithRemainder(const Natural& n, const Natural& d) {
  RequireDivisor(d);
  QuotientRemainder result;
  // Truncation equals floor since neither operand is negative: 17 by 5 gives 3 and 2.
  mpz_tdiv_qr(result.quotient.get(), result.remainder.get(), n.get(), d.get());
  return result;
}

Natural Quotient(const Natural& n, const Natural& d) {
  RequireDivisor(d);
  Natural quotient;
  mpz_tdiv_q(quotient.get(), n.get(), d.get());
  return quotient;
}

Natural Remainder(const Natural& n, const Natural& d) {
  RequireDivisor(d);
  Natural remainder;
  mpz_tdiv_r(remainder.get(), n.get(), d.get());
  return remainder;
}

Natural ExactQuotient(const Natural& n, const Natural& d) {
  RequireDivisor(d);
  Natural quotient;
  mpz_divexact(quotient.get(), n.get(), d.get());
  return quotient;
}

}  // namespace orbenta::kernel
