#pragma once

// The code enumerations of the number model: kinds of numbers, integer widths,
// kinds of raw operands, operation and comparison codes and math errors.

#include <cstdint>

namespace orbenta {

// The kind of an XNumber: which member holds its value.
enum XNumberType : int32_t {
  __xnIntNumber = 0,     // the integer member named by intType
  __xnDoubleNumber = 1,  // fNumber
  __xnIntFraction = 2,   // fraction
  __xnExtNumber = 3,     // xtNumber
};

// The width of an integer XNumber. "long" is a 32-bit width here, as in the
// stored formats and scripts this engine reads.
enum XNumberIntType : int32_t {
  kIntTypeInt = 0,     // iNumber, signed 32 bits
  kIntTypeUInt = 1,    // uiNumber, unsigned 32 bits
  kIntTypeLong = 2,    // lNumber, signed 32 bits
  kIntTypeULong = 3,   // ulNumber, unsigned 32 bits (colour values)
  kIntTypeInt64 = 4,   // i64Number, signed 64 bits
  kIntTypeUInt64 = 5,  // ui64Number, unsigned 64 bits
};

inline constexpr bool IsSignedIntType(int32_t type) {
  return type == kIntTypeInt || type == kIntTypeLong || type == kIntTypeInt64;
}
inline constexpr bool Is64BitIntType(int32_t type) {
  return type == kIntTypeInt64 || type == kIntTypeUInt64;
}
inline constexpr bool IsKnownIntType(int32_t type) { return type >= kIntTypeInt && type <= kIntTypeUInt64; }

// The 32-bit long widths as types of their own, so that overloads by width do
// not collide with int and unsigned int.
struct XLong {
  int32_t value = 0;
};
struct XULong {
  uint32_t value = 0;
};

// What a raw operand pointer handed to the number model addresses. With the
// is-XNumber flag set the operand is an XNumber whatever the kind says.
enum XNumberArgKind : int32_t {
  kArgInt = 0,        // int32_t
  kArgDouble = 1,     // double
  kArgFraction = 2,   // IntFraction
  kArgExtNumber = 3,  // ExtNumber
  kArgXNumber = 4,    // XNumber
  kArgText = 5,       // zero-terminated number text (assignment only)
};

// XNumberOperation: arithmetic operation codes, passed as doubles. The overflow
// tests take them truncated toward zero to ints (the modulo's -0.5 becomes 0,
// which no test knows).
namespace XNumberOperation {
inline constexpr double kAdd = 1.0;
inline constexpr double kSubtract = -1.0;
inline constexpr double kMultiply = 2.0;
inline constexpr double kDivide = -2.0;
inline constexpr double kPower = 3.0;
inline constexpr double kLogarithm = -3.0;  // log of the left operand to the base of the right
inline constexpr double kModulo = -0.5;
}  // namespace XNumberOperation

// The same codes as the overflow tests receive them.
inline constexpr int32_t kArithmeticAdd = 1;
inline constexpr int32_t kArithmeticSubtract = -1;
inline constexpr int32_t kArithmeticMultiply = 2;
inline constexpr int32_t kArithmeticDivide = -2;

// XNumberCompare: comparison codes, passed as doubles and truncated toward
// zero; any other value yields false.
namespace XNumberCompare {
inline constexpr double kEqual = 0.0;
inline constexpr double kNotEqual = -2.0;
inline constexpr double kGreater = 1.0;
inline constexpr double kLess = -1.0;
inline constexpr double kGreaterOrEqual = 3.0;
inline constexpr double kLessOrEqual = 4.0;
inline constexpr double kIsZero = 2.0;  // the left value is zero; no right operand
}  // namespace XNumberCompare

// The error of an arithmetic operation.
enum XNumberMathError : int32_t {
  kMathErrorNone = 0,
  kMathErrorInteger = 1,   // integer overflow, also after widening to 64 bits
  kMathErrorDouble = 2,    // double overflow (or any error with extremeOnOverflow set)
  kMathErrorFraction = 3,  // the result fraction's overflow flag is set
};

}  // namespace orbenta
