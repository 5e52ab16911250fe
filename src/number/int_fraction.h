#pragma once

// IntFraction: the exact fraction of the number model, a mixed number
//
//   sign × (whole + numerator / denominator)
//
// with 32-bit parts. A denominator of 0 means there is no fractional part, and
// wherever a denominator is read as a factor, 0 counts as 1.
//
// The arithmetic gives results in normal form: a proper, reduced fractional
// part (or numerator and denominator both 0 when the reduced fraction came out
// as one whole), sign 0 for zero. An operation that would leave the 32-bit
// range throws std::overflow_error("error") before it forms a result; its
// operands are not changed.

#include <cstdint>
#include <string>

#include "runtime/cx_allocator.h"

namespace orbenta {

class IntFraction : public CXAllocator {
 public:
  // The text of every overflow this class throws.
  static constexpr const char* kOverflowText = "error";
  // SetDouble keeps this many decimal fraction digits at most.
  static constexpr int kMaxDecimalDigits = 9;

  IntFraction() = default;

  // The int as a fraction: denominator 0, sign of the int. INT_MIN has no
  // 32-bit magnitude and throws the overflow.
  void SetInt(int32_t value);
  // The double as a decimal fraction, built from its shortest round-trip
  // decimal text rounded to kMaxDecimalDigits fraction digits, then reduced
  // (2.5 gives 2 1/2, 0.1 + 0.2 gives 3/10). A magnitude of 2^31 or more, an
  // infinity or NaN throws the overflow and changes nothing. A value that
  // rounds to zero gets sign 0.
  void SetDouble(double value);
  // Copies all five fields; returns this fraction.
  IntFraction& Copy(const IntFraction& from);
  // Sign 1 and -1 exchanged; 0 stays.
  void Negate();
  double ToDouble() const;

  IntFraction operator+(const IntFraction& other) const;
  IntFraction operator+(int32_t value) const;
  IntFraction operator-(const IntFraction& other) const;
  IntFraction operator-(int32_t value) const;
  IntFraction operator*(const IntFraction& other) const;
  IntFraction operator/(const IntFraction& other) const;
  IntFraction operator%(const IntFraction& other) const;
  // this ^ exponent, through doubles; the result is also left in this fraction.
  IntFraction Power(const IntFraction& exponent);

  // Comparisons by value, exact and never throwing. A double is read as
  // SetDouble reads it (so 1/10 equals 0.1); a NaN is unequal to everything
  // and orders nothing.
  bool operator==(const IntFraction& other) const;
  bool operator!=(const IntFraction& other) const;
  bool operator<(const IntFraction& other) const;
  bool operator<=(const IntFraction& other) const;
  bool operator>(const IntFraction& other) const;
  bool operator>=(const IntFraction& other) const;
  bool operator==(int32_t value) const;
  bool operator!=(int32_t value) const;
  bool operator<(int32_t value) const;
  bool operator<=(int32_t value) const;
  bool operator>(int32_t value) const;
  bool operator>=(int32_t value) const;
  bool operator==(double value) const;
  bool operator!=(double value) const;
  bool operator<(double value) const;
  bool operator<=(double value) const;
  bool operator>(double value) const;
  bool operator>=(double value) const;

  // True when a step of the operation (an XNumberOperation code: add 1,
  // subtract -1, multiply 2, divide -2) on p and q would leave the 32-bit
  // range, or when the divisor is zero. The steps: each magnitude over its own
  // denominator, the common denominator D1·D2 (and its square for a product),
  // then the operation on the two numerators over the common denominator.
  static bool OperationOverflows(const IntFraction& p, const IntFraction& q, int32_t operation);

  // "-3   1/2" for minus three and a half ("-", the whole part, three blanks,
  // numerator "/" denominator); a part that is absent is left out.
  std::string MixedText() const;
  // The continued fraction of the magnitude: 43/30 gives "[1;2,3,4]", a whole
  // number 3 gives "[3;]".
  std::string ContinuedText() const;

  int32_t whole = 0;        // whole part of the magnitude, 0 or more
  int32_t numerator = 0;    // of the fractional part, 0 or more
  int32_t denominator = 0;  // of the fractional part; 0: no fractional part
  int32_t sign = 0;         // 1 positive, -1 negative, 0 zero
  int32_t overflow = 0;     // set by the number model when a result did not fit
};

// value × fraction.
IntFraction operator*(int32_t value, const IntFraction& fraction);

}  // namespace orbenta
