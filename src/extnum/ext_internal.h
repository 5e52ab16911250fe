#pragma once

// Helpers shared by the extreme-number sources; not part of the interface.

#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "extnum/operation_context.h"
#include "runtime/memory_pointer.h"

namespace orbenta::extnum_detail {

// Number arguments pass the pointer test before use; a missing number is the
// caller's allocation failure, as everywhere in the engine.
inline const ExtNumber& Require(const ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  return *number;
}
inline ExtNumber& Require(ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  return *number;
}

// The digits in use of each part. A count beyond its array is a broken record;
// it is refused rather than read past.
inline std::span<const ExtDigit> IntegerDigits(const ExtNumber& number) {
  if (number.LeftL() > number.Left().size()) {
    throw std::out_of_range("extreme number: integer digit count exceeds its array");
  }
  return std::span<const ExtDigit>(number.Left().data(), number.LeftL());
}
inline std::span<const ExtDigit> FractionDigits(const ExtNumber& number) {
  if (number.rightL > number.right.size()) {
    throw std::out_of_range("extreme number: fraction digit count exceeds its array");
  }
  return std::span<const ExtDigit>(number.right.data(), number.rightL);
}

// Digits compared the way the representation compares them: low 32 bits, signed.
inline int32_t DigitValue(const ExtDigit& digit) { return static_cast<int32_t>(digit.value); }

inline bool AllZero(std::span<const ExtDigit> digits) {
  for (const ExtDigit& d : digits) {
    if (d.value != 0) return false;
  }
  return true;
}

// Index of the first non-zero cell, or digits.size() when all are zero.
inline uint64_t FirstNonZero(std::span<const ExtDigit> digits) {
  uint64_t i = 0;
  while (i < digits.size() && digits[i].value == 0) ++i;
  return i;
}

// Appends cells to an array.
inline void Append(DigitArray& array, std::span<const ExtDigit> digits) {
  array.insert(array.end(), digits.begin(), digits.end());
}
inline void AppendZeroDigits(DigitArray& array, uint64_t count) {
  array.resize(array.size() + count);
}

// Replaces a part of a number with new digits.
inline void SetIntegerDigits(ExtNumber& number, DigitArray digits) {
  number.ReplaceLeft(std::move(digits));
}
inline void SetFractionDigits(ExtNumber& number, DigitArray digits) {
  number.rightL = digits.size();
  number.right = std::move(digits);
}

inline const ExtNumberOperation& Ops() { return NumberOps(); }

}  // namespace orbenta::extnum_detail
