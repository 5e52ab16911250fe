#pragma once

// Integer powers of naturals.

#include <cstdint>

#include "kernel/natural.h"

namespace orbenta::kernel {

// The most bits b^e can have (UINT64_MAX when that does not fit 64 bits):
// what an operation weighs against memory before it asks for the power.
uint64_t PowerBitsBound(const Natural& b, uint64_t e);

// b^e; 0^0 is 1 here (an operation that wants another answer decides before).
Natural Power(const Natural& b, uint64_t e);

}  // namespace orbenta::kernel
