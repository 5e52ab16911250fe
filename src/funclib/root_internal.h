#pragma once

// What the root's front and its digit loops share. Not part of the library's
// interface.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "funclib/operation_support.h"

namespace orbenta::root_detail {

// Significant digits a root must keep within its precision before it warns.
inline constexpr int32_t kRootWarningDigits = 4;

inline void TraceStep(const char* text) {
  if (funclib_detail::TraceOn()) funclib_detail::Trace(text);
}

// A zero of a digit base.
inline std::unique_ptr<ExtNumber> ZeroOf(int32_t code) {
  std::unique_ptr<ExtNumber> zero = funclib_detail::NewResult(code);
  zero->sign = 0;
  return zero;
}

// The working precision's warning value, with the remainder of truncating
// division; a modulus of 0 leaves the sum as it is.
inline int32_t RootWarningValue(int64_t z, int64_t p, int64_t delMoreMuch, int64_t divExact, int64_t logExact,
                                int64_t outputDigitExact) {
  const int64_t sum = 2 * z + 2 * p + 2 * delMoreMuch + 2 * divExact + 2 * logExact;
  const int64_t folded = outputDigitExact != 0 ? sum % outputDigitExact : sum;
  return static_cast<int32_t>(folded + 2 * p - z);
}

}  // namespace orbenta::root_detail
