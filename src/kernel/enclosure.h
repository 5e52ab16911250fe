#pragma once

// Bounds on real values in MPFR, and Ziv's loop for a cut result. Every bound
// is rounded outward (MPFR's directed roundings, or a correctly rounded value
// widened by one unit in the last place), so the true value always lies
// between the two; the cut digits are certain once both bounds cut to the
// same digits, and until then the working precision rises.

#include <mpfr.h>

#include <cstdint>
#include <functional>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

// Frees MPFR's constants of the calling thread when the thread ends (MPFR
// keeps them per thread and never frees them itself).
void FreeMpfrCachesAtThreadEnd();

// One MPFR number, owned.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) {
    FreeMpfrCachesAtThreadEnd();
    mpfr_init2(value_, precision);
  }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  ~Mpfr() { mpfr_clear(value_); }
  mpfr_ptr get() noexcept { return value_; }
  mpfr_srcptr get() const noexcept { return value_; }

 private:
  mpfr_t value_;
};

// lo ≤ true value ≤ hi.
struct Enclosure {
  explicit Enclosure(mpfr_prec_t precision) : lo(precision), hi(precision) {}
  mpfr_prec_t Precision() const { return mpfr_get_prec(lo.get()); }
  bool IsPoint() const { return mpfr_equal_p(lo.get(), hi.get()) != 0; }
  // Both bounds are numbers and in order.
  bool IsValid() const {
    return mpfr_number_p(lo.get()) && mpfr_number_p(hi.get()) && mpfr_lessequal_p(lo.get(), hi.get());
  }
  // Zero is not inside.
  bool ExcludesZero() const { return mpfr_sgn(lo.get()) > 0 || mpfr_sgn(hi.get()) < 0; }

  Mpfr lo;
  Mpfr hi;
};

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// x at the enclosure's precision: a point when MPFR holds x exactly. Raises
// KernelSizeError for a value beyond MPFR's exponent range.
void Enclose(const ScaledNumber& x, Enclosure& out);

// Bounds of a value from its correctly rounded approximation in y.lo and the
// ternary value MPFR returned with it: a point when exact, else the
// approximation and its neighbour on the true value's side.
void BoundRoundedValue(int ternary, Enclosure& y);

// y = f(x) for f increasing or decreasing over x's bounds.
void ApplyIncreasing(MpfrFunction f, const Enclosure& x, Enclosure& y);
void ApplyDecreasing(MpfrFunction f, const Enclosure& x, Enclosure& y);
// e^x, ln x (x > 0) and e^x − 1 with one evaluation at x's lower bound, the
// upper bound from the slope: an argument that binary numbers do not hold
// (most decimal ones) then costs one evaluation, not two.
void ApplyExp(const Enclosure& x, Enclosure& y);
void ApplyLog(const Enclosure& x, Enclosure& y);
void ApplyExpm1(const Enclosure& x, Enclosure& y);
// y = f(x) for f whose slope never exceeds 1 in size (sine, cosine).
void ApplyGentle(MpfrFunction f, const Enclosure& x, Enclosure& y);

// Arithmetic on bounds. Reciprocal and Divide return false when zero lies
// inside the divisor's bounds.
void Add(const Enclosure& a, const Enclosure& b, Enclosure& sum);
void Subtract(const Enclosure& a, const Enclosure& b, Enclosure& difference);
bool Reciprocal(const Enclosure& x, Enclosure& y);
bool Divide(const Enclosure& a, const Enclosure& b, Enclosure& quotient);
void Multiply(const Enclosure& a, const Enclosure& b, Enclosure& product);
void MultiplyByInteger(const Enclosure& a, int64_t k, Enclosure& product);
void Negate(Enclosure& x);
// |x| for x whose bounds do not straddle zero.
void Absolute(Enclosure& x);
// Narrows the bounds to [low, high], where the true value is known to lie.
void Clamp(Enclosure& x, long low, long high);
void EnclosePi(Enclosure& pi);

// Fills y (its precision set) with bounds of the value, or returns false when
// this precision cannot bound it (a pole or the domain's edge inside the
// argument's bounds).
using BoundsAt = std::function<bool(Enclosure& y)>;

struct ZivPlan {
  uint64_t base = 10;
  int64_t fractionDigits = 0;
  // The first working precision, in bits: enough for nearly every argument.
  mpfr_prec_t startPrecision = 64;
  // Bits of the arguments written out: a value near a digit boundary needs
  // about as many as the argument that brings it there, which bounds the
  // precision tried.
  uint64_t argumentBits = 0;
  // The bounds enclose value − 1 of a value ±(1 + d) with 1 + d > 0: values
  // just below 1 (exp of a tiny negative number, tanh of a large one), whose
  // cut needs d itself, to far more places than any bound of the value holds.
  bool aroundOne = false;
  bool negative = false;
  // Around one: the value is known to lie strictly below 1 (d < 0).
  bool belowOne = false;
};

// The cut of the value that `bounds` encloses: Ziv's loop, raising the
// working precision until both bounds cut to the same digits. The value must
// not be a number that ends on a digit boundary (the callers find those
// exactly first); should the bounds never settle, it raises
// std::runtime_error at a precision far beyond any true need.
Cut CutCertainly(const BoundsAt& bounds, const ZivPlan& plan, const AbandonFlag* abandon);

// Bits of x written out in binary: its digits and its exponent's reach.
uint64_t WrittenBits(const ScaledNumber& x);

// Bits a cut of `fractionDigits` digits in `base` resolves below the point.
mpfr_prec_t FractionBits(uint64_t base, int64_t fractionDigits);

}  // namespace orbenta::kernel
