#pragma once

// The values the real-function kernels take and give. An argument is a number
// with a terminating expansion in its base, held exactly as a signed natural
// scaled by a power of the base; a result is the true value cut (truncated
// toward zero) after a requested number of fraction digits.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "kernel/digit_conversion.h"
#include "kernel/natural.h"

namespace orbenta::kernel {

// ±magnitude × base^exponent. The magnitude may carry trailing zero digits;
// zero is a zero magnitude (its sign and exponent mean nothing).
struct ScaledNumber {
  Natural magnitude;
  int64_t exponent = 0;
  bool negative = false;
  uint64_t base = 10;

  bool IsZero() const noexcept { return magnitude.IsZero(); }
};

// The true value of a result cut after `fractionDigits` fraction digits:
// |value| × base^fractionDigits truncated to an integer. `negative` is the
// sign of the true value and is never set when the digits are zero; `exact`
// says nothing was cut (every further digit of the true value is zero).
struct Cut {
  Natural digits;
  bool negative = false;
  bool exact = false;
};

// A real function asked for something outside its domain (the logarithm of
// zero, an even root of a negative number, a pole of the tangent, ...). The
// operations decide what such a call gives before they ask.
class KernelDomainError : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// The number whose integer digits are `high` and fraction digits `low` (digit
// values, most significant first), times base^exponent.
template <typename Cell>
ScaledNumber ScaledFromDigits(std::span<const Cell> high, std::span<const Cell> low, uint64_t base,
                              bool negative = false, int64_t exponent = 0) {
  ScaledNumber x;
  x.magnitude = NaturalFromDigits(high, low, base);
  x.exponent = exponent - static_cast<int64_t>(low.size());
  x.negative = negative && !x.magnitude.IsZero();
  x.base = base;
  return x;
}

// The same number with no trailing zero digit in its magnitude (zero stays
// zero with exponent 0).
ScaledNumber WithoutTrailingZeros(const ScaledNumber& x);

// -1, 0 or 1 as |x| is below, equal to or above 1.
int CompareMagnitudeWithOne(const ScaledNumber& x);

// log2 |x|, near enough to choose precisions and refuse sizes (−infinity for
// zero; never overflows).
double ApproxLog2Magnitude(const ScaledNumber& x);

// floor(n × base^shift) for any shift; `exact`, when given, says no nonzero
// digit was dropped.
Natural FloorScaled(const Natural& n, uint64_t base, int64_t shift, bool* exact = nullptr);

// x cut after `fractionDigits` fraction digits in its own base.
Cut CutOf(const ScaledNumber& x, int64_t fractionDigits);

// The integer and fraction digits of a cut result: `integer` without leading
// zeros (none for a value below 1), `fraction` exactly `fractionDigits` digits
// (none when it is 0 or less; a negative count leaves that many zeros at the
// end of the integer digits).
template <typename Cell, typename Allocator>
void SplitCutDigits(const Natural& digits, uint64_t base, int64_t fractionDigits, std::vector<Cell, Allocator>& integer,
                    std::vector<Cell, Allocator>& fraction) {
  std::vector<Cell, Allocator> all;
  AppendDigits(digits, base, all);
  integer.clear();
  fraction.clear();
  if (fractionDigits <= 0) {
    integer = std::move(all);
    if (!integer.empty()) integer.insert(integer.end(), static_cast<size_t>(-fractionDigits), Cell(int64_t{0}));
    return;
  }
  const size_t count = static_cast<size_t>(fractionDigits);
  if (all.size() > count) {
    integer.assign(all.begin(), all.end() - static_cast<std::ptrdiff_t>(count));
    fraction.assign(all.end() - static_cast<std::ptrdiff_t>(count), all.end());
  } else {
    fraction.assign(count - all.size(), Cell(int64_t{0}));
    fraction.insert(fraction.end(), all.begin(), all.end());
  }
}

}  // namespace orbenta::kernel
