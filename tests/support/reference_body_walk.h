#pragma once

// The tests' reference for bodies of statements: a plain walk of the
// statement tree, run in place of the compiled list of steps while the
// reference evaluation is in use (support/reference_evaluation.h). It gives
// the same run: the same report, boxes, variables, errors and trace lines.

namespace orbenta {
class ScriptLibrary;
class ScriptFunction;
class FunctionScope;
struct CallResult;
}  // namespace orbenta

namespace orbenta::test {

// A BodyWalk (script_library.h).
bool WalkBody(ScriptLibrary& library, ScriptFunction& target, FunctionScope* scope, CallResult* call);

}  // namespace orbenta::test
