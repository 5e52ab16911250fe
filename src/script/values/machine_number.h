#pragma once

// MachineNumber: a number of the script language that machine words hold, an
// integer of width int or __int64 or a double, kept without a number record.
// The evaluator carries such values from operator to operator and in and out
// of variables without allocating, and computes with them where the number
// model's answer is known without its long paths: the overflow pre-check
// passes, no divisor is zero, the run is not being stopped. Every other case
// is left to the number model (the answer is false), which then decides as
// it always does.

#include <cstdint>

#include "number/number_codes.h"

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
  // a double changes by its sign bit or by 1.
  void Negate();
  void Step(int32_t step);
  // The number model's zero test (-0.0 is zero, NaN is not).
  bool IsZero() const { return kind == __xnIntNumber ? integer == 0 : real == 0.0; }
  double AsDouble() const { return kind == __xnIntNumber ? static_cast<double>(integer) : real; }
  // The value used as an index, a size or a count, as XNumber::ToFittingInt
  // gives it: its whole part (cut toward zero) when that lies in the int
  // range; false for a value beyond it, a NaN or an infinity.
  bool FittingInt(int32_t& out) const;
};

// left op right for the codes + - * / % ^ (10 to 15), as XNumber's operators
// give it; false when the number model must decide: the pre-check reports the
// pair (a zero divisor, an inexact quotient of doubles), a power leaves the
// doubles or is an exact __int64 power, or the run is being stopped.
bool MachineArithmetic(int32_t code, const MachineNumber& left, const MachineNumber& right, MachineNumber& out);

// The comparisons (3 to 7, 9) and the logical and / or (28, 29) of two
// machine numbers, as XNumber's operators answer them; false (nothing
// answered) while the run is being stopped.
bool MachineTruth(int32_t code, const MachineNumber& left, const MachineNumber& right, bool& out);

}  // namespace orbenta
