#pragma once

// MachineNumber: a number of the script language that machine words hold, an
// integer of width int or __int64 or a double, kept without a number record.
// The evaluator carries such values from operator to operator and in and out
// of variables without allocating, and computes with them where the number
// model's answer is known without its long paths: the overflow pre-check
// passes, no divisor is zero, the run is not being stopped. Every other case
// is left to the number model (the answer is false), which then decides as
// it always does.

#include <climits>
#include <cstdint>

#include "number/number_codes.h"
#include "script/values/operator_codes.h"

namespace orbenta {

class XNumber;

struct MachineNumber {
  XNumberType kind = __xnIntNumber;  // __xnIntNumber or __xnDoubleNumber
  int32_t intType = kIntTypeInt;     // kIntTypeInt or kIntTypeInt64
  int64_t integer = 0;               // an integer's value
  double real = 0.0;                 // a double's value

  static MachineNumber Int(int32_t value) { return MachineNumber{__xnIntNumber, kIntTypeInt, value, 0.0}; }

  // The value of a number record that holds one of the machine kinds; false
  // for fractions, extreme numbers and the unsigned and long widths.
  static bool Read(const XNumber& number, MachineNumber& out);
  // Gives a fresh number record (as its constructor leaves it) this value:
  // kind, width and the one member of the width, as an assignment does.
  void Write(XNumber& number) const;

  // Makes a number record hold this value, as XNumber::AssignNumber does
  // with a record of this value as its source.
  void AssignTo(XNumber& number) const;

  // Negate and Step of the number model: an integer wraps in its own width,
  // a double changes by its sign bit or by 1. Inline: a loop's counter steps
  // here at every pass.
  void Negate() {
    if (kind == __xnDoubleNumber) {
      real = -real;
      return;
    }
    integer = Wrapped(intType, 0 - static_cast<uint64_t>(integer));
  }
  void Step(int32_t step) {
    if (step != 1 && step != -1) return;
    if (kind == __xnDoubleNumber) {
      real += step;
      return;
    }
    integer = Wrapped(intType, static_cast<uint64_t>(integer) + static_cast<uint64_t>(int64_t{step}));
  }
  // Integer bits wrapped into a width, as the number model's in-place steps wrap them.
  static int64_t Wrapped(int32_t intType, uint64_t bits) {
    return intType == kIntTypeInt ? static_cast<int32_t>(static_cast<uint32_t>(bits)) : static_cast<int64_t>(bits);
  }
  // The number model's zero test (-0.0 is zero, NaN is not).
  bool IsZero() const { return kind == __xnIntNumber ? integer == 0 : real == 0.0; }
  double AsDouble() const { return kind == __xnIntNumber ? static_cast<double>(integer) : real; }
  // The value used as an index, a size or a count, as XNumber::ToFittingInt
  // gives it: its whole part (cut toward zero) when that lies in the int
  // range; false for a value beyond it, a NaN or an infinity. Inline for an
  // integer: every element fetch and store takes its indexes here.
  [[gnu::always_inline]] bool FittingInt(int32_t& out) const {
    if (kind != __xnIntNumber) return RealFittingInt(out);
    if (integer < INT32_MIN || integer > INT32_MAX) return false;
    out = static_cast<int32_t>(integer);
    return true;
  }
  // FittingInt of a double.
  bool RealFittingInt(int32_t& out) const;
};

// Two numbers of the width int, the pair most steps of loops meet.
inline bool BothInt32(const MachineNumber& a, const MachineNumber& b) {
  return a.kind == __xnIntNumber && b.kind == __xnIntNumber && a.intType == kIntTypeInt && b.intType == kIntTypeInt;
}

// The sum, difference and product of two ints, as CheckOverflow's signed
// 32-bit rules answer them: a result above INT_MAX is reported (false), and
// one at INT_MIN or below when both operands lead there by their signs (the
// rules are one step cautious at the negative end: a sum of two negatives
// reaching INT_MIN exactly is reported).
[[gnu::always_inline]] inline bool AddInt32(int64_t a, int64_t b, MachineNumber& out) {
  const int64_t sum = a + b;
  if (sum > INT_MAX || (sum <= INT_MIN && a < 0 && b < 0)) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt, sum, 0.0};
  return true;
}
inline bool SubtractInt32(int64_t a, int64_t b, MachineNumber& out) {
  const int64_t difference = a - b;
  if (difference > INT_MAX || (difference <= INT_MIN && a < 0 && b > 0)) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt, difference, 0.0};
  return true;
}
inline bool MultiplyInt32(int64_t a, int64_t b, MachineNumber& out) {
  const int64_t product = a * b;
  if (product > INT_MAX || product <= INT_MIN) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt, product, 0.0};
  return true;
}

