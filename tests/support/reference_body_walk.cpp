/*
 * Walks a function's statement tree with an explicit stack of open blocks, so nested blocks need
 * no recursion. Run takes statements from the current list one at a time, and Dispatch carries
 * each out and answers with a Step: go on, continue in a block just entered, leave the block, or
 * return. When a list ends or a jump leaves it, EndOfBlock decides whether the block repeats or
 * the list around it resumes. The position is frames_, list_ and index_ together, so code that
 * moves one must keep the others in step.
 */
#include "script/expr/run/expression_run.h"
#include "support/reference_body_walk.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "funclib/xfunclib.h"
#include "runtime/cpu_throttle.h"
#include "runtime/trace_log.h"
#include "script/expr/run/body_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/interp/script_function.h"
#include "script/interp/script_include.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {
namespace {

using Items = ScriptItemList;

// One open block; the bottom one stands for the body.
struct Frame {
  // Null in the bottom frame, which tells PopAndContinue to go back to body_ instead of some
  // statement's children.
  ScriptItem* item = nullptr;
  std::size_t resume = 0;  // the statement's index in the list that holds it
  bool ifTaken = false;    // the latest `if` or `else if` of the block took its branch
  bool ifSeen = false;     // an `if` has run in the block
};

// Good for one Run: finished_, the stack and the index are not reset. It keeps references to the
// library and the body and raw pointers to statements, so these must outlive the walk and the tree
// must not change during it.
class Walk {
 public:
  Walk(ScriptLibrary& library, ScriptFunction& target, FunctionScope* scope, CallResult* call)
      : library_(library),
        trace_(GlobalTraceLog()),
        body_(target.body),
        scope_(scope),
        call_(call),
        statementLines_(!target.threadCopy) {}

  bool Run();

 private:
  // kLeave goes with a pending break or continue for EndOfBlock to resolve; kEnter means Enter has
  // already set list_ and index_, so Run must not advance the index.
  enum class Step { kNext, kLeave, kEnter, kReturnTrue, kReturnFalse };

  bool Stopped() const { return library_.StopRequested(); }
  void Trace(std::string_view text, std::string_view detail = "") const {
    if (trace_.Enabled()) trace_.WriteConcat(text, detail);
  }
  static std::string ConditionText(const ScriptItem& item) {
    return item.expressions.empty() ? std::string() : item.expressions[0]->text;
  }
  // Null when the part is absent or has no elements; callers take that as nothing to evaluate.
  // Line and scope are written into the expression itself, so they must be set before each
  // evaluation.
  EquationItem* Part(const ScriptItem& item, std::size_t part) const {
    EquationItem* expression = part < item.expressions.size() ? item.expressions[part].get() : nullptr;
    if (expression == nullptr || !expression->elements) return nullptr;
    expression->line = item.line;
    expression->scope = scope_;
    return expression;
  }
  // The code is cleared once reported, so an expression evaluated again in a loop does not report
  // the old error a second time.
  void ReportError(EquationItem& expression, const ScriptItem& item) const {
    if (expression.error != 0) {
      ApplicationErrorReporter().ReportExpressionError(expression.error, item.line);
      expression.error = 0;
    }
  }
  std::unique_ptr<VariableItem> Value(const ScriptItem& item, std::size_t part) {
    EquationItem* expression = Part(item, part);
    if (expression == nullptr) return nullptr;
    const StatementLine line(item.line, statementLines_);
    std::unique_ptr<VariableItem> value = CalcEquation(*expression);
    ReportError(*expression, item);
    return value;
  }
  void Execute(const ScriptItem& item, std::size_t part) {
    EquationItem* expression = Part(item, part);
    if (expression == nullptr) return;
    const StatementLine line(item.line, statementLines_);
    CalcStatement(*expression);
    ReportError(*expression, item);
  }
  // An absent condition counts as false, so a `for` without one runs its first part and never
  // enters its block.
  bool Holds(const ScriptItem& item, std::size_t part) {
    EquationItem* expression = Part(item, part);
    if (expression == nullptr) return false;
    const StatementLine line(item.line, statementLines_);
    const bool holds = CalcCondition(*expression);
    ReportError(*expression, item);
    return holds;
  }
  void TraceLoopVariable(std::string_view format, const std::string& part) const;
  void RunStatement(ScriptItem& item);
  Step Dispatch(ScriptItem& item);
  // The old index_ is saved before it is overwritten. For a loop at index 2, resume becomes 2, the
  // walk starts in the children at `index`, and PopAndContinue later goes on at 3.
  void Enter(ScriptItem& item, std::size_t index) {
    frames_.push_back({&item, index_, false, false});
    list_ = &item.children;
    index_ = index;
  }
  // The top block from its start: a loop's next pass.
  void Restart() {
    // The frame stays on the stack, so ifTaken and ifSeen carry over into the next pass.
    list_ = &frames_.back().item->children;
    index_ = 0;
  }
  // Needs a frame above the bottom one. The resume index is read before the pop destroys it.
  void PopAndContinue() {
    const std::size_t resume = frames_.back().resume;
    frames_.pop_back();
    list_ = frames_.back().item == nullptr ? &body_ : &frames_.back().item->children;
    index_ = resume + 1;
  }
  void EndOfBlock();

