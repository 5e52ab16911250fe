#pragma once

// The built-ins' trigonometric and hyperbolic functions on the real-function
// kernels (funclib/real_work.h), for values of the number model.

#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/real_functions.h"
#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

namespace routines {

// f(x) on the kernels for a value of the number model, as an extreme number
// with `setting` fraction digits, or x's own precision of `kind` (as
// OperandDigits) when it carries one, every digit right; the calling thread's
// stack shows it as a frame of `frameOperation`. None when x has no exact
// value for the kernels, or f has none at x or one too large: the caller's
// own code then gives what it gives there. A stopped run gives an empty number.
std::optional<std::unique_ptr<XNumber>> KernelFunction(XFuncLib& library, kernel::TrigFunction f, const XNumber& x,
                                                       int32_t kind, int32_t setting, int32_t frameOperation);

}  // namespace routines
}  // namespace orbenta
