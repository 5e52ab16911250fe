#pragma once

// Integer powers of naturals.

#include <cstdint>
#include <functional>

#include "kernel/natural.h"

namespace orbenta::kernel {

// The most bits b^e can have (UINT64_MAX when that does not fit 64 bits):
// what an operation weighs against memory before it asks for the power.
uint64_t PowerBitsBound(const Natural& b, uint64_t e);

// b^e; 0^0 is 1 here (an operation that wants another answer decides before).
Natural Power(const Natural& b, uint64_t e);

// b^e in steps that a caller can follow: the factors 2 of b are taken out
// (they become one shift at the end), and the rest is raised by squaring and
// multiplying from the top bit of e down, one step per lower bit.
// `afterStep(done, total)` is called after each step; it may throw to end the
// work early.
using PowerStep = std::function<void(uint64_t done, uint64_t total)>;
Natural PowerInSteps(const Natural& b, uint64_t e, const PowerStep& afterStep);

}  // namespace orbenta::kernel
