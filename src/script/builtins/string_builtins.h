#pragma once

// Branches of the type, conversion and string built-ins. Script strings are
// byte strings in the ANSI code page; positions and lengths count bytes from
// 0. Where a built-in works on "the text" of an argument, any value is
// accepted and a number is used as scripts show it.

#include <cstdint>

#include "script/builtins/builtin_call.h"

namespace orbenta {

// gettype: 0 no value, 0 integer, 1 double, 2 exact fraction, 3 extreme
// number, 6 text, 7 reference.
inline constexpr int32_t kTypeCodeOffset = 4;  // added to the value kind of a text or reference

void GettypeBranch(BuiltinCall& call, BuiltinResult& result);
void TonumberBranch(BuiltinCall& call, BuiltinResult& result);
void ToextnumberBranch(BuiltinCall& call, BuiltinResult& result);
void TostringBranch(BuiltinCall& call, BuiltinResult& result);
void IsintBranch(BuiltinCall& call, BuiltinResult& result);
void IsfloatBranch(BuiltinCall& call, BuiltinResult& result);
void IsstringBranch(BuiltinCall& call, BuiltinResult& result);
void IsextnumberBranch(BuiltinCall& call, BuiltinResult& result);
void OnlyintBranch(BuiltinCall& call, BuiltinResult& result);

void TrimBranch(BuiltinCall& call, BuiltinResult& result);
void LtrimBranch(BuiltinCall& call, BuiltinResult& result);
void RtrimBranch(BuiltinCall& call, BuiltinResult& result);
void AscBranch(BuiltinCall& call, BuiltinResult& result);
void StrcmpBranch(BuiltinCall& call, BuiltinResult& result);
void StrlenBranch(BuiltinCall& call, BuiltinResult& result);
void StrposBranch(BuiltinCall& call, BuiltinResult& result);
void StrrevBranch(BuiltinCall& call, BuiltinResult& result);
void StrtokBranch(BuiltinCall& call, BuiltinResult& result);
void StrtolowerBranch(BuiltinCall& call, BuiltinResult& result);
void StrtoupperBranch(BuiltinCall& call, BuiltinResult& result);
void SubstrBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
