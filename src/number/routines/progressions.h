#pragma once

// Arithmetic and geometric progressions of the built-ins.
//
// Each returns a new number that the caller owns and leaves its arguments'
// values unchanged. All arithmetic goes through the number model, so the
// result kind and any overflow follow its rules. A stopped run ends their
// loops with what was built so far. An argument that would make a loop run
// without end raises CalculationRefused (funclib/calculation_refused.h).

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "number/library_numbers.h"
#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

namespace routines {

// Progressions. Of list t0, t1, t2 (further items are not
// read): mode 0 the n-th term, mode 1 the sum. An empty list gives 0, one
// item 1; two items are refused.
// Arithmetic: t0 + t1 · (t2 − 1), or (t0 + t1) · t2 / 2.
std::unique_ptr<XNumber> ArithmeticProgression(const NumberList& list, int32_t mode);
// Geometric: t1 ^ (t2 − 1) · t0, or (t1 − t0) / (t2 − 1).
std::unique_ptr<XNumber> GeometricProgression(const NumberList& list, int32_t mode);

// Progressions in doubles, of the items' doubles t0, t1,
// t2; one item gives 1, two are refused.
// Arithmetic: t0 + t1 · (t2 − 1), or (t0 + t1) · t2 / 2.
double ArithmeticProgressionDouble(XFuncLib& library, const ExtNumberList& list, int32_t mode);
// Geometric: t0 · t1^(t2 − 1), or (t1 · t2 − t0) / (t2 − 1).
double GeometricProgressionDouble(XFuncLib& library, const ExtNumberList& list, int32_t mode);
// (x − 2) · (x − 4) · … taking the first factor always and further ones while
// the factor is above 3 (7 gives 15, 8 gives 48); infinity once the product
// leaves the doubles.
double StepDownProduct(double x);
// r := 1, then n times r := x^r: 1 for n ≤ 0, x for 1, x^x for 2.
double TetrationDouble(double x, int32_t n);

}  // namespace routines
}  // namespace orbenta
