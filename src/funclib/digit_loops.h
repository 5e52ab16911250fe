#pragma once

// The digit loops of the long operations: the methods the settings choose
// (digit searches, series, the binomial and Newton roots), the second road
// beside the kernels. An operation's front calls them when its road is the
// digit loops, and where the kernels give no answer: a number whose exponent
// does not fit in 64 bits, an argument where a function has no value. Each
// takes the operands as the front leaves them. Not part of the library's
// interface.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {

class OperationFrame;
class XFuncLib;

namespace digit_loops {

// The root of x > 0 of degree d (degreeValue: d with its exponent applied;
// n its value when it is an integer) to `precision` fraction digits: numbers
// scaled by a power of the base, degrees that are powers of the base, the
// quick root mode, a fractional degree as a power, the binomial and Newton
// methods, then one digit at a time.
std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                   const ExtNumber& degreeValue, bool integerDegree, int32_t n, int32_t precision,
                                   int16_t resume, int32_t flags);

// The logarithm of x > 0 to the base b > 0, b not 1, to `precision` fraction
// digits (the working copies are the loops' to align and cut): operands with
// exponents as logarithms to the digit base, divided; bases and numbers below
// 1 through their reciprocals; then one digit at a time. `frame` is the
// front's, which shows the loops' stages and progress.
std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                    std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume, int32_t flags);

}  // namespace digit_loops
}  // namespace orbenta
