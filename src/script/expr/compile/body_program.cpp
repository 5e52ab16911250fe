#include "script/expr/compile/body_program.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/stack_room.h"
#include "platform/thread.h"
#include "runtime/alloc_strategy.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_item.h"
#include "script/values/name_ids.h"
#include "script/values/operator_table.h"

namespace orbenta {
namespace {

using Op = BodyStep::Op;
using Items = ScriptItemList;

bool IsKeyword(const ScriptItem& item, int32_t keyword) {
  return item.kind != kItemStatement && item.Keyword() == keyword;
}

// A shaped program that calls nothing, whose operands are literals,
// variables and elements of lists by one index that is a lone literal or
// variable without a sign (a[i], a[3]); ++, -- and the compound
// assignments change variables only.
bool LeanShaped(const CompiledList& program) {
  using Shape = CompiledList::Shape;
  if (program.machineCalls || program.machineShape == Shape::kGeneral) return false;
  const bool elements = program.machineShape != Shape::kStep && program.machineShape != Shape::kCompound;
  return std::all_of(program.operands.begin(), program.operands.end(), [elements](const CompiledOperand& operand) {
    if (operand.kind == OperandForm::kIndexed) {
      return elements && operand.indexFacts != nullptr && operand.indexFacts->lone != nullptr &&
             !operand.indexFacts->lone->negate;
    }
    return operand.kind == OperandForm::kVariable || operand.kind == OperandForm::kMachineLiteral ||
           operand.kind == OperandForm::kOperator || operand.kind == OperandForm::kMissing;
  });
}

// A call of a user function a lean calling statement makes: unsigned,
// each argument a lone literal or variable, the list computable whenever
// it is made.
bool LeanCall(const CompiledOperand& operand) {
  if (operand.kind != OperandForm::kCall || !operand.userCall || operand.slowPath || operand.negate ||
      operand.prefixed || !operand.computableAtCall || operand.arguments == nullptr ||
      operand.arguments->operands.size() > kMostMachineArguments) {
    return false;
  }
  return std::all_of(operand.arguments->operands.begin(), operand.arguments->operands.end(),
                     [](const CompiledOperand& argument) {
                       if (argument.subList == nullptr || argument.subList->operands.size() != 1) return false;
                       const OperandForm kind = argument.subList->operands.front().kind;
                       return kind == OperandForm::kMachineLiteral || kind == OperandForm::kVariable;
                     });
}

bool LeanOperand(const CompiledOperand& operand) {
  return !operand.slowPath && (operand.kind == OperandForm::kVariable || operand.kind == OperandForm::kMachineLiteral);
}

// CarriedProgram::leanCall.
bool LeanCalling(const CompiledList& program) {
  if (!program.machineSuits || !program.machineCalls || program.appendsText || program.machine.empty() ||
      program.machine.size() > 2) {
    return false;
  }
  const CompiledList::MachineStep& first = program.machine.front();
  const CompiledList::MachineStep& store = program.machine.back();
  if (store.row->family != OperatorFamily::kAssign || store.left < 0 || store.right < 0 ||
      program.machineResult != store.left) {
    return false;
  }
  const auto operand = [&program](int position) -> const CompiledOperand& {
    return program.operands[static_cast<std::size_t>(position)];
  };
  const CompiledOperand& target = operand(store.left);
  if (target.kind != OperandForm::kVariable || target.negate || target.prefixed) return false;
  if (program.machine.size() == 1) return LeanCall(operand(store.right));
  if ((first.row->family != OperatorFamily::kValue && first.row->family != OperatorFamily::kTruth) ||
      first.left < 0 || first.right < 0 || store.right != first.left || store.left == first.left) {
    return false;
  }
  // The other operand is read before the call: a literal may stand after it.
  if (LeanCall(operand(first.right))) return LeanOperand(operand(first.left));
  return LeanCall(operand(first.left)) && operand(first.right).kind == OperandForm::kMachineLiteral &&
         !operand(first.right).slowPath;
}

// The program of an expression that a loop runs over and over: its form is
// made now, not at its second evaluation. A stop while it is made leaves
// the step without one: its statement is evaluated as any other.
CarriedProgram Carry(const std::unique_ptr<EquationItem>& expression) {
  if (!expression || expression->frozenSerial == 0 || !expression->elements) return {};
  const CompiledList* list = nullptr;
  try {
    list = Compiled(*expression, CompileStops::kLook).WholeProgram();
  } catch (const CompileStopped&) {
    return {};
  }
  return list != nullptr ? CarriedProgram{list, expression->frozenSerial, LeanShaped(*list), LeanCalling(*list)}
                         : CarriedProgram{};
}

CarriedProgram CarryPart(const ScriptItem& item, std::size_t part) {
  return part < item.expressions.size() ? Carry(item.expressions[part]) : CarriedProgram{};
}

// The list of a `return`'s lone literal or variable, which has no machine
// program: the step fetches its number straight.
CarriedProgram CarryLone(const std::unique_ptr<EquationItem>& expression) {
  if (!expression || expression->frozenSerial == 0 || !expression->elements) return {};
  const EquationElementList* elements = expression->elements.Built();
  if (elements == nullptr || !elements->items || elements->items->size() != 1) return {};
  const CompiledList* root = nullptr;
  try {
    root = Compiled(*expression, CompileStops::kLook).Root();
  } catch (const CompileStopped&) {
    return {};
  }
  if (root == nullptr || root->list != elements || root->operands.size() != 1) return {};
  const OperandForm kind = root->operands.front().kind;
  if (kind != OperandForm::kMachineLiteral && kind != OperandForm::kVariable) return {};
  return CarriedProgram{root, expression->frozenSerial};
}

// Whether a program of a function's body only reads variables of the
// function's frame, whose names' ids are `frame` (its parameters and the
// names its body stores into): a lean operation or chain (or, with `lone`,
// a `return`'s lone operand) whose variables all have those names.
bool ReadsFrame(const CompiledList& program, bool lone, std::span<const NameId> frame) {
  if (!lone && (!LeanShaped(program) || (program.machineShape != CompiledList::Shape::kOperation &&
                                         program.machineShape != CompiledList::Shape::kChain))) {
    return false;
  }
  bool reads = false;
  for (const CompiledOperand& operand : program.operands) {
    if (operand.kind == OperandForm::kIndexed) return false;
    if (operand.kind != OperandForm::kVariable) continue;
    if (std::find(frame.begin(), frame.end(), operand.id) == frame.end()) return false;
    reads = true;
  }
  return reads;
}

// Marks the arguments of the calls of a program of a function's body, and
// of the calls inside them, that only read variables of the function's
// frame (CompiledList::readsFrame).
void MarkArguments(const CompiledList& program, std::span<const NameId> frame) {
  for (const CompiledOperand& operand : program.operands) {
    if (operand.kind != OperandForm::kCall || operand.arguments == nullptr) continue;
    for (const CompiledOperand& argument : operand.arguments->operands) {
      if (argument.subList == nullptr) continue;
      if (ReadsFrame(*argument.subList, false, frame)) {
        argument.subList->readsFrame.Set();
      } else {
        MarkArguments(*argument.subList, frame);
      }
    }
  }
}

// The marks of a carried program of a function's body: its own
// (CarriedProgram::framed) and its calls' arguments'.
void MarkReads(CarriedProgram& carried, bool lone, std::span<const NameId> frame) {
  if (carried.list == nullptr) return;
  carried.framed = ReadsFrame(*carried.list, lone, frame);
  MarkArguments(*carried.list, frame);
}

bool RunsAlone(const CarriedProgram& carried) { return carried.list != nullptr && !carried.list->machineCalls; }
bool Carried(const CarriedProgram& carried) { return carried.list != nullptr; }

// The variable a program changes by its one change, where that is a
// variable's; null for none.
const CompiledOperand* ChangedVariable(const CompiledList& program) {
  if (program.machine.empty()) return nullptr;
  const CompiledList::MachineStep& first = program.machine.front();
  int position = -1;
  switch (program.machineShape) {
    case CompiledList::Shape::kStep:
      position = first.postfix ? first.left : first.right;
      break;
    case CompiledList::Shape::kCopy:
    case CompiledList::Shape::kCompound:
      position = first.left;
      break;
    case CompiledList::Shape::kStore:
    case CompiledList::Shape::kChainStore:
      position = program.machine.back().left;
      break;
    default:
      return nullptr;
  }
  if (position < 0) return nullptr;
  const CompiledOperand& operand = program.operands[static_cast<std::size_t>(position)];
  return operand.kind == OperandForm::kVariable ? &operand : nullptr;
}

// The position of the operand of the test's program, an operation of two
// operands, that reads the variable the third part's program changes; -1
// where there is none. Neither calls a user function: the third part's
// store is the last change before the test's fetch.
int16_t TestReadsThird(const CarriedProgram& third, const CarriedProgram& test) {
  if (third.list == nullptr || test.list == nullptr || third.list->machineCalls || test.list->machineCalls ||
      test.list->machineShape != CompiledList::Shape::kOperation) {
    return -1;
  }
  const CompiledOperand* changed = ChangedVariable(*third.list);
  if (changed == nullptr) return -1;
  const CompiledList::MachineStep& operation = test.list->machine.front();
  for (const int position : {operation.left, operation.right}) {
    if (position < 0) continue;
    const CompiledOperand& operand = test.list->operands[static_cast<std::size_t>(position)];
    if (operand.kind == OperandForm::kVariable && operand.id == changed->id && !operand.negate) {
      return static_cast<int16_t>(position);
    }
  }
  return -1;
}

// Whether a `for`'s third part and test count: the third part `v++`, `v--`
// (either side), `v = a + b`, `v = a - b`, `v += b` or `v -= b` into a
// variable v, its operands literals and variables, the test a comparison
// of v (testReadsThird) with a literal or a variable, both lean.
bool Counts(const CarriedProgram& third, const CarriedProgram& test, int16_t testReadsThird) {
  using Shape = CompiledList::Shape;
  if (testReadsThird < 0 || !third.lean || !test.lean || third.list->appendsText) return false;
  const CompiledList& step = *third.list;
  const auto plain = [](const CompiledList& list, int position) {
    return position >= 0 && LeanOperand(list.operands[static_cast<std::size_t>(position)]);
  };
  const CompiledList::MachineStep& change = step.machine.front();
  if (step.machineShape == Shape::kStep) {
    if (step.machine.size() != 1 || (change.code != kOperatorIncrement && change.code != kOperatorDecrement) ||
        !plain(step, change.postfix ? change.left : change.right)) {
      return false;
    }
  } else {
    const bool store = step.machineShape == Shape::kStore && step.machine.size() == 2;
    if (!store && !(step.machineShape == Shape::kCompound && step.machine.size() == 1)) return false;
    const int target = store ? step.machine.back().left : change.left;
    if (change.row == nullptr || (change.row->plain != kOperatorAdd && change.row->plain != kOperatorSubtract) ||
        !plain(step, change.left) || !plain(step, change.right) || target < 0 ||
        step.operands[static_cast<std::size_t>(target)].kind != OperandForm::kVariable) {
      return false;
    }
  }
  const CompiledList::MachineStep& comparison = test.list->machine.front();
  const int32_t code = comparison.row != nullptr ? comparison.row->plain : 0;
  if (code != kOperatorLess && code != kOperatorLessOrEqual && code != kOperatorGreater &&
      code != kOperatorGreaterOrEqual) {
    return false;
  }
  return plain(*test.list, comparison.left == testReadsThird ? comparison.right : comparison.left);
}

bool IsPlainElse(const ScriptItem& item) {
  return IsKeyword(item, kKeywordElse) && !(item.keywords.size() > 1 && item.keywords[1] == kKeywordIf);
}

// A statement that leaves its block's `if` state as it is: an `else` after
// it answers to the branches before it.
bool LeavesIfState(const ScriptItem& item) {
  if (item.kind == kItemStatement) return false;
  switch (item.Keyword()) {
    case kKeywordFunction:
    case kKeywordDefault:
    case kKeywordInclude:
    case kKeywordNone:
      return true;
    default:
      return false;
  }
}

class BodyCompiler {
 public:
  explicit BodyCompiler(bool called) : called_(called) {}

