#include "kernel/transcendental.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kernel/division.h"
#include "kernel/enclosure.h"
#include "kernel/exact_values.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"

namespace orbenta::kernel {

namespace {

// Beyond this many bits of log2 |x| an argument is enclosed as
// m × base^k (m near 1), its logarithm as ln m + k ln base.
constexpr double kDirectLogBits = 4294967296.0;

constexpr double kLn2 = 0.69314718055994530942;

// Powers x^(m/q) of a whole x of q in this range whose value has more bits
// than kLeastRootOfPowerBits are the q-th root of x^m, which has q times the
// value's bits; smaller ones keep the logarithm's path.
constexpr unsigned long kLeastRootOfPowerDegree = 2;
constexpr unsigned long kMostRootOfPowerDegree = 16;
constexpr double kLeastRootOfPowerBits = 4096;

void RequireSameBase(const ScaledNumber& x, const ScaledNumber& y) {
  if (x.base != y.base) throw std::invalid_argument("The arguments are written in different bases");
}

ScaledNumber One(uint64_t base) { return ScaledNumber{Natural(1), 0, false, base}; }

ScaledNumber Absolute(const ScaledNumber& x) {
  ScaledNumber magnitude = x;
  magnitude.negative = false;
  return magnitude;
}

// ln |x| near enough to choose precisions, also for x near 1, where log2 of
// the magnitude and of the base's power cancel.
double ApproxLn(const ScaledNumber& x) {
  const double log2 = ApproxLog2Magnitude(x);
  if (std::fabs(log2) > 1.0 || x.exponent >= 0) return log2 * kLn2;
  // x = n / base^k near 1: ln x ≈ log1p((n − base^k) / base^k).
  const uint64_t k = static_cast<uint64_t>(-(x.exponent + 1)) + 1;
  Natural difference = BasePower(x.base, k);
  mpz_sub(difference.get(), x.magnitude.get(), difference.get());
  if (mpz_sgn(difference.get()) == 0) return 0.0;
  long bits = 0;
  const double leading = mpz_get_d_2exp(&bits, difference.get());
  const double ratio =
      std::ldexp(leading, static_cast<int>(std::clamp<double>(
                              static_cast<double>(bits) - static_cast<double>(k) * std::log2(static_cast<double>(x.base)),
                              -2000.0, 2000.0)));
  return std::log1p(ratio);
}

// The value of x as a double, saturating at ±infinity and 0.
double ApproxValue(const ScaledNumber& x) {
  const double log2 = ApproxLog2Magnitude(x);
  const double magnitude = log2 > 2000 ? HUGE_VAL : std::exp2(log2);
  return x.negative ? -magnitude : magnitude;
}

mpfr_prec_t BitsOf(double bits) { return static_cast<mpfr_prec_t>(std::max(0.0, std::ceil(bits))); }

// Bounds of ln x, x > 0.
void EncloseLn(const ScaledNumber& x, Enclosure& y) {
  const double log2 = ApproxLog2Magnitude(x);
  if (std::fabs(log2) <= kDirectLogBits) {
    Enclosure argument(y.Precision());
    Enclose(x, argument);
    ApplyLog(argument, y);
    return;
  }
  const auto k = static_cast<int64_t>(std::floor(log2 / std::log2(static_cast<double>(x.base))));
  ScaledNumber m = x;
  if (__builtin_sub_overflow(x.exponent, k, &m.exponent)) throw KernelSizeError();
  Enclosure mArgument(y.Precision());
  Enclose(m, mArgument);
  ApplyLog(mArgument, y);
  Enclosure base(y.Precision());
  mpfr_set_ui(base.lo.get(), static_cast<unsigned long>(x.base), MPFR_RNDD);
  mpfr_set_ui(base.hi.get(), static_cast<unsigned long>(x.base), MPFR_RNDU);
  Enclosure lnBase(y.Precision());
  ApplyIncreasing(mpfr_log, base, lnBase);
  MultiplyByInteger(lnBase, k, base);
  Add(y, base, y);
}

// Sizes every path weighs before it computes: a result beyond the kernels'
// reach is refused, one below the last digit asked is zero.
enum class Size { kFits, kBelowLastDigit };
Size CheckResultBits(double resultBits, uint64_t base, int64_t fractionDigits) {
  if (resultBits > static_cast<double>(kMaxBits)) throw KernelSizeError();
  const double lastDigit = -static_cast<double>(FractionBits(base, fractionDigits));
  return resultBits < lastDigit - 64 - std::fabs(resultBits) * 1e-9 ? Size::kBelowLastDigit : Size::kFits;
}

Cut ZeroDigits() { return Cut{Natural(), false, false}; }

// x^m on integers: x^m × base^digits = unit^(±m) × Π p^n over the base's
// primes, an integer quotient.
Cut ExactIntegerPower(const BasePrimeForm& form, uint64_t m, bool mNegative, uint64_t base, int64_t fractionDigits) {
  const std::vector<PrimeFactor> primes = BasePrimes(base);
  Natural numerator(1);
  Natural denominator(1);
  (mNegative ? denominator : numerator) = Power(form.unit, m);
  for (size_t i = 0; i < primes.size(); ++i) {
    const __int128 n = (mNegative ? -1 : 1) * static_cast<__int128>(form.exponents[i]) * m +
                       static_cast<__int128>(primes[i].multiplicity) * fractionDigits;
    if (n == 0) continue;
    const uint64_t count = static_cast<uint64_t>(n > 0 ? n : -n);
    Natural& target = n > 0 ? numerator : denominator;
    mpz_mul(target.get(), target.get(), Power(Natural(primes[i].prime), count).get());
  }
  QuotientRemainder qr = DivideWithRemainder(numerator, denominator);
  return Cut{std::move(qr.quotient), false, qr.remainder.IsZero()};
}

// Whether x^m is found on integers: where it may end on a digit boundary it
// must be, elsewhere when that costs little more than the result's digits.
bool TakesExactIntegerPath(const BasePrimeForm& form, uint64_t m, bool mNegative, uint64_t base,
                           int64_t fractionDigits, double outputBits) {
  const std::vector<PrimeFactor> primes = BasePrimes(base);
  // Only x^m with the unit in its numerator (or no unit) ends at all.
  const bool ends = !mNegative || mpz_cmp_ui(form.unit.get(), 1) == 0;
  bool endsWithinDigits = ends;
  double cost = static_cast<double>(m) * static_cast<double>(form.unit.BitLength());
  for (size_t i = 0; i < primes.size(); ++i) {
    const __int128 n = (mNegative ? -1 : 1) * static_cast<__int128>(form.exponents[i]) * m +
                       static_cast<__int128>(primes[i].multiplicity) * fractionDigits;
    if (n > INT64_MAX || n < INT64_MIN) return false;
    if (n < 0) endsWithinDigits = false;
    cost += std::fabs(static_cast<double>(n)) * std::log2(static_cast<double>(primes[i].prime));
  }
  if (cost > static_cast<double>(kMaxBits)) return false;
  return endsWithinDigits || cost <= 4 * outputBits + 65536;
}

// Bounds of |x|^y: MPFR's correctly rounded power when both are exact,
// else e^(y ln |x|) over the bounds (two evaluations, where the power at the
// bounds' corners would take eight).
void EnclosePower(const Enclosure& x, const Enclosure& y, Enclosure& result) {
  if (x.IsPoint() && y.IsPoint()) {
    BoundRoundedValue(mpfr_pow(result.lo.get(), x.lo.get(), y.lo.get(), MPFR_RNDN), result);
    return;
  }
  Enclosure exponent(result.Precision());
  ApplyLog(x, exponent);
  Multiply(exponent, y, exponent);
  ApplyExp(exponent, result);
}

}  // namespace

Cut LnCut(const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (x.IsZero()) throw KernelDomainError("The logarithm of zero");
  if (x.negative) throw KernelDomainError("The logarithm of a negative number");
  if (CompareMagnitudeWithOne(x) == 0) return Cut{Natural(), false, true};
  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x);
  plan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(std::log2(std::fabs(ApproxLn(x)))) + 64;
  return CutCertainly(
      [&](Enclosure& y) {
        EncloseLn(x, y);
        return true;
      },
      plan, abandon);
}

