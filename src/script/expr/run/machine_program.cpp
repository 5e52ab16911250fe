// The machine program of a compiled list: its operands fetched as machine
// numbers (literals, variables by the ids of their names, the values of
// blocks and array elements whose lists are programs of their own), its
// operators computed by the operator table's machine steps, and its one
// change of a variable, the last step, stored where the variable stands.
// Where the machine numbers cannot take a step (a value that is no machine
// number, an answer the number model must give, a name no table holds), the
// program goes on in place, where its caller takes a value of any kind: that
// step and the ones after it fetch their operands as the operator
// application does and apply, on the values the program has at their
// positions, as the reduction applies them: by the program's own steps where
// the values are machine numbers, through the value operators where not
// (ApplyToItems). Everything before the last step only reads, so a
// list that cannot be computed (the reduction defers it into a formula) is
// given back to the reduction while nothing changed.
//
// While the trace log is written the program writes the lines the reduction
// writes for the same steps, in the same order, held back until the program
// ends: a program that gives its list back drops them, and the reduction
// writes them again. A call of a user function writes what it held and holds
// no more. Where the program goes on in place, it writes the step's lines
// again as the operator application writes them: the ones it wrote already
// are left out. A built-in on its machine path writes the lines its branch writes, by
// its routine run on the argument's record.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/message_box.h"
#include "platform/stack_room.h"
#include "runtime/cpu_throttle.h"
#include "runtime/run_control.h"
#include "runtime/slot_buffer.h"
#include "runtime/trace_log.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/run/variable_change.h"
#include "script/expr/run/variable_slots.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/list_elements.h"
#include "script/values/operator_table.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr VariableTable::Access kDone = VariableTable::Access::kDone;

constexpr const char* kErrorCaption = "Orbenta Error";

// The stack a program leaves for the lists of its blocks and for the
// reduction, as the reduction itself leaves it.
constexpr size_t kMachineStackReserve = 64 * 1024;

// The lines of the trace log the reduction writes: of a list
// (EvaluateList), of an operator (ApplyOperator) and of an operand's fetch
// (GetEquationElementItemValue).
void Line(const char* text) { expr_detail::ExpressionTraceLog().Write(text); }
constexpr const char* kListInit = "EquationItem: CalcFunc(.): init";
constexpr const char* kListValues = "EquationItem: CalcFunc(.): init values";
constexpr const char* kListStep = "EquationItem: CalcFunc(.): execution";
constexpr const char* kListStepEnd = "EquationItem: CalcFunc(.): del useless values";
constexpr const char* kListEnd = "EquationItem: CalcFunc(.): finish";
constexpr const char* kApplyInit = "EquationItem: CalcFunc(..) : init";
constexpr const char* kApplyValues = "EquationItem: CalcFunc(..) : init values";
constexpr const char* kApplyCompute = "EquationItem: CalcFunc(..) : calc expression";
constexpr const char* kApplyComputed = "EquationItem: CalcFunc(..) : calc values";
constexpr const char* kApplyEnd = "EquationItem: CalcFunc(..) : finish";
constexpr const char* kApplyStoreElement = "EquationItem: CalcFunc(..) : set variable array";
constexpr const char* kFetchInit = "EquationItem: GetEquationElementItemValue : init";
constexpr const char* kFetchEnd = "EquationItem: GetEquationElementItemValue : full";
constexpr const char* kFetchArray = "EquationItem: GetEquationElementItemValue : array";
constexpr const char* kFetchArrayEnd = "EquationItem: GetEquationElementItemValue : array fin";
constexpr const char* kFetchCall = "EquationItem: GetEquationElementItemValue : func";
constexpr const char* kFetchCallEnd = "EquationItem: GetEquationElementItemValue : func fin";

}  // namespace

namespace {

// The lines a program run writes beside its steps': none (the caller
// writes the list's), the list's (EvaluateList's), or also the whole
// evaluation's (EvaluateExpression's).
enum class Lines { kSteps, kList, kWhole };

bool RunList(EquationItem& expression, const CompiledList& list, MachineValue& out, SlowValue* slow,
             Lines lines);

constinit thread_local uint64_t tListsRun = 0;
constinit thread_local uint64_t tLoopListsRun = 0;

// A value of the program: what an EvalValue holds of a machine number.
// (Left uninitialised until set: a program runs over and over.)
struct Register {
  MachineNumber number;
  const std::string* name;
  int32_t tokenPosition;
  // Read from an array element that carries a name of its own: the
  // program does not give it on as the list's value.
  bool foreignName;
};

// A list of one literal or variable, as FetchLoneOperand gives it; while
// the log is written, with the line of its list before its fetch's.
template <bool kTrace>
bool FetchLone(EquationItem& expression, const CompiledList& list, MachineValue& value) {
  if constexpr (kTrace) {
    if (list.operands.size() != 1 || (list.operands.front().kind != OperandForm::kMachineLiteral &&
                                      list.operands.front().kind != OperandForm::kVariable)) {
      return false;
    }
    TraceLog::Hold hold(expr_detail::ExpressionTraceLog());
    Line(kListInit);
    if (FetchLoneOperand(expression, list, value)) return true;
    hold.Drop();
    return false;
  }
  return FetchLoneOperand(expression, list, value);
}

// A call's argument whose list is a program that changes nothing; while
// the log is written, with the lines of EvaluateList.
template <bool kTrace>
class ProgramArgument final : public MachineArgument {
 public:
  ProgramArgument(EquationItem& expression, const CompiledList& list) : expression_(expression), list_(list) {}

  bool Evaluate(MachineNumber& number) override {
    MachineValue value;
    if (!FetchLone<kTrace>(expression_, list_, value) &&
        !RunList(expression_, list_, value, nullptr, kTrace ? Lines::kList : Lines::kSteps)) {
      return false;
    }
    number = value.number;
    return true;
  }

 private:
  EquationItem& expression_;
  const CompiledList& list_;
};

// What a program that calls user functions keeps of its calls.
struct CallState {
  CallState() = default;
  ~CallState() {
    if (count != 0) Drop();
  }
  CallState(const CallState&) = delete;
  CallState& operator=(const CallState&) = delete;

  // The values of the calls the current step fetched, made only by a call;
  // a machine number handed back is kept as it is (`held`, its bit in
  // `bare`) and made a value of the operator application only where the
  // step goes on in place (Take).
  ProgramPosition* Values() { return std::launder(reinterpret_cast<ProgramPosition*>(storage)); }
  void Drop() {
    if (bare == (1u << count) - 1) {
      count = 0;
      bare = 0;
      return;
    }
    DropMade();
  }
  [[gnu::noinline]] void DropMade() {
    for (size_t i = 0; i < count; ++i) {
      if ((bare >> i & 1u) == 0) Values()[i].~ProgramPosition();
    }
    count = 0;
    bare = 0;
  }
  void KeepHeld(int position, const MachineNumber& number, const std::string* name, int32_t tokenPosition) {
    Held& kept = held[count];
    kept.position = position;
    kept.number = number;
    kept.name = name;
    kept.tokenPosition = tokenPosition;
    bare |= 1u << count;
    ++count;
  }
  // The value kept at `i` as the operator application takes it, moved out.
  ProgramPosition Take(size_t i) {
    if ((bare >> i & 1u) == 0) return std::move(Values()[i]);
    ProgramPosition value;
    value.position = held[i].position;
    value.fetched = true;
    value.value = EvalValue::Held(held[i].number, held[i].name, held[i].tokenPosition);
    value.value.nameOnRecordOnly = held[i].name != nullptr;
    return value;
  }

  // A step fetches two operands at most.
  static constexpr size_t kMost = 2;
  // A user function was called: the list is not given back any more.
  bool called = false;
  size_t count = 0;
  uint32_t bare = 0;
  struct Held {
    int position;
    MachineNumber number;
    const std::string* name;
    int32_t tokenPosition;
  };
  Held held[kMost];
  alignas(ProgramPosition) unsigned char storage[kMost * sizeof(ProgramPosition)];
};
struct NoCalls {};
struct NoWindow {};

// A step of the value or the truth family on two machine numbers; false
// where the number model is to answer.
[[gnu::always_inline]] inline bool OperateNumbers(const OperatorRow& row, const MachineNumber& a,
                                                  const MachineNumber& b, MachineNumber& out) {
  // Two integers under + - * or a comparison: computed here, the table's step otherwise.
  if (BothInteger(a, b)) [[likely]] {
    bool handled = false;
    const bool done = IntegerStep(row.plain, a, b, out, handled);
    if (handled) [[likely]] return done;
  }
  if (row.family == OperatorFamily::kValue) return row.machine(a, b, out);
  out = MachineNumber::Int(row.machineTruth(a, b) ? 1 : 0);
  return true;
}

// The index of an element read inside the open window where it is a lone
// literal, or a lone variable whose number is held beside its entry,
// holding an integer in the int range. False where it is to be found
// another way.
[[gnu::always_inline]] inline bool WindowIndex(const IndexFacts& facts, int32_t& index) {
  const CompiledOperand* lone = facts.lone;
  if (lone == nullptr || lone->negate) return false;
  MachineNumber number;
  if (lone->kind == OperandForm::kVariable) {
    int32_t tokenPosition = 0;
    if (!lone->slot.Table()->OwnedHeldNumberAt(lone->slot.Position(), number, tokenPosition)) return false;
  } else {
    number = lone->literal;
  }
  if (number.kind != __xnIntNumber || number.integer < INT32_MIN || number.integer > INT32_MAX) return false;
  index = static_cast<int32_t>(number.integer);
  return true;
}

// An element of a list of unboxed numbers by its lone index, inside the
// open window, where the list holds a machine number there; `named`: a copy
// of it carries a name. False, nothing read, where it is to be fetched
// another way.
[[gnu::always_inline]] inline bool WindowElement(const CompiledOperand& operand, MachineNumber& number, bool& named) {
  int32_t index = 0;
  return WindowIndex(*operand.indexFacts, index) &&
         operand.slot.Table()->OwnedListNumberAt(operand.slot.Position(), index, number, named);
}

// The store of a number without a token position into element `index` of
// a list of unboxed numbers inside the open window: the one store of an
// element in a window. False, nothing changed, where it is to be stored
// another way (outside the list's cells, a list shared or boxed).
[[gnu::always_inline]] inline bool StoreWindowElement(const CompiledOperand& target, int32_t index,
                                                      const MachineNumber& number, const std::string* name,
                                                      NameId nameId) {
  return target.slot.Table()->OwnedStoreListNumberAt(target.slot.Position(), *target.name, index, number, name,
                                                     nameId);
}

// Defined with the lean runs below.
inline bool FramedRun(EquationItem& expression, const CompiledList& program, MachineValue& out);

// With `kCalls` the program calls user functions (a list that has such
// calls, run where its caller takes a value of any kind); with `kTrace` it
// writes the lines of the trace log. `Code` is a CompiledList, or a
// StraightProgram, whose operands are literals and variables only. With
// `kSlow` (a compiled list's program) it goes on in place where its caller
// gives it a slow value.
// With `kKeeps` (a standing program that runs alone, its caller having
// looked at the stop just before) it takes its variables in a KeptWindow
// where it may.
template <bool kCalls, bool kTrace, class Code = CompiledList, bool kSlow = kCalls || kTrace, bool kKeeps = false>
class MachineRun {
  // A compiled list's operands may read their elements of the tree.
  static constexpr bool kTree = std::is_same_v<Code, CompiledList>;
  static_assert(!kKeeps || (kTree && !kCalls && !kTrace && !kSlow));

 public:
  // `slow`, where given, takes the list's value where the program goes on
  // in place (only a compiled list's program does).
  MachineRun(EquationItem& expression, const Code& list, SlowValue* slow) requires(!kKeeps)
      : expression_(expression), list_(list), registers_(std::launder(reinterpret_cast<Register*>(storage_))) {
    if constexpr (kSlow) slow_ = slow;
  }
  // A run that takes its variables in `window` where it is open: the caller
  // looked at the stop just before and opened it for the list
  // (KeptWindow::Open).
  MachineRun(EquationItem& expression, const Code& list, KeptWindow* window) requires kKeeps
      : expression_(expression), list_(list), window_(*window),
        registers_(std::launder(reinterpret_cast<Register*>(storage_))) {}
  MachineRun(const MachineRun&) = delete;
  MachineRun& operator=(const MachineRun&) = delete;

  // The list's value into `out`, which is left as it was where the
  // program went on in place or gave the list back (RunMachineProgram).
  bool Run(MachineValue& out) {
    if constexpr (kTree && !kCalls && !kTrace) {
      if (list_.machineShape != CompiledList::Shape::kGeneral) {
        if constexpr (!kSlow) return RunShaped(out);
        const uint64_t runs = tListsRun;
        if (RunShaped(out)) [[likely]] return true;
        return GoOnShaped(out, runs);
      }
    }
    if constexpr (kTree && kCalls && !kTrace) {
      switch (CallingShape()) {
        case CallingForm::kOperation:
          return RunCallingOperation(false, out);
        case CallingForm::kStore:
          return RunCallingOperation(true, out);
        case CallingForm::kCopy:
          return RunCallingCopy(out);
        case CallingForm::kOther:
          break;
      }
    }
    return RunSteps(out);
  }