  void Body(const Items& body) {
    blocks_.emplace_back();
    List(body, nullptr);
    Close(Here(), Here());
  }

  std::vector<BodyStep> steps;
  std::vector<StatementRun> runs;
  std::vector<SwitchTable> switches;
  std::vector<SeenCheck> seenChecks;

 private:
  enum class BlockKind : uint8_t { kBody, kLoop, kSwitch, kBranch };
  // An open block and the jumps that leave it: `break` and `continue` go to
  // the innermost loop (`break` also to a `switch`); without one they end
  // the block they stand in.
  struct Block {
    BlockKind kind = BlockKind::kBody;
    std::vector<std::size_t> breaks;
    std::vector<std::size_t> continues;
    std::vector<std::size_t> ends;
  };
  // The children of a `switch` being compiled.
  struct SwitchScope {
    uint32_t index = 0;
  };

  std::size_t Emit(Op op, ScriptItem& item, bool meets = true) {
    BodyStep step;
    step.op = op;
    step.meets = meets;
    step.item = &item;
    steps.push_back(step);
    return steps.size() - 1;
  }
  uint32_t Here() const { return static_cast<uint32_t>(steps.size()); }

  // Points the innermost block's jumps: breaks to `after`, continues to `passEnd`, and the jumps that end it to `after`.
  void Close(uint32_t after, uint32_t passEnd) {
    Block& block = blocks_.back();
    for (const std::size_t jump : block.breaks) steps[jump].target = after;
    for (const std::size_t jump : block.continues) steps[jump].target = passEnd;
    for (const std::size_t jump : block.ends) steps[jump].target = after;
    blocks_.pop_back();
  }