Cut LogCut(const ScaledNumber& x, const ScaledNumber& b, int64_t fractionDigits, const AbandonFlag* abandon) {
  RequireSameBase(x, b);
  if (x.IsZero()) throw KernelDomainError("The logarithm of zero");
  if (x.negative) throw KernelDomainError("The logarithm of a negative number");
  if (b.IsZero() || b.negative) throw KernelDomainError("A logarithm to a base not above zero");
  if (CompareMagnitudeWithOne(b) == 0) throw KernelDomainError("A logarithm to the base 1");
  if (std::optional<Ratio> ratio = RationalLogarithm(x, b)) {
    // numerator × base^digits / denominator, cut.
    Cut cut;
    const bool up = fractionDigits >= 0;
    const uint64_t count = up ? static_cast<uint64_t>(fractionDigits) : static_cast<uint64_t>(-(fractionDigits + 1)) + 1;
    Natural numerator = up ? MultiplyByBasePower(ratio->numerator, x.base, count) : ratio->numerator;
    Natural denominator = up ? ratio->denominator : MultiplyByBasePower(ratio->denominator, x.base, count);
    QuotientRemainder qr = DivideWithRemainder(numerator, denominator);
    cut.exact = qr.remainder.IsZero();
    cut.digits = std::move(qr.quotient);
    cut.negative = ratio->negative && !cut.digits.IsZero();
    return cut;
  }
  const double lnX = ApproxLn(x);
  const double lnB = ApproxLn(b);
  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x) + WrittenBits(b);
  plan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(std::log2(std::fabs(lnX / lnB))) +
                        BitsOf(-std::log2(std::fabs(lnB))) + 64;
  return CutCertainly(
      [&](Enclosure& y) {
        Enclosure numerator(y.Precision());
        Enclosure denominator(y.Precision());
        EncloseLn(x, numerator);
        EncloseLn(b, denominator);
        return Divide(numerator, denominator, y);
      },
      plan, abandon);
}

