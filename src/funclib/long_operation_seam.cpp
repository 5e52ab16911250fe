#include "funclib/long_operation_seam.h"

#include "funclib/xfunclib.h"

namespace orbenta {

LongOperationUnavailable::LongOperationUnavailable(const std::string& operation)
    : std::runtime_error("The " + operation + " of extreme numbers is not available") {}

std::unique_ptr<ExtNumber> LongOperationSeam::Divide(XFuncLib&, const ExtNumber*, const ExtNumber*, int32_t,
                                                     int32_t, int32_t) {
  throw LongOperationUnavailable("division");
}

std::unique_ptr<ExtNumber> LongOperationSeam::Mod(XFuncLib&, const ExtNumber*, const ExtNumber*, int32_t) {
  throw LongOperationUnavailable("remainder");
}

std::unique_ptr<ExtNumber> LongOperationSeam::Exponent(XFuncLib&, const ExtNumber*, const ExtNumber*, int32_t) {
  throw LongOperationUnavailable("power");
}

std::unique_ptr<ExtNumber> LongOperationSeam::Radical(XFuncLib&, const ExtNumber*, const ExtNumber*, int32_t,
                                                      int32_t) {
  throw LongOperationUnavailable("root");
}

std::unique_ptr<ExtNumber> LongOperationSeam::Logarifm(XFuncLib&, const ExtNumber*, const ExtNumber*, int32_t,
                                                       int32_t) {
  throw LongOperationUnavailable("logarithm");
}

}  // namespace orbenta
