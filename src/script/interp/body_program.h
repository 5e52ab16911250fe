#pragma once

// A body of statements compiled into one list of steps with jumps: the
// statements (a run of consecutive ones as one step), the conditions and parts of the loops, the branches of an
// `if` chain, `break`, `continue` and `return`. The executor runs it with
// one loop (script_executor.cpp), each step doing what the executor's walk
// of the statement tree does at the same place, its trace lines included.
// A body that holds a statement the list does not cover (`switch`, an
// `else` that follows no `if` directly, blocks nested too deep) has no
// list and is walked as a tree.

#include <cstdint>
#include <memory>
#include <vector>

namespace orbenta {

class ScriptItem;

struct BodyStep {
  enum class Op : uint8_t {
    kStatement,    // a statement
    kStatements,   // consecutive statements, each met in turn: the program's Runs()[target]
    kFor,          // a `for` met: its first part, its test; false: to `target`
    kForNext,      // a pass of a `for` ended: its third part, its test; true: to `target`
    kWhile,        // a `while` met: its test; false: to `target`
    kDo,           // a `do` met
    kLoopTest,     // a pass of a `while` or `do` ended: its test; true: to `target`
    kIf,           // an `if` met: its test; false: to `target`
    kElseIf,       // an `else if` met after branches not taken: its test; false: to `target`
    kElse,         // an `else` met after branches not taken
    kElseSkipped,  // an `else` or `else if` met after a branch taken
    kBreak,        // to `target`
    kContinue,     // to `target`
    kReturn,       // a `return`
    kInclude,      // an included file's statements
    kNothing,      // a statement that does nothing when it is met (`function`)
    kJump,         // to `target`
  };
  Op op = Op::kNothing;
  // A statement of the body is met: the executor throttles, looks for a
  // pause and writes the statement's line of the trace log first. The
  // other steps end a pass of a loop or a branch.
  bool meets = true;
  uint32_t target = 0;
  ScriptItem* item = nullptr;
};

// Statements that follow one another in a list of the body, kept as one
// step, so that a long straight script costs one step and not one each.
struct StatementRun {
  const std::vector<std::unique_ptr<ScriptItem>>* list = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;
};

class BodyProgram {
 public:
  // The body's list, or null where a statement is not covered.
  static std::unique_ptr<BodyProgram> Compile(const std::vector<std::unique_ptr<ScriptItem>>& body);

  const std::vector<BodyStep>& Steps() const { return steps_; }
  const std::vector<StatementRun>& Runs() const { return runs_; }

 private:
  std::vector<BodyStep> steps_;
  std::vector<StatementRun> runs_;
};

}  // namespace orbenta
