#include "kernel/enclosure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "kernel/multiplication.h"

namespace orbenta::kernel {

namespace {

struct MpfrCacheRelease {
  ~MpfrCacheRelease() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

}  // namespace

void FreeMpfrCachesAtThreadEnd() {
  static thread_local MpfrCacheRelease release;
  (void)release;
}


namespace {

// Magnitudes MPFR holds with room to spare (its exponents reach ±2^62).
constexpr double kLargestLog2 = 4.0e18;

// MPFR keeps its exponent range per thread; the kernels want all of it.
void WidenExponentRange() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

void Swap(Enclosure& x) { mpfr_swap(x.lo.get(), x.hi.get()); }

}  // namespace

void BoundRoundedValue(int ternary, Enclosure& y) {
  mpfr_set(y.hi.get(), y.lo.get(), MPFR_RNDN);
  // MPFR's ternary value says on which side of the true value it rounded.
  if (ternary > 0) mpfr_nextbelow(y.lo.get());
  if (ternary < 0) mpfr_nextabove(y.hi.get());
}

uint64_t WrittenBits(const ScaledNumber& x) {
  const uint64_t reach = x.exponent >= 0 ? static_cast<uint64_t>(x.exponent) : static_cast<uint64_t>(-(x.exponent + 1)) + 1;
  const double bits = static_cast<double>(x.magnitude.BitLength()) +
                      static_cast<double>(reach) * std::log2(static_cast<double>(x.base));
  return bits >= 1.0e18 ? uint64_t{1} << 60 : static_cast<uint64_t>(bits);
}

mpfr_prec_t FractionBits(uint64_t base, int64_t fractionDigits) {
  if (fractionDigits <= 0) return 0;
  return static_cast<mpfr_prec_t>(std::ceil(static_cast<double>(fractionDigits) * std::log2(static_cast<double>(base))));
}

void Enclose(const ScaledNumber& x, Enclosure& out) {
  if (x.IsZero()) {
    mpfr_set_zero(out.lo.get(), 1);
    mpfr_set_zero(out.hi.get(), 1);
    return;
  }
  if (std::fabs(ApproxLog2Magnitude(x)) > kLargestLog2) throw KernelSizeError();
  mpfr_set_z(out.lo.get(), x.magnitude.get(), MPFR_RNDD);
  mpfr_set_z(out.hi.get(), x.magnitude.get(), MPFR_RNDU);
  if (x.exponent != 0) {
    if (std::has_single_bit(x.base)) {
      int64_t shift = 0;
      if (__builtin_mul_overflow(x.exponent, static_cast<int64_t>(std::countr_zero(x.base)), &shift)) {
        throw KernelSizeError();
      }
      mpfr_mul_2si(out.lo.get(), out.lo.get(), shift, MPFR_RNDD);
      mpfr_mul_2si(out.hi.get(), out.hi.get(), shift, MPFR_RNDU);
    } else {
      const uint64_t count = x.exponent > 0 ? static_cast<uint64_t>(x.exponent)
                                            : static_cast<uint64_t>(-(x.exponent + 1)) + 1;
      const double powerBits = static_cast<double>(count) * std::log2(static_cast<double>(x.base));
      if (powerBits <= 4.0 * static_cast<double>(out.Precision()) + 64) {
        const Natural power = BasePower(x.base, count);
        if (x.exponent > 0) {
          mpfr_mul_z(out.lo.get(), out.lo.get(), power.get(), MPFR_RNDD);
          mpfr_mul_z(out.hi.get(), out.hi.get(), power.get(), MPFR_RNDU);
        } else {
          mpfr_div_z(out.lo.get(), out.lo.get(), power.get(), MPFR_RNDD);
          mpfr_div_z(out.hi.get(), out.hi.get(), power.get(), MPFR_RNDU);
        }
      } else {
        // A power too long to make exactly: its bounds instead.
        Mpfr base(64);
        mpfr_set_ui(base.get(), static_cast<unsigned long>(x.base), MPFR_RNDN);
        Enclosure power(out.Precision());
        mpfr_pow_si(power.lo.get(), base.get(), x.exponent, MPFR_RNDD);
        mpfr_pow_si(power.hi.get(), base.get(), x.exponent, MPFR_RNDU);
        mpfr_mul(out.lo.get(), out.lo.get(), power.lo.get(), MPFR_RNDD);
        mpfr_mul(out.hi.get(), out.hi.get(), power.hi.get(), MPFR_RNDU);
      }
    }
  }
  if (x.negative) Negate(out);
}

void ApplyIncreasing(MpfrFunction f, const Enclosure& x, Enclosure& y) {
  if (x.IsPoint()) {
    BoundRoundedValue(f(y.lo.get(), x.lo.get(), MPFR_RNDN), y);
    return;
  }
  f(y.lo.get(), x.lo.get(), MPFR_RNDD);
  f(y.hi.get(), x.hi.get(), MPFR_RNDU);
}

void ApplyDecreasing(MpfrFunction f, const Enclosure& x, Enclosure& y) {
  if (x.IsPoint()) {
    BoundRoundedValue(f(y.lo.get(), x.lo.get(), MPFR_RNDN), y);
    return;
  }
  f(y.lo.get(), x.hi.get(), MPFR_RNDD);
  f(y.hi.get(), x.lo.get(), MPFR_RNDU);
}

namespace {

// The argument's width, rounded up; false when it is too wide for the slope
// rules below (they hold for widths up to 1/2).
bool NarrowWidth(const Enclosure& x, Mpfr& width) {
  mpfr_sub(width.get(), x.hi.get(), x.lo.get(), MPFR_RNDU);
  return mpfr_cmp_d(width.get(), 0.5) <= 0;
}

// Bounds of f at x's lower bound from one correctly rounded evaluation.
void BoundAtLow(MpfrFunction f, const Enclosure& x, Enclosure& y) {
  BoundRoundedValue(f(y.lo.get(), x.lo.get(), MPFR_RNDN), y);
}

}  // namespace

void ApplyExp(const Enclosure& x, Enclosure& y) {
  Mpfr width(y.Precision());
  if (x.IsPoint() || !NarrowWidth(x, width)) {
    ApplyIncreasing(mpfr_exp, x, y);
    return;
  }
  // e^hi = e^lo · e^w ≤ e^lo · (1 + 2w) for 0 ≤ w ≤ 1/2.
  BoundAtLow(mpfr_exp, x, y);
  mpfr_mul_2ui(width.get(), width.get(), 1, MPFR_RNDU);
  mpfr_add_ui(width.get(), width.get(), 1, MPFR_RNDU);
  mpfr_mul(y.hi.get(), y.hi.get(), width.get(), MPFR_RNDU);
}

namespace {

// ln x for x = 2^k: k · ln 2, from MPFR's series for ln 2, many times faster
// than its ln of any x (π and an AGM). False for any other x.
bool ApplyLogOfPowerOfTwo(const Enclosure& x, Enclosure& y) {
  if (!x.IsPoint() || !mpfr_regular_p(x.lo.get()) || mpfr_sgn(x.lo.get()) < 0) return false;
  // x = 2^k when its mantissa, in [1/2, 1), is 1/2.
  const mpfr_exp_t k = mpfr_get_exp(x.lo.get()) - 1;
  if (mpfr_cmp_ui_2exp(x.lo.get(), 1, k) != 0) return false;
  if (k == 0) {
    mpfr_set_zero(y.lo.get(), 1);
    mpfr_set_zero(y.hi.get(), 1);
    return true;
  }
  // ln 2 with room for k's bits, so that k · ln 2 is bounded as closely as
  // a correctly rounded ln x would be.
  const auto kBits = static_cast<mpfr_prec_t>(std::bit_width(static_cast<uint64_t>(k < 0 ? -k : k)));
  Enclosure ln2(y.Precision() + kBits + 2);
  BoundRoundedValue(mpfr_const_log2(ln2.lo.get(), MPFR_RNDN), ln2);
  const long factor = static_cast<long>(k);
  mpfr_mul_si(y.lo.get(), (k > 0 ? ln2.lo : ln2.hi).get(), factor, MPFR_RNDD);
  mpfr_mul_si(y.hi.get(), (k > 0 ? ln2.hi : ln2.lo).get(), factor, MPFR_RNDU);
  return true;
}

}  // namespace

void ApplyLog(const Enclosure& x, Enclosure& y) {
  if (ApplyLogOfPowerOfTwo(x, y)) return;
  Mpfr width(y.Precision());
  if (x.IsPoint() || mpfr_sgn(x.lo.get()) <= 0 || !NarrowWidth(x, width)) {
    ApplyIncreasing(mpfr_log, x, y);
    return;
  }
  // ln hi ≤ ln lo + w / lo.
  BoundAtLow(mpfr_log, x, y);
  mpfr_div(width.get(), width.get(), x.lo.get(), MPFR_RNDU);
  mpfr_add(y.hi.get(), y.hi.get(), width.get(), MPFR_RNDU);
}

void ApplyExpm1(const Enclosure& x, Enclosure& y) {
  Mpfr width(y.Precision());
  if (x.IsPoint() || mpfr_cmp_ui(x.hi.get(), 1) > 0 || !NarrowWidth(x, width)) {
    ApplyIncreasing(mpfr_expm1, x, y);
    return;
  }
  // The slope e^t stays below 3 for t ≤ 1.
  BoundAtLow(mpfr_expm1, x, y);
  mpfr_mul_ui(width.get(), width.get(), 3, MPFR_RNDU);
  mpfr_add(y.hi.get(), y.hi.get(), width.get(), MPFR_RNDU);
}

void ApplyGentle(MpfrFunction f, const Enclosure& x, Enclosure& y) {
  if (x.IsPoint()) {
    BoundRoundedValue(f(y.lo.get(), x.lo.get(), MPFR_RNDN), y);
    return;
  }
  // |f(t) − f(lo)| ≤ |t − lo| ≤ hi − lo for every t inside.
  Mpfr width(y.Precision());
  mpfr_sub(width.get(), x.hi.get(), x.lo.get(), MPFR_RNDU);
  f(y.lo.get(), x.lo.get(), MPFR_RNDD);
  f(y.hi.get(), x.lo.get(), MPFR_RNDU);
  mpfr_sub(y.lo.get(), y.lo.get(), width.get(), MPFR_RNDD);
  mpfr_add(y.hi.get(), y.hi.get(), width.get(), MPFR_RNDU);
}

void Add(const Enclosure& a, const Enclosure& b, Enclosure& sum) {
  mpfr_add(sum.lo.get(), a.lo.get(), b.lo.get(), MPFR_RNDD);
  mpfr_add(sum.hi.get(), a.hi.get(), b.hi.get(), MPFR_RNDU);
}

void Subtract(const Enclosure& a, const Enclosure& b, Enclosure& difference) {
  Mpfr low(difference.Precision());
  mpfr_sub(low.get(), a.lo.get(), b.hi.get(), MPFR_RNDD);
  mpfr_sub(difference.hi.get(), a.hi.get(), b.lo.get(), MPFR_RNDU);
  mpfr_swap(difference.lo.get(), low.get());
}

bool Reciprocal(const Enclosure& x, Enclosure& y) {
  if (!x.ExcludesZero()) return false;
  Mpfr low(y.Precision());
  mpfr_ui_div(low.get(), 1, x.hi.get(), MPFR_RNDD);
  mpfr_ui_div(y.hi.get(), 1, x.lo.get(), MPFR_RNDU);
  mpfr_swap(y.lo.get(), low.get());
  return true;
}

namespace {

using MpfrOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// a op b over the bounds, for an operation monotone in each operand: its
// extremes are at the corners.
void CornerBounds(MpfrOperation op, const Enclosure& a, const Enclosure& b, Enclosure& result) {
  Mpfr low(result.Precision());
  Mpfr high(result.Precision());
  Mpfr t(result.Precision());
  bool first = true;
  for (mpfr_srcptr u : {a.lo.get(), a.hi.get()}) {
    for (mpfr_srcptr v : {b.lo.get(), b.hi.get()}) {
      op(t.get(), u, v, MPFR_RNDD);
      if (first || mpfr_less_p(t.get(), low.get())) mpfr_set(low.get(), t.get(), MPFR_RNDN);
      op(t.get(), u, v, MPFR_RNDU);
      if (first || mpfr_greater_p(t.get(), high.get())) mpfr_set(high.get(), t.get(), MPFR_RNDN);
      first = false;
    }
  }
  mpfr_swap(result.lo.get(), low.get());
  mpfr_swap(result.hi.get(), high.get());
}

}  // namespace

bool Divide(const Enclosure& a, const Enclosure& b, Enclosure& quotient) {
  if (!b.ExcludesZero()) return false;
  CornerBounds(mpfr_div, a, b, quotient);
  return true;
}

void Multiply(const Enclosure& a, const Enclosure& b, Enclosure& product) { CornerBounds(mpfr_mul, a, b, product); }

void MultiplyByInteger(const Enclosure& a, int64_t k, Enclosure& product) {
  Mpfr low(product.Precision());
  if (k >= 0) {
    mpfr_mul_si(low.get(), a.lo.get(), k, MPFR_RNDD);
    mpfr_mul_si(product.hi.get(), a.hi.get(), k, MPFR_RNDU);
  } else {
    mpfr_mul_si(low.get(), a.hi.get(), k, MPFR_RNDD);
    mpfr_mul_si(product.hi.get(), a.lo.get(), k, MPFR_RNDU);
  }
  mpfr_swap(product.lo.get(), low.get());
}

void Negate(Enclosure& x) {
  mpfr_neg(x.lo.get(), x.lo.get(), MPFR_RNDN);
  mpfr_neg(x.hi.get(), x.hi.get(), MPFR_RNDN);
  Swap(x);
}

void Absolute(Enclosure& x) {
  if (mpfr_sgn(x.hi.get()) <= 0) Negate(x);
}

void Clamp(Enclosure& x, long low, long high) {
  if (mpfr_cmp_si(x.lo.get(), low) < 0) mpfr_set_si(x.lo.get(), low, MPFR_RNDN);
  if (mpfr_cmp_si(x.hi.get(), high) > 0) mpfr_set_si(x.hi.get(), high, MPFR_RNDN);
}

void EnclosePi(Enclosure& pi) {
  mpfr_const_pi(pi.lo.get(), MPFR_RNDD);
  mpfr_const_pi(pi.hi.get(), MPFR_RNDU);
}

Cut CutCertainly(const BoundsAt& bounds, const ZivPlan& plan, const AbandonFlag* abandon) {
  WidenExponentRange();
  if (plan.aroundOne && plan.fractionDigits < 0) throw std::logic_error("A cut around one needs fraction digits");
  const bool binary = std::has_single_bit(plan.base);
  const uint64_t count = plan.fractionDigits >= 0 ? static_cast<uint64_t>(plan.fractionDigits)
                                                  : static_cast<uint64_t>(-(plan.fractionDigits + 1)) + 1;
  int64_t shift = 0;
  Natural scale;
  if (binary) {
    if (__builtin_mul_overflow(plan.fractionDigits, static_cast<int64_t>(std::countr_zero(plan.base)), &shift)) {
      throw KernelSizeError();
    }
  } else {
    scale = BasePower(plan.base, count);
  }
  // Far beyond what any argument of these sizes needs; reaching it means the
  // value sits on a digit boundary after all.
  const double ceiling = 64.0 * static_cast<double>(plan.startPrecision) + 64.0 * static_cast<double>(plan.argumentBits) +
                         static_cast<double>(1 << 20);

  mpfr_prec_t precision = std::max<mpfr_prec_t>(plan.startPrecision, 64);
  Natural lowCut;
  Natural highCut;
  for (;;) {
    GiveUpIfAbandoned(abandon);
    Enclosure y(precision);
    mpfr_prec_t raise = precision / 2;
    if (bounds(y) && y.IsValid()) {
      Mpfr scaled(precision);
      for (int side = 0; side < 2; ++side) {
        mpfr_srcptr bound = side == 0 ? y.lo.get() : y.hi.get();
        const mpfr_rnd_t direction = side == 0 ? MPFR_RNDD : MPFR_RNDU;
        if (binary) {
          mpfr_mul_2si(scaled.get(), bound, shift, direction);
        } else if (plan.fractionDigits >= 0) {
          mpfr_mul_z(scaled.get(), bound, scale.get(), direction);
        } else {
          mpfr_div_z(scaled.get(), bound, scale.get(), direction);
        }
        // Around one the value is 1 + d > 0: its cut is base^digits + floor(d·base^digits).
        mpfr_get_z((side == 0 ? lowCut : highCut).get(), scaled.get(), plan.aroundOne ? MPFR_RNDD : MPFR_RNDZ);
      }
      // A value known to lie below 1 has d < 0, so floor(d·base^digits) < 0,
      // whatever an upper bound that underflowed to 0 says.
      if (plan.aroundOne && plan.belowOne && mpz_sgn(highCut.get()) >= 0) {
        mpz_set_si(highCut.get(), -1);
      }
      if (lowCut == highCut) {
        Cut cut;
        if (plan.aroundOne) {
          if (binary) {
            Natural one;
            mpz_setbit(one.get(), static_cast<mp_bitcnt_t>(shift));
            mpz_add(lowCut.get(), lowCut.get(), one.get());
          } else {
            mpz_add(lowCut.get(), lowCut.get(), scale.get());
          }
          cut.negative = plan.negative && !lowCut.IsZero();
        } else {
          cut.negative = mpz_sgn(lowCut.get()) < 0;
          mpz_abs(lowCut.get(), lowCut.get());
        }
        cut.digits = std::move(lowCut);
        return cut;
      }
      // Bounds that cut many digits apart need about that many more bits;
      // bounds astride one boundary need a longer look past it.
      mpz_sub(highCut.get(), highCut.get(), lowCut.get());
      raise = std::max<mpfr_prec_t>(static_cast<mpfr_prec_t>(highCut.BitLength()) + 32, precision / 4);
    }
    precision += std::max<mpfr_prec_t>(raise, 64);
    if (static_cast<double>(precision) > ceiling) {
      throw std::runtime_error("The digits of the result cannot be settled");
    }
  }
}

}  // namespace orbenta::kernel
