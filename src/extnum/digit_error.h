#pragma once

// How far the true value of a number may lie from its digits. A quotient
// that went on beyond the digits it kept, a result cut to its operation's
// precision, and what is computed from them carry such a bound; the text of
// the number shows only the digits that every value within it shares.

#include <cstdint>

namespace orbenta {

class ExtNumber;

// Less than `units` units of the fraction digit at `place` (base^-place
// each) from the digits: above them only (side 1, a positive number cut
// toward zero), below them only (side -1) or on either side (side 0). No
// units: the digits are the value. Infinite units: nothing is known of them.
struct DigitError {
  double units = 0.0;
  int64_t place = 0;
  int32_t side = 0;

  bool Exact() const noexcept { return units == 0.0; }
  bool Known() const noexcept;
};

// A bound m × base^k of a number's magnitude.
struct Magnitude {
  double mantissa = 0.0;
  int64_t exponent = 0;
};

// The error of a number of sign `sign` cut toward zero after the fraction
// digit at `place`: below one unit of it, away from zero.
DigitError CutAt(int64_t place, int32_t sign) noexcept;
// Both bounds together (in base `base`), rounded up; the side they share.
DigitError SumOf(const DigitError& a, const DigitError& b, int64_t base) noexcept;
// The bound on the other side.
DigitError Negated(DigitError error) noexcept;
// The bound multiplied by a magnitude, rounded up; on either side.
DigitError ScaledBy(const DigitError& error, const Magnitude& factor) noexcept;
// The bound multiplied by a value of the magnitude and sign given (an exact
// factor keeps the side, a negative one turns it).
DigitError ScaledBy(const DigitError& error, const Magnitude& factor, int32_t sign) noexcept;
// The bound as a magnitude, for products of two bounds.
Magnitude AsMagnitude(const DigitError& error) noexcept;
// True when the bound is below half of the magnitude.
bool BelowHalfOf(const DigitError& error, const Magnitude& magnitude, int64_t base) noexcept;

// An upper and a lower bound of the magnitude of a number without exponent,
// from its first significant digit; zero for a zero.
Magnitude UpperMagnitude(const ExtNumber& number);
Magnitude LowerMagnitude(const ExtNumber& number);

}  // namespace orbenta