Cut ExpCut(const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (x.IsZero()) return CutOf(One(x.base), fractionDigits);
  const double value = ApproxValue(x);
  if (std::isinf(value) && value < 0) return ZeroDigits();
  if (CheckResultBits(value / kLn2, x.base, fractionDigits) == Size::kBelowLastDigit) return ZeroDigits();
  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x);
  plan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(value / kLn2) +
                        BitsOf(std::log2(std::fabs(value))) + 64;
  // e^x for |x| < 1 is 1 + expm1(x), whose cut needs expm1 itself when x is tiny.
  plan.aroundOne = std::fabs(value) < 1 && fractionDigits >= 0;
  plan.belowOne = x.negative;
  return CutCertainly(
      [&](Enclosure& y) {
        Enclosure argument(y.Precision());
        Enclose(x, argument);
        if (plan.aroundOne) {
          ApplyExpm1(argument, y);
        } else {
          ApplyExp(argument, y);
        }
        return true;
      },
      plan, abandon);
}

Cut IntegerPowerCut(const ScaledNumber& x, const Natural& m, bool mNegative, int64_t fractionDigits,
                    const AbandonFlag* abandon) {
  if (m.IsZero()) return CutOf(One(x.base), fractionDigits);
  if (x.IsZero()) {
    if (mNegative) throw KernelDomainError("Zero to a negative power");
    return Cut{Natural(), false, true};
  }
  const bool negative = x.negative && mpz_odd_p(m.get());
  if (CompareMagnitudeWithOne(x) == 0) {
    ScaledNumber one = One(x.base);
    one.negative = negative;
    return CutOf(one, fractionDigits);
  }
  const double mValue = mpz_get_d(m.get());
  const double resultBits = (mNegative ? -1 : 1) * mValue * ApproxLn(x) / kLn2;
  if (CheckResultBits(resultBits, x.base, fractionDigits) == Size::kBelowLastDigit) return ZeroDigits();
  const double outputBits = std::max(0.0, resultBits) + static_cast<double>(FractionBits(x.base, fractionDigits)) + 1;

  if (m.FitsUInt64()) {
    const BasePrimeForm form = ToBasePrimeForm(x);
    if (TakesExactIntegerPath(form, m.ToUInt64(), mNegative, x.base, fractionDigits, outputBits)) {
      GiveUpIfAbandoned(abandon);
      Cut cut = ExactIntegerPower(form, m.ToUInt64(), mNegative, x.base, fractionDigits);
      cut.negative = negative && !cut.digits.IsZero();
      return cut;
    }
  }
  // Not ending within the digits asked: bounds settle the cut.
  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x) + m.BitLength();
  plan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(resultBits) +
                        static_cast<mpfr_prec_t>(m.BitLength()) + 64;
  Natural exponent = m;
  if (mNegative) mpz_neg(exponent.get(), exponent.get());
  const ScaledNumber magnitude = Absolute(x);
  return CutCertainly(
      [&](Enclosure& y) {
        Enclosure base(y.Precision());
        Enclose(magnitude, base);
        if (base.IsPoint()) {
          BoundRoundedValue(mpfr_pow_z(y.lo.get(), base.lo.get(), exponent.get(), MPFR_RNDN), y);
        } else {
          mpfr_srcptr low = mNegative ? base.hi.get() : base.lo.get();
          mpfr_srcptr high = mNegative ? base.lo.get() : base.hi.get();
          mpfr_pow_z(y.lo.get(), low, exponent.get(), MPFR_RNDD);
          mpfr_pow_z(y.hi.get(), high, exponent.get(), MPFR_RNDU);
        }
        if (negative) Negate(y);
        return true;
      },
      plan, abandon);
}

