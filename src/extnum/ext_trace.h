#pragma once

namespace orbenta::extnum_detail {

// One line of the execution log; written only while the log is switched on.
void Trace(const char* text);

}  // namespace orbenta::extnum_detail
