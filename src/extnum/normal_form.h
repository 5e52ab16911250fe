#pragma once

// The normal form of an extreme number.

#include <cstdint>

#include "extnum/ext_number.h"

namespace orbenta {

// Brings a number to normal form in place: a zero (no digits or all digits
// 0) loses its digits and gets sign 0; otherwise, unless fixedDigits is 1
// (answer false) or the sign is 0, leading integer zeros and trailing
// fraction zeros go. Null raises std::bad_alloc.
bool DelNulls(ExtNumber* number);

// For a number with fraction digits and no integer digits, the zero fraction
// digits before the first non-zero one; 0 otherwise.
int32_t CountLeadingZeros(const ExtNumber* number);

}  // namespace orbenta