  // The programs of calling statements and returns that RunSteps takes in
  // one or two steps: `a op b`, `x = a op b` and `x = a`.
  enum class CallingForm : uint8_t { kOther, kOperation, kStore, kCopy };
  [[gnu::always_inline]] CallingForm CallingShape() const {
    const std::vector<CompiledList::MachineStep>& steps = list_.machine;
    if (steps.empty() || steps.size() > 2) return CallingForm::kOther;
    const CompiledList::MachineStep& first = steps.front();
    const OperatorFamily family = first.row->family;
    if (steps.size() == 1) {
      if (first.left < 0 || first.right < 0 || list_.machineResult != first.left) return CallingForm::kOther;
      if (family == OperatorFamily::kAssign) return CallingForm::kCopy;
      return family == OperatorFamily::kValue || family == OperatorFamily::kTruth ? CallingForm::kOperation
                                                                                  : CallingForm::kOther;
    }
    const CompiledList::MachineStep& store = steps.back();
    if ((family != OperatorFamily::kValue && family != OperatorFamily::kTruth) || first.left < 0 ||
        first.right < 0 || store.row->family != OperatorFamily::kAssign || store.left < 0 ||
        store.right != first.left || store.left == first.left || list_.machineResult != store.left) {
      return CallingForm::kOther;
    }
    return CallingForm::kStore;
  }

  // RunSteps of a program `a op b` (with `stored`, `x = a op b`) whose
  // operands may call user functions: the same fetches, calls, steps and
  // change in the same order, and where the machine numbers cannot take a
  // step the program goes on in place from the same state.
  [[gnu::always_inline]] bool RunCallingOperation(bool stored, MachineValue& out) {
    const CompiledList::MachineStep& first = list_.machine.front();
    // Left unset until fetched.
    alignas(Register) unsigned char storage[2 * sizeof(Register)];
    Register& a = std::launder(reinterpret_cast<Register*>(storage))[0];
    Register& b = std::launder(reinterpret_cast<Register*>(storage))[1];
    if (!Fetch(first.left, a)) return Stopped(0);
    if (!Fetch(first.right, b)) {
      KeepFetchedLeft(first.left, &a, a);
      return Stopped(0);
    }
    return CombineFetched(a, b, stored, out);
  }
  // The rest of RunCallingOperation, its operands fetched.
  [[gnu::always_inline]] bool CombineFetched(const Register& a, const Register& b, bool stored, MachineValue& out) {
    const CompiledList::MachineStep& first = list_.machine.front();
    MachineNumber number;
    if (!Operate(*first.row, a.number, b.number, number)) return Stopped(0);
    Register& value = registers_[static_cast<size_t>(first.left)];
    value.number = number;
    value.name = nullptr;
    value.tokenPosition = 0;
    value.foreignName = false;
    computed_ |= uint32_t{1} << first.left;
    if (calls_.count != 0) calls_.Drop();
    if (stored) {
      const CompiledList::MachineStep& store = list_.machine.back();
      if (RunStopRequested() ||
          !Change(list_.operands[static_cast<size_t>(store.left)], OperatorFamily::kAssign, store.code, *store.row,
                  nullptr, value, VariableTable::StoreMode::kOverNumber, nullptr, Kept(store))) {
        return Stopped(1);
      }
      Kept(store).foreignName = false;
      computed_ |= uint32_t{1} << store.left;
    }
    const Register& result = registers_[static_cast<size_t>(list_.machineResult)];
    out.number = result.number;
    out.name = result.name;
    out.tokenPosition = result.tokenPosition;
    return true;
  }

  // RunSteps of a program `x = a` whose operand may call a user function.
  [[gnu::always_inline]] bool RunCallingCopy(MachineValue& out) {
    const CompiledList::MachineStep& step = list_.machine.front();
    // Left unset until fetched.
    alignas(Register) unsigned char storage[sizeof(Register)];
    Register& b = *std::launder(reinterpret_cast<Register*>(storage));
    if (!Fetch(step.right, b)) return Stopped(0);
    return CopyFetched(b, out);
  }
  // The rest of RunCallingCopy, its operand fetched.
  [[gnu::always_inline]] bool CopyFetched(const Register& b, MachineValue& out) {
    const CompiledList::MachineStep& step = list_.machine.front();
    if (b.foreignName || RunStopRequested() ||
        !Change(list_.operands[static_cast<size_t>(step.left)], OperatorFamily::kAssign, step.code, *step.row,
                nullptr, b, VariableTable::StoreMode::kOverQuiet, &list_.operands[static_cast<size_t>(step.right)],
                Kept(step))) {
      return Stopped(0);
    }
    Register& result = Kept(step);
    result.foreignName = false;
    computed_ |= uint32_t{1} << step.left;
    if (calls_.count != 0) calls_.Drop();
    out.number = result.number;
    out.name = result.name;
    out.tokenPosition = result.tokenPosition;
    return true;
  }

  // RunCallingOperation and RunCallingCopy of a program `a op f(...)`,
  // `f(...) op 2` (a literal) or `x = f(...)` whose caller made the call at
  // `callAt`, which answered `isHeld`, `held` and `item`, having fetched
  // `left` before it where the call is the right operand (else null): the
  // steps from the call's value on, as those runs take them.
  [[gnu::noinline]] bool GoOnAfterCall(int callAt, const MachineValue* left, bool isHeld, const HeldResult& held,
                                       std::unique_ptr<VariableItem>& item, MachineValue& out) requires kCalls {
    calls_.called = true;
    const CompiledList::MachineStep& first = list_.machine.front();
    const CompiledOperand& operand = list_.operands[static_cast<size_t>(callAt)];
    // Left unset until fetched.
    alignas(Register) unsigned char storage[2 * sizeof(Register)];
    Register& a = std::launder(reinterpret_cast<Register*>(storage))[0];
    Register& b = std::launder(reinterpret_cast<Register*>(storage))[1];
    if (list_.machine.size() == 1) {
      if (!TakeCall(operand, ElementAt(callAt), isHeld, held, item, b, 0)) return Stopped(0);
      return CopyFetched(b, out);
    }
    if (left != nullptr) {
      a = Register{left->number, left->name, left->tokenPosition, false};
      if (!TakeCall(operand, ElementAt(callAt), isHeld, held, item, b, 0)) {
        KeepFetchedLeft(first.left, &a, a);
        return Stopped(0);
      }
    } else if (!TakeCall(operand, ElementAt(callAt), isHeld, held, item, a, 0) || !Fetch(first.right, b)) {
      return Stopped(0);
    }
    return CombineFetched(a, b, list_.machine.size() == 2, out);
  }

  // Where RunShaped could not run the program, nothing computed or changed:
  // the steps run again one at a time (RunSteps), up to the one the machine
  // numbers cannot take, where the program goes on in place. The lists of
  // blocks and arguments the shaped run ran, `tListsRun` since `runs`, are
  // run again and count once.
  [[gnu::noinline]] bool GoOnShaped(MachineValue& out, uint64_t runs) {
    tListsRun = runs;
    return RunSteps(out);
  }

  // Run, one step after the other.
  bool RunSteps(MachineValue& out) {
    for (const CompiledList::MachineStep& step : list_.machine) {
      if (!Apply(step)) return Stopped(static_cast<size_t>(&step - list_.machine.data()));
      if constexpr (kCalls) {
        if (calls_.count != 0) calls_.Drop();
      }
    }
    Register fetched;
    if constexpr (kTrace) marks_ = LineMarks{TraceLog::LinesWritten(), 0};
    const Register* result = Operand(list_.machineResult, fetched);
    if (result == nullptr || result->foreignName) return Stopped(list_.machine.size());
    out.number = result->number;
    out.name = result->name;
    out.tokenPosition = result->tokenPosition;
    return true;
  }

  // RunShaped of an operation of two operands (Shape::kOperation) whose
  // operand at `known` reads a variable that holds `number`: the value the
  // change just before stored there, not fetched again.
  [[gnu::always_inline]] bool RunOperationKnowing(int known, const MachineNumber& number, MachineValue& out) {
    const CompiledList::MachineStep& first = list_.machine.front();
    // Left unset until fetched.
    alignas(Register) unsigned char storage[2 * sizeof(Register)];
    Register& a = std::launder(reinterpret_cast<Register*>(storage))[0];
    Register& b = std::launder(reinterpret_cast<Register*>(storage))[1];
    if (first.left == known) {
      a.number = number;
    } else if (!Fetch(first.left, a)) {
      return false;
    }
    if (first.right == known) {
      b.number = number;
    } else if (!Fetch(first.right, b)) {
      return false;
    }
    MachineNumber value;
    if (!Operate(*first.row, a.number, b.number, value)) return false;
    out.number = value;
    out.name = nullptr;
    out.tokenPosition = 0;
    return true;
  }

  // Run for a program of one of the shapes most statements and conditions
  // of loops take: the steps Apply would take, without registers.
  [[gnu::always_inline]] bool RunShaped(MachineValue& out) {
    const CompiledList::MachineStep& first = list_.machine.front();
    using Shape = CompiledList::Shape;
    if (list_.machineShape == Shape::kStep) {
      const CompiledOperand& target = list_.operands[static_cast<size_t>(first.postfix ? first.left : first.right)];
      return Change<MachineValue, MachineValue>(target, OperatorFamily::kStep, first.code, *first.row, nullptr, out,
                                  VariableTable::StoreMode::kOverNumber, nullptr, out);
    }
    // Left unset until fetched.
    alignas(Register) unsigned char storage[2 * sizeof(Register)];
    Register& a = std::launder(reinterpret_cast<Register*>(storage))[0];
    Register& b = std::launder(reinterpret_cast<Register*>(storage))[1];
    if (list_.machineShape == Shape::kCopy) {
      if (!Fetch(first.right, b) || b.foreignName) return false;
      return Change(list_.operands[static_cast<size_t>(first.left)], OperatorFamily::kAssign, first.code, *first.row,
                    nullptr, b, VariableTable::StoreMode::kOverQuiet,
                    &list_.operands[static_cast<size_t>(first.right)], out);
    }
    if (!Fetch(first.left, a) || !Fetch(first.right, b)) return false;
    const OperatorRow& row = *first.row;
    if (list_.machineShape == Shape::kCompound) {
      return Change(list_.operands[static_cast<size_t>(first.left)], OperatorFamily::kCompound, first.code, row, &a, b,
                    VariableTable::StoreMode::kOverNumber, nullptr, out);
    }
    MachineNumber number;
    if (!Operate(row, a.number, b.number, number)) return false;
    const bool stored = list_.machineShape == Shape::kStore || list_.machineShape == Shape::kChainStore;
    if (list_.machineShape >= Shape::kChain && !RunChain(stored, number)) return false;
    if (stored) {
      // The value computed: without a name or a token position.
      const CompiledList::MachineStep& last = list_.machine.back();
      return Change(list_.operands[static_cast<size_t>(last.left)], OperatorFamily::kAssign, last.code, *last.row,
                    nullptr, MachineValue{number, nullptr, 0}, VariableTable::StoreMode::kOverNumber, nullptr, out);
    }
    out.number = number;
    out.name = nullptr;
    out.tokenPosition = 0;
    return true;
  }

 private:
  // The operand's own value, its signs applied. Literals and variables,
  // the most of the operands, are fetched here, the others in a call.
  [[gnu::always_inline]] bool Fetch(int position, Register& out) {
    const CompiledOperand& operand = list_.operands[static_cast<size_t>(position)];
    out.name = nullptr;
    out.foreignName = false;
    // Only a program that goes on in place has operands for its slow path.
    if constexpr (kCalls) {
      if (operand.slowPath) [[unlikely]] return false;
    }
    if (operand.kind == OperandForm::kMachineLiteral) {
      out.number = operand.literal;
      out.tokenPosition = operand.literalToken;
      if constexpr (kTrace) TraceLiteralFetch();
    } else if (operand.kind == OperandForm::kVariable) {
      if (!FetchVariable(operand, out)) return false;
      if constexpr (kTrace) TraceVariableFetch();
    } else if (FetchWindowElement(operand, out)) {
      // a list's element taken in the open window
    } else if constexpr (kTree) {
      if constexpr (kTrace) Line(kFetchInit);
      if constexpr (kCalls && !kTrace) {
        // A call of a user function goes to its call at once.
        if (operand.kind == OperandForm::kCall && operand.userCall) {
          if (!CallUser(operand, ElementAt(position), out)) return false;
        } else if (!FetchComposite(operand, position, out)) {
          return false;
        }
      } else if (!FetchComposite(operand, position, out)) {
        return false;
      }
      if constexpr (kTrace) Line(kFetchEnd);
    } else {
      return false;
    }
    if (operand.negate) out.number.Negate();
    return true;
  }

  // The element at a position of the list: only a program of a compiled
  // list has operands that read their elements.
  EquationElement& ElementAt(int position) const { return *(*list_.list->items)[static_cast<size_t>(position)]; }

  // FetchListElement inside the open window, its index read where it
  // stands, without the call of FetchComposite: false where that is to
  // fetch the operand.
  [[gnu::always_inline]] bool FetchWindowElement(const CompiledOperand& operand, Register& out) {
    if constexpr (kKeeps) {
      bool named = false;
      if (operand.kind != OperandForm::kIndexed || !window_.IsOpen() || !WindowElement(operand, out.number, named)) {
        return false;
      }
      out.tokenPosition = 0;
      out.foreignName = named;
      return true;
    }
    return false;
  }

  // An element of a list of unboxed numbers, its one index a lone literal
  // or variable, where the operand's slot keeps the list, without its signs;
  // false where FetchComposite is to fetch it.
  [[gnu::always_inline]] bool FetchListElement(const CompiledOperand& operand, Register& out) {
    int32_t index = 0;
    if (!SingleIndex(*operand.indexFacts, index)) return false;
    bool named = false;
    if constexpr (kKeeps) {
      if (window_.IsOpen()) [[likely]] {
        if (!operand.slot.Table()->OwnedListNumberAt(operand.slot.Position(), index, out.number, named)) {
          window_.Close();
          return false;
        }
        out.tokenPosition = 0;
        out.foreignName = named;
        return true;
      }
    }
    std::size_t at = 0;
    const VariableTable* table = expr_detail::SlotTable(expression_, operand, VariableTable::Layout(), at);
    if (table == nullptr || !table->PeekListNumberAt(at, operand.id, index, out.number, named)) return false;
    out.tokenPosition = 0;
    out.foreignName = named;
    return true;
  }