  ScriptLibrary& library_;
  TraceLog& trace_;
  Items& body_;
  FunctionScope* scope_;
  // Where `return` puts its value; when null, `return` does not end the walk.
  CallResult* call_;
  // A thread's copy of a function gives the library no lines.
  bool statementLines_;
  std::vector<Frame> frames_;
  Items* list_ = nullptr;
  std::size_t index_ = 0;
  // Set by Dispatch together with Step::kLeave; EndOfBlock clears both flags before it acts on
  // either.
  bool breakPending_ = false;
  bool continuePending_ = false;
  bool finished_ = false;
};

// The name is the text before the first '=', trimmed: "i = 0" gives "i". Text without '=' is
// looked up whole. Only the globals are searched, so a name not found there is traced with the
// null placeholder.
void Walk::TraceLoopVariable(std::string_view format, const std::string& part) const {
  if (!trace_.Enabled()) return;
  std::string name = part.substr(0, part.find('='));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  std::string valueText = "<null>";
  if (!name.empty()) {
    if (std::unique_ptr<XVariable> value = library_.globals.GetValueCopy(name.c_str())) value->GetValue(valueText);
  }
  trace_.WriteFormatted(format, name, valueText);
}

// The value's text is requested from CalcStatement only while tracing; the untraced path evaluates
// the same way without building any strings.
void Walk::RunStatement(ScriptItem& item) {
  if (!trace_.Enabled()) {
    if (item.expression == nullptr || !item.expression->elements) return;
    item.expression->line = item.line;
    item.expression->scope = scope_;
    const StatementLine line(item.line, statementLines_);
    CalcStatement(*item.expression);
    ReportError(*item.expression, item);
    return;
  }
  Trace("ScriptLibrary: Start: Execute ", item.expression ? item.expression->text : "<empty>");
  std::string valueText = "<null>";
  if (item.expression != nullptr && item.expression->elements) {
    item.expression->line = item.line;
    item.expression->scope = scope_;
    const StatementLine line(item.line, statementLines_);
    CalcStatement(*item.expression, &valueText);
    ReportError(*item.expression, item);
  }
  trace_.WriteFormatted("ScriptLibrary: Start: Execute ([%]), value {%}", item.expression ? item.expression->text : "",
                        valueText);
}

Walk::Step Walk::Dispatch(ScriptItem& item) {
  // Enter pushes onto frames_, which may move the frames and leave this reference dangling, so the
  // flags must be written before Enter is called.
  Frame& owner = frames_.back();
  if (item.kind == kItemStatement) {
    owner.ifTaken = false;
    RunStatement(item);
    return Step::kNext;
  }
  switch (item.Keyword()) {
    case kKeywordBreak:
      owner.ifTaken = false;
      breakPending_ = true;
      Trace("ScriptLibrary: Start : key break");
      return Step::kLeave;
    case kKeywordContinue:
      owner.ifTaken = false;
      continuePending_ = true;
      return Step::kLeave;
    case kKeywordCase:
      owner.ifTaken = false;
      Trace("ScriptLibrary: Start : key case");
      return Step::kNext;
    case kKeywordDo:
      owner.ifTaken = false;
      Trace("ScriptLibrary: Start : key do");
      Enter(item, 0);
      return Step::kEnter;
    case kKeywordFor: {
      owner.ifTaken = false;
      // The first part runs once, before the condition is tested; the trace line comes after both
      // and so shows the starting value even when the loop is not entered.
      Execute(item, 0);
      const bool holds = Holds(item, 1);
      if (!item.expressions.empty()) {
        TraceLoopVariable("ScriptLibrary: Start : key for, variable [%]={%}", item.expressions[0]->text);
      }
      if (!holds) return Step::kNext;
      Enter(item, 0);
      return Step::kEnter;
    }
    case kKeywordWhile:
      owner.ifTaken = false;
      Trace("ScriptLibrary: Start : key while");
      if (!Holds(item, 0)) return Step::kNext;
      Enter(item, 0);
      return Step::kEnter;
    case kKeywordIf: {
      owner.ifTaken = false;
      owner.ifSeen = true;
      // The line names the condition as it read before its evaluation.
      std::optional<std::string> formula;
      if (trace_.Enabled()) formula = ConditionText(item);
      const bool holds = Holds(item, 0);
      if (trace_.Enabled()) {
        // Empty here only if tracing was switched on while the condition was being evaluated.
        if (!formula) formula = ConditionText(item);
        Trace(holds ? "ScriptLibrary: Start : key if: yes : formula " : "ScriptLibrary: Start : key if: no : formula ",
              *formula);
      }
      if (!holds) return Step::kNext;
      owner.ifTaken = true;
      Enter(item, 0);
      return Step::kEnter;
    }
    case kKeywordElse:
      // An `else` in a block where no `if` has run ends the whole walk with false.
      if (!owner.ifSeen) return Step::kReturnFalse;
      if (owner.ifTaken) {
        Trace("ScriptLibrary: Start : key else");
        return Step::kNext;
      }
      if (item.keywords.size() > 1 && item.keywords[1] == kKeywordIf) {
        owner.ifSeen = true;
        // A false condition leaves ifTaken false, so the next `else` of the chain still gets its
        // turn.
        if (!Holds(item, 0)) return Step::kNext;
        Trace("ScriptLibrary: Start : key if: yes : formula ", ConditionText(item));
      }
      owner.ifTaken = true;
      Enter(item, 0);
      return Step::kEnter;
    case kKeywordSwitch: {
      owner.ifTaken = false;
      Trace("ScriptLibrary: Start : key switch");
      // The first `case` whose value equals the switch's (numbers only), else the first `default`.
      const std::unique_ptr<VariableItem> value = Value(item, 0);
      std::optional<std::size_t> entry;
      std::optional<std::size_t> fallback;
      // A `default` does not end the search, so a matching `case` after it still wins. Cases after
      // the match are not evaluated.
      for (std::size_t i = 0; i < item.children.size() && !entry; ++i) {
        ScriptItem& child = *item.children[i];
        if (child.Keyword() == kKeywordDefault && !fallback) fallback = i;
        if (child.Keyword() != kKeywordCase) continue;
        const std::unique_ptr<VariableItem> caseValue = Value(child, 0);
        if (value && value->value && caseValue && caseValue->value && *value->value == *caseValue->value) entry = i;
        if (Stopped()) break;
      }
      if (!entry) entry = fallback;
      if (!entry) return Step::kNext;
      // Entry is at the label itself, which does nothing when dispatched. With children case 1, a,
      // break, case 2, b and the value 2, entry is 3 and b runs; without a `break` the walk runs
      // on through later labels.
      Enter(item, *entry);
      return Step::kEnter;
    }
    case kKeywordReturn: {
      owner.ifTaken = false;
      if (call_ != nullptr) {
        EquationItem* expression = Part(item, 0);
        // A `return` without an expression still gives the caller a value, a default-constructed
        // one.
        if (expression == nullptr) {
          call_->value = std::make_unique<XVariable>();
        } else {
          const StatementLine line(item.line, statementLines_);
          call_->value = CalcResult(*expression, call_->held);
          ReportError(*expression, item);
        }
        Trace("ScriptLibrary: Start : key return");
        return Step::kReturnTrue;
      }
      // With no call to answer, the expression is run as a plain statement and the walk goes on
      // after it.
      Execute(item, 0);
      Trace("ScriptLibrary: Start : key return");
      return Step::kNext;
    }
    case kKeywordInclude:
      Trace("ScriptLibrary: Start : key include");
      if (item.include != nullptr) library_.Start(&item.include->main);
      return Step::kNext;
    default:
      return Step::kNext;
  }
}

void Walk::EndOfBlock() {
  if (breakPending_ || continuePending_) {
    const bool isBreak = breakPending_;
    breakPending_ = false;
    continuePending_ = false;
    // Searches from the innermost block outwards and leaves out the bottom frame. `continue`
    // passes over a `switch` to the loop around it, while `break` stops at either.
    for (std::size_t i = frames_.size(); i-- > 1;) {
      const ScriptItem& statement = *frames_[i].item;
      if (statement.IsLoop() || (isBreak && statement.Keyword() == kKeywordSwitch)) {
        // Drops the blocks nested inside the target, so the target is on top for the pop or for
        // the end-of-pass code below.
        frames_.resize(i + 1);
        if (isBreak) {
          PopAndContinue();
          return;
        }
        break;  // `continue`: the loop is at the end of a pass
      }
    }
    // Without a loop to leave, the jump ends the current block.
  }
  if (frames_.size() == 1) {
    finished_ = true;
    return;
  }
  ScriptItem& top = *frames_.back().item;
  switch (top.Keyword()) {
    case kKeywordDo:
    case kKeywordWhile:
      // `do` differs from `while` only on entry, where it skips the test; both repeat on part 0.
      // The stop is checked after the condition because evaluating it may take long enough for one
      // to arrive.
      if (Holds(top, 0) && !Stopped()) {
        Restart();
      } else {
        PopAndContinue();
      }
      return;
    case kKeywordFor:
      // The change part runs before the condition, also after a `continue`, so the test sees the
      // new value.
      Execute(top, 2);
      if (Holds(top, 1)) {
        if (top.expressions.size() > 2) {
          TraceLoopVariable("ScriptLibrary: Start: key for, change variable of cicle [%]={%}", top.expressions[2]->text);
        }
        Restart();
      } else {
        PopAndContinue();
      }
      return;
    default:
      PopAndContinue();
      return;
  }
}

bool Walk::Run() {
  Trace("ScriptLibrary: Start: init");
  frames_.emplace_back();
  list_ = &body_;
  Trace("ScriptLibrary: Start: init 2");
  while (!finished_) {
    while (index_ < list_->size()) {
      ThrottleCpu(true);
      if (Stopped()) break;
      // A paused run parks here, between statements; a true result leaves the list as a stop does.
      if (library_.PauseRequested() ? library_.ParkWhilePaused() : Stopped()) break;
      ScriptItem* item = (*list_)[index_].get();
      Trace("ScriptLibrary: Start: get script item :", item->text.empty() ? "<empty>" : item->text.view());
      Step step = Step::kNext;
      try {
        step = Dispatch(*item);
      } catch (...) {
        // An exception that arrives once a stop is requested is taken as the way the evaluation
        // ended and is dropped; otherwise it goes on to the caller.
        if (Stopped()) break;
        throw;
      }
      if (step == Step::kReturnTrue) return true;
      if (step == Step::kReturnFalse) return false;
      if (Stopped()) break;
      if (step == Step::kLeave) break;
      // Only a finished statement advances the index; after kEnter it already points at the first
      // statement to run in the new block.
      if (step == Step::kNext) ++index_;
    }
    if (Stopped()) break;
    EndOfBlock();
  }
  // A stopped walk comes here too and gives true; false comes only from an `else` without an `if`.
  Trace("ScriptLibrary: Start : finish");
  return true;
}

}  // namespace

// Each call gets its own Walk, so nested or recursive script calls do not share a position or
// pending jumps.
bool WalkBody(ScriptLibrary& library, ScriptFunction& target, FunctionScope* scope, CallResult* call) {
  return Walk(library, target, scope, call).Run();
}

}  // namespace orbenta::test
