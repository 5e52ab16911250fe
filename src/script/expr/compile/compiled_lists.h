#pragma once

// The compiled form of an expression, internal to the expression engine.
//
// Every element list of an expression (its top level, the contents of its
// blocks, the arguments of its calls) is reduced by applying its operators
// in a fixed order. The compiled form of a list keeps what that reduction
// would otherwise find out again at every evaluation:
// - the order of its operators (the higher priority first, equal ones from
//   left to right);
// - what each operand is: a literal whose value is a machine number (held
//   as one), a variable known by the id of its name (name_ids.h), a block
//   with the compiled list it evaluates, and the sign prefixes it carries;
// - the facts that decide whether the list can be computed at all: which
//   of them the tree fixes (literals, calls, assignments) and which names
//   decide the others (a known variable, a variable holding a formula).
//
// A frozen expression (a statement of a parsed script, whose tree stays as
// it is) is compiled once, at its first evaluation, and keeps its compiled
// form until it is given another tree. Any other expression is compiled for
// one evaluation. The compiled form is only read while it is used, so
// several threads and nested evaluations share it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

namespace orbenta {

class EquationItem;
struct MachineBuiltin;
struct OperatorRow;

enum class OperandForm : uint8_t {
  kOperator,        // an operator element
  kMissing,         // no element at the position: out of play from the start
  kMachineLiteral,  // a literal whose copy is just a machine number
  kLiteral,         // any other literal
  kVariable,        // a variable with a name
  kBlock,           // a block: the value of the list `sub`
  kEmptyBlock,      // a block that gives no value
  kCall,
  kIndexed,
  kOther,           // anything else: the general path
};

inline constexpr uint32_t kNoList = UINT32_MAX;
// A list longer than this runs its machine program on the slow path alone.
inline constexpr size_t kMostMachinePositions = 16;
// A call of a user function with more arguments is left to the reduction.
inline constexpr size_t kMostMachineArguments = 8;

// A name a list's facts depend on.
struct FactName {
  NameId id = kNoNameId;
  const std::string* text = nullptr;
  bool variable = false;  // met as a variable element (not only as an indexed name)
};

// What the index lists of an indexed name hold: whether their evaluation
// can change nothing (only literals, variables, operators that assign
// nothing and blocks of the same), and the variables, which must then hold
// machine numbers (one that holds a formula would be run).
struct CompiledList;
struct CompiledOperand;
struct IndexFacts {
  bool quiet = true;
  std::vector<FactName> variables;
  // The lists of the index blocks in order, and their compiled forms; null
  // for a block without a list (its index is 0).
  std::vector<const EquationElementList*> indexLists;
  std::vector<const CompiledList*> lists;
  // Every list has a machine program that changes nothing and fetches every
  // one of the variables: a run of the programs to their ends finds them all
  // holding machine numbers, so they need no look of their own before it. (A
  // group's block gives its first item's value: the other items' variables
  // are not fetched.)
  bool fetchedByPrograms = false;
  // The one index's operand where it is a lone literal or variable
  // (LoneIndexOperand); null for any other index.
  const CompiledOperand* lone = nullptr;
};

// Where a variable operand's last lookup found its variable: the table of
// the lookup order that held it, its place in the lookup order
// (variable_lookup.cpp) and the entry's position there, for the scope and
// the function it was looked up from: another scope of the same function (a
// frame of another call) has its own tables at the same places, with the
// names where the function's have them (FunctionScope::Function()). It
// holds while no table changed which names stand where since
// (VariableTable::Layout()): a table that goes away or is emptied counts
// such a change, so the table kept is still there. Kept by the thread that
// runs the operand: the script's statements run on the run thread, and
// another thread runs copies with forms of their own (function_copies.h).
// A copy keeps nothing.
class VariableTable;

// Whether every variable of a list stands where its slot keeps it for one
// scope: noted after a run of the list's program found each slot kept for
// the scope itself (VariableSlot::KeptFor) and the list's operands are
// literals and variables only. It holds while no table changed which names
// stand where and none of the slots was kept anew since (a run from another
// scope of the same function may keep them for that scope, which forgets
// the note): a run of the program then takes each variable at its table and
// position without looking at its slot. Only the thread that owns the
// variable tables notes it and reads it (frame_owner.h); a copy notes
// nothing.
class KeptSlots {
 public:
  KeptSlots() = default;
  KeptSlots(const KeptSlots&) noexcept {}
  KeptSlots& operator=(const KeptSlots&) noexcept {
    Forget();
    return *this;
  }