  // Whether the run takes its variables in its open window (KeptWindow).
  [[gnu::always_inline]] bool WindowOpen() const {
    if constexpr (kKeeps) return window_.IsOpen();
    return false;
  }

  // The value of a block, a call or an array element, without its signs.
  [[gnu::noinline]] bool FetchComposite(const CompiledOperand& operand, int position, Register& out) {
    switch (operand.kind) {
      case OperandForm::kBlock: {
        MachineValue inner;
        if constexpr (kTrace) Line("EquationItem: GetEquationElementItemValue : block");
        if (!RunList(expression_, *operand.subList, inner, nullptr, Lines::kList)) return false;
        if constexpr (kTrace) Line("EquationItem: GetEquationElementItemValue : block fin");
        out.number = inner.number;
        out.name = inner.name;
        out.tokenPosition = inner.tokenPosition;
        return true;
      }
      case OperandForm::kCall: {
        EquationElement& element = ElementAt(position);
        if constexpr (kCalls) {
          if (operand.userCall) return CallUser(operand, element, out);
        }
        // A built-in without a machine path is fetched on the slow path.
        if (operand.userCall || operand.machineBuiltin == nullptr || operand.subList == nullptr ||
            !operand.subList->machinePure) {
          return false;
        }
        // A built-in on its machine path, its argument's list a program too;
        // while the log is written, with the lines of the reduction's call:
        // its argument's, then the built-in's.
        const FunctionCaller* caller = FunctionCallerInstance();
        ProgramArgument<kTrace> argument(expression_, *operand.subList);
        const std::string_view name = element.items ? std::string_view(element.items->name) : element.name;
        if constexpr (kTrace) Line(kFetchCall);
        if (caller == nullptr || !caller->CallMachineBuiltin(*operand.machineBuiltin, name, argument, out.number)) {
          return false;
        }
        if constexpr (kTrace) Line(kFetchCallEnd);
        out.tokenPosition = 0;
        return true;
      }
      case OperandForm::kIndexed: {
        int32_t tuple[kMostIndexes];
        size_t count = 0;
        if constexpr (kTrace) Line(kFetchArray);
        if constexpr (kTree && !kTrace) {
          if (FetchListElement(operand, out)) [[likely]] return true;
        }
        bool named = false;
        if (!Tuple(*operand.indexFacts, tuple, count)) return false;
        VariableTable::NumberEntry entry;
        // The array where the operand's slot keeps it.
        const std::span<const int32_t> indexes(tuple, count);
        if (expr_detail::AccessSlot(expression_, operand, [&](VariableTable& table, std::size_t at) {
              return table.PeekElementNumberAt(at, operand.id, indexes, entry, named);
            }) != kDone) {
          return false;
        }
        out.number = entry.number;
        out.tokenPosition = entry.tokenPosition;
        out.foreignName = named;
        if constexpr (kTrace) Line(kFetchArrayEnd);
        return true;
      }
      default:
        return false;
    }
  }

  // A call of a user function: its arguments' lists run as programs that
  // change nothing, then the call. From here on the list is not given back:
  // where the machine numbers cannot go on, the program goes on in place. A
  // value that is no machine number ends the machine path at once.
  [[gnu::noinline]] bool CallUser(const CompiledOperand& operand, EquationElement& element, Register& out) {
    if (calls_.count == CallState::kMost) return false;
    // The call's lines from its fetch's first on.
    [[maybe_unused]] uint64_t callFrom = 0;
    if constexpr (kTrace) {
      callFrom = TraceLog::LinesWritten() - 1;
      Line(kFetchCall);
    }
    const std::vector<CompiledOperand>& arguments = operand.arguments->operands;
    // Only the arguments' own slots are written.
    alignas(MachineArgumentValue) unsigned char slots[kMostMachineArguments * sizeof(MachineArgumentValue)];
    MachineArgumentValue* const numbers = std::launder(reinterpret_cast<MachineArgumentValue*>(slots));
    MachineArgumentValue* number = numbers;
    // The looks RunList takes before a list's program (the stop, the
    // stack's room, a turn of the throttle), taken once for the call's
    // arguments.
    [[maybe_unused]] bool looked = false;
    for (const CompiledOperand& argument : arguments) {
      if constexpr (!kTrace) {
        // A lone literal or variable is fetched here, as the program's own
        // operands are.
        if (FetchLoneArgument(*argument.subList, *number)) {
          ++number;
          continue;
        }
        const CompiledList& list = *argument.subList;
        if (list.machineSuits && !list.machineCalls && !expr_detail::TraceOn()) {
          if (!looked) {
            if (RunStopRequested() || platform::StackRoomBytes() < kMachineStackReserve) return false;
            ThrottleCpu(true);
            looked = true;
          }
          // Written whole where the program runs.
          union Ran {
            Ran() {}
            MachineValue value;
          } ran;
          if (list.readsFrame.IsSet() && FramedRun(expression_, list, ran.value)) {
            ++tListsRun;
            std::construct_at(number++, MachineArgumentValue{ran.value.number, ran.value.tokenPosition});
            continue;
          }
          if (list.machineShape == CompiledList::Shape::kOperation && OperateArgument(list, *number)) {
            ++tListsRun;
            ++number;
            continue;
          }
          MachineRun<false, false> run(expression_, list, nullptr);
          if (!run.Run(ran.value)) return false;
          ++tListsRun;
          std::construct_at(number++, MachineArgumentValue{ran.value.number, ran.value.tokenPosition});
          continue;
        }
      }
      // Written whole by the fetch or the run that gives it.
      union Fetched {
        Fetched() {}
        MachineValue value;
      } fetched;
      MachineValue& value = fetched.value;
      // While the log is written, each with the lines of EvaluateList (a
      // lone operand without them was fetched above already).
      bool lone = false;
      if constexpr (kTrace) lone = Lone(*argument.subList, value);
      if (!lone && !RunList(expression_, *argument.subList, value, nullptr, kTrace ? Lines::kList : Lines::kSteps)) {
        return false;
      }
      std::construct_at(number++, MachineArgumentValue{value.number, value.tokenPosition});
    }
    FunctionCaller* caller = FunctionCallerInstance();
    // A list that the reduction would defer into a formula calls nothing.
    if (caller == nullptr || (!calls_.called && !operand.computableAtCall && !IsComputable(expression_, list_))) {
      return false;
    }
    calls_.called = true;
    // The list is not given back any more: its lines are written.
    if constexpr (kTrace) TraceLog::Hold::Commit(expr_detail::ExpressionTraceLog());
    HeldResult held;
    std::unique_ptr<VariableItem> item;
    const bool isHeld = caller->CallUserNumbers(expression_, element, operand.arguments,
                                                std::span<const MachineArgumentValue>(numbers, arguments.size()),
                                                operand.builtinNames, held, item);
    return TakeCall(operand, element, isHeld, held, item, out, callFrom);
  }

  // The value of the call of `operand` that answered `isHeld`, `held` and
  // `item`, as the program's register `out`: false where it is no machine
  // number, kept then for the slow path. `callFrom`: while the log is
  // written, the first of the call's lines.
  [[gnu::always_inline]] bool TakeCall(const CompiledOperand& operand, EquationElement& element, bool isHeld,
                                        const HeldResult& held, std::unique_ptr<VariableItem>& item, Register& out,
                                        [[maybe_unused]] uint64_t callFrom) {
    const int position = static_cast<int>(&operand - list_.operands.data());
    // The value as the reduction holds it, for the reduction to go on with;
    // the prefixes read only where the compiled operand has some.
    std::span<const int32_t> prefixes;
    if (operand.prefixed) {
      const ElementSequence& elements = *list_.list->items;
      const EquationElement* before = position > 0 ? elements[static_cast<size_t>(position) - 1].get() : nullptr;
      if (before != nullptr && before->kind == kElementOperator) prefixes = before->TrailingCodes();
    }
    if constexpr (!kTrace) {
      // A machine number under signs that only negate is the operand's
      // value as it is; without prefixes the element's own sign is all.
      bool negate = element.negate != 0;
      if (isHeld && (prefixes.empty() || SignParity(element, prefixes, negate))) {
        MachineNumber number = held.number;
        if (negate) number.Negate();
        calls_.KeepHeld(position, number, held.name, held.tokenPosition);
        // The signs are applied: the caller negates again.
        out.number = number;
        if (operand.negate) out.number.Negate();
        out.name = held.name;
        out.tokenPosition = held.tokenPosition;
        out.foreignName = held.name != nullptr;
        return true;
      }
    }
    ProgramPosition& kept = *new (&calls_.Values()[calls_.count]) ProgramPosition;
    ++calls_.count;
    kept.position = position;
    kept.fetched = true;
    kept.value = CallOperandValue(isHeld, held, std::move(item), element, prefixes);
    if constexpr (kTrace) {
      Line(kFetchCallEnd);
      if (!kept.value.held) Line(kFetchEnd);
      // The last line of a held value's fetch follows.
      marks_.callLines += TraceLog::LinesWritten() - callFrom + (kept.value.held ? 1 : 0);
    }
    if (!kept.value.held) return false;
    // The signs are applied: the caller negates again.
    out.number = kept.value.number;
    if (operand.negate) out.number.Negate();
    out.name = kept.value.name;
    out.tokenPosition = kept.value.tokenPosition;
    // A name on the value alone goes the reduction's way where it is the
    // list's value or is stored.
    out.foreignName = kept.value.name != nullptr;
    return true;
  }

  // FetchLoneOperand of a call's argument, its number into `number`, where
  // no line of the log is written.
  [[gnu::always_inline]] bool FetchLoneArgument(const CompiledList& list, MachineArgumentValue& number) {
    if (list.operands.size() != 1) return false;
    return FetchLoneValue(list.operands.front(), number);
  }
  // The value of an argument's program that is an operation of two
  // literals or variables (Shape::kOperation), as its run computes it;
  // false, nothing changed, where it is to run.
  [[gnu::always_inline]] bool OperateArgument(const CompiledList& list, MachineArgumentValue& number) {
    const CompiledList::MachineStep& step = list.machine.front();
    // Written whole by their fetches.
    union Fetched {
      Fetched() {}
      MachineArgumentValue value;
    } a, b;
    if (!FetchLoneValue(list.operands[static_cast<size_t>(step.left)], a.value) ||
        !FetchLoneValue(list.operands[static_cast<size_t>(step.right)], b.value) ||
        !Operate(*step.row, a.value.number, b.value.number, number.number)) {
      return false;
    }
    number.tokenPosition = 0;
    return true;
  }
  // A literal's or a variable's number, its sign applied; false for any
  // other operand.
  [[gnu::always_inline]] bool FetchLoneValue(const CompiledOperand& lone, MachineArgumentValue& number) {
    if (lone.kind == OperandForm::kMachineLiteral) {
      number.number = lone.literal;
      number.tokenPosition = lone.literalToken;
    } else if (lone.kind == OperandForm::kVariable) {
      // Left unset until fetched.
      alignas(Register) unsigned char storage[sizeof(Register)];
      Register& fetched = *std::launder(reinterpret_cast<Register*>(storage));
      if (!FetchVariable(lone, fetched)) return false;
      number.number = fetched.number;
      number.tokenPosition = fetched.tokenPosition;
    } else {
      return false;
    }
    if (lone.negate) number.number.Negate();
    return true;
  }

  // A step's left operand, the lines of its fetch counted while the log is
  // written.
  const Register* FetchLeft(int position, Register& fetched) {
    if constexpr (kCalls && kTrace) {
      const uint64_t from = TraceLog::LinesWritten();
      const Register* value = Operand(position, fetched);
      marks_.leftLines = TraceLog::LinesWritten() - from;
      return value;
    }
    return Operand(position, fetched);
  }

  // A step that cannot go on after its right operand called a user function:
  // the operator application takes the left operand as the step fetched it,
  // before the call, which may have changed what it was read from. Always
  // false.
  bool KeepFetchedLeft(int position, const Register* a, const Register& fetched) {
    if constexpr (kCalls) {
      if (a == &fetched && calls_.count != 0 && calls_.count < CallState::kMost &&
          !list_.operands[static_cast<size_t>(position)].userCall) {
        ProgramPosition& kept = *new (&calls_.Values()[calls_.count]) ProgramPosition;
        ++calls_.count;
        kept.position = position;
        kept.fetched = true;
        kept.value = EvalValue::Held(fetched.number, fetched.name, fetched.tokenPosition);
        // Taken without a fetch of its own: the fetch's lines stand.
        if constexpr (kTrace) marks_.callLines += marks_.leftLines;
      }
    }
    return false;
  }

  // Where the machine numbers cannot take step `stepsDone` (past the last
  // one: the list's value): the program goes on in place where it has a
  // slow value to give (GoOn), else it gives the list back while nothing
  // changed. Always false.
  bool Stopped(size_t stepsDone) {
    if constexpr (kTree && kSlow) {
      if (slow_ != nullptr) return GoOn(stepsDone);
    }
    return false;
  }

  // A position on the slow path: what the operator application takes of
  // it, a step's value kept at its keeper's.
  struct SlowSlot {
    EvalValue value;
    bool fetched = false;   // an operand's own value (a call's), its signs applied
    bool consumed = false;  // out of play: the right operand of a step, and the step's operator
  };
  // One a position, on the stack for a list a program of machine numbers
  // runs.
  using SlowPositions = SlotBuffer<SlowSlot, kMostMachinePositions>;