// Two integers of which one at least is an __int64 answer as CheckOverflow's
// signed 64-bit rules answer them (one step cautious at the negative end, as
// the 32-bit rules are), an __int64.
inline bool BothInteger(const MachineNumber& a, const MachineNumber& b) {
  return a.kind == __xnIntNumber && b.kind == __xnIntNumber;
}
inline bool AddInt64(int64_t a, int64_t b, MachineNumber& out) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum) || (sum == INT64_MIN && a < 0 && b < 0)) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt64, sum, 0.0};
  return true;
}
inline bool SubtractInt64(int64_t a, int64_t b, MachineNumber& out) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference) || (difference == INT64_MIN && a < 0 && b > 0)) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt64, difference, 0.0};
  return true;
}
inline bool MultiplyInt64(int64_t a, int64_t b, MachineNumber& out) {
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product) || product == INT64_MIN) return false;
  out = MachineNumber{__xnIntNumber, kIntTypeInt64, product, 0.0};
  return true;
}

// The remainder of two integers in the wider of their widths; false for a
// zero divisor, where the number model's overflow settings decide.
inline bool RemainderOfIntegers(int64_t a, int64_t b, int32_t width, MachineNumber& out) {
  if (b == 0) return false;
  out = MachineNumber{__xnIntNumber, width, b == -1 ? 0 : a % b, 0.0};  // INT64_MIN % -1 traps
  return true;
}

// Whether x op y holds for a comparison code. Integers compare as integers;
// doubles by their own rules, under which a NaN is unordered and only !=
// holds for it, as the number model answers.
template <int32_t kCode, typename T>
[[gnu::always_inline]] inline bool ComparisonHolds(T x, T y) {
  static_assert(kCode == kOperatorLess || kCode == kOperatorLessOrEqual || kCode == kOperatorGreater ||
                kCode == kOperatorGreaterOrEqual || kCode == kOperatorEqual || kCode == kOperatorNotEqual);
  if constexpr (kCode == kOperatorLess) return x < y;
  if constexpr (kCode == kOperatorLessOrEqual) return x <= y;
  if constexpr (kCode == kOperatorGreater) return x > y;
  if constexpr (kCode == kOperatorGreaterOrEqual) return x >= y;
  if constexpr (kCode == kOperatorEqual) return x == y;
  if constexpr (kCode == kOperatorNotEqual) return x != y;
}

// The number model's answer to a + b, a - b or a * b (by `code`) of two
// integers whose width's rules above report an overflow, under the overflow
// settings: with extreme numbers on, two ints are widened to __int64 and
// answer there, and two integers of which one is an __int64 answer as the
// doubles' operation where an integer overflow is redone in doubles; with
// extreme numbers off, the operation wraps in the wider width. False where
// the answer is no machine number (an overflow redone in extreme numbers or
// not at all).
[[gnu::cold]] bool IntegerOverflowAnswer(int32_t code, const MachineNumber& a, const MachineNumber& b,
                                         MachineNumber& out);

// left op right of two integers (BothInteger) for + - * % and the
// comparisons, as the number model answers them: true with `handled` set
// where the code is one of them (false then where the number model is to
// answer: an overflow redone in extreme numbers, a zero divisor); `handled`
// false for any other code. The operator table's steps and the program's
// step both compute integers here.
[[gnu::always_inline]] inline bool IntegerStep(int32_t code, const MachineNumber& a, const MachineNumber& b,
                                               MachineNumber& out, bool& handled) {
  handled = true;
  const bool narrow = a.intType == kIntTypeInt && b.intType == kIntTypeInt;
  const int64_t x = a.integer;
  const int64_t y = b.integer;
  switch (code) {
    case kOperatorAdd:
      if (narrow ? AddInt32(x, y, out) : AddInt64(x, y, out)) [[likely]] return true;
      return IntegerOverflowAnswer(code, a, b, out);
    case kOperatorSubtract:
      if (narrow ? SubtractInt32(x, y, out) : SubtractInt64(x, y, out)) [[likely]] return true;
      return IntegerOverflowAnswer(code, a, b, out);
    case kOperatorMultiply:
      if (narrow ? MultiplyInt32(x, y, out) : MultiplyInt64(x, y, out)) [[likely]] return true;
      return IntegerOverflowAnswer(code, a, b, out);
    case kOperatorRemainder: return RemainderOfIntegers(x, y, narrow ? kIntTypeInt : kIntTypeInt64, out);
    case kOperatorLess: out = MachineNumber::Int(ComparisonHolds<kOperatorLess>(x, y)); return true;
    case kOperatorLessOrEqual: out = MachineNumber::Int(ComparisonHolds<kOperatorLessOrEqual>(x, y)); return true;
    case kOperatorGreater: out = MachineNumber::Int(ComparisonHolds<kOperatorGreater>(x, y)); return true;
    case kOperatorGreaterOrEqual:
      out = MachineNumber::Int(ComparisonHolds<kOperatorGreaterOrEqual>(x, y));
      return true;
    case kOperatorEqual: out = MachineNumber::Int(ComparisonHolds<kOperatorEqual>(x, y)); return true;
    case kOperatorNotEqual: out = MachineNumber::Int(ComparisonHolds<kOperatorNotEqual>(x, y)); return true;
    default: handled = false; return false;
  }
}

}  // namespace orbenta