Cut PowerCut(const ScaledNumber& x, const ScaledNumber& y, int64_t fractionDigits, const AbandonFlag* abandon) {
  RequireSameBase(x, y);
  if (y.IsZero()) return CutOf(One(x.base), fractionDigits);
  if (x.IsZero()) {
    if (y.negative) throw KernelDomainError("Zero to a negative power");
    return Cut{Natural(), false, true};
  }
  const ScaledNumber exponent = WithoutTrailingZeros(y);
  if (exponent.exponent >= 0) {
    // A whole exponent; one too long to write out is settled by sizes alone.
    const double bits = ApproxLog2Magnitude(exponent);
    if (bits <= 4096) {
      return IntegerPowerCut(x, MultiplyByBasePower(exponent.magnitude, x.base, static_cast<uint64_t>(exponent.exponent)),
                             y.negative, fractionDigits, abandon);
    }
    const int order = CompareMagnitudeWithOne(x);
    // magnitude × base^e is odd only when the magnitude is and the power of the base is.
    const bool odd = (exponent.exponent == 0 || x.base % 2 == 1) && mpz_odd_p(exponent.magnitude.get());
    if (order == 0) {
      ScaledNumber one = One(x.base);
      one.negative = x.negative && odd;
      return CutOf(one, fractionDigits);
    }
    if ((order > 0) != y.negative) throw KernelSizeError();
    return ZeroDigits();
  }

  // y = m / q in lowest terms, q dividing a power of the base.
  const uint64_t k = static_cast<uint64_t>(-(exponent.exponent + 1)) + 1;
  Natural q = BasePower(x.base, k);
  Natural m = exponent.magnitude;
  Natural common;
  mpz_gcd(common.get(), m.get(), q.get());
  mpz_divexact(m.get(), m.get(), common.get());
  mpz_divexact(q.get(), q.get(), common.get());
  if (x.negative && mpz_even_p(q.get())) throw KernelDomainError("A negative number to a fractional power");
  const bool negative = x.negative && mpz_odd_p(m.get());

  // A rational power: the exact root, raised.
  if (std::optional<ScaledNumber> root = ExactRoot(x, q)) {
    // |x|^(m/q) = r^m, signed as the real root's power.
    Cut cut = IntegerPowerCut(*root, m, y.negative, fractionDigits, abandon);
    cut.negative = negative && !cut.digits.IsZero();
    return cut;
  }

  const double lnX = ApproxLn(x);
  const double exponentValue = ApproxValue(y);
  const double resultBits = exponentValue * lnX / kLn2;
  if (CheckResultBits(resultBits, x.base, fractionDigits) == Size::kBelowLastDigit) return ZeroDigits();

  // A whole x to a positive m / q of a small q: the q-th root of the exact
  // power x^m, one root instead of a logarithm and an exponential (a
  // 5·10^6-digit x^(n + 1/2) takes seconds, not minutes).
  if (x.exponent >= 0 && !y.negative && mpz_cmp_ui(q.get(), kLeastRootOfPowerDegree) >= 0 &&
      mpz_cmp_ui(q.get(), kMostRootOfPowerDegree) <= 0 && m.FitsUInt64() && resultBits > kLeastRootOfPowerBits) {
    const Natural whole = MultiplyByBasePower(x.magnitude, x.base, static_cast<uint64_t>(x.exponent));
    RequireBits(PowerBitsBound(whole, m.ToUInt64()));
    GiveUpIfAbandoned(abandon);
    const Natural raised = Power(whole, m.ToUInt64());
    const unsigned long degree = mpz_get_ui(q.get());
    ZivPlan rootPlan;
    rootPlan.base = x.base;
    rootPlan.fractionDigits = fractionDigits;
    rootPlan.argumentBits = WrittenBits(x) + WrittenBits(y);
    rootPlan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(resultBits) + 64;
    rootPlan.negative = negative;
    return CutCertainly(
        [&](Enclosure& result) {
          Enclosure power(result.Precision());
          mpfr_set_z(power.lo.get(), raised.get(), MPFR_RNDD);
          mpfr_set_z(power.hi.get(), raised.get(), MPFR_RNDU);
          mpfr_rootn_ui(result.lo.get(), power.lo.get(), degree, MPFR_RNDD);
          mpfr_rootn_ui(result.hi.get(), power.hi.get(), degree, MPFR_RNDU);
          if (negative) Negate(result);
          return true;
        },
        rootPlan, abandon);
  }

  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x) + WrittenBits(y);
  plan.startPrecision = FractionBits(x.base, fractionDigits) + BitsOf(resultBits) +
                        BitsOf(std::log2(std::fabs(exponentValue * lnX))) + 64;
  // |x|^y = 1 + expm1(y ln |x|) near 1, where the cut needs the small part itself.
  plan.aroundOne = std::fabs(exponentValue * lnX) < 0.5 && fractionDigits >= 0;
  plan.negative = negative;
  plan.belowOne = (CompareMagnitudeWithOne(x) < 0) != y.negative;
  const ScaledNumber magnitude = Absolute(x);
  return CutCertainly(
      [&](Enclosure& result) {
        Enclosure base(result.Precision());
        Enclosure power(result.Precision());
        Enclose(magnitude, base);
        Enclose(y, power);
        if (plan.aroundOne) {
          Enclosure lnBase(result.Precision());
          ApplyLog(base, lnBase);
          Multiply(lnBase, power, base);
          ApplyExpm1(base, result);
          return true;
        }
        EnclosePower(base, power, result);
        if (negative) Negate(result);
        return true;
      },
      plan, abandon);
}

}  // namespace orbenta::kernel