  // The operand at a position as the operator application takes it, as the
  // reduction holds it: a computed value, a call's value fetched already,
  // or the element itself with the prefixes written right before it.
  ::orbenta::Operand SlowOperand(int position, SlowPositions& slots) const {
    const auto p = static_cast<size_t>(position);
    const ElementSequence& elements = *list_.list->items;
    ::orbenta::Operand operand;
    operand.element = elements[p].get();
    operand.compiled = &list_.operands[p];
    if (slots[p].fetched) {
      operand.taken = &slots[p].value;
      return operand;
    }
    if (slots[p].value) {
      operand.held = &slots[p].value;
    } else if (p > 0 && elements[p - 1] && elements[p - 1]->kind == kElementOperator) {
      operand.prefixes = elements[p - 1]->TrailingCodes();
    }
    return operand;
  }

  // A step of the slow path, applied as the operator application applies
  // it: the operands fetched as it fetches them, then computed by the
  // program's own steps where they are machine numbers, through the value
  // operators where not; `value` is left empty where the operator is not
  // computed. ++ and -- on a variable without signs step it where it
  // stands, without a fetch.
  void SlowStep(const CompiledList::MachineStep& step, const ::orbenta::Operand* left,
                const ::orbenta::Operand* right, SlowPositions& slots, OperandsFound& found, ValueUse use,
                EvalValue& value) {
    TraceOperatorStart();
    const OperatorRow& row = OperatorRowOf(step.code);
    if (row.family == OperatorFamily::kStep) {
      const int position = step.postfix ? step.left : step.right;
      const SlowSlot& slot = slots[static_cast<size_t>(position)];
      const CompiledOperand& target = list_.operands[static_cast<size_t>(position)];
      MachineValue stepped;
      if (!slot.value && !slot.fetched && MachineTarget(target) &&
          Change<MachineValue, MachineValue>(target, OperatorFamily::kStep, step.code, row, nullptr, stepped,
                                             VariableTable::StoreMode::kOverNumber, nullptr, stepped)) {
        found.left = step.postfix;
        found.right = !step.postfix;
        value = EvalValue::Held(stepped.number, stepped.name, stepped.tokenPosition);
        return;
      }
    }
    EvalValue a;
    EvalValue b;
    if (!FetchOperatorValues(expression_, left, right, step.code, found, a, b)) return;
    if (HeldStep(step, row, left, right, a, b, value)) return;
    value = ApplyToItems(expression_, left, right, step.code, a, b, use);
  }

  // A variable operand written without signs.
  static bool MachineTarget(const CompiledOperand& operand) {
    return operand.kind == OperandForm::kVariable && !operand.negate && !operand.prefixed;
  }
  // A variable operand that stands for itself on the slow path.
  static bool PlainVariable(const ::orbenta::Operand* operand) {
    return operand != nullptr && !operand->Computed() && operand->compiled != nullptr &&
           operand->compiled->kind == OperandForm::kVariable;
  }
  static MachineValue MachineValueOf(const EvalValue& value) {
    return MachineValue{value.number, value.name, value.tokenPosition};
  }

  // The slow path's step on fetched values that are machine numbers, by
  // the program's own steps, its value into `out`: false, with nothing
  // changed, where the value operators are to apply it (a value that is no
  // machine number, an answer the number model must give, a target that
  // is no variable or element standing for itself), `a` and `b` left as
  // they were. The operands' fetch looked at the stop just before.
  bool HeldStep(const CompiledList::MachineStep& step, const OperatorRow& row, const ::orbenta::Operand* left,
                const ::orbenta::Operand* right, EvalValue& a, EvalValue& b, EvalValue& out) {
    constexpr VariableTable::StoreMode kOverAnything = VariableTable::StoreMode::kOverAnything;
    MachineNumber x;
    MachineNumber y;
    MachineNumber number;
    switch (row.family) {
      case OperatorFamily::kValue:
      case OperatorFamily::kTruth: {
        const bool computes = row.family == OperatorFamily::kValue ? row.machine != nullptr : row.machineTruth != nullptr;
        if (!computes || !a.Machine(x) || !b.Machine(y) || !Operate(row, x, y, number)) return false;
        if constexpr (kTrace) TraceComputation(row, x, y);
        out = EvalValue::Held(number);
        return true;
      }
      case OperatorFamily::kNot:
        if (!b.Machine(y)) return false;
        if constexpr (kTrace) TraceComputation(row, y, y);
        out = EvalValue::Held(MachineNumber::Int(y.IsZero() ? 1 : 0));
        return true;
      case OperatorFamily::kAssign: {
        if (!b.held || left->Computed()) return false;
        const CompiledOperand& target = *left->compiled;
        if (target.kind == OperandForm::kIndexed) {
          // A name on the value alone goes the value operators' way.
          if (b.nameOnRecordOnly) return false;
          const CompiledOperand* source = right->Computed() || right->taken != nullptr ? nullptr : right->compiled;
          if (!StoreHeldElement(target, b, source)) return false;
          out = std::move(b);
          return true;
        }
        MachineValue changed;
        if (target.kind != OperandForm::kVariable ||
            !Change(target, OperatorFamily::kAssign, step.code, row, nullptr, MachineValueOf(b), kOverAnything, nullptr,
                    changed)) {
          return false;
        }
        out = EvalValue::Held(changed.number, changed.name, changed.tokenPosition);
        out.nameOnRecordOnly = b.nameOnRecordOnly;
        return true;
      }
      case OperatorFamily::kStep: {
        // A variable under signs: the signed value stepped.
        const EvalValue& operand = step.postfix ? a : b;
        const ::orbenta::Operand* target = step.postfix ? left : right;
        MachineValue changed;
        const MachineValue current = MachineValueOf(operand);
        if (!operand.held || !PlainVariable(target) ||
            !Change(*target->compiled, OperatorFamily::kStep, step.code, row, &current, current, kOverAnything,
                    nullptr, changed)) {
          return false;
        }
        out = EvalValue::Held(changed.number, changed.name, changed.tokenPosition);
        return true;
      }
      case OperatorFamily::kCompound: {
        MachineValue changed;
        const MachineValue current = MachineValueOf(a);
        if (!a.held || !b.Machine(y) || !PlainVariable(left) || OperatorRowOf(row.plain).machine == nullptr ||
            !Change(*left->compiled, OperatorFamily::kCompound, step.code, row, &current, MachineValue{y, nullptr, 0},
                    kOverAnything, nullptr, changed)) {
          return false;
        }
        out = EvalValue::Held(changed.number, changed.name, changed.tokenPosition);
        return true;
      }
      default:
        return false;
    }
  }

  // StoreElement on the slow path. Where it cannot store after it wrote
  // lines of the trace log, the value operators' store writes the same
  // lines first: those are left out.
  bool StoreHeldElement(const CompiledOperand& target, const EvalValue& value, const CompiledOperand* source) {
    if (target.indexFacts == nullptr) return false;
    [[maybe_unused]] const uint64_t written = TraceLog::LinesWritten();
    [[maybe_unused]] const uint64_t toSkip = TraceLog::LinesToSkip();
    if (StoreElement(target, MachineValueOf(value), source)) return true;
    if constexpr (kTrace) {
      const uint64_t tried = TraceLog::LinesWritten() - written + (toSkip - TraceLog::LinesToSkip());
      TraceLog::SkipLines(std::max(toSkip, tried));
    }
    return false;
  }

  // The slow path: step `stepsDone` and the ones after it applied in place
  // (SlowStep), writing the reduction's lines of them, on
  // the values the steps done computed and the calls made. False, with
  // `slow_->value` the list's value or `slow_->stopped`; false with nothing
  // changed for a list the reduction defers whole into a formula.
  [[gnu::noinline]] bool GoOn(size_t stepsDone) {
    bool called = false;
    if constexpr (kCalls) called = calls_.called;
    // Given back while nothing changed: a list the reduction defers whole
    // into a formula, and one met by a stop, which the reduction ends
    // where it looks at it.
    if (!called && (RunStopRequested() || !IsComputable(expression_, list_))) return false;
    const size_t steps = list_.machine.size();
    const size_t size = list_.operands.size();
    SlowPositions slots(size);
    for (size_t k = 0; k < stepsDone && k < steps; ++k) {
      const CompiledList::MachineStep& step = list_.machine[k];
      if (step.left >= 0 && step.right >= 0) slots[static_cast<size_t>(step.right)].consumed = true;
      slots[step.position].consumed = true;
    }
    // Registers only a program of machine positions computes.
    for (size_t position = 0; position < size && position < kMostMachinePositions; ++position) {
      if (!Computed(static_cast<int>(position)) || slots[position].consumed) continue;
      const Register& value = registers_[position];
      slots[position].value = EvalValue::Held(value.number, value.name, value.tokenPosition);
    }
    if constexpr (kCalls) {
      for (size_t i = 0; i < calls_.count; ++i) {
        ProgramPosition value = calls_.Take(i);
        SlowSlot& slot = slots[static_cast<size_t>(value.position)];
        if (slot.consumed) continue;
        slot.value = std::move(value.value);
        if (value.fetched) slot.fetched = true;
      }
    }
    // The operator application writes the step's lines again, but for the
    // calls made: the ones written already are left out.
    // While nothing was called the step's lines are still held: taken back.
    if constexpr (kTrace) {
      const uint64_t stepLines = TraceLog::LinesWritten() - marks_.stepFrom - marks_.callLines;
      if (called || !TraceLog::Hold::DropLast(expr_detail::ExpressionTraceLog(), stepLines)) {
        TraceLog::SkipLines(stepLines);
      }
    }
    for (size_t k = stepsDone; k < steps; ++k) {
      const CompiledList::MachineStep& step = list_.machine[k];
      if constexpr (kTrace) Line(kListStep);
      ThrottleCpu(true);
      if (RunStopRequested()) {
        slow_->stopped = true;
        return false;
      }
      const ::orbenta::Operand left = step.left >= 0 ? SlowOperand(step.left, slots) : ::orbenta::Operand{};
      const ::orbenta::Operand right = step.right >= 0 ? SlowOperand(step.right, slots) : ::orbenta::Operand{};
      OperandsFound found;
      // The last operator gives the list's value.
      const ValueUse use = k + 1 == steps ? slow_->use : ValueUse::kRead;
      EvalValue value;
      SlowStep(step, step.left >= 0 ? &left : nullptr, step.right >= 0 ? &right : nullptr, slots, found, use, value);
      if (found.stopped) {
        slow_->stopped = true;
        return false;
      }
      if (!value) {
        // An operand without a value (a name no table holds): the step is
        // deferred, and the reduction builds the formula of the list.
        if constexpr (kTrace) Line(kListStepEnd);
        std::vector<ProgramPosition> positions;
        for (size_t p = 0; p < size; ++p) {
          SlowSlot& slot = slots[p];
          if (slot.consumed || !(slot.value || slot.fetched)) continue;
          ProgramPosition& kept = positions.emplace_back();
          kept.position = static_cast<int>(p);
          kept.value = std::move(slot.value);
          kept.fetched = slot.fetched;
        }
        slow_->value.emplace(DeferredListValue(expression_, list_, k, positions, slow_->use));
        return false;
      }
      const int keeper = step.left >= 0 ? step.left : step.right;
      slots[static_cast<size_t>(keeper)].value = std::move(value);
      slots[static_cast<size_t>(keeper)].fetched = false;
      if (step.left >= 0 && step.right >= 0) {
        SlowSlot& consumed = slots[static_cast<size_t>(step.right)];
        consumed.value = EvalValue{};
        consumed.fetched = false;
        consumed.consumed = true;
      }
      slots[step.position].consumed = true;
      if constexpr (kTrace) Line(kListStepEnd);
    }
    // The list's value, as the reduction gives it: a held number, a call's
    // value and a plain text move; a copy of any other takes an extreme
    // number over.
    const auto at = static_cast<size_t>(list_.machineResult);
    EvalValue& result = slots[at].value;
    if (!result) {
      const ::orbenta::Operand operand = SlowOperand(list_.machineResult, slots);
      result = FetchOperand(expression_, operand, nullptr);
      if (!result) throw std::bad_alloc();
      slots[at].fetched = true;
    }
    if (result.held || slots[at].fetched || IsPlainTextItem(result.item.get())) {
      slow_->value.emplace(std::move(result));
    } else {
      slow_->value.emplace(result.Taken());
    }
    if constexpr (kTrace) Line(kListEnd);
    return false;
  }

  // The index tuple of an array element, each index a machine number in
  // the int range.
  bool Tuple(const IndexFacts& facts, int32_t* tuple, size_t& count) {
    if (facts.lists.size() > kMostIndexes) return false;
    if (!facts.fetchedByPrograms && !IndexesChangeNothing(expression_, facts)) return false;
    count = 0;
    for (const CompiledList* index : facts.lists) {
      int32_t position = 0;
      if (index != nullptr) {
        // A lone literal or variable (a[i], a[3]) gives its number without a
        // run of its own; where no line of the log is written, fetched here
        // as the program's own operands are.
        if constexpr (!kTrace) {
          // Written whole by the fetch.
          union Lone {
            Lone() {}
            MachineArgumentValue value;
          } lone;
          if (FetchLoneArgument(*index, lone.value)) [[likely]] {
            if (!lone.value.number.FittingInt(position)) return false;
            tuple[count++] = position;
            continue;
          }
        }
        MachineValue value;
        if (!(Lone(*index, value) ||
              RunList(expression_, *index, value, nullptr, kTrace ? Lines::kList : Lines::kSteps)) ||
            !value.number.FittingInt(position)) {
          return false;
        }
      }
      tuple[count++] = position;
    }
    return true;
  }

