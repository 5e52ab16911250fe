#pragma once

// Factorials and combinatorics of the built-ins.
//
// Each returns a new number that the caller owns and leaves its arguments'
// values unchanged. All arithmetic goes through the number model, so the
// result kind and any overflow follow its rules. A stopped run ends their
// loops with what was built so far. An argument that would make a loop run
// without end raises CalculationRefused (funclib/calculation_refused.h).

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "funclib/factorial.h"
#include "number/library_numbers.h"
#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

namespace routines {

// 1 · 2 · … · c for the first integer c at or above x; 1 for x ≤ 1.
std::unique_ptr<XNumber> Factorial(const XNumber& x);
// 1 · 2 · … · (integer part of x) in doubles: 1 below 2, infinity once the
// product leaves the doubles, NaN for a NaN.
double FactorialDouble(double x);
// x · (x − 2) · … down to the last term above 1, at least one term; 0 gives 1.
std::unique_ptr<XNumber> DoubleFactorial(const XNumber& x);
// x · (x − k) · (x − 2k) · …, at least one term; k ≤ 0 is refused.
std::unique_ptr<XNumber> MultiFactorial(const XNumber& x, const XNumber& k);
// x · 1! · 2! · … · c! (c as in Factorial); x ≤ 0 gives x.
std::unique_ptr<XNumber> SuperFactorial(const XNumber& x);
// x · T(1) · … · T(c) with T(i) = FactorialMultiply(i, k − 1) while that
// level is above 1, else i!: k ≤ 2 is SuperFactorial.
std::unique_ptr<XNumber> FactorialMultiply(const XNumber& x, const XNumber& k);
// list = n, k1, …, km: n! / (k1! · … · km!) when n = k1 + … + km, else 0;
// an empty list gives 0, one number 1.
std::unique_ptr<XNumber> Multinomial(XFuncLib& library, const NumberList& list);
// n! / ((n − k)! · k!); 0 for k > n.
std::unique_ptr<XNumber> CountCombinations(XFuncLib& library, const XNumber& n, const XNumber& k);
// n! / (n − k)!; 0 for n < k.
std::unique_ptr<XNumber> Arrangements(XFuncLib& library, const XNumber& n, const XNumber& k);

// Factorials in doubles.
// FactorialDouble(n) / FactorialDouble(n − k); 0 when n ≤ k.
double ArrangementsDouble(double n, double k);
// F(a) / (F(a − b) · F(b)) with F = FactorialDouble.
double CombinationsDouble(double a, double b);

}  // namespace routines
}  // namespace orbenta
