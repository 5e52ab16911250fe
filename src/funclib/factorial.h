#pragma once

// The factorial of an extreme number, which the library's own root method
// (the binomial expansion) takes as well as the built-ins.

#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {

class XFuncLib;

// x! of an extreme number (of the first integer at or above x); x ≤ 1
// gives 1. A stopped run gives the product so far; a factorial beyond the
// memory raises CalculationRefused (funclib/calculation_refused.h).
std::unique_ptr<ExtNumber> ExtFactorial(XFuncLib& library, const ExtNumber& x);

}  // namespace orbenta
