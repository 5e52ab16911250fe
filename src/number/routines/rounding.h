#pragma once

// Rounding of the built-ins.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

namespace routines {

// Rounding. Round keeps x's kind: n fraction digits, or
// -n integer places for a negative n, ties away from zero. RoundExt rounds
// the magnitude of an extreme number half up in its own base, carrying into
// a new leading digit when needed; a base without digits raises
// DigitBaseError.
std::unique_ptr<XNumber> Round(XFuncLib& library, const XNumber& x, int32_t n);
std::unique_ptr<ExtNumber> RoundExt(XFuncLib& library, const ExtNumber* x, int32_t n);

}  // namespace routines
}  // namespace orbenta
