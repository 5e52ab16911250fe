#pragma once

// Integer values of the number model held in 128 bits, so that every width
// and signedness meets every other without overflow.

#include <cstdint>

#include "number/number_codes.h"
#include "number/number_record.h"

namespace orbenta::number_detail {

using Int128 = __int128;

inline constexpr int IntTypeBits(int32_t type) { return Is64BitIntType(type) ? 64 : 32; }

// The value converted to an integer width as a C conversion does: reduced
// modulo 2^bits, then read with the width's signedness.
inline Int128 ConvertToIntType(Int128 value, int32_t type) {
  const int bits = IntTypeBits(type);
  const auto modulus = static_cast<unsigned __int128>(1) << bits;
  auto wrapped = static_cast<unsigned __int128>(value) & (modulus - 1);
  if (IsSignedIntType(type) && (wrapped >> (bits - 1)) != 0) {
    return static_cast<Int128>(wrapped) - static_cast<Int128>(modulus);
  }
  return static_cast<Int128>(wrapped);
}

// The smallest and largest value of an integer width.
inline Int128 IntTypeMin(int32_t type) {
  return IsSignedIntType(type) ? -(Int128{1} << (IntTypeBits(type) - 1)) : 0;
}
inline Int128 IntTypeMax(int32_t type) {
  const int bits = IntTypeBits(type);
  return IsSignedIntType(type) ? (Int128{1} << (bits - 1)) - 1 : (Int128{1} << bits) - 1;
}

// Stores the value, converted to the width, in the member of `type` and makes
// that the number's width. The kind is not changed.
inline void StoreIntegerValue(XNumber& number, int32_t type, Int128 value) {
  const Int128 converted = ConvertToIntType(value, type);
  switch (type) {
    case kIntTypeInt:
      number.iNumber = static_cast<int32_t>(converted);
      break;
    case kIntTypeUInt:
      number.uiNumber = static_cast<uint32_t>(converted);
      break;
    case kIntTypeLong:
      number.lNumber = static_cast<int32_t>(converted);
      break;
    case kIntTypeULong:
      number.ulNumber = static_cast<uint32_t>(converted);
      break;
    case kIntTypeInt64:
      number.i64Number = static_cast<int64_t>(converted);
      break;
    case kIntTypeUInt64:
      number.ui64Number = static_cast<uint64_t>(converted);
      break;
    default:
      return;
  }
  number.intType = type;
}

}  // namespace orbenta::number_detail
