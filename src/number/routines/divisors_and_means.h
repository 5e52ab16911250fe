#pragma once

// Means, greatest common divisors and least common multiples of the
// built-ins, and the searches for them.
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

// The count-th root of the product of the list; 0 for an empty list.
std::unique_ptr<XNumber> GeometricMean(XFuncLib& library, const NumberList& list);
// Euclid by remainders on |a| and |b|; a zero operand gives the other's
// magnitude. Non-integers follow the number model's remainder (4.5, 3 → 1.5).
std::unique_ptr<XNumber> Gcd(const XNumber& a, const XNumber& b);
// The first of 1, 2, 3, … that every item divides; 0 for an empty list,
// 1 when the run is stopped. A 0 item, or one that is not whole, is refused.
std::unique_ptr<XNumber> Lcm(XFuncLib& library, const NumberList& list);

// Routines that no built-in calls. Lists are read, never changed; an empty
// list gives 0.

// |x| as a new extreme number.
std::unique_ptr<ExtNumber> ExtAbs(XFuncLib& library, const ExtNumber* x);
// |x| of the same kind, by the number model (the smallest int widens).
std::unique_ptr<XNumber> NumberAbs(const XNumber& x);
// (a / gcd(a, b)) × b, with ExtGcd, Gcd or IntGcd; 0 when the gcd is 0. IntLcm
// divides as integers and raises orbcoverflow_error when the product leaves
// 32 bits.
std::unique_ptr<ExtNumber> ExtLcm(XFuncLib& library, const ExtNumber* a, const ExtNumber* b);
std::unique_ptr<XNumber> NumberLcm(XFuncLib& library, const XNumber& a, const XNumber& b);
int32_t IntLcm(int32_t a, int32_t b);
// The count-th root of the product of the items' doubles.
double GeometricMeanDouble(XFuncLib& library, const ExtNumberList& list);
// The largest of 1, 2, 3, … up to the last item that divides every item: by
// the library's remainder, the number model's, or on the items' doubles
// truncated to integers.
std::unique_ptr<ExtNumber> ExtGcdByTrial(XFuncLib& library, const ExtNumberList& list);
std::unique_ptr<XNumber> GcdByTrial(const NumberList& list);
double GcdByTrialDouble(XFuncLib& library, const ExtNumberList& list);
// The first of 1, 2, 3, … that every item divides; 1 when the run is stopped.
// A 0 item, or one that is not whole, is refused.
std::unique_ptr<ExtNumber> ExtLcmByTrial(XFuncLib& library, const ExtNumberList& list);
double LcmByTrialDouble(XFuncLib& library, const ExtNumberList& list);
// The 0-based position of the last item below (above) the first item; 1 when
// no item is. The Double forms compare the items' doubles.
int32_t IndexBelowFirst(const NumberList& list);
int32_t IndexBelowFirstDouble(XFuncLib& library, const ExtNumberList& list);
int32_t ExtIndexBelowFirst(XFuncLib& library, const ExtNumberList& list);
int32_t IndexAboveFirst(const NumberList& list);
int32_t IndexAboveFirstDouble(XFuncLib& library, const ExtNumberList& list);
int32_t ExtIndexAboveFirst(XFuncLib& library, const ExtNumberList& list);

}  // namespace routines
}  // namespace orbenta