  // Tuple of a single index that is a lone literal or variable holding a
  // number in the int range, where no line of the log is written: false
  // where Tuple is to be asked.
  [[gnu::always_inline]] bool SingleIndex(const IndexFacts& facts, int32_t& index) {
    if constexpr (kTrace) {
      return false;
    } else {
      if (facts.lists.size() != 1 || !facts.fetchedByPrograms || facts.lists.front() == nullptr) return false;
      union Lone {
        Lone() {}
        MachineArgumentValue value;
      } lone;
      return FetchLoneArgument(*facts.lists.front(), lone.value) && lone.value.number.FittingInt(index);
    }
  }

  bool Lone(const CompiledList& list, MachineValue& value) { return FetchLone<kTrace>(expression_, list, value); }

  // The value at a position: the register a step computed there, else the
  // operand fetched into `fetched`; null where it cannot be fetched.
  [[gnu::always_inline]] const Register* Operand(int position, Register& fetched) {
    if (Computed(position)) return &registers_[static_cast<size_t>(position)];
    return Fetch(position, fetched) ? &fetched : nullptr;
  }

  // A variable's number, which carries its name, without its signs: the
  // number held beside its entry read in place, the others in a call.
  [[gnu::always_inline]] bool FetchVariable(const CompiledOperand& operand, Register& out) {
    out.name = operand.name;
    if constexpr (kKeeps) {
      if (window_.IsOpen() && window_.PeekHeld(operand, out.number, out.tokenPosition)) [[likely]] return true;
    }
    if constexpr (kTree) {
      if (PeekHeldSlotNumber(expression_, operand, out.number, out.tokenPosition)) [[likely]] return true;
    }
    return FetchVariableEntry(operand, out);
  }
  [[gnu::noinline]] bool FetchVariableEntry(const CompiledOperand& operand, Register& out) {
    VariableTable::NumberEntry entry;
    if (Peek(operand, entry) != kDone || !entry.ownName) return false;
    out.number = entry.number;
    out.tokenPosition = entry.tokenPosition;
    return true;
  }

  // A compiled list's variables are read and stored where their slots keep
  // them; a straight program, made for one run, looks them up.
  [[gnu::always_inline]] VariableTable::Access Peek(const CompiledOperand& variable, VariableTable::NumberEntry& entry) {
    if constexpr (kTree) return PeekSlotNumber(expression_, variable, entry);
    return PeekVariableNumber(expression_, variable.id, *variable.name, entry);
  }

  // A compiled list's variables are changed where their slots keep them; a
  // straight program, made for one run, looks them up.
  [[gnu::always_inline]] auto VariableOf(const CompiledOperand& target) {
    if constexpr (kKeeps) {
      return SlotVariable(expression_, target, &window_);
    } else if constexpr (kTree) {
      return SlotVariable(expression_, target);
    } else {
      return NamedVariable(expression_, target.id, *target.name);
    }
  }

  // The change of the target by an operator that changes a variable
  // (ChangeMachineVariable), or the store of "=" into an element; `source`
  // as StoreElement takes it.
  template <class Value, class Out>
  [[gnu::always_inline]] bool Change(const CompiledOperand& target, OperatorFamily family, int32_t code,
                                     const OperatorRow& row, const std::type_identity_t<Value>* current,
                                     const Value& operand, VariableTable::StoreMode mode, const CompiledOperand* source,
                                     Out& out) {
    if (target.kind == OperandForm::kIndexed) {
      // In the open window the run's opener looked at the stop just before.
      if (family != OperatorFamily::kAssign || (!WindowOpen() && RunStopRequested()) ||
          !StoreElement(target, operand, source)) {
        return false;
      }
      out.number = operand.number;
      out.name = operand.name;
      out.tokenPosition = operand.tokenPosition;
      return true;
    }
    auto variable = VariableOf(target);
    if (ChangeMachineVariable<kTrace>(variable, family, code, row, current, operand, mode, out)) [[likely]] {
      return true;
    }
    // A computed number assigned to a name no table holds makes the variable.
    if (family != OperatorFamily::kAssign || operand.name != nullptr || WindowOpen()) return false;
    return AddVariable(target, operand, out);
  }
  template <class Value, class Out>
  [[gnu::noinline]] bool AddVariable(const CompiledOperand& target, const Value& operand, Out& out) {
    const MachineNumber number = operand.number;
    const int32_t tokenPosition = operand.tokenPosition;
    if (target.name == nullptr || !AddVariableNumber(expression_, target.id, *target.name, number, tokenPosition)) {
      return false;
    }
    if constexpr (kTrace) TraceVariableChange(nullptr, number, number);
    out.number = number;
    out.name = nullptr;
    out.tokenPosition = tokenPosition;
    return true;
  }

  [[gnu::always_inline]] bool Apply(const CompiledList::MachineStep& step) {
    const OperatorRow& row = *step.row;
    Register fetchedA;
    Register fetchedB;
    const Register* a = nullptr;
    const Register* b = nullptr;
    // The step's value: a computed number has no name and no token position.
    MachineNumber number;
    const std::string* name = nullptr;
    int32_t tokenPosition = 0;
    if constexpr (kTrace) {
      marks_ = LineMarks{TraceLog::LinesWritten(), 0};
      Line(kListStep);
      Line(kApplyInit);
      Line(kApplyValues);
    }
    switch (row.family) {
      case OperatorFamily::kValue:
        if ((a = FetchLeft(step.left, fetchedA)) == nullptr ||
            (b = Operand(step.right, fetchedB)) == nullptr) {
          return KeepFetchedLeft(step.left, a, fetchedA);
        }
        if (!row.machine(a->number, b->number, number)) return false;
        if constexpr (kTrace) TraceComputation(row, a->number, b->number);
        break;
      case OperatorFamily::kTruth:
        if ((a = FetchLeft(step.left, fetchedA)) == nullptr ||
            (b = Operand(step.right, fetchedB)) == nullptr) {
          return KeepFetchedLeft(step.left, a, fetchedA);
        }
        number = MachineNumber::Int(row.machineTruth(a->number, b->number) ? 1 : 0);
        if constexpr (kTrace) TraceComputation(row, a->number, b->number);
        break;
      case OperatorFamily::kNot:
        if ((b = Operand(step.right, fetchedB)) == nullptr) return false;
        number = MachineNumber::Int(b->number.IsZero() ? 1 : 0);
        if constexpr (kTrace) TraceComputation(row, b->number, b->number);
        break;
      case OperatorFamily::kAssign: {
        const bool computed = Computed(step.right);
        const CompiledOperand& target = list_.operands[static_cast<size_t>(step.left)];
        // The reduction fetches the target first: an element's fetch, like
        // its store, writes the lines of its index lists.
        if constexpr (kTrace) {
          if (target.kind == OperandForm::kIndexed) {
            if (!TraceElementFetch(target)) return false;
          } else {
            TraceVariableFetch();
          }
        }
        if ((b = Operand(step.right, fetchedB)) == nullptr || b->foreignName || RunStopRequested()) {
          return false;
        }
        if (!Change(target, OperatorFamily::kAssign, step.code, row, nullptr, *b,
                    computed ? VariableTable::StoreMode::kOverNumber : VariableTable::StoreMode::kOverQuiet,
                    computed ? nullptr : &list_.operands[static_cast<size_t>(step.right)], Kept(step))) {
          return false;
        }
        return KeptChange(step);
      }
      case OperatorFamily::kStep: {
        const CompiledOperand& target = list_.operands[static_cast<size_t>(step.postfix ? step.left : step.right)];
        // ++ and -- read no operand.
        if (!Change(target, OperatorFamily::kStep, step.code, row, nullptr, fetchedB,
                    VariableTable::StoreMode::kOverNumber, nullptr, Kept(step))) {
          return false;
        }
        return KeptChange(step);
      }
      case OperatorFamily::kCompound: {
        if ((a = FetchLeft(step.left, fetchedA)) == nullptr ||
            (b = Operand(step.right, fetchedB)) == nullptr || RunStopRequested()) {
          return KeepFetchedLeft(step.left, a, fetchedA);
        }
        if (!Change(list_.operands[static_cast<size_t>(step.left)], OperatorFamily::kCompound, step.code, row, a, *b,
                    VariableTable::StoreMode::kOverNumber, nullptr, Kept(step))) {
          return false;
        }
        return KeptChange(step);
      }
      default:
        return false;
    }
    Register& value = Kept(step);
    value.number = number;
    value.name = name;
    value.tokenPosition = tokenPosition;
    return KeptChange(step);
  }

  // The register that keeps a step's value: its left operand's, or its
  // single operand's. A change of a variable writes its value there only
  // where it is made.
  Register& Kept(const CompiledList::MachineStep& step) {
    return registers_[static_cast<size_t>(step.left >= 0 ? step.left : step.right)];
  }
  // The step's value written into its register: the register is computed.
  bool KeptChange(const CompiledList::MachineStep& step) {
    if constexpr (kTrace) Line(kListStepEnd);
    const int keeper = step.left >= 0 ? step.left : step.right;
    registers_[static_cast<size_t>(keeper)].foreignName = false;
    computed_ |= uint32_t{1} << keeper;
    return true;
  }

  // An element of an array variable that holds an array of as many
  // dimensions as the tuple has indexes, set where the array stands (grown
  // to hold it), as the reduction's store in place sets it.
  // `source` is the operand the value was fetched from, null for a computed one.
  template <class Value>
  [[gnu::always_inline]] bool StoreElement(const CompiledOperand& target, const Value& value,
                                           const CompiledOperand* source) {
    if (expression_.windowCreated != 0) return false;
    if constexpr (kTree && !kTrace) {
      if (StoreListElement(target, value, source)) [[likely]] return true;
    }
    return StoreElementAnyway(target, value, source);
  }

  // The id of the name a value carries, where it is the source variable's
  // (whose id the operand knows); kNoNameId for none or another.
  template <class Value>
  [[gnu::always_inline]] static NameId ValueNameId(const Value& value, const CompiledOperand* source) {
    return value.name != nullptr && source != nullptr && source->kind == OperandForm::kVariable &&
                   value.name == source->name
               ? source->id
               : kNoNameId;
  }

  // StoreElement into a list of unboxed numbers where the target's slot
  // keeps the list, its one index a lone literal or variable at 0 or above
  // and the value without a token position; false, with nothing changed,
  // where StoreElementAnyway is to store it.
  template <class Value>
  [[gnu::always_inline]] bool StoreListElement(const CompiledOperand& target, const Value& value,
                                               const CompiledOperand* source) {
    int32_t index = 0;
    if (value.tokenPosition != 0) return false;
    bool indexed = false;
    if constexpr (kKeeps) indexed = window_.IsOpen() && WindowIndex(*target.indexFacts, index);
    if ((!indexed && !SingleIndex(*target.indexFacts, index)) || index < 0) return false;
    if constexpr (kKeeps) {
      if (window_.IsOpen()) [[likely]] {
        if (StoreWindowElement(target, index, value.number, value.name, ValueNameId(value, source))) [[likely]] {
          return true;
        }
        // What the store takes beside (growing the list, boxing it) is done outside the window.
        window_.Close();
      }
    }
    return StoreListNumber(target, index, value, ValueNameId(value, source));
  }
  // The store of a number without a token position into element `index`
  // (0 or above) of a list of unboxed numbers where the target's slot keeps
  // the list; false, with nothing changed, for any other.
  template <class Value>
  [[gnu::always_inline]] bool StoreListNumber(const CompiledOperand& target, int32_t index, const Value& value,
                                              NameId valueNameId) {
    std::size_t at = 0;
    VariableTable* table = expr_detail::SlotTable(expression_, target, VariableTable::Layout(), at);
    return table != nullptr &&
           table->StoreListNumberAt(at, target.id, *target.name, index, value.number, value.name, valueNameId);
  }

  // StoreElement of any element the lists' fast step does not take.
  template <class Value>
  [[gnu::noinline]] bool StoreElementAnyway(const CompiledOperand& target, const Value& value,
                                            const CompiledOperand* source) {
    // The store evaluates the index lists again, after the lines of its start.
    if constexpr (kTrace) {
      for (const char* line : {kApplyCompute, kApplyComputed, kApplyStoreElement}) Line(line);
    }
    int32_t tuple[kMostIndexes];
    size_t count = 0;
    if (!Tuple(*target.indexFacts, tuple, count)) return false;
    for (size_t i = 0; i < count; ++i) {
      if (tuple[i] < 0) return false;  // reported by the reduction
    }
    const NameId valueNameId = ValueNameId(value, source);
    if constexpr (kTree) {
      if (count == 1 && value.tokenPosition == 0 && StoreListNumber(target, tuple[0], value, valueNameId)) {
        if constexpr (kTrace) Line(kApplyEnd);
        return true;
      }
    }
    if (!SetSlotElement(expression_, target, std::span<const int32_t>(tuple, count),
                        ElementValue{value.number, value.name, value.tokenPosition, valueNameId})) {
      return false;
    }
    if constexpr (kTrace) Line(kApplyEnd);
    return true;
  }

  // The lines of the fetch of an element the program stores into, which
  // the operator application makes before the store: those of
  // its index lists among them, which change nothing and are evaluated
  // again by the store. They write their lines here and count no runs.
  // False, with no line written, where the variable holds no array (the
  // program stores into none), or where the indexes give no tuple.
  bool TraceElementFetch(const CompiledOperand& target) {
    if (VariableArrayReadable(expression_, target.id) != kDone) return false;
    int32_t tuple[kMostIndexes];
    size_t count = 0;
    Line(kFetchInit);
    Line(kFetchArray);
    bool found = false;
    {
      const ReplayedListRuns replayed;
      found = Tuple(*target.indexFacts, tuple, count);
    }
    if (!found) return false;
    Line(kFetchArrayEnd);
    Line(kFetchEnd);
    return true;
  }

