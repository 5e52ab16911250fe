#pragma once

// What the long division and the exact-fraction arithmetic share; not part of
// the library's interface.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "funclib/operation_codes.h"
#include "funclib/operation_frame.h"

namespace orbenta {
class XFuncLib;
}  // namespace orbenta

namespace orbenta::funclib_detail {

// The operation frame of one division with its counted steps: a step sets its
// stage text or progress only when the shared counter passes the threshold.
class DivideSteps {
 public:
  explicit DivideSteps(XFuncLib& library);
  void Stage(const char* text);
  void Progress(int64_t steps);
  void Total(int64_t steps);

 private:
  OperationFrame frame_;
  int32_t threshold_;
};

// What the plain case of a division (two positive numbers without exponent or
// exact fraction) gives: the quotient's integer digits, for a quotient its
// fraction digits and their count P' (0 when the division ended exact after
// the integer phase), in the other modes the remainder.
struct PlainQuotient {
  DigitArray integer;
  DigitArray fraction;
  int64_t fractionDigits = 0;
  bool inexact = false;  // a quotient's digits go on beyond its fraction digits
  std::unique_ptr<ExtNumber> remainder;
};

// The plain case of a division made ready for either arithmetic: a dividend and a
// whole divisor, both positive without exponent or exact fraction, divided
// in a mode of DivideMode; a quotient gets `working` fraction digits more
// than the dividend has (and the digits by which the divisor is longer).
// Either may take the operands' digits. The progress counts `total` steps,
// the integer phase up to `dividendLength` (the integer digits of the
// dividend as it was given).
struct PlainDivision {
  std::unique_ptr<ExtNumber> dividend;
  std::unique_ptr<ExtNumber> divisor;
  int32_t baseCode = kDigitCapacity10;
  int32_t mode = kDivideQuotient;
  int32_t working = 0;
  uint64_t dividendLength = 0;
  int64_t total = 0;
};

// A number without digits, of a sign and a digit base.
std::unique_ptr<ExtNumber> NewNumber(int32_t sign, int32_t baseCode);

// The answer to a division by zero: the calculation error is reported with the
// dividend, the run is stopped, and the result is a zero (no digits, sign 0)
// whose provenance record holds the operation code -2, the flags code 0 and
// copies of both operands.
std::unique_ptr<ExtNumber> DivisionByZero(XFuncLib& library, const ExtNumber& dividend,
                                          const ExtNumber& divisor);

// Zero by value: a number that carries an exact fraction is zero only when its
// whole part and its numerator are (it has no digits for a pure fraction).
bool ExactValueIsZero(const XFuncLib& library, const ExtNumber& number);

// Modes kDivideRemainder, kDivideKeepRemainder and kDivideIntegerQuotient for
// operands of which one at least carries an exact fraction, computed exactly:
// the integer quotient of |a| / |b| (negated when exactly one operand is
// negative) and the remainder |a| - q |b| as a whole part with an exact
// fraction. The divisor is not zero. Null when the run was stopped.
std::unique_ptr<ExtNumber> DivideExactValues(XFuncLib& library, const ExtNumber& a, const ExtNumber& b,
                                             int32_t mode);

}  // namespace orbenta::funclib_detail
