#include "extnum/ext_trace.h"

namespace orbenta::extnum_detail {

void Trace(const char* /*text*/) {}

}  // namespace orbenta::extnum_detail