  // The operations of a chain after its first, whose value `number` holds
  // and then holds theirs.
  [[gnu::noinline]] bool RunChain(bool stored, MachineNumber& number) {
    const CompiledList::MachineStep* const end = list_.machine.data() + list_.machine.size() - (stored ? 1 : 0);
    int keeper = list_.machine.front().left;
    Register fetched;
    for (const CompiledList::MachineStep* step = list_.machine.data() + 1; step != end; ++step) {
      // The value so far on one side, an operand fetched on the other.
      const bool onLeft = step->left == keeper;
      if (!Fetch(onLeft ? step->right : step->left, fetched)) return false;
      const MachineNumber before = number;
      if (!Operate(*step->row, onLeft ? before : fetched.number, onLeft ? fetched.number : before, number)) {
        return false;
      }
      keeper = step->left;
    }
    return true;
  }

  // OperateNumbers.
  [[gnu::always_inline]] static bool Operate(const OperatorRow& row, const MachineNumber& a, const MachineNumber& b,
                                             MachineNumber& out) {
    return OperateNumbers(row, a, b, out);
  }

  // The lines of an operator's computation, the number model's among them.
  static void TraceComputation(const OperatorRow& row, const MachineNumber& a, const MachineNumber& b) {
    Line(kApplyCompute);
    TraceNumberStep(row, a, b);
    Line(kApplyComputed);
    Line(kApplyEnd);
  }

  // Whether a step has computed the register at the position: until then
  // the register is not read.
  bool Computed(int position) const { return (computed_ >> position & 1u) != 0; }

  static constexpr size_t kMostIndexes = 8;

  EquationItem& expression_;
  const Code& list_;
  [[no_unique_address]] std::conditional_t<kCalls, CallState, NoCalls> calls_;
  // Open while the variables are taken where their slots keep them.
  [[no_unique_address]] std::conditional_t<kKeeps, KeptWindow&, NoWindow> window_;
  alignas(Register) unsigned char storage_[kMostMachinePositions * sizeof(Register)];
  Register* registers_;
  // One bit a position, set when a step computed its register; a register
  // is written before it is read, so only these are set at the start.
  uint32_t computed_ = 0;
  static_assert(kMostMachinePositions <= 32);
  // While the log is written: the lines written when the current step
  // began, and those of the calls the step made.
  struct LineMarks {
    uint64_t stepFrom = 0;
    uint64_t callLines = 0;
    uint64_t leftLines = 0;  // the lines of the step's left operand's fetch
  };
  [[no_unique_address]] std::conditional_t<kTrace, LineMarks, NoCalls> marks_;
  [[no_unique_address]] std::conditional_t<kSlow, SlowValue*, NoCalls> slow_;
};

// A program that calls user functions.
[[gnu::noinline]] bool RunCalling(EquationItem& expression, const CompiledList& list, MachineValue& out,
                                  SlowValue& slow) {
  MachineRun<true, false> run(expression, list, &slow);
  if (run.Run(out) || slow.value) {
    ++tListsRun;
    return !slow.value;
  }
  return false;
}

// A program that calls no user function, given a slow value; `runs`
// counts the lists run.
[[gnu::noinline]] bool RunGoingOn(EquationItem& expression, const CompiledList& list, MachineValue& out,
                                  SlowValue& slow, uint64_t& runs) {
  MachineRun<false, false, CompiledList, true> run(expression, list, &slow);
  if (run.Run(out) || slow.value) {
    ++runs;
    return !slow.value;
  }
  return false;
}

// RunCode while the trace log is written; `runs` counts the lists run.
template <bool kCalls, class Code>
[[gnu::noinline]] bool RunCodeTraced(EquationItem& expression, const Code& code, MachineValue& out,
                                     SlowValue* slow, Lines lines, uint64_t& runs = tListsRun) {
  TraceLog::Hold hold(expr_detail::ExpressionTraceLog());
  const bool several = code.operands.size() > 1;
  if (lines == Lines::kWhole) {
    Line("EquationItem: CalcEquation: init");
    Line("EquationItem: CalcEquation: start");
  }
  if (lines != Lines::kSteps) {
    Line(kListInit);
    if (several) Line(kListValues);
  }
  MachineRun<kCalls, true, Code> run(expression, code, slow);
  if (!run.Run(out)) {
    if (slow != nullptr && slow->value) {
      // The program went on in place and wrote the list's end.
      if (lines == Lines::kWhole) Line("EquationItem: CalcEquation: finish");
      ++runs;
      return false;
    }
    // Stopped on the slow path, the lines of its steps written; else given
    // back, its lines written again.
    if (slow == nullptr || !slow->stopped) hold.Drop();
    return false;
  }
  if (lines != Lines::kSteps && several) Line(kListEnd);
  if (lines == Lines::kWhole) Line("EquationItem: CalcEquation: finish");
  ++runs;
  return true;
}

// Runs a program; with `calls`, one that calls user functions, where
// `slow` is given (only a compiled list's).
template <class Code>
[[gnu::always_inline]] inline bool RunCode(EquationItem& expression, const Code& code, bool calls,
                                           MachineValue& out, SlowValue* slow, Lines lines) {
  // The machine numbers stay what they are while the run is stopped: the
  // reduction stops.
  if (RunStopRequested()) return false;
  // A list nested deeper than the stack allows: the reduction reports it.
  if (platform::StackRoomBytes() < kMachineStackReserve) return false;
  // One turn of the throttle for the list's steps.
  ThrottleCpu(true);
  if (__builtin_expect(expr_detail::TraceOn(), 0)) {
    if constexpr (std::is_same_v<Code, CompiledList>) {
      if (calls) return RunCodeTraced<true>(expression, code, out, slow, lines);
      return RunCodeTraced<false>(expression, code, out, slow, lines);
    }
    return RunCodeTraced<false>(expression, code, out, nullptr, lines);
  }
  // A list that cannot be computed (IsComputable) becomes a formula; the
  // program never runs one to its end: it fetches or changes every variable
  // of the list, and one that holds a formula or is held by no table ends
  // the machine path, as does a variable that holds no machine number; the
  // slow path gives such a list back. So a program that ends ran a list that
  // can be computed.
  if constexpr (std::is_same_v<Code, CompiledList>) {
    if (calls) return RunCalling(expression, code, out, *slow);
    if (slow != nullptr) return RunGoingOn(expression, code, out, *slow, tListsRun);
    MachineRun<false, false, Code> run(expression, code, nullptr);
    if (!run.Run(out)) return false;
    ++tListsRun;
    return true;
  } else {
    MachineRun<false, false, Code> run(expression, code, nullptr);
    if (!run.Run(out)) return false;
    ++tListsRun;
    return true;
  }
}

bool RunList(EquationItem& expression, const CompiledList& list, MachineValue& out, SlowValue* slow,
             Lines lines) {
  // A program with a slow path runs only where it may go on in place.
  if (!list.machineSuits || (list.machineCalls && slow == nullptr)) return false;
  return RunCode(expression, list, list.machineCalls, out, slow, lines);
}

}  // namespace

bool FetchLoneOperand(EquationItem& expression, const CompiledList& list, MachineValue& out, bool framed) {
  if (list.operands.size() != 1) return false;
  const CompiledOperand& operand = list.operands.front();
  if (operand.kind == OperandForm::kMachineLiteral) {
    out.number = operand.literal;
    out.name = nullptr;
    out.tokenPosition = operand.literalToken;
    if (__builtin_expect(expr_detail::TraceOn(), 0)) TraceLiteralFetch();
  } else if (operand.kind == OperandForm::kVariable) {
    if (!(framed && PeekFrameVariable(expression, operand, out.number, out.tokenPosition)) &&
        !PeekHeldSlotNumber(expression, operand, out.number, out.tokenPosition)) {
      VariableTable::NumberEntry entry;
      if (PeekSlotNumber(expression, operand, entry) != kDone || !entry.ownName) return false;
      out.number = entry.number;
      out.tokenPosition = entry.tokenPosition;
    }
    out.name = operand.name;
    if (__builtin_expect(expr_detail::TraceOn(), 0)) TraceVariableFetch();
  } else {
    return false;
  }
  if (operand.negate) out.number.Negate();
  return true;
}

void AnswerEvaluationException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

uint64_t MachineListsRun() noexcept { return tListsRun + tLoopListsRun; }
uint64_t LoopListsRun() noexcept { return tLoopListsRun; }

ReplayedListRuns::ReplayedListRuns() noexcept : runs_(tListsRun) {}
ReplayedListRuns::~ReplayedListRuns() { tListsRun = runs_; }

template <ProgramRun kRun, class Code>
bool RunMachineProgram(EquationItem& expression, const Code& code, MachineValue& out, SlowValue* slow) {
  if constexpr (!std::is_same_v<Code, CompiledList>) {
    static_assert(kRun == ProgramRun::kWhole);
    return RunCode(expression, code, false, out, nullptr, Lines::kWhole);
  } else if constexpr (kRun != ProgramRun::kLoop) {
    return RunList(expression, code, out, slow, kRun == ProgramRun::kList ? Lines::kSteps : Lines::kWhole);
  } else if (code.machineCalls) {
    if (__builtin_expect(expr_detail::TraceOn(), 0)) {
      return RunCodeTraced<true>(expression, code, out, slow, Lines::kWhole);
    }
    return RunCalling(expression, code, out, *slow);
  } else {
    if (__builtin_expect(expr_detail::TraceOn(), 0)) {
      return RunCodeTraced<false>(expression, code, out, slow, Lines::kWhole, tLoopListsRun);
    }
    if (slow != nullptr) return RunGoingOn(expression, code, out, *slow, tLoopListsRun);
    MachineRun<false, false> run(expression, code, nullptr);
    if (!run.Run(out)) return false;
    ++tLoopListsRun;
    return true;
  }
}

template bool RunMachineProgram<ProgramRun::kList>(EquationItem&, const CompiledList&, MachineValue&, SlowValue*);
template bool RunMachineProgram<ProgramRun::kWhole>(EquationItem&, const CompiledList&, MachineValue&, SlowValue*);
template bool RunMachineProgram<ProgramRun::kLoop>(EquationItem&, const CompiledList&, MachineValue&, SlowValue*);
template bool RunMachineProgram<ProgramRun::kWhole, StraightProgram>(EquationItem&, const StraightProgram&,
                                                                    MachineValue&, SlowValue*);

