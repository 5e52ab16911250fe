#pragma once

// Branches of the output and time built-ins: print writes a line to the
// report pane, showvar shows values in the variables list
// (runtime/variable_rows.h), gettimems reads a millisecond clock and sleep
// pauses the evaluating thread.

#include <cstdint>
#include <functional>
#include <string_view>

#include "script/builtins/builtin_call.h"

namespace orbenta {

class VariableItem;
class XVariable;

// The row name of a value that carries no name of its own (showvar(1 + 2)).
inline constexpr std::string_view kUnknownRowName = "unknown";

void PrintBranch(BuiltinCall& call, BuiltinResult& result);
void ShowvarBranch(BuiltinCall& call, BuiltinResult& result);
void GettimemsBranch(BuiltinCall& call, BuiltinResult& result);
void SleepBranch(BuiltinCall& call, BuiltinResult& result);

// Shows one operand under `name` followed by `indexText`: a value as one row,
// an array as one row per element in row-major order (the element's indexes
// appended as "[i][j]"), a formula not at all.
void ShowVarArray(const VariableItem& item, std::string_view name, std::string_view indexText);
// Shows one value as the row name + indexText. A text value is put in double
// quotes when the setting ShowvarQuote is on; a value without a text of
// its own (a reference, a number value holding no number) shows an empty
// value. Answers the list's answer.
int ShowVarValue(const XVariable& value, std::string_view name, std::string_view indexText);

// Writes one line made from the call's arguments: the second argument's text
// is the format, and each later argument's text replaces the first "%s" left
// in it. No built-in name reaches it.
void PrintFormatted(BuiltinCall& call);

// The clock that gettimems reads: milliseconds of a monotonic clock; only the
// low 32 bits count. Installing null restores the system clock; the previous
// clock is returned.
using MillisecondClock = std::function<uint64_t()>;
MillisecondClock InstallMillisecondClock(MillisecondClock clock);

}  // namespace orbenta
