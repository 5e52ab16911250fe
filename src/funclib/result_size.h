#pragma once

// Work whose result size is known before it starts is weighed against the
// memory first: a result that cannot fit is refused at once, with the number
// of digits it would have, instead of being started and never finished.

#include <cstdint>
#include <string>
#include <string_view>

namespace orbenta::funclib_detail {

// A count as a person reads it: exact below a million, else "1.9e10" (cut).
std::string ApproximateCount(double count);

// Raises CalculationRefused ("WHAT would have about N digits, more than the
// memory can hold") when a result of `digits` digits cannot be held. With
// `atLeast`, the count is a lower bound: "would have more than N digits".
void RefuseDigitsBeyondMemory(std::string_view what, double digits, bool atLeast = false);

// The same for a whole result of `bits` bits, written in the digits of
// `baseCode`; also refused beyond what the number kernels can hold.
void RefuseBitsBeyondMemory(std::string_view what, double bits, int32_t baseCode, bool atLeast = false);

}  // namespace orbenta::funclib_detail
