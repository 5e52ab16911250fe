#pragma once

// Branches of the window and message built-ins: script windows, graph
// windows inside them and a message loop, through the installed
// ScriptWindows (script_windows.h). Their names are not in the library's list
// of built-in names, so a script cannot call them: a call of one of these
// names is a call of a user function of that name.

#include "script/builtins/builtin_call.h"

namespace orbenta {

void ShowwindowBranch(BuiltinCall& call, BuiltinResult& result);
void HidewindowBranch(BuiltinCall& call, BuiltinResult& result);
void CreatewindowBranch(BuiltinCall& call, BuiltinResult& result);
void CreategraphwindowBranch(BuiltinCall& call, BuiltinResult& result);
void GetwindowidBranch(BuiltinCall& call, BuiltinResult& result);
void IswindowBranch(BuiltinCall& call, BuiltinResult& result);
void UpdatewindowBranch(BuiltinCall& call, BuiltinResult& result);
void GetmessageBranch(BuiltinCall& call, BuiltinResult& result);
void DispatchmessageBranch(BuiltinCall& call, BuiltinResult& result);
void TranslatemessageBranch(BuiltinCall& call, BuiltinResult& result);
void GetmsgBranch(BuiltinCall& call, BuiltinResult& result);

}  // namespace orbenta