  void List(const Items& items, const SwitchScope* inSwitch) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      ScriptItem& item = *items[i];
      if (item.kind == kItemStatement) {
        std::size_t end = i + 1;
        while (end < items.size() && items[end]->kind == kItemStatement) ++end;
        // Inside a loop or a function's body each statement is a step of
        // its own, which carries its program.
        if (end - i == 1 || Repeats()) {
          const std::size_t step = Emit(Op::kStatement, item);
          if (Repeats()) {
            steps[step].program = Carry(item.expression);
            steps[step].runsAlone = RunsAlone(steps[step].program);
            steps[step].runsStraight = Carried(steps[step].program);
          }
          continue;
        }
        steps[Emit(Op::kStatements, item, false)].target = static_cast<uint32_t>(runs.size());
        runs.push_back({&items, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)});
        i = end - 1;
        continue;
      }
      if (IsKeyword(item, kKeywordIf) || IsKeyword(item, kKeywordElse)) {
        i = Chain(items, i, inSwitch);
        continue;
      }
      Single(items, i, inSwitch);
    }
  }

  // Any statement but a plain one, an `if` and an `else`.
  void Single(const Items& items, std::size_t i, const SwitchScope* inSwitch) {
    ScriptItem& item = *items[i];
    const std::size_t first = Here();
    switch (item.Keyword()) {
      case kKeywordBreak:
      case kKeywordContinue: {
        const bool isBreak = item.Keyword() == kKeywordBreak;
        const std::size_t jump = Emit(isBreak ? Op::kBreak : Op::kContinue, item);
        for (std::size_t b = blocks_.size(); b-- > 0;) {
          Block& block = blocks_[b];
          if (block.kind == BlockKind::kLoop || (isBreak && block.kind == BlockKind::kSwitch)) {
            (isBreak ? block.breaks : block.continues).push_back(jump);
            return;
          }
        }
        blocks_.back().ends.push_back(jump);
        return;
      }
      case kKeywordReturn: {
        const std::size_t step = Emit(Op::kReturn, item);
        if (Repeats()) {
          BodyStep& returned = steps[step];
          returned.program = CarryPart(item, 0);
          if (!Carried(returned.program) && !item.expressions.empty()) {
            returned.program = CarryLone(item.expressions[0]);
            returned.returnsLone = Carried(returned.program);
            const CompiledOperand* lone = returned.returnsLone ? &returned.program.list->operands.front() : nullptr;
            if (lone != nullptr && lone->kind == OperandForm::kVariable && lone->name != nullptr) {
              returned.returnedName = &InternedName(*lone->name);
            }
          }
          returned.runsAlone = !returned.returnsLone && RunsAlone(returned.program);
          returned.runsStraight = Carried(returned.program);
        }
        break;
      }
      case kKeywordInclude:
        Emit(Op::kInclude, item);
        break;
      case kKeywordCase:
        Emit(Op::kCase, item);
        break;
      case kKeywordDo:
      case kKeywordWhile:
      case kKeywordFor:
        Loop(item);
        break;
      case kKeywordSwitch:
        Switch(item);
        break;
      default:
        // function, default and the statements that do nothing when met
        Emit(Op::kNothing, item);
        break;
    }
    const int32_t keyword = item.Keyword();
    if (inSwitch != nullptr && (keyword == kKeywordCase || keyword == kKeywordDefault)) {
      uint32_t& entry = switches[inSwitch->index].entries[i];
      // A `default` inside a chain of branches comes twice: the switch goes
      // in where no branch was taken.
      if (entry == SwitchTable::kNoEntry) entry = static_cast<uint32_t>(first);
    }
  }

  void Loop(ScriptItem& item) {
    const int32_t keyword = item.Keyword();
    const Op enter = keyword == kKeywordDo ? Op::kDo : keyword == kKeywordFor ? Op::kFor : Op::kWhile;
    const std::size_t entry = Emit(enter, item);
    // A loop met over and over carries the programs of its entry: a `for`'s
    // test and first part, a `while`'s test.
    if (enter != Op::kDo && Repeats()) {
      BodyStep& met = steps[entry];
      met.program = CarryPart(item, enter == Op::kFor ? 1 : 0);
      met.runsAlone = RunsAlone(met.program);
      if (enter == Op::kFor) {
        met.third = CarryPart(item, 0);
        met.runsAlone = met.runsAlone && RunsAlone(met.third);
      }
      met.runsStraight = met.runsAlone;
    }
    const uint32_t body = Here();
    blocks_.push_back({BlockKind::kLoop, {}, {}, {}});
    ++loops_;
    List(item.children, nullptr);
    --loops_;
    const uint32_t passEnd = Here();
    const bool isFor = keyword == kKeywordFor;
    const std::size_t test = Emit(isFor ? Op::kForNext : Op::kLoopTest, item, false);
    steps[test].target = body;
    steps[test].program = CarryPart(item, isFor ? 1 : 0);
    steps[test].runsAlone = RunsAlone(steps[test].program);
    if (isFor) {
      steps[test].third = CarryPart(item, 2);
      steps[test].testReadsThird = TestReadsThird(steps[test].third, steps[test].program);
      steps[test].counts = Counts(steps[test].third, steps[test].program, steps[test].testReadsThird);
      steps[test].runsAlone = steps[test].runsAlone && RunsAlone(steps[test].third);
    }
    steps[test].runsStraight = steps[test].runsAlone;
    steps[test].closesPlainPass =
        steps[test].runsAlone && std::all_of(steps.begin() + body, steps.begin() + passEnd, [](const BodyStep& step) {
          return step.op == Op::kStatement && step.runsAlone;
        });
    const uint32_t after = Here();
    if (enter != Op::kDo) steps[entry].target = after;
    Close(after, passEnd);
  }

  void Switch(ScriptItem& item) {
    const uint32_t index = static_cast<uint32_t>(switches.size());
    switches.emplace_back();
    switches.back().entries.assign(item.children.size(), SwitchTable::kNoEntry);
    steps[Emit(Op::kSwitch, item)].target = index;
    blocks_.push_back({BlockKind::kSwitch, {}, {}, {}});
    const SwitchScope scope{index};
    List(item.children, &scope);
    const uint32_t end = Here();
    switches[index].end = end;
    Close(end, end);
  }

  // Before the step of the `else` items[k]: whether an `if` has run in its
  // block. Where none can have, the step refuses the run; where the
  // switch's entry decides, a check does. True when a step was emitted,
  // which then meets the `else` in its place.
  bool SeenBefore(const Items& items, std::size_t k, const SwitchScope* inSwitch) {
    std::size_t lastIf = k;
    for (std::size_t q = k; q-- > 0;) {
      if (IsKeyword(*items[q], kKeywordIf)) {
        lastIf = q;
        break;
      }
    }
    if (lastIf == k) {
      Emit(Op::kRefuse, *items[k]);
      return true;
    }
    if (inSwitch == nullptr) return false;
    bool entryBetween = false;
    for (std::size_t q = lastIf + 1; q < k; ++q) {
      entryBetween = entryBetween || IsKeyword(*items[q], kKeywordCase) || IsKeyword(*items[q], kKeywordDefault);
    }
    if (!entryBetween) return false;
    steps[Emit(Op::kSeenCheck, *items[k])].target = static_cast<uint32_t>(seenChecks.size());
    seenChecks.push_back({inSwitch->index, static_cast<uint32_t>(lastIf)});
    return true;
  }

  // items[first], an `if` or an `else`, and the `else` and `else if` that
  // follow it, up to the last of them, with the statements between that
  // leave the `if` state as it is. Each branch is met in turn while none
  // was taken; after a branch taken, each later statement of the chain is
  // met again, its `else` to be passed over. The index of the chain's last item.
  std::size_t Chain(const Items& items, std::size_t first, const SwitchScope* inSwitch) {
    std::size_t last = first;
    for (std::size_t j = first + 1; j < items.size(); ++j) {
      if (IsKeyword(*items[j], kKeywordElse)) {
        last = j;
      } else if (!LeavesIfState(*items[j])) {
        break;
      }
    }
    // The test whose false goes to the next statement met; none while kNoTest. (A plain index:
    // an optional index here draws a false "may be used uninitialised" from the compiler.)
    constexpr std::size_t kNoTest = static_cast<std::size_t>(-1);
    std::size_t test = kNoTest;
    std::vector<std::pair<std::size_t, std::size_t>> ends;  // a branch's jump, the branch's index
    for (std::size_t k = first; k <= last; ++k) {
      ScriptItem& item = *items[k];
      if (test != kNoTest) steps[test].target = Here();
      test = kNoTest;
      if (LeavesIfState(item)) {
        Single(items, k, inSwitch);
        continue;
      }
      const Op op = IsKeyword(item, kKeywordIf) ? Op::kIf : IsPlainElse(item) ? Op::kElse : Op::kElseIf;
      const bool checked = op != Op::kIf && SeenBefore(items, k, inSwitch);
      const std::size_t entry = Emit(op, item, !checked);
      if (op != Op::kElse) test = entry;
      if (op != Op::kElse && Repeats()) {
        steps[entry].program = CarryPart(item, 0);
        steps[entry].runsAlone = RunsAlone(steps[entry].program);
        steps[entry].runsStraight = steps[entry].runsAlone;
      }
      blocks_.push_back({BlockKind::kBranch, {}, {}, {}});
      List(item.children, nullptr);
      const uint32_t end = Here();
      Close(end, end);
      if (last > first) ends.emplace_back(Emit(Op::kJump, item, false), k);
    }
    std::vector<uint32_t> passedOver(last + 1, 0);
    for (std::size_t k = first + 1; k <= last; ++k) {
      passedOver[k] = Here();
      if (LeavesIfState(*items[k])) {
        Single(items, k, inSwitch);
      } else {
        Emit(Op::kElseSkipped, *items[k]);
      }
    }
    const uint32_t after = Here();
    if (test != kNoTest) steps[test].target = after;
    for (const auto& [jump, k] : ends) steps[jump].target = k == last ? after : passedOver[k + 1];
    return last;
  }

  // Whether the list being compiled runs over and over: in a loop, or in
  // a function's body.
  bool Repeats() const { return loops_ > 0 || called_; }

  std::vector<Block> blocks_;
  // The loops open around the list being compiled.
  int loops_ = 0;
  const bool called_;
};

}  // namespace

