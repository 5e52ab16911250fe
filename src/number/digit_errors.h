#pragma once

// The bound of how far a result's true value may lie from its digits
// (extnum/digit_error.h), carried from the operands of a sum, difference,
// product, quotient, power, root or logarithm and from the argument of a
// function, and the digits of a number that are certain.

#include <memory>

#include "extnum/ext_number.h"
#include "number/number_record.h"

namespace orbenta {

// kPower: left ^ right; kRoot: the right-th root of left; kLogarithm: the
// logarithm of left to the base right.
enum class BoundedOperation { kAdd, kSubtract, kMultiply, kDivide, kPower, kRoot, kLogarithm };

// Adds to the bound of `result` (an extreme number computed from left and
// right, carrying the bound of its own cut) what the operands' bounds make
// of it. Numbers with an exponent are left as they are.
void CarryDigitErrors(BoundedOperation op, const XNumber& left, const XNumber& right, XNumber& result);

// How the slope of a function of one argument is bounded over the values
// within the argument's bound: by 1, or from the argument's digits and the
// function's value there. kUnknown: nothing is known of the result's digits.
enum class FunctionSlope {
  kAtMostOne,           // sin, cos, arctan, arccotan, tanh, sech, arcsinh
  kTangent,             // tan: 1 + tan^2
  kCotangent,           // cotan: 1 + cotan^2
  kSecant,              // sec: sec^2 bounds |sec tan|
  kCosecant,            // cosec
  kArcSine,             // arcsin, arccos: 1 / sqrt(1 - x^2)
  kHyperbolic,          // sinh, cosh: cosh, below |value| + 1 times e^bound
  kHyperbolicCotangent, // cotanh: 1 / sinh^2
  kHyperbolicCosecant,  // cosech: coth csch
  kArcHyperbolicCosine, // arccosh: 1 / sqrt(x^2 - 1)
  kArcHyperbolicTangent,    // arctanh: 1 / (1 - x^2)
  kArcHyperbolicCotangent,  // arccotanh: 1 / (x^2 - 1)
  kArcHyperbolicSecant,     // arcsech: 1 / (x sqrt(1 - x^2))
  kArcHyperbolicCosecant,   // arccosech: 1 / (|x| sqrt(1 + x^2))
  kUnknown,
};

// Adds to the bound of `result`, an extreme number computed from the digits
// of `argument`, what the argument's bound makes of it. Results of other
// kinds, and numbers with an exponent, are left as they are.
void CarryFunctionError(FunctionSlope slope, const XNumber& argument, XNumber& result);

// Adds to the bound of `result`, an extreme number made of doubles that a
// function computed at `argument` rounded to a double, what the doubles'
// roundings may make of it: a few units of a double's last digit of the
// argument through the function's slope, and of the result. Results of other
// kinds are left as they are.
void CarryDoubleRounding(FunctionSlope slope, const XNumber& argument, XNumber& result);

// A copy of an extreme number without its bound, to compute on its digits
// alone; null for a number without one (and for other kinds).
std::unique_ptr<XNumber> WithoutBound(const XNumber& number);

// `compute` (a function of an XNumber giving a new one) on the digits of the
// argument alone; its result carries what the argument's bound makes of it.
template <typename Compute>
std::unique_ptr<XNumber> CarryingBound(FunctionSlope slope, const XNumber& argument, Compute compute) {
  const std::unique_ptr<XNumber> digits = WithoutBound(argument);
  std::unique_ptr<XNumber> result = compute(digits ? *digits : argument);
  if (result) CarryFunctionError(slope, argument, *result);
  return result;
}

// Whether the number's bound is below one unit of its last digit, away from
// zero: its digits are its true value's, cut.
bool CutAfterItsDigits(const ExtNumber& number);

// The number cut after the last digit that every value within its bound
// shares: the digits its text may show. A number without bound, or with an
// exponent, as it is.
std::unique_ptr<ExtNumber> CertainDigits(const ExtNumber& number);

}  // namespace orbenta
