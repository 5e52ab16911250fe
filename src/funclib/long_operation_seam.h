#pragma once

// The long division, remainder, power, root and logarithm as the number model
// and the number-value operations call them. Each call forwards to the
// library's own operation.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {

class XFuncLib;

struct LongOperationSeam {
  // a / b to `precision` fraction digits (mode 0), as XFuncLib::Divide.
  static std::unique_ptr<ExtNumber> Divide(XFuncLib& library, const ExtNumber* a, const ExtNumber* b,
                                           int32_t precision, int32_t flags, int32_t mode);
  // The remainder of a / b, as XFuncLib::Mod.
  static std::unique_ptr<ExtNumber> Mod(XFuncLib& library, const ExtNumber* a, const ExtNumber* b, int32_t flags);
  // base ^ exponent, as XFuncLib::Exponent with no power hint, flags 0 and no carry.
  static std::unique_ptr<ExtNumber> Exponent(XFuncLib& library, const ExtNumber* base, const ExtNumber* exponent,
                                             int32_t hint);
  // The degree-th root of x, as XFuncLib::Radical with flags 0.
  static std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber* x, const ExtNumber* degree,
                                            int32_t precision, int32_t resume);
  // The logarithm of x to base, as XFuncLib::Logarifm with flags 0.
  static std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, const ExtNumber* x, const ExtNumber* base,
                                             int32_t precision, int32_t resume);
};

}  // namespace orbenta
