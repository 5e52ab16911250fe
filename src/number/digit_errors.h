#pragma once

// The bound of how far a result's true value may lie from its digits
// (extnum/digit_error.h), carried from the operands of a sum, difference,
// product or quotient, and the digits of a number that are certain.

#include <memory>

#include "extnum/ext_number.h"
#include "number/number_record.h"

namespace orbenta {

enum class BoundedOperation { kAdd, kSubtract, kMultiply, kDivide };

// Adds to the bound of `result` (an extreme number computed from left and
// right, carrying the bound of its own cut) what the operands' bounds make
// of it. Numbers with an exponent are left as they are.
void CarryDigitErrors(BoundedOperation op, const XNumber& left, const XNumber& right, XNumber& result);

// The number cut after the last digit that every value within its bound
// shares: the digits its text may show. A number without bound, or with an
// exponent, as it is.
std::unique_ptr<ExtNumber> CertainDigits(const ExtNumber& number);

}  // namespace orbenta