  enum class State : uint8_t { kUnknown, kHold, kNot };
  // Whether every slot holds for the scope while the layout is `layout`
  // (kHold); else kNot: not, or not known yet, or kUnknown: to be noted
  // after the run (Look). A list is noted at its second run from one scope
  // under one layout (a statement run once per call of a function that
  // makes its locals would note at each run), and for the first scope
  // noted only (the frames of a recursive function's depths in turn would
  // note at each run).
  [[gnu::always_inline]] bool Holds(const void* scope, uint64_t layout) const noexcept {
    return noted_.load(std::memory_order_relaxed) == layout && scope_.load(std::memory_order_relaxed) == scope;
  }
  // For a list that does not hold so and does not rest: kNot or kUnknown.
  // A list that keeps meeting another layout or scope (a statement of a
  // function run once per call, or from the frames of a recursion's depths)
  // rests for its next kRestingRuns runs, as does a list noted never to hold.
  // Whether the list rests: counted down.
  [[gnu::always_inline]] bool Rests() const noexcept {
    const uint32_t resting = resting_.load(std::memory_order_relaxed);
    if (resting == 0) return false;
    resting_.store(resting - 1, std::memory_order_relaxed);
    return true;
  }
  State Look(const void* scope, uint64_t layout) const noexcept {
    const uint64_t noted = noted_.load(std::memory_order_relaxed);
    if (noted == kNever) {
      resting_.store(kRestingRuns, std::memory_order_relaxed);
      return State::kNot;
    }
    const bool sameScope = scope_.load(std::memory_order_relaxed) == scope;
    if (sameScope && noted == (layout | kNotHeld)) return State::kNot;
    if (sameScope && noted == (layout | kSeen)) return State::kUnknown;
    // Seen under another layout or from another scope since: a list that
    // runs in a loop meets one layout from one scope again at once.
    if (noted != 0) resting_.store(kRestingRuns, std::memory_order_relaxed);
    // Noted for another scope: kept for it.
    if (noted != 0 && (noted & kSeen) == 0 && !sameScope) return State::kNot;
    scope_.store(scope, std::memory_order_relaxed);
    noted_.store(layout | kSeen, std::memory_order_relaxed);
    return State::kNot;
  }
  // Notes whether every slot holds for the scope while the layout is
  // `layout`.
  void Note(uint64_t layout, const void* scope, bool hold) const noexcept {
    scope_.store(scope, std::memory_order_relaxed);
    noted_.store(layout | (hold ? 0 : kNotHeld), std::memory_order_relaxed);
  }
  // Notes that the list has operands other than literals and variables:
  // its slots never hold so.
  void NoteNever() const noexcept { noted_.store(kNever, std::memory_order_relaxed); }
  // A slot of the list was kept anew.
  void Forget() const noexcept { noted_.store(0, std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kRestingRuns = 64;
  // The layout's count stays far below these bits.
  static constexpr uint64_t kNotHeld = uint64_t{1} << 63;
  static constexpr uint64_t kSeen = uint64_t{1} << 62;  // run once from the scope, not noted
  static constexpr uint64_t kNever = kNotHeld;  // noted never to hold (under no layout)

  // The layout noted; 0 while nothing is noted (the layout starts at 1);
  // with kNotHeld where the slots do not hold, kSeen where the list ran
  // once under the layout.
  mutable std::atomic<uint64_t> noted_{0};
  mutable std::atomic<const void*> scope_{nullptr};
  mutable std::atomic<uint32_t> resting_{0};  // runs not to look at
};

// A mark the body compiler leaves on a list of a function's body
// (CompiledList::readsFrame), read by the list's runs; a copy of the list
// starts without it.
class ListMark {
 public:
  ListMark() = default;
  ListMark(const ListMark&) noexcept {}
  ListMark& operator=(const ListMark&) noexcept {
    set_.store(false, std::memory_order_relaxed);
    return *this;
  }
  [[gnu::always_inline]] bool IsSet() const noexcept { return set_.load(std::memory_order_relaxed); }
  void Set() const noexcept { set_.store(true, std::memory_order_relaxed); }

 private:
  mutable std::atomic<bool> set_{false};
};

class VariableSlot {
 public:
  VariableSlot() = default;
  VariableSlot(const VariableSlot&) noexcept {}
  VariableSlot& operator=(const VariableSlot&) noexcept {
    layout_.store(0, std::memory_order_relaxed);
    list_.store(nullptr, std::memory_order_relaxed);
    return *this;
  }

  // The table kept for the scope while the layout is `layout`, and the
  // position; null where none is kept. For another scope, `other(function,
  // place, table)` gives the table of that scope at the place kept (null
  // where the scope is not of that function): `function`, `place` and
  // `table` are what was kept.
  template <class Other>
  [[gnu::always_inline]] VariableTable* Find(uint64_t layout, const void* scope, size_t& position,
                                             Other other) const noexcept {
    if (layout_.load(std::memory_order_relaxed) != layout) return nullptr;
    VariableTable* table = table_.load(std::memory_order_relaxed);
    if (scope_.load(std::memory_order_relaxed) != scope) [[unlikely]] {
      table = other(function_.load(std::memory_order_relaxed), place_.load(std::memory_order_relaxed), table);
      if (table == nullptr) return nullptr;
    }
    position = position_.load(std::memory_order_relaxed);
    return table;
  }
  // Whether the slot keeps its variable for the scope itself (not through
  // another scope of its function) while the layout is `layout`.
  bool KeptFor(uint64_t layout, const void* scope) const noexcept {
    return layout_.load(std::memory_order_relaxed) == layout && scope_.load(std::memory_order_relaxed) == scope &&
           table_.load(std::memory_order_relaxed) != nullptr;
  }
  // Whether the slot keeps its variable for any scope while the layout is
  // `layout`.
  bool KeptUnder(uint64_t layout) const noexcept {
    return layout_.load(std::memory_order_relaxed) == layout && table_.load(std::memory_order_relaxed) != nullptr;
  }
  // The table and position kept, for a caller that knows them to hold
  // (KeptSlots).
  [[gnu::always_inline]] VariableTable* Table() const noexcept { return table_.load(std::memory_order_relaxed); }
  [[gnu::always_inline]] size_t Position() const noexcept { return position_.load(std::memory_order_relaxed); }
  // Keeps where the variable was found from the scope of the function while
  // the layout was `layout` (read before the lookup); the note of the list
  // the slot belongs to is forgotten.
  void Keep(uint64_t layout, const void* scope, const void* function, VariableTable* table, uint32_t place,
            size_t position) const noexcept {
    if (const KeptSlots* list = list_.load(std::memory_order_relaxed)) list->Forget();
    scope_.store(scope, std::memory_order_relaxed);
    function_.store(function, std::memory_order_relaxed);
    table_.store(table, std::memory_order_relaxed);
    place_.store(place, std::memory_order_relaxed);
    position_.store(position, std::memory_order_relaxed);
    layout_.store(layout, std::memory_order_relaxed);
  }
  // The note of the list the slot belongs to, which Keep forgets.
  void BelongTo(const KeptSlots& list) const noexcept { list_.store(&list, std::memory_order_relaxed); }

 private:
  mutable std::atomic<uint64_t> layout_{0};  // 0 while nothing is kept (the count starts at 1)
  mutable std::atomic<const void*> scope_{nullptr};
  mutable std::atomic<const void*> function_{nullptr};
  mutable std::atomic<VariableTable*> table_{nullptr};
  mutable std::atomic<uint32_t> place_{0};
  mutable std::atomic<size_t> position_{0};
  mutable std::atomic<const KeptSlots*> list_{nullptr};
};

// The facts of an indexed name's index lists, at any depth of their blocks.
std::unique_ptr<IndexFacts> FactsOfIndexes(const ElementSequence& indexes);

struct CompiledOperand {
  OperandForm kind = OperandForm::kOther;
  // The operand's negate mark and the prefix codes written before it are
  // signs only ("+" and "-"): `negate` is their parity.
  bool signsOnly = true;
  bool negate = false;
  bool prefixed = false;  // the operator element before it carries prefix codes
  // The list's machine program fetches it on its slow path only, through the
  // operator application.
  bool slowPath = false;
  NameId id = kNoNameId;  // a variable's or an indexed name's
  const std::string* name = nullptr;  // the text of that name, where it stays while the operand is read
  int32_t literalToken = 0;
  // A call's list of argument blocks, by its place while compiling.
  uint32_t argumentsPlace = kNoList;
  // The list whose value a block gives; the argument's list of a call that
  // has a machine path.
  const EquationElementList* sub = nullptr;
  const IndexFacts* indexFacts = nullptr;    // an indexed name's
  const CompiledList* subList = nullptr;     // the compiled form of `sub`
  // A call of one argument: the machine path of its name's built-in (see
  // FunctionCaller::MachineBuiltinOfCall); null for none.
  const MachineBuiltin* machineBuiltin = nullptr;
  // A call that may go to a user function (FunctionCaller::MayCallUser): a
  // machine program whose value is wanted whole makes it one of its steps.
  bool userCall = false;
  // The built-in names `userCall` was found under (FunctionCaller::BuiltinNamesMark).
  const void* builtinNames = nullptr;
  // A call of a user function that the list's machine program reaches
  // first, having fetched by then a machine number of every variable the
  // list names: the list can be computed whenever the call is made.
  bool computableAtCall = false;
  // The compiled form of a call's list of argument blocks: its operands'
  // `subList` are the forms the arguments are evaluated with.
  const CompiledList* arguments = nullptr;
  MachineNumber literal;
  // A variable's: where it was found last.
  VariableSlot slot;
};

struct CompiledList {
  const EquationElementList* list = nullptr;
  // The serial of the frozen expression's form that holds the list; 0 in a
  // form made for one evaluation.
  uint64_t serial = 0;
  // Static facts of the list and the lists of its calls and blocks.
  bool literals = false;
  bool calls = false;
  bool calcFunctions = false;
  bool assignment = false;
  int32_t callListSize = 0;
  bool formulaDefinition = false;  // &name = ...
  // The names of variables and indexed names of the list and of the lists of
  // its calls and blocks, each once.
  std::vector<FactName> names;
  std::vector<CompiledOperand> operands;  // one per position
  std::vector<uint32_t> order;            // operator positions in the order they apply
  std::vector<std::unique_ptr<IndexFacts>> indexFacts;  // of the indexed names at the positions
  // The list of a call's argument blocks: the user function the call
  // went to last (the dispatcher's, FunctionCaller::CallUserNumbers).
  CalleeMemo callee;

  // The machine program (machine_program.h): the steps of the reduction
  // when every operator applies (a list longer than kMostMachinePositions
  // runs every step on the slow path). Its operands are fetched as machine numbers (literals,
  // variables, blocks and array elements whose lists change nothing, calls
  // of built-ins on their machine paths and of user functions whose
  // arguments' lists change nothing), or on its slow path (`slowPath`: any
  // other literal, block, call or element, and operands under "!"); a step
  // the machine numbers never take is applied on the slow path too
  // (MachineStep::row). A list with a call of a user function changes
  // something.
  struct MachineStep {
    uint32_t position = 0;  // the operator's
    int16_t code = 0;
    bool postfix = false;   // ++ or -- after its operand
    // The code's row of the operator table; the row of no operation for a
    // step the slow path alone applies: an operator the machine numbers do
    // not compute (the comma, the codes without an operation), or a change
    // of a variable before the last step or of what is no plain variable.
    const OperatorRow* row = nullptr;
    int32_t left = -1;      // the operands it takes; -1 for none
    int32_t right = -1;
  };
  // The programs most statements and conditions of loops are, which the
  // run takes as one step each (the same calls in the same order).
  enum class Shape : uint8_t {
    kGeneral,
    kStep,       // x++, ++x, x--, --x
    kCompound,   // x += a and the other compound assignments
    kCopy,       // x = a into a variable or an element
    kOperation,  // a op b, two operands fetched, a value or a truth
    kStore,      // x = a op b into a variable or an element
    // a op b op c ...: operations each of which but the first takes the
    // value of the one before and one operand fetched
    kChain,
    kChainStore,  // x = a op b op c ...
  };
  bool machineSuits = false;
  // The list is no expression, found as its program is planned: an operator
  // without a code or without the operands it takes, or operands without an
  // operator between them. Its evaluation is a syntax error and changes
  // nothing.
  bool illFormed = false;
  // A statement of the form `t = t + "text"`, written without signs: where t
  // holds a text, the text is appended where it stands, not run by the program.
  bool appendsText = false;
  bool machinePure = false;  // suits, and changes no variable
  // Suits, and runs only where its caller takes a value of any kind: it
  // calls user functions, or built-ins without a machine path (fetched on
  // its slow path, machine_program.h).
  bool machineCalls = false;
  Shape machineShape = Shape::kGeneral;
  int32_t machineResult = -1;  // the position whose value the list gives
  std::vector<MachineStep> machine;
  // Whether the variables stand where their slots keep them.
  KeptSlots keptSlots;
  // A call's argument in a function's body whose program is a lean
  // operation or chain that only reads the function's locals and
  // parameters: its run takes them from the frame of the function's running
  // depth where it may.
  ListMark readsFrame;
};

// The one index of an indexed name whose index is a lone literal or
// variable (a[3], a[i]) that its program fetches (IndexFacts::fetchedByPrograms):
// its operand; null for any other index.
inline const CompiledOperand* LoneIndexOperand(const IndexFacts& facts) {
  if (facts.lists.size() != 1 || !facts.fetchedByPrograms || facts.lists.front() == nullptr) return nullptr;
  const CompiledList& index = *facts.lists.front();
  if (index.operands.size() != 1) return nullptr;
  const CompiledOperand& lone = index.operands.front();
  return lone.kind == OperandForm::kMachineLiteral || lone.kind == OperandForm::kVariable ? &lone : nullptr;
}

// The list whose value a block gives: a parsed group holds one block per
// comma-separated item and gives the value of the first ((a, b) gives a's);
// a block the formula algebra built holds the elements of a formula,
// evaluated whole. Null for a block without a list to evaluate.
const EquationElementList* BlockValueList(const EquationElement& element);

class ElementStore;

// The machine program of a frozen statement's list made from its packed
// block (ElementStore::ReadFlat) without building the tree: for a flat list
// of two or more elements, literals holding machine numbers, variables and
// operators, the operands and steps CompiledExpression makes of that list.
// Made on the stack where the statement runs; nothing is allocated. Its run
// reads it as it reads a CompiledList (machine_program.h): the operands by
// position, the steps and the position whose value the list gives.
class StraightProgram {
 public:
  StraightProgram() {}
  StraightProgram(const StraightProgram&) = delete;
  StraightProgram& operator=(const StraightProgram&) = delete;

  // False where the block holds no such list or the list has no machine
  // program: the list is then evaluated from its tree.
  bool Read(const ElementStore& elements);

  // Set by Read, into the program's own room.
  std::span<const CompiledOperand> operands;
  std::span<const CompiledList::MachineStep> machine;
  int32_t machineResult = -1;

 private:
  // Only the operands and steps of the list read are made.
  alignas(CompiledOperand) unsigned char operands_[kMostMachinePositions * sizeof(CompiledOperand)];
  alignas(CompiledList::MachineStep) unsigned char steps_[kMostMachinePositions * sizeof(CompiledList::MachineStep)];
};

// Thrown out of a compile that looks at the stop (CompileStops::kLook)
// when the run is to stop; the form is not made.
struct CompileStopped {};

// Whether a compile looks at the stop as it goes: a list of a hundred
// thousand elements takes tens of milliseconds.
enum class CompileStops : uint8_t { kNo, kLook };

// The compiled form of an expression's tree; a frozen expression keeps its
// own, attached to it (Compiled, FormForEvaluation).
class CompiledExpression final : public AttachedForm {
 public:
  // Compiles every list of the expression's tree.
  explicit CompiledExpression(const EquationItem& expression, CompileStops stops = CompileStops::kNo);
  // Compiles one list and the lists below it, for one evaluation.
  explicit CompiledExpression(const EquationElementList& list, CompileStops stops = CompileStops::kNo);

  // The compiled form of a list of the tree; null for a list it does not hold.
  const CompiledList* Of(const EquationElementList& list) const {
    const uint32_t index = list.compiledIndex.load(std::memory_order_relaxed);
    if (index < lists_.size() && lists_[index].list == &list) return &lists_[index];
    return Search(list);
  }
  const CompiledList& At(uint32_t index) const { return lists_[index]; }
  const CompiledList* Root() const { return lists_.empty() ? nullptr : &lists_.front(); }
  // The root's form when the expression's whole tree is a machine program of
  // more than one element (what an evaluation of the whole expression runs
  // first); null for any other tree. Set when the form is made: it stands
  // as long as the form does.
  const CompiledList* WholeProgram() const { return wholeProgram_ ? &lists_.front() : nullptr; }
  // Marks every list of the tree with the place of its form, so that Of
  // finds it at once: only for the form of a frozen expression, whose tree
  // belongs to it alone.
  void MarkLists();
  // The operand of the machine literal at `position` of `list`; null for
  // anything else. Only for a form whose tree its owner alone evaluates: the
  // owner that changes the literal's number sets the operand's to match.
  CompiledOperand* MachineLiteralAt(const EquationElementList& list, size_t position);

 private:
  uint32_t Compile(const EquationElementList& list, CompileStops stops);
  const CompiledList* Search(const EquationElementList& list) const;
  // Fills the list's machine program, its blocks' and index lists' made.
  static void PlanMachine(CompiledList& compiled, CompileStops stops);

  std::vector<CompiledList> lists_;
  bool wholeProgram_ = false;
  // The place of each list, for a form of many lists made for one evaluation.
  std::unordered_map<const EquationElementList*, uint32_t> places_;
};

// The compiled form of a frozen expression, made at its first use. Giving
// the expression another tree (assignment, a parse, a simplification, the
// formula algebra in place) unfreezes it and drops the form.
// With CompileStops::kLook a stop throws CompileStopped and attaches nothing.
const CompiledExpression& Compiled(EquationItem& expression, CompileStops stops = CompileStops::kNo);
// The compiled form an evaluation of the whole frozen expression keeps
// using: made at its second evaluation, so that a statement run once (a
// long script's straight lines) keeps none and its one evaluation uses a
// form made for it. Null before, and for an expression that is not
// frozen. Each call counts one evaluation.
const CompiledExpression* FormForEvaluation(EquationItem& expression, CompileStops stops = CompileStops::kNo);
// The expression's compiled form when it is made; null before.
inline const CompiledExpression* CompiledForm(const EquationItem& expression) {
  return static_cast<const CompiledExpression*>(expression.Attached());
}

// Lends a form to the evaluations on this thread while it lives: the lists
// of its tree are evaluated with it, as with the form of an evaluation under
// way (a form made once for many evaluations of one tree).
class LentForm {
 public:
  explicit LentForm(const CompiledExpression& form);
  ~LentForm();
  LentForm(const LentForm&) = delete;
  LentForm& operator=(const LentForm&) = delete;

 private:
  const CompiledExpression* previous_ = nullptr;
};

// The compiled form an evaluation of a list uses: the frozen expression's
// own, made at its first use, when the list belongs to it; else the form of
// an evaluation under way on this thread that holds the list (a block of a
// formula being evaluated); else a form made for this evaluation, which the
// evaluations of the lists below it then use. A stop while a form is made
// throws CompileStopped.
class ListForm {
 public:
  ListForm(EquationItem& expression, const EquationElementList& list);
  ~ListForm();
  ListForm(const ListForm&) = delete;
  ListForm& operator=(const ListForm&) = delete;

  const CompiledList& operator*() const { return *list_; }
  const CompiledList* operator->() const { return list_; }

 private:
  std::unique_ptr<CompiledExpression> made_;
  const CompiledExpression* previous_ = nullptr;
  const CompiledList* list_ = nullptr;
};

}  // namespace orbenta
