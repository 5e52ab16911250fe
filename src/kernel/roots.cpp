#include "kernel/roots.h"

#include <algorithm>
#include <cmath>

#include "kernel/division.h"
#include "kernel/enclosure.h"
#include "kernel/multiplication.h"
#include "kernel/exact_values.h"
#include "kernel/thresholds.h"

namespace orbenta::kernel {

namespace {

// The integer path: floor(root(n × base^(e + degree × digits))), exact.
Cut IntegerRoot(const ScaledNumber& x, uint64_t degree, int64_t shift, const AbandonFlag* abandon) {
  Cut cut;
  Natural radicand = FloorScaled(x.magnitude, x.base, shift, &cut.exact);
  GiveUpIfAbandoned(abandon);
  if (degree == 2) {
    Natural remainder;
    mpz_sqrtrem(cut.digits.get(), remainder.get(), radicand.get());
    cut.exact = cut.exact && remainder.IsZero();
  } else {
    cut.exact = mpz_root(cut.digits.get(), radicand.get(), degree) != 0 && cut.exact;
  }
  cut.negative = x.negative && !cut.digits.IsZero();
  return cut;
}

Cut ApproximatedRoot(const ScaledNumber& x, uint64_t degree, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (std::optional<ScaledNumber> root = ExactRoot(x, Natural(degree))) {
    root->negative = x.negative;
    return CutOf(*root, fractionDigits);
  }
  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x);
  const double rootBits = ApproxLog2Magnitude(x) / static_cast<double>(degree);
  plan.startPrecision = FractionBits(x.base, fractionDigits) + static_cast<mpfr_prec_t>(std::max(0.0, rootBits)) + 64;
  ScaledNumber magnitude = x;
  magnitude.negative = false;
  return CutCertainly(
      [&](Enclosure& y) {
        Enclosure radicand(y.Precision());
        Enclose(magnitude, radicand);
        if (radicand.IsPoint()) {
          BoundRoundedValue(mpfr_rootn_ui(y.lo.get(), radicand.lo.get(), degree, MPFR_RNDN), y);
        } else {
          mpfr_rootn_ui(y.lo.get(), radicand.lo.get(), degree, MPFR_RNDD);
          mpfr_rootn_ui(y.hi.get(), radicand.hi.get(), degree, MPFR_RNDU);
        }
        if (x.negative) Negate(y);
        return true;
      },
      plan, abandon);
}

}  // namespace

Cut RootCut(const ScaledNumber& x, uint64_t degree, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (degree == 0) throw KernelDomainError("A root of degree 0");
  if (x.IsZero()) return Cut{Natural(), false, true};
  if (x.negative && degree % 2 == 0) throw KernelDomainError("An even root of a negative number");
  if (degree == 1) return CutOf(x, fractionDigits);

  // The integer path roots a number of about degree × (digits asked) digits:
  // cheap for the low degrees, a waste for high ones, whose root MPFR gets
  // from a number of the root's own size.
  __int128 shift = static_cast<__int128>(degree) * fractionDigits + x.exponent;
  const double radicandBits =
      ApproxLog2Magnitude(x) + static_cast<double>(degree) * static_cast<double>(FractionBits(x.base, fractionDigits));
  const bool fits = shift >= INT64_MIN && shift <= INT64_MAX;
  if (fits && (degree <= kIntegerRootMaxDegree || radicandBits <= static_cast<double>(kIntegerRootAnyDegreeBits))) {
    if (radicandBits > static_cast<double>(kMaxBits)) throw KernelSizeError();
    return IntegerRoot(x, degree, static_cast<int64_t>(shift), abandon);
  }
  return ApproximatedRoot(x, degree, fractionDigits, abandon);
}

Cut RootReciprocalCut(const ScaledNumber& x, uint64_t degree, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (x.IsZero()) throw KernelDomainError("The reciprocal of the root of zero");
  const int64_t p = std::max<int64_t>(fractionDigits, 0);
  // With the root r cut to R / base^G, the reciprocal lies in
  // (base^(G+p) / (R + 1), base^(G+p) / R] scaled by base^p; the two cut alike
  // once R^2 well exceeds base^(G+p), that is G > p − 2 log_base r.
  const double rootDigits =
      ApproxLog2Magnitude(x) / static_cast<double>(degree) / std::log2(static_cast<double>(x.base));
  int64_t guard = 4;
  for (;;) {
    const double wanted = static_cast<double>(p) - 2.0 * std::floor(rootDigits) + static_cast<double>(guard);
    if (wanted > 9.0e15) throw KernelSizeError();
    const int64_t g = std::max<int64_t>(static_cast<int64_t>(wanted), 0);
    const Cut root = RootCut(x, degree, g, abandon);
    GiveUpIfAbandoned(abandon);
    if (!root.digits.IsZero()) {
      const Natural scale = BasePower(x.base, static_cast<uint64_t>(g + p));
      Cut cut;
      cut.digits = Quotient(scale, root.digits);
      cut.negative = x.negative && !cut.digits.IsZero();
      if (root.exact) {
        // The root is R / base^G itself: the reciprocal is a quotient.
        cut.exact = Remainder(scale, root.digits).IsZero();
        return cut;
      }
      Natural above = root.digits;
      mpz_add_ui(above.get(), above.get(), 1);
      if (Quotient(scale, above) == cut.digits) return cut;
    }
    guard = guard * 2 + 16;
  }
}

}  // namespace orbenta::kernel
