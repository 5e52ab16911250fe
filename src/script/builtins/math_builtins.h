#pragma once

// Branches of the mathematical built-ins: trigonometric and hyperbolic
// functions, rounding, sums and products of lists and arrays, the median,
// matrices, and the value tests and comparisons. The dispatcher has tested
// the argument count; a branch that finds an argument of the wrong kind
// leaves nothing (the empty number value) and reports nothing.

#include <cstdint>
#include <string_view>

#include "script/builtins/builtin_call.h"
#include "script/values/machine_number.h"

namespace orbenta {

// A point value's object (reference kind 7): two ints, x first. The size pair
// of a matrix is one too: rows, then columns.
struct ScriptPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// sin .. arccosec and sinh .. arccosech: one branch reads the call's name.
void TrigonometricBranch(BuiltinCall& call, BuiltinResult& result);
void HyperbolicBranch(BuiltinCall& call, BuiltinResult& result);

// The path of a built-in of one argument on a machine number, where it has
// one: while `answers` says so (by the settings of the operation under way,
// whatever the number), its branch's value for the machine number x is
// value(x), and the branch reports nothing. traceLines(x) writes the lines
// of the trace log that the branch's routine writes for x, by running the
// routine on x's record.
struct MachineBuiltin {
  bool (*answers)() = nullptr;
  MachineNumber (*value)(const MachineNumber& x) = nullptr;
  void (*traceLines)(const MachineNumber& x) = nullptr;
};
// The path of the name; null for a name without one.
const MachineBuiltin* MachineBuiltinOf(std::string_view name);

void RoundBranch(BuiltinCall& call, BuiltinResult& result);
void SummallBranch(BuiltinCall& call, BuiltinResult& result);
void MultiallBranch(BuiltinCall& call, BuiltinResult& result);
void MedianBranch(BuiltinCall& call, BuiltinResult& result);

// summation(a[0]) and multiplying(a[0]): the sum or product of the numbers in
// the array (or matrix) of the variable written with an index bracket; the
// index itself is not read. A plain name gives that variable as it is.
void SummationBranch(BuiltinCall& call, BuiltinResult& result);
void MultiplyingBranch(BuiltinCall& call, BuiltinResult& result);

void CreateMatrixBranch(BuiltinCall& call, BuiltinResult& result);
void SetMatrixSizeBranch(BuiltinCall& call, BuiltinResult& result);
void DeterminantBranch(BuiltinCall& call, BuiltinResult& result);
void PermBranch(BuiltinCall& call, BuiltinResult& result);
void MinorBranch(BuiltinCall& call, BuiltinResult& result);
void GetMatrixSizeBranch(BuiltinCall& call, BuiltinResult& result);

void AbsBranch(BuiltinCall& call, BuiltinResult& result);
void EqualBranch(BuiltinCall& call, BuiltinResult& result);
void IssetBranch(BuiltinCall& call, BuiltinResult& result);
void IsarrayBranch(BuiltinCall& call, BuiltinResult& result);
void IsmatrixBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