namespace {

// The accesses of a standing program's variables: with `kOpen` in the open
// window (which closes it where they are to be asked another way), else
// where their slots keep them; with `kFrame` too, the window is open on the
// frame of the function's running depth (KeptWindow::OpenFrame) and the
// variables are its locals and parameters, only read.
template <bool kOpen, bool kFrame = false>
[[gnu::always_inline]] inline bool LeanPeek(EquationItem& expression, const CompiledOperand& variable,
                                            KeptWindow& window, MachineNumber& number, int32_t& tokenPosition) {
  if constexpr (kFrame) return window.PeekFrame(expression, variable, number, tokenPosition);
  if constexpr (kOpen) return window.PeekHeld(variable, number, tokenPosition);
  return PeekHeldSlotNumber(expression, variable, number, tokenPosition);
}

// The store of a standing program's one change into its target: a
// variable as LeanPeek takes it, or, in the open window only, an element
// by its lone index as the general run stores it there (the value's name
// and its id as StoreElement gives them), which leaves the window open
// where it did not store. A program that reads the frame stores nothing.
template <bool kOpen, bool kFrame = false>
[[gnu::always_inline]] inline bool LeanStore(EquationItem& expression, const CompiledOperand& target,
                                             KeptWindow& window, const MachineNumber& number, int32_t tokenPosition,
                                             const std::string* name = nullptr, NameId nameId = kNoNameId) {
  if constexpr (kFrame) return false;
  if (target.kind == OperandForm::kIndexed) {
    if constexpr (kOpen) {
      int32_t index = 0;
      return tokenPosition == 0 && expression.windowCreated == 0 && WindowIndex(*target.indexFacts, index) &&
             StoreWindowElement(target, index, number, name, nameId);
    }
    return false;
  }
  if constexpr (kOpen) return window.StorePending(target, number, tokenPosition);
  return StorePendingSlotNumber(expression, target, number, tokenPosition);
}

// A literal's or a variable's number, or in the open window an element's
// by its lone index, its sign applied; false, nothing read, for any other
// operand, where the variable's number is not held beside its entry, and
// for an element that is no machine number or whose copy carries a name of
// its own; an element only in the window its slots keep (not with `kFrame`).
template <bool kOpen, bool kFrame = false>
[[gnu::always_inline]] inline bool LeanFetch(EquationItem& expression, const CompiledOperand& operand,
                                             KeptWindow& window, MachineValue& out) {
  if (operand.kind == OperandForm::kMachineLiteral) {
    out.number = operand.literal;
    out.name = nullptr;
    out.tokenPosition = operand.literalToken;
  } else if (operand.kind == OperandForm::kVariable) {
    if (!LeanPeek<kOpen, kFrame>(expression, operand, window, out.number, out.tokenPosition)) return false;
    out.name = operand.name;
  } else if constexpr (kOpen && !kFrame) {
    bool named = false;
    if (operand.kind != OperandForm::kIndexed || !WindowElement(operand, out.number, named) || named) return false;
    out.name = nullptr;
    out.tokenPosition = 0;
  } else {
    return false;
  }
  if (operand.negate) out.number.Negate();
  return true;
}

// RunShaped of a lean standing program (CarriedProgram::lean), with `kOpen`
// in the window Open left open (its list's slots hold), with `kFrame` in
// the window OpenFrame left open (a program that only reads locals and
// parameters, CarriedProgram::framed): the same fetches, steps and change,
// taken straight, where the numbers are held beside the entries. False,
// with nothing changed, where RunShaped is to run it; an open window is
// left open but where a variable's number was not held beside its entry.
template <bool kOpen, bool kFrame = false>
[[gnu::always_inline]] inline bool LeanRun(EquationItem& expression, const CompiledList& list, KeptWindow& window,
                                           MachineValue& out) {
  using Shape = CompiledList::Shape;
  const Shape shape = list.machineShape;
  const CompiledList::MachineStep& first = list.machine.front();
  const auto operand = [&list](int position) -> const CompiledOperand& {
    return list.operands[static_cast<size_t>(position)];
  };
  if (shape == Shape::kStep) {
    const CompiledOperand& target = operand(first.postfix ? first.left : first.right);
    const int32_t step = first.code == kOperatorIncrement ? 1 : -1;
    if constexpr (kFrame) {
      return false;
    } else if constexpr (kOpen) {
      if (!window.StepPending(target, step, out.number, out.tokenPosition)) return false;
    } else if (!StepPendingSlotNumber(expression, target, step, out.number, out.tokenPosition)) {
      return false;
    }
    out.name = target.name;
    return true;
  }
  if (shape == Shape::kCopy) {
    const CompiledOperand& source = operand(first.right);
    if (!LeanFetch<kOpen, kFrame>(expression, source, window, out) ||
        !LeanStore<kOpen, kFrame>(expression, operand(first.left), window, out.number, out.tokenPosition, out.name,
                                  out.name != nullptr ? source.id : kNoNameId)) {
      return false;
    }
    return true;
  }
  const bool stored = shape == Shape::kStore || shape == Shape::kChainStore;
  // Written whole by their fetches.
  union Fetched {
    Fetched() {}
    MachineValue value;
  } left, right;
  MachineValue& a = left.value;
  MachineValue& b = right.value;
  if (!LeanFetch<kOpen, kFrame>(expression, operand(first.left), window, a) ||
      !LeanFetch<kOpen, kFrame>(expression, operand(first.right), window, b)) {
    return false;
  }
  MachineNumber number;
  if (shape == Shape::kCompound) {
    if (!OperatorRowOf(first.row->plain).machine(a.number, b.number, number) ||
        !LeanStore<kOpen, kFrame>(expression, operand(first.left), window, number, a.tokenPosition)) {
      return false;
    }
    out.number = number;
    out.name = a.name;
    out.tokenPosition = a.tokenPosition;
    return true;
  }
  if (!OperateNumbers(*first.row, a.number, b.number, number)) return false;
  if (shape == Shape::kChain || shape == Shape::kChainStore) {
    // The value so far on one side, an operand fetched on the other.
    const CompiledList::MachineStep* const end = list.machine.data() + list.machine.size() - (stored ? 1 : 0);
    int keeper = first.left;
    for (const CompiledList::MachineStep* step = list.machine.data() + 1; step != end; ++step) {
      const bool onLeft = step->left == keeper;
      if (!LeanFetch<kOpen, kFrame>(expression, operand(onLeft ? step->right : step->left), window, b)) return false;
      const MachineNumber before = number;
      if (!OperateNumbers(*step->row, onLeft ? before : b.number, onLeft ? b.number : before, number)) return false;
      keeper = step->left;
    }
  }
  // The value computed: without a name or a token position.
  if (stored && !LeanStore<kOpen, kFrame>(expression, operand(list.machine.back().left), window, number, 0)) {
    return false;
  }
  out.number = number;
  out.name = nullptr;
  out.tokenPosition = 0;
  return true;
}

// LeanRun of a program that only reads locals and parameters of the
// expression's function (CarriedProgram::framed, CompiledList::readsFrame),
// in one window on the frame of the function's running depth: false, with
// nothing changed and the window closed, where the frame does not hold
// their numbers so; in the caller's window, which it leaves open where the
// program ran. The caller counts the run.
[[gnu::always_inline]] inline bool FramedRun(EquationItem& expression, const CompiledList& program,
                                             KeptWindow& window, MachineValue& out) {
  return window.OpenFrame(expression) && LeanRun<true, true>(expression, program, window, out);
}
[[gnu::always_inline]] inline bool FramedRun(EquationItem& expression, const CompiledList& program,
                                             MachineValue& out) {
  KeptWindow window;
  return FramedRun(expression, program, window, out);
}

// RunLoopProgram of a standing program that LeanRun did not run, in the
// window Open left as it found `kept`.
[[gnu::always_inline]] inline LoopRun RunStandingProgram(EquationItem& expression, const CompiledList& program,
                                             MachineValue& out, KeptWindow& window, KeptSlots::State kept) {
  try {
    MachineRun<false, false, CompiledList, false, true> run(expression, program, &window);
    if (program.machineShape != CompiledList::Shape::kGeneral ? run.RunShaped(out) : run.Run(out)) [[likely]] {
      ++tLoopListsRun;
      if (kept == KeptSlots::State::kUnknown) [[unlikely]] expr_detail::NoteKeptSlots(expression, program);
      return LoopRun::kRan;
    }
  } catch (...) {
    window.Close();
    AnswerEvaluationException();
    return LoopRun::kFailed;
  }
  // The slow path runs outside the window.
  window.Close();
  return LoopRun::kSlow;
}

// The same apart from its caller: a lean program's run gives its program
// back only now and then.
[[gnu::noinline]] LoopRun RunStandingProgramApart(EquationItem& expression, const CompiledList& program,
                                                  MachineValue& out, KeptWindow& window, KeptSlots::State kept) {
  return RunStandingProgram(expression, program, out, window, kept);
}

// A loop's statement or condition run by its program when it calls no
// user function, the shaped programs' run compiled into the caller.
// `kStanding`: the caller found `carried` to stand and to run alone (see
// RunStandingStatement), and gives the window its variables are taken in,
// which stays open after a run that ran and is closed after any other;
// `lean`: the program is lean (CarriedProgram::lean), run by LeanRun first.
template <bool kStanding = false>
[[gnu::always_inline]] inline LoopRun RunLoopProgram(EquationItem& expression, const CompiledList* carried,
                                                     const CompiledList*& program, MachineValue& out,
                                                     KeptWindow* window = nullptr, bool lean = false) {
  if constexpr (kStanding) {
    // The body loop looked at the stop just before a standing program.
    program = carried;
    const KeptSlots::State kept = window->Open(expression, *program);
    if (!lean) return RunStandingProgram(expression, *program, out, *window, kept);
    if (window->IsOpen() ? LeanRun<true>(expression, *program, *window, out)
                         : LeanRun<false>(expression, *program, *window, out)) [[likely]] {
      ++tLoopListsRun;
      if (kept == KeptSlots::State::kUnknown) [[unlikely]] expr_detail::NoteKeptSlots(expression, *program);
      return LoopRun::kRan;
    }
    return RunStandingProgramApart(expression, *program, out, *window, kept);
  } else {
    program = carried == nullptr ? WholeProgram(expression) : carried;
    if (program == nullptr || program->machineCalls || expr_detail::TraceOn()) [[unlikely]] {
      return program != nullptr && program->machineCalls && !expr_detail::TraceOn() ? LoopRun::kCalling
                                                                                       : LoopRun::kAside;
    }
    try {
      MachineRun<false, false> run(expression, *program, nullptr);
      if (program->machineShape != CompiledList::Shape::kGeneral ? run.RunShaped(out) : run.Run(out)) [[likely]] {
        ++tLoopListsRun;
        return LoopRun::kRan;
      }
    } catch (...) {
      AnswerEvaluationException();
      return LoopRun::kFailed;
    }
    return LoopRun::kSlow;
  }
}

// RunLoopProgram of a condition, compiled into its callers: kHolds for a
// program that ran to a true value, kRan for one that ran to a false one.
template <bool kStanding = false>
[[gnu::always_inline]] inline LoopRun LoopConditionHere(EquationItem& condition, const CompiledList* carried,
                                                        const CompiledList*& program, KeptWindow* window = nullptr,
                                                        bool lean = false) {
  // Written whole where the program runs.
  union Value {
    Value() {}
    MachineValue value;
  } ran;
  const LoopRun run = RunLoopProgram<kStanding>(condition, carried, program, ran.value, window, lean);
  // The loop looks at the stop after its condition.
  if (run == LoopRun::kRan) [[likely]] return MachineNumberIsTrue(ran.value.number) ? LoopRun::kHolds : LoopRun::kRan;
  return run;
}

}  // namespace

LoopRun RunLoopExpression(EquationItem& expression, const CompiledList*& program) {
  return LoopConditionHere(expression, program, program);
}

namespace {

// RunLoopProgram and LoopConditionHere of standing programs that are not
// lean, apart from their callers.
[[gnu::noinline]] LoopRun RunStandingStatementApart(EquationItem& statement, const CompiledList& program,
                                                    MachineValue& value, KeptWindow& window) {
  const CompiledList* ran = nullptr;
  return RunLoopProgram<true>(statement, &program, ran, value, &window);
}
[[gnu::noinline]] LoopRun StandingConditionHoldsApart(EquationItem& condition, const CompiledList& program,
                                                      KeptWindow& window) {
  const CompiledList* ran = nullptr;
  return LoopConditionHere<true>(condition, &program, ran, &window);
}

// The test of a standing `for` after its step ran, by its program (an
// operation of two operands) whose operand at `known` reads the variable the
// step changed, which holds `stored`; in `window` where Open left it as it
// found `kept`, closed after a run that did not run.
[[gnu::noinline]] LoopRun TestKnowing(EquationItem& test, const CompiledList& program, int known,
                                      const MachineNumber& stored, KeptWindow& window,
                                      KeptSlots::State kept = KeptSlots::State::kNot) {
  try {
    MachineRun<false, false, CompiledList, false, true> run(test, program, &window);
    MachineValue value;
    if (run.RunOperationKnowing(known, stored, value)) [[likely]] {
      ++tLoopListsRun;
      if (kept == KeptSlots::State::kUnknown) [[unlikely]] expr_detail::NoteKeptSlots(test, program);
      return MachineNumberIsTrue(value.number) ? LoopRun::kHolds : LoopRun::kRan;
    }
  } catch (...) {
    window.Close();
    AnswerEvaluationException();
    return LoopRun::kFailed;
  }
  window.Close();
  return LoopRun::kSlow;
}

// StandingStepThenTest, compiled into it.
[[gnu::always_inline]] inline ForPass StepThenTest(EquationItem& step, const CompiledList& stepProgram,
                                                   EquationItem& test, const CompiledList& testProgram,
                                                   int testReadsStep, KeptWindow& window, bool leanStep,
                                                   bool leanTest) {
  // Written whole where the program runs.
  union Value {
    Value() {}
    MachineValue value;
  } stored;
  const CompiledList* ran = nullptr;
  // A step that is not lean, and a test that is not, run apart.
  const LoopRun stepRun = leanStep ? RunLoopProgram<true>(step, &stepProgram, ran, stored.value, &window, true)
                                   : RunStandingStatementApart(step, stepProgram, stored.value, window);
  if (stepRun != LoopRun::kRan) [[unlikely]] return StepAside(stepRun);
  if (testReadsStep < 0) {
    return TestPass(leanTest ? LoopConditionHere<true>(test, &testProgram, ran, &window, true)
                             : StandingConditionHoldsApart(test, testProgram, window));
  }
  // The step's program ran, so the test's runs too (the machine numbers
  // held, the trace log off): its operand that reads the variable the step
  // changed takes the value stored, and its other operand is taken in the
  // step's window, straight where it may (a variable, an element); a
  // literal needs none.
  const CompiledList::MachineStep& first = testProgram.machine.front();
  const bool knownLeft = first.left == testReadsStep;
  const CompiledOperand& other = testProgram.operands[static_cast<size_t>(knownLeft ? first.right : first.left)];
  union Fetched {
    Fetched() {}
    MachineValue value;
  } fetched;
  MachineNumber holds;
  if (other.kind == OperandForm::kMachineLiteral) {
    if (LeanFetch<false>(test, other, window, fetched.value) &&
        OperateNumbers(*first.row, knownLeft ? stored.value.number : fetched.value.number,
                       knownLeft ? fetched.value.number : stored.value.number, holds)) [[likely]] {
      ++tLoopListsRun;
      return MachineNumberIsTrue(holds) ? ForPass::kHolds : ForPass::kEnds;
    }
    // The test's run takes no variable in a window.
    window.Close();
    KeptWindow none;
    return TestPass(TestKnowing(test, testProgram, testReadsStep, stored.value.number, none));
  }
  const KeptSlots::State kept = window.Open(test, testProgram);
  if ((window.IsOpen() ? LeanFetch<true>(test, other, window, fetched.value)
                       : LeanFetch<false>(test, other, window, fetched.value)) &&
      OperateNumbers(*first.row, knownLeft ? stored.value.number : fetched.value.number,
                     knownLeft ? fetched.value.number : stored.value.number, holds)) [[likely]] {
    ++tLoopListsRun;
    if (kept == KeptSlots::State::kUnknown) [[unlikely]] expr_detail::NoteKeptSlots(test, testProgram);
    return MachineNumberIsTrue(holds) ? ForPass::kHolds : ForPass::kEnds;
  }
  return TestPass(TestKnowing(test, testProgram, testReadsStep, stored.value.number, window, kept));
}

// The change `v = a + b`, `v = a - b`, `v += b` or `v -= b` of a counting
// pass end on integers in the open window, `stored` the value stored; false,
// nothing changed, where the general run is to make it.
[[gnu::always_inline]] inline bool CountingChange(EquationItem& step, const CompiledList& stepProgram,
                                                  const CompiledList::MachineStep& change, KeptWindow& window,
                                                  MachineNumber& stored) {
  const bool compound = stepProgram.machineShape == CompiledList::Shape::kCompound;
  // Written whole by their fetches.
  union Fetched {
    Fetched() {}
    MachineValue value;
  } left, right;
  MachineValue& a = left.value;
  MachineValue& b = right.value;
  if (!LeanFetch<true>(step, stepProgram.operands[static_cast<size_t>(change.left)], window, a) ||
      !LeanFetch<true>(step, stepProgram.operands[static_cast<size_t>(change.right)], window, b) ||
      !BothInteger(a.number, b.number)) [[unlikely]] {
    return false;
  }
  const bool narrow = a.number.intType == kIntTypeInt && b.number.intType == kIntTypeInt;
  const int64_t x = a.number.integer;
  const int64_t y = b.number.integer;
  const bool computed = change.row->plain == kOperatorAdd ? (narrow ? AddInt32(x, y, stored) : AddInt64(x, y, stored))
                                                          : (narrow ? SubtractInt32(x, y, stored)
                                                                    : SubtractInt64(x, y, stored));
  const CompiledOperand& target =
      stepProgram.operands[static_cast<size_t>(compound ? change.left : stepProgram.machine.back().left)];
  return computed && window.StorePending(target, stored, compound ? a.tokenPosition : 0);
}

// The step and test of a counting pass end (BodyStep::counts) in the open
// window whose slots hold for both programs: the variable stepped by ++ or
// --, or changed by CountingChange, and the value stored compared with the
// bound fetched, straight on integers. False, with nothing changed, where
// the general run is to take them (a number not held, a change
// CountingChange does not make, a store the entry does not wait for); a
// bound not fetched after the store goes to TestKnowing.
[[gnu::always_inline]] inline bool CountingPass(EquationItem& step, const CompiledList& stepProgram,
                                                EquationItem& test, const CompiledList& testProgram,
                                                int testReadsStep, KeptWindow& window, ForPass& pass) {
  const CompiledList::MachineStep& comparison = testProgram.machine.front();
  const bool knownLeft = comparison.left == testReadsStep;
  const CompiledOperand& bound =
      testProgram.operands[static_cast<size_t>(knownLeft ? comparison.right : comparison.left)];
  const bool boundHeld = bound.kind != OperandForm::kMachineLiteral;
  const uint64_t layout = VariableTable::Layout();
  if (!stepProgram.keptSlots.Holds(step.scope, layout) ||
      (boundHeld && !testProgram.keptSlots.Holds(test.scope, layout))) [[unlikely]] {
    return false;
  }
  const CompiledList::MachineStep& change = stepProgram.machine.front();
  MachineNumber stored;
  if (stepProgram.machineShape == CompiledList::Shape::kStep) {
    // ++ and -- step the held number in place, in its own width.
    int32_t tokenPosition = 0;
    if (!window.StepPending(stepProgram.operands[static_cast<size_t>(change.postfix ? change.left : change.right)],
                            change.code == kOperatorIncrement ? 1 : -1, stored, tokenPosition)) [[unlikely]] {
      return false;
    }
  } else if (!CountingChange(step, stepProgram, change, window, stored)) [[unlikely]] {
    return false;
  }
  ++tLoopListsRun;
  // The windows the step's and the test's runs take, as Open counts them.
  expr_detail::tKeptWindows += boundHeld ? 2 : 1;
  // Written whole by its fetch.
  union Fetched {
    Fetched() {}
    MachineValue value;
  } limit;
  if (!LeanFetch<true>(test, bound, window, limit.value)) [[unlikely]] {
    pass = TestPass(TestKnowing(test, testProgram, testReadsStep, stored, window, KeptSlots::State::kHold));
    return true;
  }
  const MachineNumber& l = knownLeft ? stored : limit.value.number;
  const MachineNumber& r = knownLeft ? limit.value.number : stored;
  bool truth = false;
  if (l.kind == __xnIntNumber && r.kind == __xnIntNumber) [[likely]] {
    switch (comparison.row->plain) {
      case kOperatorLess: truth = ComparisonHolds<kOperatorLess>(l.integer, r.integer); break;
      case kOperatorLessOrEqual: truth = ComparisonHolds<kOperatorLessOrEqual>(l.integer, r.integer); break;
      case kOperatorGreater: truth = ComparisonHolds<kOperatorGreater>(l.integer, r.integer); break;
      default: truth = ComparisonHolds<kOperatorGreaterOrEqual>(l.integer, r.integer); break;
    }
  } else {
    MachineNumber holds;
    if (!OperateNumbers(*comparison.row, l, r, holds)) [[unlikely]] {
      pass = TestPass(TestKnowing(test, testProgram, testReadsStep, stored, window, KeptSlots::State::kHold));
      return true;
    }
    truth = MachineNumberIsTrue(holds);
  }
  ++tLoopListsRun;
  pass = truth ? ForPass::kHolds : ForPass::kEnds;
  return true;
}

}  // namespace

