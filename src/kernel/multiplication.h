#pragma once

// Products of naturals.

#include <cstdint>

#include "kernel/natural.h"

namespace orbenta::kernel {

// a × b.
Natural Multiply(const Natural& a, const Natural& b);

// a × a, quicker than Multiply(a, a).
Natural Square(const Natural& a);

// a × base^count: the value of a's digits moved `count` places up in that base.
Natural MultiplyByBasePower(const Natural& a, uint64_t base, uint64_t count);

// base^count.
Natural BasePower(uint64_t base, uint64_t count);

// The product of a list of naturals, balanced so that the large products meet
// large ones (the numerator of a multinomial, a chain of partial products).
Natural Product(const Natural* factors, uint64_t count);

}  // namespace orbenta::kernel
