#pragma once

#include <cstdint>

namespace orbenta {

// A double truncated toward zero to a 32-bit int. NaN and values whose
// truncation lies outside the int range give INT_MIN, as the classic
// conversion instruction does, without undefined behaviour.
inline int32_t DoubleToInt32(double value) noexcept {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace orbenta
