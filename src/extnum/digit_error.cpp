/*
 * Computes with error bounds held as a count of units at one digit place. Sums and products are
 * nudged upward so that floating-point rounding does not leave them too small. Zero units and
 * non-finite units are special states, tested before any arithmetic is done on them.
 * UpperMagnitude and LowerMagnitude condense a number's digits, through one shared scan, into
 * magnitudes of the form that ScaledBy and BelowHalfOf take.
 */
#include "extnum/digit_error.h"

#include <cmath>
#include <limits>

#include "extnum/ext_number.h"

namespace orbenta {

namespace {

// Every step rounds its units up by this much more than a double's rounding.
constexpr double kRoundUp = 1.0 + 1e-14;
// The units are kept below base^4 by moving the place.
constexpr int kMostUnitDigits = 4;

// Trades a large unit count for a coarser place: in base 10, 25000 units at place 6 become 2500 at
// place 5, still 0.025. Infinite units must return at once, since dividing them would never bring
// them under the limit.
DigitError Normalised(DigitError error, int64_t base) noexcept {
  if (!error.Known() || error.Exact()) return error;
  const double limit = std::pow(static_cast<double>(base), kMostUnitDigits);
  while (error.units >= limit) {
    error.units = error.units / static_cast<double>(base) * kRoundUp;
    --error.place;
  }
  return error;
}

// The first significant digits of a number read as d.ddd (at most
// kLeadingDigits of them) and the position of the first: its unit is
// base^position. False for a zero.
constexpr int kLeadingDigits = 12;

// In base 10, 0.0305 gives mantissa 3.05 and position -2. The outputs stay untouched when the
// result is false.
bool LeadingDigits(const ExtNumber& number, double& mantissa, int64_t& position) {
  const auto left = number.Left();
  const uint64_t count = number.LeftL() + number.rightL;
  const auto digitAt = [&](uint64_t i) { return i < number.LeftL() ? left[i].value : number.right[i - number.LeftL()].value; };
  uint64_t first = 0;
  while (first < count && digitAt(first) == 0) ++first;
  if (first == count) return false;
  const double base = static_cast<double>(DigitBase(number.DigitCapacity));
  mantissa = 0.0;
  double scale = 1.0;
  for (uint64_t i = first; i < count && i < first + kLeadingDigits; ++i) {
    mantissa += static_cast<double>(digitAt(i)) * scale;
    scale /= base;
  }
  position = static_cast<int64_t>(number.LeftL()) - 1 - static_cast<int64_t>(first);
  return true;
}

}  // namespace

bool DigitError::Known() const noexcept { return std::isfinite(units); }

DigitError CutAt(int64_t place, int32_t sign) noexcept { return DigitError{1.0, place, sign < 0 ? -1 : 1}; }

DigitError Negated(DigitError error) noexcept {
  error.side = -error.side;
  return error;
}

DigitError SumOf(const DigitError& a, const DigitError& b, int64_t base) noexcept {
  if (a.Exact()) return b;
  if (b.Exact()) return a;
  if (!a.Known() || !b.Known()) return DigitError{std::numeric_limits<double>::infinity(), 0, 0};
  const DigitError& coarse = a.place <= b.place ? a : b;
  const DigitError& fine = a.place <= b.place ? b : a;
  // Restates the finer bound in units of the coarser place: in base 10, 5 units at place 4 are
  // 0.05 units at place 2. The power is at most 1, so it can underflow but not overflow.
  const double share = fine.units * std::pow(static_cast<double>(base), -static_cast<double>(fine.place - coarse.place));
  // A share too small for a double still counts.
  const double least = std::numeric_limits<double>::min();
  const int32_t side = a.side == b.side ? a.side : 0;
  return Normalised(DigitError{(coarse.units + std::max(share, least)) * kRoundUp, coarse.place, side}, base);
}

DigitError ScaledBy(const DigitError& error, const Magnitude& factor) noexcept {
  // A zero factor is tested before Known(), so it turns even an unknown bound into an exact zero.
  if (error.Exact() || factor.mantissa == 0.0) return DigitError{};
  if (!error.Known()) return error;
  // In base 10, 2 units at place 5 times 3 × 10^2 give 6 units at place 3.
  return DigitError{error.units * factor.mantissa * kRoundUp, error.place - factor.exponent, 0};
}

DigitError ScaledBy(const DigitError& error, const Magnitude& factor, int32_t sign) noexcept {
  DigitError scaled = ScaledBy(error, factor);
  if (!scaled.Exact() && scaled.Known()) scaled.side = sign < 0 ? -error.side : error.side;
  return scaled;
}

Magnitude AsMagnitude(const DigitError& error) noexcept { return Magnitude{error.units, -error.place}; }

bool BelowHalfOf(const DigitError& error, const Magnitude& magnitude, int64_t base) noexcept {
  if (error.Exact()) return true;
  if (!error.Known() || magnitude.mantissa <= 0.0) return false;
  const double logBase = std::log(static_cast<double>(base));
  // Comparing logarithms avoids forming base^place, which could leave the range of a double.
  const double errorLog = std::log(error.units) - static_cast<double>(error.place) * logBase;
  const double halfLog = std::log(magnitude.mantissa / 2) + static_cast<double>(magnitude.exponent) * logBase;
  // The margin makes a near tie count as not below half.
  return errorLog < halfLog - 1e-9;
}

Magnitude UpperMagnitude(const ExtNumber& number) {
  double mantissa = 0.0;
  int64_t position = 0;
  if (!LeadingDigits(number, mantissa, position)) return Magnitude{};
  // The digits not read add less than one unit of the last one read.
  const double base = static_cast<double>(DigitBase(number.DigitCapacity));
  return Magnitude{(mantissa + std::pow(base, 1 - kLeadingDigits)) * kRoundUp, position};
}

Magnitude LowerMagnitude(const ExtNumber& number) {
  double mantissa = 0.0;
  int64_t position = 0;
  if (!LeadingDigits(number, mantissa, position)) return Magnitude{};
  // Unread digits are simply dropped, which can only lower the value; the division covers the
  // rounding of the scan.
  return Magnitude{mantissa / kRoundUp, position};
}

}  // namespace orbenta
