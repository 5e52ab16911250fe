#pragma once

// The formula-evaluation built-ins: calcfunc evaluates a formula once for
// given values of its variables; calcvalues tabulates it over a range of one
// variable (Tabulate, on the script thread or on the calculation workers in
// batches). Both give the same table: one point (x, y) per value, in x order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "number/number_record.h"
#include "script/builtins/builtin_call.h"

namespace orbenta {

class EquationItem;
class VariableArray;
class VariableItem;
class XFuncLib;

// The formula's values for the variable `name` from `from` in steps of `step`
// while below `to`: count = (to - from) / step truncated toward zero, each x
// the previous one plus the step. A one-dimensional array of count points
// (GraphPoint: x, and the number of the value there), in x order; computed on
// the calling thread, or in batches on up to FuncThreads borrowed workers of
// the library while the settings UsingThreads and IsFuncThreads are on and the formula
// calls no user function. A range that gives no count (a negative one, too
// many for the memory) stops the run and answers null. The table grows row by
// row in room kept for all of them.
std::unique_ptr<VariableArray> Tabulate(XFuncLib& library, const EquationItem& formula, const XNumber& from,
                                        const XNumber& to, const XNumber& step, std::string_view name);
// The rows of a tabulation: (to - from) / step truncated toward zero; none
// below 0 or beyond the int range.
std::optional<int32_t> TabulationRows(const XNumber& from, const XNumber& to, const XNumber& step);
// About what a table of that many rows takes in memory, in bytes.
uint64_t TabulationBytes(int32_t rows);
// A new empty array, whatever the list holds; nothing calls it.
std::unique_ptr<VariableArray> ArrayFromList(const std::vector<std::unique_ptr<VariableItem>>& items);

void CalcfuncBranch(BuiltinCall& call, BuiltinResult& result);
void CalcvaluesBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
