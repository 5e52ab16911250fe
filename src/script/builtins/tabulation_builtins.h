#pragma once

// The formula-evaluation built-ins: calcfunc evaluates a formula once for
// given values of its variables; calcvalues tabulates it over a range of one
// variable (XFuncLib::Tabulate, on the script thread or on the calculation
// workers in batches). Both give the same table: one point (x, y) per value,
// in x order.

#include "script/builtins/builtin_call.h"

namespace orbenta {

void CalcfuncBranch(BuiltinCall& call, BuiltinResult& result);
void CalcvaluesBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
