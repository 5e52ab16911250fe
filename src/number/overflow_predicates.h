#pragma once

// CheckOverflow: whether an add (1), subtract (-1), multiply (2) or divide (-2)
// on two machine values is to be reported as an overflow before it is done.
// Any other operation code answers false. The answers follow fixed rules per
// pair of operand types (a signed 32-bit test type for two signed 32-bit
// operands, and so on); the integer rules are deliberately one step cautious
// at the negative end (a sum reaching exactly INT_MIN is reported).
//
// Every test is computed in 128-bit integers or in doubles, so no test itself
// overflows, whatever the operands.

#include <cstdint>

#include "number/number_codes.h"

namespace orbenta {

class ExtNumber;

// An integer operand: its width and its value. The value must lie in the
// range of the width.
struct TypedInt {
  XNumberIntType type = kIntTypeInt;
  __int128 value = 0;
};

// Limits of the double tests.
inline constexpr double kDoubleOverflowLimit = 1.7e308;
inline constexpr double kDoubleUnderflowLimit = 1.7e-308;
// A quotient whose smaller-by-larger ratio is below this is reported.
inline constexpr double kQuotientRatioLimit = 1e-7;
// A single-precision remainder below this marks an inexact quotient.
inline constexpr double kQuotientRemainderLimit = 1e-5;

// Two integers of any widths. The pair's test type is the type the usual
// arithmetic conversions give them (long being 32-bit): unsigned 64-bit when
// either is, else signed 64-bit when either is 64-bit, else unsigned 32-bit
// when either is unsigned, else signed 32-bit.
bool CheckOverflow(TypedInt a, TypedInt b, int32_t operation);
// Two ints (the exact fractions' steps).
bool CheckOverflow(int32_t a, int32_t b, int32_t operation);

// An integer with a double, in either order.
bool CheckOverflow(TypedInt a, double b, int32_t operation);
bool CheckOverflow(double a, TypedInt b, int32_t operation);

// Two doubles. A division is also reported when its quotient is inexact or
// degenerate (1 / 49, 1 / 1e-8, 0 / 5), so that it can be redone exactly.
bool CheckOverflow(double a, double b, int32_t operation);

// A double with an extreme number, in either order: true when the result
// would leave the range of doubles (magnitude above 1.7e308, or non-zero and
// below 1.7e-308), judged by orders of magnitude, or when the divisor is zero.
bool CheckOverflow(double a, const ExtNumber& b, int32_t operation);
bool CheckOverflow(const ExtNumber& a, double b, int32_t operation);

}  // namespace orbenta
