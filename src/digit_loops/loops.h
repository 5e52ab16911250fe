#pragma once

// The digit loops of the long operations, a library of their own above the
// library (funclib): one function per loop, which an operation's front calls
// through the installed DigitLoops (funclib/digit_loops.h). Each takes the
// operands as the front leaves them and computes with the library's own
// operations.

#include <cstdint>
#include <memory>
#include <optional>

#include "extnum/ext_number.h"
#include "funclib/division_internal.h"

namespace orbenta {

class OperationFrame;
class XFuncLib;
struct PowerCarry;

namespace digit_loops {

// The root of x > 0 of degree d (degreeValue: d with its exponent applied;
// n its value when it is an integer) to `precision` fraction digits: numbers
// scaled by a power of the base, degrees that are powers of the base, the
// quick root mode, a fractional degree as a power, the binomial and Newton
// methods, then one digit at a time.
std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                   const ExtNumber& degreeValue, bool integerDegree, int64_t n, int32_t precision,
                                   int16_t resume, int32_t flags);

// The logarithm of x > 0 to the base b > 0, b not 1, to `precision` fraction
// digits (the working copies are the loops' to align and cut): operands with
// exponents as logarithms to the digit base, divided; bases and numbers below
// 1 through their reciprocals; then one digit at a time. `frame` is the
// front's, which shows the loops' stages and progress.
std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                    std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume, int32_t flags);

// The plain case of a division (funclib_detail::PlainDivision): the integer
// digits of the quotient, then, for the quotient, P' = working + the
// dividend's fraction digits (+ the digits by which the divisor is longer)
// fraction digits, else the remainder. nullopt when the run was stopped.
std::optional<funclib_detail::PlainQuotient> Quotient(XFuncLib& library, funclib_detail::DivideSteps& steps,
                                                      const funclib_detail::PlainDivision& division);

// b^count for a whole count >= 2 (b and e = count without exponent parts or
// exact fractions): e's base-100 digits when QuickCalc asks for them, shares
// of the product on the workers, squaring (QuickDegree) or one product per
// step, each cut as the settings say. Null when the run was stopped.
std::unique_ptr<ExtNumber> IntegerPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                        const ExtNumber& e, int32_t count, int32_t flags);

// b^e for a positive fractional exponent, neither number with exponent parts:
// the power of e's integer part times the roots b^(1 / base^i) raised to e's
// fraction digits. With a carry, the power of the leading fraction digits
// passed in is reused and the new one handed out.
std::unique_ptr<ExtNumber> FractionalPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                           const ExtNumber& e, int32_t flags, PowerCarry* carry);
// b^e for a fractional exponent when b has exponent parts (e has none): b^m
// times the root of b^F of degree base^k, for e = m + F / base^k; a negative
// e gives the reciprocal.
std::unique_ptr<ExtNumber> RootedPowerWithExponentParts(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                                        int32_t flags);

// The root digit by digit, each candidate judged through the binomial
// expansion of (r·B + d)^n (the quick root mode's binomial method); the
// degree an integer of at least 2, `precision` fraction digits, truncated.
std::unique_ptr<ExtNumber> QuickRadical(XFuncLib& library, const ExtNumber* radicand, const ExtNumber* degree,
                                        int32_t precision);
// Newton's iteration for the root, at most `iterations` times, each iterate
// cut to RadExact fraction digits; it ends early once an iteration changes
// nothing.
std::unique_ptr<ExtNumber> FastRadical(XFuncLib& library, const ExtNumber* number, const ExtNumber* degree,
                                       int32_t iterations);

// Installs these loops as the process's digit loops (InstallDigitLoops) and
// registers the bodies of the worker jobs they post.
void Install();

}  // namespace digit_loops
}  // namespace orbenta