namespace {

// The deepest nesting of blocks in a body, found without recursion.
std::size_t NestingDepth(const Items& body) {
  std::vector<std::pair<const Items*, std::size_t>> open{{&body, 1}};
  std::size_t deepest = 0;
  while (!open.empty()) {
    const auto [items, depth] = open.back();
    open.pop_back();
    deepest = std::max(deepest, depth);
    for (const std::unique_ptr<ScriptItem>& item : *items) {
      if (!item->children.empty()) open.emplace_back(&item->children, depth + 1);
    }
  }
  return deepest;
}

// The compiler's stack for each level of nesting (a few hundred bytes are
// used; several times more in a sanitized build), and its room above them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kCompileBytesPerLevel = 16384;
#else
constexpr std::size_t kCompileBytesPerLevel = 2048;
#endif
constexpr std::size_t kCompileReserve = 256 * 1024;

}  // namespace

std::unique_ptr<BodyProgram> BodyProgram::Compile(const Items& body, bool called, std::span<const NameId> params) {
  BodyCompiler compiler(called);
  const std::size_t depth = NestingDepth(body);
  const std::size_t stackBytes = kCompileReserve + depth * kCompileBytesPerLevel;
  if (stackBytes <= platform::StackRoomBytes()) {
    compiler.Body(body);
  } else {
    // Blocks nested deeper than the thread's stack leaves room for are
    // compiled on a thread whose stack holds them, allocating as the caller does.
    const AllocStrategy strategy = CurrentAllocStrategy();
    std::exception_ptr failure;
    platform::Thread thread;
    if (!thread.Start(
            [&] {
              const ScopedAllocStrategy scoped(strategy);
              try {
                compiler.Body(body);
              } catch (...) {
                failure = std::current_exception();
              }
            },
            stackBytes)) {
      throw std::bad_alloc();
    }
    thread.Join();
    if (failure) std::rethrow_exception(failure);
  }
  if (called) {
    // The names of the function's frame: its parameters, and the locals its
    // statements may make, the variables their programs store into.
    std::vector<NameId> frame(params.begin(), params.end());
    for (const BodyStep& step : compiler.steps) {
      for (const CarriedProgram* carried : {&step.program, &step.third}) {
        const CompiledOperand* stored = carried->list != nullptr ? ChangedVariable(*carried->list) : nullptr;
        if (stored != nullptr) frame.push_back(stored->id);
      }
    }
    for (BodyStep& step : compiler.steps) {
      MarkReads(step.program, step.returnsLone, frame);
      MarkReads(step.third, false, frame);
    }
  }
  auto program = std::make_unique<BodyProgram>();
  program->steps_ = std::move(compiler.steps);
  program->runs_ = std::move(compiler.runs);
  program->switches_ = std::move(compiler.switches);
  program->seenChecks_ = std::move(compiler.seenChecks);
  return program;
}

}  // namespace orbenta
