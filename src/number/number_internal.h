#pragma once

// Helpers shared by the number-model sources; not part of the interface.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"

namespace orbenta::number_detail {

inline const ExtNumberOperation& Ops() { return *FuncLib().numberOps; }

// One line of the execution log; written only while the log is switched on.
void Trace(const char* text);

// The integer part of an extreme number, toward zero, with its exponent
// applied to the digits first (1.25E1 gives 12, 15E-1 gives 1), as a new
// number without exponent in the number's base. A number whose exponent
// reaches past its fraction digits is integral already: it is written out
// only while the exponent is at most `spellOutLimit`; beyond it the answer is
// null.
std::unique_ptr<ExtNumber> TruncatedExtNumber(const ExtNumber& number, int64_t spellOutLimit);

// The integer part of an extreme number (exponent applied), clamped to the
// 64-bit signed range.
int64_t ExtNumberToInt64(const ExtNumber& number);

}  // namespace orbenta::number_detail
