// The root driver is not part of this build yet: a root is refused, never made up.

#include "funclib/long_operation_seam.h"
#include "funclib/xfunclib.h"

namespace orbenta {

std::unique_ptr<ExtNumber> XFuncLib::Radical(const ExtNumber*, const ExtNumber*, int32_t, int16_t, int32_t) {
  throw LongOperationUnavailable("root");
}

}  // namespace orbenta
