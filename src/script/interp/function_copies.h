#pragma once

// The user functions a thread other than the run thread calls (a plotting
// thread's graph formula): each such thread runs copies of its own, made at
// its first call of a function and kept while the script's function tables
// stay as they are. A copy has its own statements, compiled form, tables and
// frames, so the thread never writes what the run thread's calls use, and
// neither waits for the other.

#include <memory>

namespace orbenta {

class ScriptFunction;
class ScriptInclude;
class ScriptLibrary;

// A copy of a function's record as the script's parse made it: its name,
// parameters, idle parameter names and statements, none of its calls' state.
std::unique_ptr<ScriptFunction> CopyOfFunction(const ScriptFunction& function);

// The calling thread's copy of a function of the interpreter's tables.
std::shared_ptr<ScriptFunction> ThreadCopyOf(const ScriptLibrary& interpreter,
                                             const std::shared_ptr<ScriptFunction>& function);
// The calling thread's copy of an included file's top-level statements;
// null when the file is no longer the interpreter's.
std::shared_ptr<ScriptFunction> ThreadCopyOfIncludeMain(const ScriptLibrary& interpreter,
                                                        const ScriptInclude& include);

}  // namespace orbenta