LoopRun RunStandingStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window) {
  // Written whole where the program runs.
  union Value {
    Value() {}
    MachineValue value;
  } value;
  const CompiledList* ran = nullptr;
  return RunLoopProgram<true>(statement, &program, ran, value.value, &window);
}

LoopRun RunLeanStatement(EquationItem& statement, const CompiledList& program, KeptWindow& window) {
  // Written whole where the program runs.
  union Value {
    Value() {}
    MachineValue value;
  } value;
  const CompiledList* ran = nullptr;
  return RunLoopProgram<true>(statement, &program, ran, value.value, &window, true);
}

namespace {

// A lean calling statement's operand that is a literal or a variable whose
// number is held beside its entry, its sign applied; false, nothing read,
// where it is not.
[[gnu::always_inline]] inline bool LeanOperand(const EquationItem& expression, const CompiledOperand& operand,
                                               MachineNumber& number, int32_t& tokenPosition) {
  if (operand.kind == OperandForm::kMachineLiteral) {
    number = operand.literal;
    tokenPosition = operand.literalToken;
  } else if (!PeekHeldSlotNumber(expression, operand, number, tokenPosition)) {
    return false;
  }
  if (operand.negate) number.Negate();
  return true;
}

// The run of a lean calling statement (CarriedProgram::leanCall): its
// other operand and the call's arguments read from the numbers held beside
// their variables, the call made, the returned number combined and stored.
// False, nothing changed and nothing called, where a number is not held;
// true once the call is made, the statement done or gone on in place
// (`slow`) from where it could not go on, as its program's run goes on.
[[gnu::noinline]] bool RunLeanCall(EquationItem& statement, const CompiledList& program, SlowValue& slow) {
  const CompiledList::MachineStep& first = program.machine.front();
  const bool copy = program.machine.size() == 1;
  const int callAt =
      copy || program.operands[static_cast<size_t>(first.right)].kind == OperandForm::kCall ? first.right : first.left;
  const bool callRight = callAt == first.right;
  const CompiledOperand& call = program.operands[static_cast<size_t>(callAt)];
  MachineValue other;
  if (!copy) {
    const CompiledOperand& operand = program.operands[static_cast<size_t>(callRight ? first.left : first.right)];
    if (!LeanOperand(statement, operand, other.number, other.tokenPosition)) return false;
    other.name = operand.kind == OperandForm::kVariable ? operand.name : nullptr;
  }
  const CompiledOperand* const arguments = call.arguments->operands.data();
  const size_t count = call.arguments->operands.size();
  // Only the arguments' own slots are written, each whole by its read.
  alignas(MachineArgumentValue) unsigned char slots[kMostMachineArguments * sizeof(MachineArgumentValue)];
  MachineArgumentValue* const numbers = std::launder(reinterpret_cast<MachineArgumentValue*>(slots));
  for (size_t i = 0; i < count; ++i) {
    if (!LeanOperand(statement, arguments[i].subList->operands.front(), numbers[i].number,
                     numbers[i].tokenPosition)) {
      return false;
    }
  }
  FunctionCaller* caller = FunctionCallerInstance();
  if (caller == nullptr) return false;
  EquationElement& element = *(*program.list->items)[static_cast<size_t>(callAt)];
  HeldResult held;
  std::unique_ptr<VariableItem> item;
  const bool isHeld =
      caller->CallUserNumbers(statement, element, call.arguments,
                              std::span<const MachineArgumentValue>(numbers, count), call.builtinNames,
                              held, item);
  if (isHeld) [[likely]] {
    MachineNumber value = held.number;
    if (element.negate != 0) value.Negate();
    const CompiledOperand& target = program.operands[static_cast<size_t>(program.machine.back().left)];
    MachineNumber combined;
    // A value that carries a name goes the program's way; no store is
    // pending once the run is being stopped.
    if (copy ? held.name == nullptr && StorePendingSlotNumber(statement, target, value, held.tokenPosition)
             : OperateNumbers(*first.row, callRight ? other.number : value, callRight ? value : other.number,
                              combined) &&
                   StorePendingSlotNumber(statement, target, combined, 0)) [[likely]] {
      ++tListsRun;
      return true;
    }
  }
  MachineRun<true, false> run(statement, program, &slow);
  MachineValue out;
  if (run.GoOnAfterCall(callAt, copy || !callRight ? nullptr : &other, isHeld, held, item, out) || slow.value) {
    ++tListsRun;
  }
  return true;
}

}  // namespace

LoopRun RunStandingCallingStatement(EquationItem& statement, const CompiledList& program, bool lean) {
  if (!program.appendsText) {
    MachineValue value;
    SlowValue slow;
    slow.use = ValueUse::kDropped;
    try {
      if (lean && RunLeanCall(statement, program, slow)) return LoopRun::kRan;
      // Ran, went on in place or stopped: the statement is done.
      if (RunCalling(statement, program, value, slow) || slow.value || slow.stopped) return LoopRun::kRan;
    } catch (...) {
      AnswerEvaluationException();
      return LoopRun::kFailed;
    }
  }
  // Given back before any call, nothing changed; or a text to append.
  return LoopRun::kCalling;
}

namespace {

// The value of a `return` that ran to a machine number, held; an empty
// record once the run is stopped.
[[gnu::always_inline]] inline bool HoldReturned(const MachineValue& out, HeldResult& held,
                                                std::unique_ptr<XVariable>& result) {
  if (RunStopRequested()) {
    result = std::make_unique<XVariable>();
    return true;
  }
  held.set = true;
  held.number = out.number;
  held.tokenPosition = out.tokenPosition;
  // A variable's name lives with its function, which may go first.
  held.name = out.name != nullptr ? &InternedName(*out.name) : nullptr;
  return true;
}

// StandingReturnValue of a program that calls user functions.
bool CallingReturnValue(EquationItem& value, const CompiledList& program, HeldResult& held,
                        std::unique_ptr<XVariable>& result) {
  MachineValue out;
  SlowValue slow;
  try {
    if (RunCalling(value, program, out, slow)) return HoldReturned(out, held, result);
  } catch (...) {
    AnswerEvaluationException();
    result = std::make_unique<XVariable>();
    return true;
  }
  // Given back before any call: nothing changed.
  if (!slow.value && !slow.stopped) return false;
  if (slow.value && slow.value->held) {
    return HoldReturned(MachineValue{slow.value->number, slow.value->name, slow.value->tokenPosition}, held,
                        result);
  }
  // Stopped, or a value that is no machine number: its record.
  result = std::make_unique<XVariable>();
  if (slow.value) {
    const std::unique_ptr<VariableItem> item = slow.value->TakeItem();
    if (item != nullptr && item->value != nullptr) *result = *item->value;
  }
  return true;
}

}  // namespace

bool StandingReturnValue(EquationItem& value, const CompiledList& program, HeldResult& held,
                         std::unique_ptr<XVariable>& result, bool framed) {
  if (program.machineCalls) return CallingReturnValue(value, program, held, result);
  MachineValue out;
  if (framed && FramedRun(value, program, out)) {
    ++tLoopListsRun;
    return HoldReturned(out, held, result);
  }
  const CompiledList* ran = nullptr;
  LoopRun run = LoopRun::kFailed;
  {
    KeptWindow window;
    run = RunLoopProgram<true>(value, &program, ran, out, &window);
  }
  switch (run) {
    case LoopRun::kRan:
      return HoldReturned(out, held, result);
    case LoopRun::kFailed:
      result = std::make_unique<XVariable>();
      return true;
    default:
      return false;
  }
}

LoopRun StandingConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window) {
  const CompiledList* ran = nullptr;
  return LoopConditionHere<true>(condition, &program, ran, &window);
}

LoopRun LeanConditionHolds(EquationItem& condition, const CompiledList& program, KeptWindow& window, bool framed) {
  if (framed) {
    // Written whole where the program runs.
    union Value {
      Value() {}
      MachineValue value;
    } value;
    if (FramedRun(condition, program, window, value.value)) {
      ++tLoopListsRun;
      return MachineNumberIsTrue(value.value.number) ? LoopRun::kHolds : LoopRun::kRan;
    }
  }
  const CompiledList* ran = nullptr;
  return LoopConditionHere<true>(condition, &program, ran, &window, true);
}

ForPass StandingStepThenTest(EquationItem& step, const CompiledList& stepProgram, EquationItem& test,
                             const CompiledList& testProgram, int testReadsStep, KeptWindow& window, bool leanStep,
                             bool leanTest) {
  return StepThenTest(step, stepProgram, test, testProgram, testReadsStep, window, leanStep, leanTest);
}

ForPass CountingStepThenTest(EquationItem& step, const CompiledList& stepProgram, EquationItem& test,
                             const CompiledList& testProgram, int testReadsStep, KeptWindow& window) {
  ForPass pass = ForPass::kEnds;
  if (window.IsOpen() && CountingPass(step, stepProgram, test, testProgram, testReadsStep, window, pass)) [[likely]] {
    return pass;
  }
  return StepThenTest(step, stepProgram, test, testProgram, testReadsStep, window, true, true);
}

}  // namespace orbenta
