#pragma once

// A body of statements compiled into one list of steps with jumps: the
// statements (a run of consecutive ones as one step), the conditions and parts of the loops, the branches of an
// `if` chain, a `switch` and its entries, `break`, `continue` and `return`. The executor runs it with
// one loop (script_executor.cpp), its trace lines included.
//
// An `else` answers to the state its block is in: whether a branch of the
// chain before it was taken (the steps of a chain come twice, once for the
// way on which no branch was taken and once, as passed-over steps, for the
// way after a branch taken), and whether an `if` has run in the block
// (known when compiling, but in a `switch`, whose entry decides it). An
// `else` in a block where no `if` has run ends the body's run as refused.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/expr/syntax/script_item.h"
#include "script/values/name_ids.h"

namespace orbenta {

struct CompiledList;

// The machine program of the whole expression of a statement, a condition or
// a `for`'s third part that a loop runs over and over, made when the body
// compiles so that the step runs it straight. It stands while the expression
// keeps the freezing `serial` it was made for: an expression given another
// tree (and so thawed, or frozen again) drops its form, and its step looks
// for the program as any evaluation does.
struct CarriedProgram {
  const CompiledList* list = nullptr;
  uint64_t serial = 0;
  // A shaped program whose operands are all literals, variables and
  // elements of lists by a lone literal or variable index, which calls
  // nothing: the loop runs it straight on the numbers held beside its
  // variables' entries and in its lists' cells.
  bool lean = false;
  // A statement `x = a op f(...)`, `x = f(...) op 2` or `x = f(...)` into
  // a variable, whose call of a user function takes literals and variables,
  // `a` a literal or a variable: the loop runs it straight on the numbers
  // held beside its variables' entries and makes the call itself.
  bool leanCall = false;
  // In a function's body, a lean program that changes nothing and whose
  // variables are all the function's parameters or names its body stores
  // into (or a `return`'s lone such variable): it reads them from the frame
  // of the running depth, the locals and parameters.
  bool framed = false;
};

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
    kNothing,      // a statement that does nothing when it is met (`function`, `default`)
    kJump,         // to `target`
    kSwitch,       // a `switch` met: its value, its entry among Switches()[target]; none: to its end
    kCase,         // a `case` met
    kRefuse,       // an `else` met where no `if` has run in its block: the body's run is refused
    kSeenCheck,    // an `else` of a `switch` met: SeenChecks()[target] says whether an `if` has run, else kRefuse
  };
  Op op = Op::kNothing;
  // A statement of the body is met: the executor throttles, looks for a
  // pause and writes the statement's line of the trace log first. The
  // other steps end a pass of a loop or a branch.
  bool meets = true;
  // The step's programs (`program`, and a `for`'s `third`) are all carried
  // and call no user function: while they stand they run alone.
  bool runsAlone = false;
  // The loop runs the step straight while its programs stand: they run
  // alone, or they are a statement's or a `return`'s that calls user
  // functions.
  bool runsStraight = false;
  // The end of a pass of a loop (kForNext, kLoopTest) whose steps are all
  // statements that run alone, as the end itself does: the executor runs the
  // passes that follow in a loop of their own while the programs stand.
  bool closesPlainPass = false;
  uint32_t target = 0;
  ScriptItem* item = nullptr;
  // Inside a loop or a function's body: a statement's program, the test's
  // of a loop step or an `if`, or a `return`'s value; `third` the third
  // part's of a `for` at its pass's end, its first part's where it is met.
  CarriedProgram program;
  CarriedProgram third;
  // A function's `return` of a lone literal or variable: `program` is the
  // list of that one operand (it has no machine program), whose number the
  // step hands back straight; `returnedName` the kept text of the
  // variable's name the value carries (null for a literal).
  bool returnsLone = false;
  const std::string* returnedName = nullptr;
  // A `for`'s pass end whose third part changes a variable that its test,
  // an operation of two operands, reads as one of them: that operand's
  // position in the test, which takes the value stored; -1 for none.
  int16_t testReadsThird = -1;
  // That pass end's third part steps, adds to or takes from the variable
  // its test compares, all their operands literals and variables
  // (`j = j + i`, `j <= n`): the pass end takes both at once.
  bool counts = false;
};

// Statements that follow one another in a list of the body, kept as one
// step, so that a long straight script costs one step and not one each.
struct StatementRun {
  const ScriptItemList* list = nullptr;
  uint32_t first = 0;
  uint32_t count = 0;
};

// Where a `switch` goes in: the step of each of its `case` and `default`
// children by the child's index (kNoEntry for the others), and the step after it.
struct SwitchTable {
  static constexpr uint32_t kNoEntry = UINT32_MAX;
  std::vector<uint32_t> entries;
  uint32_t end = 0;
};

// An `else` in a switch's children after an `if` has run there when the
// switch went in at a child at most `lastIf` (the index of the nearest `if` before it).
struct SeenCheck {
  uint32_t switchIndex = 0;
  uint32_t lastIf = 0;
};

class BodyProgram {
 public:
  // `called`: a function's body, run at each of its calls. Its statements,
  // conditions and `return` values carry their programs as a loop's do.
  // `params`: the ids of the function's parameter names.
  static std::unique_ptr<BodyProgram> Compile(const ScriptItemList& body, bool called = false,
                                              std::span<const NameId> params = {});

  const std::vector<BodyStep>& Steps() const { return steps_; }
  const std::vector<StatementRun>& Runs() const { return runs_; }
  const std::vector<SwitchTable>& Switches() const { return switches_; }
  const std::vector<SeenCheck>& SeenChecks() const { return seenChecks_; }

 private:
  std::vector<BodyStep> steps_;
  std::vector<StatementRun> runs_;
  std::vector<SwitchTable> switches_;
  std::vector<SeenCheck> seenChecks_;
};

}  // namespace orbenta
