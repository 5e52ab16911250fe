#pragma once

// The loop that runs a body's step list (compile/body_program.h): before each
// statement met it counts a pass for the throttle (handed over in batches),
// parks while paused and writes the trace log's line of the statement; after
// each step it looks at the stop.
// What the body reads and writes outside itself comes with its context.

#include <cstdint>
#include <memory>

#include "runtime/function_ref.h"

namespace orbenta {

class BodyProgram;
class FunctionScope;
struct HeldResult;
class RunControl;
class ScriptInclude;
class VariableTable;
class XFuncLib;
class XVariable;

struct BodyRunContext {
  RunControl& control;     // the run's stop and pause
  VariableTable& globals;  // read for the trace log's lines of a `for`'s variable
  FunctionScope* scope;    // the names the expressions see; null at top level
  // The function whose `return` ends the call: its value goes to `*result`,
  // or, where `*held` is set, as a machine number to `**held`. Both null at
  // top level, where `return` ends nothing.
  std::unique_ptr<XVariable>* result;
  HeldResult* const* held;
  // Runs an included file's top-level statements (`include`).
  FunctionRef<void(ScriptInclude&)> runInclude;
  // The body's statements give the library their lines (StatementLine): the
  // run thread's bodies do, another thread's copy of a function does not.
  bool statementLines = true;
  // The caller found the room on the stack that the loop's statements need
  // (a call of a user function, which is refused where too little is left).
  bool roomKnown = false;
};

// The line the library gives its warnings and calculation errors: the line
// of the statement being evaluated, whatever it calls, and again the
// caller's line when a user function or an included file returns. Only the
// thread that runs the script's statements writes it: another thread's
// (`writes` false) would give the script's warnings its own lines.
class StatementLine {
 public:
  explicit StatementLine(int32_t line, bool writes = true);
  ~StatementLine();
  StatementLine(const StatementLine&) = delete;
  StatementLine& operator=(const StatementLine&) = delete;

 private:
  XFuncLib* library_;
  int32_t previous_ = 0;
};

// Runs the body's steps: false where an `else` that follows no `if` of its
// block refused the run, else true.
bool RunBodyProgram(const BodyProgram& program, const BodyRunContext& context);

// A call's body whose compiled list is one `return` that the loop runs
// straight and meets (the caller knows it so), run as RunBodyProgram runs it
// for a call, without the loop: its value goes to `result`, or held to
// `*held`. `statementLines` as BodyRunContext's; the caller found the room
// on the stack. False, with nothing run, while the trace log is written,
// without `held`, or where the return's expression has another tree now:
// RunBodyProgram runs it then.
bool RunLoneReturn(const BodyProgram& program, RunControl& control, FunctionScope& scope,
                   std::unique_ptr<XVariable>& result, HeldResult* held, bool statementLines);

}  // namespace orbenta
