#pragma once

// What the power's files share. Not part of the library's interface.

#include <cstdint>
#include <memory>
#include <optional>

#include "extnum/ext_number.h"
#include "funclib/operation_frame.h"

namespace orbenta {
class XFuncLib;
}  // namespace orbenta

namespace orbenta::power_detail {

// 1 and 0 in a digit base.
std::unique_ptr<ExtNumber> UnitIn(const XFuncLib& library, int32_t baseCode);
std::unique_ptr<ExtNumber> ZeroIn(const XFuncLib& library, int32_t baseCode);

// a × b through the library's product; null when either is null or the run
// was stopped.
std::unique_ptr<ExtNumber> Product(XFuncLib& library, const ExtNumber* a, const ExtNumber* b);
// 1 / x to `precision` fraction digits (0: DivExact); null for a null x.
std::unique_ptr<ExtNumber> Reciprocal(XFuncLib& library, std::unique_ptr<ExtNumber> x, int32_t precision);

// Whether the power of b to a whole exponent is the exact power on every
// method of the digit loops, so that the kernels may give it instead: b has no
// exponent part or exact fraction, is neither 0 nor ±1, and either it is
// whole or its products are not cut (`cuts`). With `atLeastOne`, b must also
// not lie between -1 and 1 (squaring warns about such powers).
bool KernelPowerExact(const ExtNumber& b, bool cuts, bool atLeastOne);

// b^e on the kernels, in the normal form the loops leave; b as
// KernelPowerExact allows. None when the run was stopped. A power that memory
// cannot hold raises std::length_error before it is begun.
std::optional<std::unique_ptr<ExtNumber>> KernelPower(XFuncLib& library, const ExtNumber& b, uint64_t e);

}  // namespace orbenta::power_detail
