#pragma once

// Whole script numbers as naturals of the number kernels, and naturals back
// as script numbers: the way of the counts of combinatorics and of the least
// common multiple, whose answers are whole numbers known exactly.

#include <memory>
#include <optional>

#include "kernel/natural.h"
#include "number/number_record.h"

namespace orbenta::routines {

// |x| when x is a whole number: an int, a finite double without fraction, or
// an extreme number whose fraction digits are all 0 (without exponent part or
// exact fraction). None for any other value.
std::optional<kernel::Natural> WholeMagnitude(const XNumber& x);

// The same for a whole number that is not negative.
std::optional<kernel::Natural> NonNegativeWhole(const XNumber& x);

// n as a script number, as an integer result is: an int while it fits one,
// beyond that what the overflow settings ask for, an exact extreme whole
// number (in the digit base that integers take) or a double (its leading
// 53 bits; an infinity beyond the double range).
// `extreme` (an argument was an extreme number) asks for the extreme number
// whatever its size. A long one keeps n as its kernel form and writes its
// digits when they are first read.
std::unique_ptr<XNumber> WholeNumberOf(kernel::Natural n, bool extreme = false);

}  // namespace orbenta::routines
