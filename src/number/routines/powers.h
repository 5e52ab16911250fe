#pragma once

// Towers of powers of the built-ins.

#include <memory>

#include "number/number_record.h"

namespace orbenta::routines {

// x raised to itself n levels, grouped to the right: x^(x^x) for n = 3; one
// level or fewer gives x. A tower that repeats itself ends early. A null
// argument raises std::bad_alloc.
std::unique_ptr<XNumber> Tetration(const XNumber* x, const XNumber* n);

}  // namespace orbenta::routines
