/*
 * Cuts a trigonometric or hyperbolic value to digits by first settling domain errors and exact
 * results, then bounding the rest at rising precision. TrigCut asks ExactOrOutside first, because
 * a value lying exactly on a digit boundary might never be separated from it by bounds of finite
 * width. It then estimates argument and result sizes in doubles, refuses or shortcuts extreme
 * results, and fills a ZivPlan. CutCertainly works through a callback that encloses x at the
 * current precision and hands it to Bounds. When plan.aroundOne is set, Bounds yields f(x) − 1
 * instead of f(x), so both must see the same flag.
 */
#include "kernel/trigonometric.h"

#include <array>
#include <cmath>
#include <optional>

#include "kernel/enclosure.h"

namespace orbenta::kernel {

namespace {

using F = TrigFunction;

constexpr double kLog2E = 1.4426950408889634074;

// The value is unscaled: TrigCut still has to bring a nonzero one to the digits asked. A zero
// never gets a minus sign.
Cut Exact(int value, bool negative = false) {
  Cut cut{Natural(static_cast<uint64_t>(value)), false, true};
  cut.negative = negative && value != 0;
  return cut;
}

// The exact value at the argument where there is one, a domain error where
// the function has no value; nothing where the value is transcendental.
std::optional<Cut> ExactOrOutside(F f, const ScaledNumber& x) {
  const bool zero = x.IsZero();
  const int vsOne = CompareMagnitudeWithOne(x);  // |x| against 1
  auto outside = [&](const char* what) -> std::optional<Cut> { throw KernelDomainError(what); };
  switch (f) {
    case F::kSin: case F::kTan: case F::kArcSin: case F::kArcTan:
    case F::kSinh: case F::kTanh: case F::kArcSinh: case F::kArcTanh:
      // ±1 belongs to the domain of arcsin, so equality passes here; the next test refuses it
      // because arctanh has its poles there.
      if (f == F::kArcSin && vsOne > 0) return outside("The inverse sine of a number beyond 1");
      if (f == F::kArcTanh && vsOne >= 0) return outside("The inverse hyperbolic tangent of a number not inside (-1, 1)");
      if (zero) return Exact(0);
      return std::nullopt;
    case F::kCos: case F::kSec: case F::kCosh: case F::kSech:
      if (zero) return Exact(1);
      return std::nullopt;
    case F::kCot: case F::kCosec: case F::kCoth: case F::kCosech: case F::kArcCosech:
      if (zero) return outside("A pole of the function at zero");
      return std::nullopt;
    case F::kArcCos:
      if (vsOne > 0) return outside("The inverse cosine of a number beyond 1");
      // arccos(−1) is π, which is transcendental, so the sign matters as well as the magnitude.
      if (vsOne == 0 && !x.negative) return Exact(0);
      return std::nullopt;
    // Even zero has no exact value here: arccot 0 is π/2.
    case F::kArcCot:
      return std::nullopt;
    case F::kArcSec: case F::kArcCosec:
      if (vsOne < 0) return outside("The inverse secant or cosecant of a number inside (-1, 1)");
      if (f == F::kArcSec && vsOne == 0 && !x.negative) return Exact(0);
      return std::nullopt;
    case F::kArcCosh:
      if (x.negative || vsOne < 0) return outside("The inverse hyperbolic cosine of a number below 1");
      if (vsOne == 0) return Exact(0);
      return std::nullopt;
    case F::kArcCoth:
      if (vsOne <= 0) return outside("The inverse hyperbolic cotangent of a number not beyond 1");
      return std::nullopt;
    case F::kArcSech:
      if (zero || x.negative || vsOne > 0) return outside("The inverse hyperbolic secant of a number not in (0, 1]");
      if (vsOne == 0) return Exact(0);
      return std::nullopt;
  }
  return std::nullopt;
}

// Lifts a bound that rounding pushed below the start of a domain. An argument truly at or above
// low stays enclosed.
void ClampBelow(Enclosure& x, long low) {
  if (mpfr_cmp_si(x.lo.get(), low) < 0) mpfr_set_si(x.lo.get(), low, MPFR_RNDN);
  if (mpfr_cmp_si(x.hi.get(), low) < 0) mpfr_set_si(x.hi.get(), low, MPFR_RNDN);
}

// Dividing by two changes just the exponent, so rounding to nearest does not loosen or break the
// bounds.
void Halve(Enclosure& x) {
  mpfr_div_2ui(x.lo.get(), x.lo.get(), 1, MPFR_RNDN);
  mpfr_div_2ui(x.hi.get(), x.hi.get(), 1, MPFR_RNDN);
}

// This sum can round, so lo goes down and hi goes up to keep the true value between them.
void AddOne(Enclosure& x) {
  mpfr_add_ui(x.lo.get(), x.lo.get(), 1, MPFR_RNDD);
  mpfr_add_ui(x.hi.get(), x.hi.get(), 1, MPFR_RNDU);
}

// −2 f(x/2)², the small part of cos x and (over cosh x) of sech x.
void MinusTwiceSquareOfHalf(MpfrFunction f, const Enclosure& x, Enclosure& y) {
  Enclosure half(y.Precision());
  mpfr_div_2ui(half.lo.get(), x.lo.get(), 1, MPFR_RNDN);
  mpfr_div_2ui(half.hi.get(), x.hi.get(), 1, MPFR_RNDN);
  Enclosure value(y.Precision());
  // sin rises and falls, so its values at the two ends need not bound it, as those of the
  // increasing sinh do.
  if (f == mpfr_sin) {
    ApplyGentle(f, half, value);
  } else {
    ApplyIncreasing(f, half, value);
  }
  // half has served as the argument and now takes the square.
  Multiply(value, value, half);
  MultiplyByInteger(half, -2, y);
}

// cos x − 1 = −2 sin²(x/2).
void CosMinusOne(const Enclosure& x, Enclosure& y) { MinusTwiceSquareOfHalf(mpfr_sin, x, y); }

// sech x − 1 = −2 sinh²(x/2) / cosh x.
bool SechMinusOne(const Enclosure& x, Enclosure& y) {
  Enclosure numerator(y.Precision());
  MinusTwiceSquareOfHalf(mpfr_sinh, x, numerator);
  Enclosure magnitude(y.Precision());
  mpfr_set(magnitude.lo.get(), x.lo.get(), MPFR_RNDN);
  mpfr_set(magnitude.hi.get(), x.hi.get(), MPFR_RNDN);
  // cosh is even but increasing just from 0 up, so its bounds are taken at |x|.
  Absolute(magnitude);
  Enclosure cosh(y.Precision());
  ApplyIncreasing(mpfr_cosh, magnitude, cosh);
  return Divide(numerator, cosh, y);
}

// tanh |x| − 1 = −2 / (e^(2|x|) + 1).
bool TanhMinusOne(const Enclosure& x, Enclosure& y) {
  // For x = 1: e² + 1 is about 8.389, and −2 / 8.389 is about −0.238, matching tanh 1 ≈ 0.762. The
  // sign of x is dropped here and travels in plan.negative.
  Enclosure twice(y.Precision());
  MultiplyByInteger(x, 2, twice);
  Absolute(twice);
  Enclosure power(y.Precision());
  ApplyIncreasing(mpfr_exp, twice, power);
  AddOne(power);
  if (!Reciprocal(power, twice)) return false;
  MultiplyByInteger(twice, -2, y);
  return true;
}

// Bounds of f(x); false when this precision leaves a pole or the domain's
// edge inside the argument's bounds.
bool Bounds(F f, const Enclosure& x, bool aroundOne, Enclosure& y) {
  Enclosure t(y.Precision());
  switch (f) {
    case F::kSin: ApplyGentle(mpfr_sin, x, y); return true;
    case F::kCos:
      // cos 10^-50 is about 1 − 5·10^-101. Computed directly it needs over 330 bits to differ from
      // 1, while the distance to 1 keeps its leading digits at a modest precision.
      if (aroundOne) {
        CosMinusOne(x, y);
      } else {
        ApplyGentle(mpfr_cos, x, y);
      }
      return true;
    // Monotone between poles; bounds out of order mean a pole lies between.
    case F::kTan: ApplyIncreasing(mpfr_tan, x, y); return true;
    case F::kCot: ApplyDecreasing(mpfr_cot, x, y); return true;
    case F::kSec: ApplyGentle(mpfr_cos, x, t); return Reciprocal(t, y);
    case F::kCosec: ApplyGentle(mpfr_sin, x, t); return Reciprocal(t, y);
    case F::kArcSin: mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      // Outward rounding may carry a bound past ±1, where mpfr_asin gives NaN. ExactOrOutside has
      // already refused an x truly beyond them.
      Clamp(t, -1, 1); ApplyIncreasing(mpfr_asin, t, y); return true;
    case F::kArcCos: mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      Clamp(t, -1, 1); ApplyDecreasing(mpfr_acos, t, y); return true;
    case F::kArcTan: ApplyIncreasing(mpfr_atan, x, y); return true;
    case F::kArcCot: {
      Enclosure halfPi(y.Precision());
      EnclosePi(halfPi);
      Halve(halfPi);
      ApplyIncreasing(mpfr_atan, x, t);
      // Subtracting from π/2 keeps the result in (0, π): for x = −1 it is π/2 + π/4 = 3π/4.
      Subtract(halfPi, t, y);
      return true;
    }
    case F::kArcSec: if (!Reciprocal(x, t)) return false; Clamp(t, -1, 1); ApplyDecreasing(mpfr_acos, t, y); return true;
    case F::kArcCosec: if (!Reciprocal(x, t)) return false; Clamp(t, -1, 1); ApplyIncreasing(mpfr_asin, t, y); return true;
    case F::kSinh: ApplyIncreasing(mpfr_sinh, x, y); return true;
    case F::kCosh:
      mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      Absolute(t); ApplyIncreasing(mpfr_cosh, t, y); return true;
    case F::kTanh:
      if (aroundOne) return TanhMinusOne(x, y);
      ApplyIncreasing(mpfr_tanh, x, y); return true;
    case F::kCoth: ApplyDecreasing(mpfr_coth, x, y); return true;
    case F::kSech:
      if (aroundOne) return SechMinusOne(x, y);
      mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      Absolute(t); ApplyDecreasing(mpfr_sech, t, y); return true;
    case F::kCosech: ApplyDecreasing(mpfr_csch, x, y); return true;
    case F::kArcSinh: ApplyIncreasing(mpfr_asinh, x, y); return true;
    case F::kArcCosh: mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      ClampBelow(t, 1); ApplyIncreasing(mpfr_acosh, t, y); return true;
    case F::kArcTanh: mpfr_set(t.lo.get(), x.lo.get(), MPFR_RNDN); mpfr_set(t.hi.get(), x.hi.get(), MPFR_RNDN);
      Clamp(t, -1, 1); ApplyIncreasing(mpfr_atanh, t, y); return true;
    case F::kArcCoth: if (!Reciprocal(x, t)) return false; Clamp(t, -1, 1); ApplyIncreasing(mpfr_atanh, t, y); return true;
    // x in (0, 1) has its reciprocal above 1, the domain of arccosh; the clamp removes any
    // rounding below 1.
    case F::kArcSech: if (!Reciprocal(x, t)) return false; ClampBelow(t, 1); ApplyIncreasing(mpfr_acosh, t, y); return true;
    case F::kArcCosech: if (!Reciprocal(x, t)) return false; ApplyIncreasing(mpfr_asinh, t, y); return true;
  }
  return false;
}

// log2 of the result's size, near enough to choose a precision and refuse
// results too long: the growing functions grow as e^|x|.
double ResultBits(F f, double absX) {
  // An estimate from e^|x| alone: sinh 1000 gives about 1443 bits, sech 1000 about −1443. The
  // factor 2 it ignores is a single bit.
  switch (f) {
    case F::kSinh: case F::kCosh: return absX * kLog2E;
    case F::kSech: case F::kCosech: return -absX * kLog2E;
    default: return 0;
  }
}

}  // namespace

std::string_view TrigFunctionName(TrigFunction f) {
  // The order must match TrigFunction, whose value is the index.
  static constexpr std::array<std::string_view, 24> kNames = {
      "sin",    "cos",     "tan",     "cotan",     "sec",     "cosec",
      "arcsin", "arccos",  "arctan",  "arccotan",  "arcsec",  "arccosec",
      "sinh",   "cosh",    "tanh",    "cotanh",    "sech",    "cosech",
      "arcsinh", "arccosh", "arctanh", "arccotanh", "arcsech", "arccosech"};
  return kNames[static_cast<size_t>(f)];
}

Cut TrigCut(TrigFunction f, const ScaledNumber& x, int64_t fractionDigits, const AbandonFlag* abandon) {
  if (std::optional<Cut> exact = ExactOrOutside(f, x)) {
    if (!exact->digits.IsZero()) exact->digits = FloorScaled(exact->digits, x.base, fractionDigits, &exact->exact);
    return *exact;
  }
  const double log2X = ApproxLog2Magnitude(x);
  // Doubles end below 2^1024, so a larger argument becomes infinity, and sinh or cosh of it is
  // then refused as too long.
  const double absX = log2X > 2000 ? HUGE_VAL : std::exp2(log2X);
  const double resultBits = ResultBits(f, absX);
  if (resultBits > static_cast<double>(kMaxBits)) throw KernelSizeError();
  const double fractionBits = static_cast<double>(FractionBits(x.base, fractionDigits));
  // A result far below the last digit asked cuts to an inexact zero without the loop. With
  // fractionBits at 333, sech 1000 qualifies, as −1443 lies below −397. The relative term leaves
  // room for error in the estimate.
  if (resultBits < -fractionBits - 64 - std::fabs(resultBits) * 1e-9) return Cut{Natural(), false, false};

  ZivPlan plan;
  plan.base = x.base;
  plan.fractionDigits = fractionDigits;
  plan.argumentBits = WrittenBits(x);
  // Beyond the fraction digits, the precision covers the whole part of a large result and of a
  // large argument, whose leading bits are lost when multiples of π are removed. Small sizes add
  // nothing, and 64 bits are spare.
  plan.startPrecision = FractionBits(x.base, fractionDigits) +
                        static_cast<mpfr_prec_t>(std::max(0.0, std::ceil(resultBits)) + std::max(0.0, std::ceil(log2X))) +
                        64;
  // Values just below 1 are cut from their distance to 1.
  if (fractionDigits >= 0) {
    // In these ranges the value is well above 0: cos and |x| < 1 give more than 0.54, tanh from
    // 0.5 on more than 0.46.
    plan.aroundOne = ((f == F::kCos || f == F::kSech) && absX < 1) || (f == F::kTanh && absX >= 0.5);
    plan.negative = f == F::kTanh && x.negative;
    plan.belowOne = true;
  }
  return CutCertainly(
      [&](Enclosure& y) {
        // The argument is enclosed again on each call, since its bounds must tighten along with
        // y's precision.
        Enclosure argument(y.Precision());
        Enclose(x, argument);
        return Bounds(f, argument, plan.aroundOne, y);
      },
      plan, abandon);
}

}  // namespace orbenta::kernel
