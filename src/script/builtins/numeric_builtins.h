#pragma once

// Branches of the numeric built-ins: logarithms, exponential, extrema, means
// and modulo; factorials and combinatorics; roots and divisors; progressions.
// Each evaluates its arguments in order, each once, and leaves a result
// number, or nothing (the empty number value) when an argument is not a
// number.

#include "script/builtins/builtin_call.h"

namespace orbenta {

void LogBranch(BuiltinCall& call, BuiltinResult& result);
void LnBranch(BuiltinCall& call, BuiltinResult& result);
void LgBranch(BuiltinCall& call, BuiltinResult& result);
void ExpBranch(BuiltinCall& call, BuiltinResult& result);
void MinBranch(BuiltinCall& call, BuiltinResult& result);
void MaxBranch(BuiltinCall& call, BuiltinResult& result);
void MidBranch(BuiltinCall& call, BuiltinResult& result);
void ModBranch(BuiltinCall& call, BuiltinResult& result);
void EnableExtNumberBranch(BuiltinCall& call, BuiltinResult& result);

void FactorialBranch(BuiltinCall& call, BuiltinResult& result);
void FactorialDblBranch(BuiltinCall& call, BuiltinResult& result);
void FactorialMultiBranch(BuiltinCall& call, BuiltinResult& result);
void FactorialSuperBranch(BuiltinCall& call, BuiltinResult& result);
void FactorialMultiplyBranch(BuiltinCall& call, BuiltinResult& result);
void TetrationBranch(BuiltinCall& call, BuiltinResult& result);
void MultinomBranch(BuiltinCall& call, BuiltinResult& result);
void CountCombinBranch(BuiltinCall& call, BuiltinResult& result);
void ArrangementBranch(BuiltinCall& call, BuiltinResult& result);

void ArphnBranch(BuiltinCall& call, BuiltinResult& result);
void GeonumBranch(BuiltinCall& call, BuiltinResult& result);
void ArphsumBranch(BuiltinCall& call, BuiltinResult& result);
void GeosumBranch(BuiltinCall& call, BuiltinResult& result);
void ArphdBranch(BuiltinCall& call, BuiltinResult& result);
void GeodBranch(BuiltinCall& call, BuiltinResult& result);

void RadBranch(BuiltinCall& call, BuiltinResult& result);
void GmidBranch(BuiltinCall& call, BuiltinResult& result);
void NocBranch(BuiltinCall& call, BuiltinResult& result);
void NodBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
