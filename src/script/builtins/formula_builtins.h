#pragma once

// Branches of the formula, graph, random and precision built-ins: color,
// setformula, drawgraph, rand, setexact, setexactoption, pow, sizeof,
// setpoint, setgraphscale and getpoint.

#include <cstdint>

#include "script/builtins/builtin_call.h"

namespace orbenta {

class VariableItem;

// The generator of rand: state = state * 214013 + 2531011 (mod 2^32), the
// result bits 16 to 30. Every thread starts with state 1; the first rand of
// the process seeds its own thread with 32767.
inline constexpr uint32_t kRandMultiplier = 214013;
inline constexpr uint32_t kRandIncrement = 2531011;
inline constexpr uint32_t kRandFirstSeed = 32767;
inline constexpr uint32_t kRandThreadStartState = 1;

// setexactoption accepts modes below this (0 larger, 1 smaller, 2 first, 3 second).
inline constexpr int32_t kExactDigitsModeLimit = 4;

void ColorBranch(BuiltinCall& call, BuiltinResult& result);
void SetformulaBranch(BuiltinCall& call, BuiltinResult& result);
void DrawgraphBranch(BuiltinCall& call, BuiltinResult& result);
void RandBranch(BuiltinCall& call, BuiltinResult& result);
void SetexactBranch(BuiltinCall& call, BuiltinResult& result);
void SetexactoptionBranch(BuiltinCall& call, BuiltinResult& result);
void PowBranch(BuiltinCall& call, BuiltinResult& result);
void SizeofBranch(BuiltinCall& call, BuiltinResult& result);
void SetpointBranch(BuiltinCall& call, BuiltinResult& result);
void SetgraphscaleBranch(BuiltinCall& call, BuiltinResult& result);
void GetpointBranch(BuiltinCall& call, BuiltinResult& result);

// Reports that the first argument of a formula built-in gives no formula:
// the variable it names holds none, or it names no variable.
void ReportNoFormula(BuiltinCall& call, const VariableItem* argument);

// The next number of the calling thread's rand generator, 0 to 32767.
int32_t NextRandomNumber();
// Puts the generator back to a new process's state: unseeded, and the calling
// thread at its start state. For tests that check the first sequence.
void ResetRandomGenerator();

}  // namespace orbenta
