#include "script/expr/compile/compiled_lists.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "runtime/run_control.h"
#include "runtime/slot_buffer.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/element_store.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// Unary operators bind tighter than every binary one: "!a + b" is (!a) + b,
// as "c + !a" is, and x++ ^ 2 increments x first.
constexpr int kUnaryPriority = 256;

bool IsUnary(int32_t code) {
  return code == kOperatorNot || code == kOperatorIncrement || code == kOperatorDecrement;
}

// The name a call goes by: its own, else its argument list's.
std::string_view CallName(const EquationElement& element) {
  if (!element.name.empty() || !element.items) return element.name;
  return element.items->name;
}

// The name a call element goes to the function caller with.
std::string_view CalledName(const EquationElement& element) {
  return element.items ? std::string_view(element.items->name) : std::string_view(element.name);
}

// A literal whose copy is just its number.
bool MachineLiteral(const EquationElement& element, CompiledOperand& out) {
  return LiteralMachineNumber(element.value, out.literal, out.literalToken);
}

// A form made for one evaluation with more lists than this finds them by a map.
constexpr size_t kSearchedLists = 8;


bool IsStepCode(int32_t code) { return code == kOperatorIncrement || code == kOperatorDecrement; }

bool ChangesVariable(int32_t code) {
  const OperatorFamily family = OperatorRowOf(code).family;
  return family == OperatorFamily::kAssign || family == OperatorFamily::kStep || family == OperatorFamily::kCompound;
}

// The operator codes the machine program computes.
bool MachineCode(int32_t code) {
  const OperatorRow& row = OperatorRowOf(code);
  switch (row.family) {
    case OperatorFamily::kAssign:
    case OperatorFamily::kStep:
    case OperatorFamily::kNot:
    case OperatorFamily::kTruth:
      return true;
    case OperatorFamily::kValue:
      return row.machine != nullptr;
    case OperatorFamily::kCompound:
      return OperatorRowOf(row.plain).machine != nullptr;
    default:
      return false;
  }
}

// An operand whose value the machine program fetches: a literal or a
// variable with sign prefixes only, a block or an array element of a list
// that changes nothing, a call of a built-in's machine path whose argument
// is such a list.
bool MachineOperand(const CompiledOperand& operand) {
  if (!operand.signsOnly) return false;
  switch (operand.kind) {
    case OperandForm::kMachineLiteral:
    case OperandForm::kVariable:
      return true;
    case OperandForm::kBlock:
      return operand.subList != nullptr && operand.subList->machinePure;
    case OperandForm::kCall:
      if (operand.userCall) {
        // Every argument a list that changes nothing.
        if (operand.arguments == nullptr || operand.arguments->operands.size() > kMostMachineArguments) return false;
        return std::all_of(operand.arguments->operands.begin(), operand.arguments->operands.end(),
                           [](const CompiledOperand& argument) {
                             return argument.kind == OperandForm::kBlock && argument.subList != nullptr &&
                                    argument.subList->machinePure;
                           });
      }
      return operand.machineBuiltin != nullptr && operand.subList != nullptr && operand.subList->machinePure;
    case OperandForm::kIndexed:
      if (operand.indexFacts == nullptr || !operand.indexFacts->quiet) return false;
      for (const CompiledList* index : operand.indexFacts->lists) {
        if (index != nullptr && !index->machinePure) return false;
      }
      return true;
    default:
      return false;
  }
}

// An operand only the program's slow path fetches, through the operator
// application: a literal that is no machine number (a text, a long number),
// a block or a call whose lists the program cannot run as lists that change
// nothing, an array element whose indexes may change something, and any
// operand under a "!" prefix.
bool SlowOperand(const CompiledOperand& operand) {
  if (MachineOperand(operand)) return false;
  switch (operand.kind) {
    case OperandForm::kMachineLiteral:
    case OperandForm::kVariable:
    case OperandForm::kLiteral:
    case OperandForm::kBlock:
    case OperandForm::kCall:
    case OperandForm::kIndexed:
    case OperandForm::kEmptyBlock:
    case OperandForm::kOther:
      return true;
    default:
      return false;
  }
}

// A variable or an array element that a step changes: written without signs.

bool MachineTarget(const CompiledOperand& operand, bool element) {
  if (operand.negate || operand.prefixed) return false;
  if (operand.kind == OperandForm::kVariable) return true;
  return element && operand.kind == OperandForm::kIndexed && MachineOperand(operand);
}

// Adds to `ids` the variables that the machine program of a list that
// changes nothing fetches: every operand of such a program is fetched.
// False for a list without such a program or one that reads array elements.
bool CollectFetchedVariables(const CompiledList& compiled, std::vector<NameId>& ids) {
  if (!compiled.machinePure) return false;
  for (const CompiledOperand& operand : compiled.operands) {
    switch (operand.kind) {
      case OperandForm::kVariable:
        ids.push_back(operand.id);
        break;
      case OperandForm::kBlock:
        if (operand.subList == nullptr || !CollectFetchedVariables(*operand.subList, ids)) return false;
        break;
      case OperandForm::kMachineLiteral:
      case OperandForm::kOperator:
        break;
      default:
        return false;
    }
  }
  return true;
}

// Whether the index lists' programs fetch every variable the facts name.
bool ProgramsFetchAll(const IndexFacts& facts) {
  if (!facts.quiet) return false;
  std::vector<NameId> fetched;
  for (const CompiledList* index : facts.lists) {
    if (index != nullptr && !CollectFetchedVariables(*index, fetched)) return false;
  }
  return std::all_of(facts.variables.begin(), facts.variables.end(), [&](const FactName& variable) {
    return std::find(fetched.begin(), fetched.end(), variable.id) != fetched.end();
  });
}

// Marks the call of a user function that the machine program of a list
// reaches first (CompiledOperand::computableAtCall) where, once its
// arguments are fetched, the program has fetched every variable the list
// names: each then holds a machine number, so none holds a formula and the
// names decide nothing against the computation. The steps are followed as
// the program takes them; an operand whose fetch is not followed here ends
// the search.
void MarkComputableCall(CompiledList& compiled) {
  if (!compiled.machineCalls || compiled.machine.empty() || compiled.operands.size() > kMostMachinePositions) return;
  std::vector<NameId> fetched;
  uint32_t computed = 0;  // the positions that hold a step's value
  CompiledOperand* call = nullptr;
  // False where the search ends at the position.
  const auto fetch = [&](int32_t position) {
    if (position < 0 || (computed >> position & 1u) != 0) return true;
    CompiledOperand& operand = compiled.operands[static_cast<size_t>(position)];
    switch (operand.kind) {
      case OperandForm::kVariable:
        fetched.push_back(operand.id);
        return true;
      case OperandForm::kMachineLiteral:
        return true;
      case OperandForm::kBlock:
        return !operand.slowPath && operand.subList != nullptr && CollectFetchedVariables(*operand.subList, fetched);
      case OperandForm::kCall:
        if (operand.userCall && !operand.slowPath && operand.arguments != nullptr) call = &operand;
        return false;
      default:
        return false;
    }
  };
  for (const CompiledList::MachineStep& step : compiled.machine) {
    bool goesOn = false;
    switch (step.row->family) {
      case OperatorFamily::kValue:
      case OperatorFamily::kTruth:
      case OperatorFamily::kCompound:
        goesOn = fetch(step.left) && fetch(step.right);
        break;
      case OperatorFamily::kNot:
      case OperatorFamily::kAssign:
        goesOn = fetch(step.right);
        break;
      default:
        break;
    }
    if (!goesOn) break;
    computed |= 1u << static_cast<uint32_t>(step.left >= 0 ? step.left : step.right);
  }
  if (call == nullptr) return;
  for (const CompiledOperand& argument : call->arguments->operands) {
    if (argument.subList == nullptr || !CollectFetchedVariables(*argument.subList, fetched)) return;
  }
  bool variables = false;
  for (const FactName& name : compiled.names) {
    if (!name.variable) continue;
    if (name.id == kNoNameId || std::find(fetched.begin(), fetched.end(), name.id) == fetched.end()) return;
    variables = true;
  }
  // Without a variable the list's static facts decide, as IsComputable's do.
  call->computableAtCall = variables || compiled.literals ||
                           (compiled.assignment && compiled.callListSize == 0 && compiled.calls);
}

// How a nested list's facts reach its parent's.
enum class Nesting : uint8_t { kNone, kCallOfOne, kCall, kBlock };

}  // namespace

CompiledExpression::CompiledExpression(const EquationItem& expression, CompileStops stops) {
  if (!expression.elements) return;
  const EquationElementList* list =
      stops == CompileStops::kLook ? expression.elements.GetUnlessStopped() : expression.elements.get();
  if (list == nullptr) throw CompileStopped();
  Compile(*list, stops);
  if (lists_.empty()) return;
  const CompiledList& root = lists_.front();
  wholeProgram_ = root.machineSuits && root.list->items && root.list->items->size() >= 2;
}

CompiledExpression::CompiledExpression(const EquationElementList& list, CompileStops stops) {
  Compile(list, stops);
  // A form made for one evaluation does not mark the lists it holds (another
  // thread may be evaluating them): a long one keeps their places here.
  if (lists_.size() > kSearchedLists) {
    places_.reserve(lists_.size());
    for (size_t i = 0; i < lists_.size(); ++i) places_.try_emplace(lists_[i].list, static_cast<uint32_t>(i));
  }
}

namespace {

// An operator element without a code.
constexpr int32_t kNoCode = INT32_MIN;

// A compile that looks at the stop does so every this many elements or steps.
constexpr size_t kStopLookElements = 4096;

// Throws CompileStopped when `stops` asks for a look, the `count`th element
// is due one and the run is to stop.
inline void LookAtStop(CompileStops stops, size_t count) {
  if (stops == CompileStops::kLook && count % kStopLookElements == kStopLookElements - 1 && RunStopRequested()) {
    throw CompileStopped();
  }
}

// The reduction's steps when every operator applies, planned from the
// list's operands, the order of its operators and each operator's first
// code (by position; kNoCode for none): false where the list has no machine
// program. `steps` has room for one step a position.
struct PlannedSteps {
  CompiledList::MachineStep* steps = nullptr;
  size_t count = 0;
  int32_t result = -1;
  bool changes = false;  // the last step changes a variable
  bool slow = false;     // a step fetches an operand on the slow path only
  bool slowOnly = false;  // every step is applied on the slow path (a long list)
  // Refused as no expression: an operator without a code or without the
  // operands it takes, or operands without an operator between them.
  bool illFormed = false;
  CompileStops stops = CompileStops::kNo;
};

bool PlanSteps(std::span<const CompiledOperand> operands, std::span<const uint32_t> order, const int32_t* firstCodes,
               PlannedSteps& planned) {
  const size_t size = operands.size();
  SlotBuffer<uint8_t, kMostMachinePositions> computed(size);
  SlotBuffer<uint8_t, kMostMachinePositions> consumed(size);
  SlotBuffer<int, kMostMachinePositions> prev(size);
  SlotBuffer<int, kMostMachinePositions> next(size);
  for (size_t i = 0; i < size; ++i) {
    if (operands[i].kind == OperandForm::kMissing) return false;
    prev[i] = static_cast<int>(i) - 1;
    next[i] = i + 1 < size ? static_cast<int>(i + 1) : -1;
  }
  const auto illFormed = [&planned] {
    planned.illFormed = true;
    return false;
  };
  const auto consume = [&](int position) {
    const auto at = static_cast<size_t>(position);
    consumed[at] = true;
    if (prev[at] >= 0) next[static_cast<size_t>(prev[at])] = next[at];
    if (next[at] >= 0) prev[static_cast<size_t>(next[at])] = prev[at];
  };
  const auto operandAt = [&](int neighbour) {
    return neighbour >= 0 && operands[static_cast<size_t>(neighbour)].kind != OperandForm::kOperator ? neighbour : -1;
  };
  // An operand fetched by a step must be one the program fetches, or on
  // its slow path (a step that is no list's only one).
  const auto fetchable = [&](int position) {
    const CompiledOperand& operand = operands[static_cast<size_t>(position)];
    if (computed[static_cast<size_t>(position)] || MachineOperand(operand)) return true;
    if (!SlowOperand(operand) || order.empty()) return false;
    planned.slow = true;
    return true;
  };
  for (size_t step = 0; step < order.size(); ++step) {
    LookAtStop(planned.stops, step);
    const uint32_t position = order[step];
    const int32_t code = firstCodes[position];
    if (code < INT16_MIN || code > INT16_MAX) return illFormed();  // kNoCode among them
    CompiledList::MachineStep& made = *std::construct_at(&planned.steps[planned.count]);
    made.position = position;
    made.code = static_cast<int16_t>(code);
    made.row = &OperatorRowOf(code);
    int left = operandAt(prev[position]);
    int right = operandAt(next[position]);
    made.postfix = IsStepCode(code) && left >= 0;
    if (code == kOperatorNot || (IsStepCode(code) && !made.postfix)) left = -1;
    if (made.postfix) right = -1;
    const bool unary = code == kOperatorNot || IsStepCode(code);
    if (unary ? (left < 0 && right < 0) : (left < 0 || right < 0)) return illFormed();
    // A step the slow path alone applies, on whatever its operands are: the
    // steps before it only read.
    const auto slowStep = [&] {
      made.row = &OperatorRowOf(0);
      planned.slow = true;
    };
    if (planned.slowOnly || !MachineCode(code)) {
      slowStep();
    } else if (ChangesVariable(code)) {
      // Only the last step changes a variable on the machine path, one that
      // stands for itself.
      const int target = IsStepCode(code) ? (made.postfix ? left : right) : left;
      if (step + 1 != order.size() || computed[static_cast<size_t>(target)] ||
          !MachineTarget(operands[static_cast<size_t>(target)], code == kOperatorAssign) ||
          (!IsStepCode(code) && !fetchable(right))) {
        slowStep();
      } else {
        planned.changes = true;
      }
    } else {
      if (left >= 0 && !fetchable(left)) return false;
      if (right >= 0 && !fetchable(right)) return false;
    }
    made.left = left;
    made.right = right;
    ++planned.count;
    const int keeper = left >= 0 ? left : right;
    computed[static_cast<size_t>(keeper)] = true;
    if (left >= 0 && right >= 0) consume(right);
    consume(static_cast<int>(position));
  }
  int result = -1;
  for (size_t i = 0; i < size; ++i) {
    if (consumed[i] || operands[i].kind == OperandForm::kOperator) continue;
    if (result >= 0) return illFormed();  // operands without an operator between them
    result = static_cast<int>(i);
  }
  if (result < 0) return illFormed();
  if (!fetchable(result)) return false;
  planned.result = result;
  return true;
}

// The order in which an operator applies among the others of its list: the
// higher first, equal ones from left to right.
int OrderPriority(int32_t firstCode, uint8_t priority) {
  return IsUnary(firstCode) ? kUnaryPriority : priority;
}

// The signs an operand carries: its own negate mark and the prefix codes of
// the operator element before it.
void ApplySigns(CompiledOperand& operand, bool negate, bool afterOperator, std::span<const int32_t> prefixes) {
  operand.negate = negate;
  if (!afterOperator) return;
  operand.prefixed = !prefixes.empty();
  for (const int32_t code : prefixes) {
    if (code == kOperatorSubtract) {
      operand.negate = !operand.negate;
    } else if (code != kOperatorAdd) {
      operand.signsOnly = false;
    }
  }
}

// Whether the list reads `t = t + "text"`, each operator alone and no
// operand under a sign.
bool AppendsText(const CompiledList& compiled) {
  const ElementSequence& e = *compiled.list->items;
  const std::vector<CompiledOperand>& operands = compiled.operands;
  if (e.size() != 5 || operands[0].kind != OperandForm::kVariable || operands[2].kind != OperandForm::kVariable ||
      operands[0].id != operands[2].id || operands[4].kind != OperandForm::kLiteral) {
    return false;
  }
  const auto alone = [&e](size_t position, int32_t code) {
    return e[position]->codes.size() == 1 && e[position]->codes.front() == code;
  };
  const VariableItem* literal = e[4]->value.get();
  return e[1] && e[3] && alone(1, kOperatorAssign) && alone(3, kOperatorAdd) && e[0]->negate == 0 && e[2]->negate == 0 &&
         e[4]->negate == 0 && literal != nullptr && literal->kind == kItemValue && literal->value &&
         literal->value->kind == kValueText;
}

}  // namespace

namespace {

// The shape of a planned program of steps over its operands.
CompiledList::Shape ShapeOf(const CompiledList& compiled) {
  using Shape = CompiledList::Shape;
  const std::vector<CompiledList::MachineStep>& steps = compiled.machine;
  if (steps.empty() || compiled.machineCalls) return Shape::kGeneral;
  const CompiledList::MachineStep& first = steps.front();
  const OperatorFamily family = first.row->family;
  if (steps.size() == 1 && family == OperatorFamily::kStep) {
    return compiled.machineResult == (first.left >= 0 ? first.left : first.right) ? Shape::kStep : Shape::kGeneral;
  }
  if (steps.size() == 1 && family == OperatorFamily::kCompound) {
    return first.left >= 0 && first.right >= 0 && compiled.machineResult == first.left ? Shape::kCompound
                                                                                        : Shape::kGeneral;
  }
  const auto storable = [&compiled](int position) {
    const OperandForm kind = compiled.operands[static_cast<size_t>(position)].kind;
    return kind == OperandForm::kVariable || kind == OperandForm::kIndexed;
  };
  if (steps.size() == 1 && family == OperatorFamily::kAssign) {
    return first.left >= 0 && first.right >= 0 && compiled.machineResult == first.left && storable(first.left)
               ? Shape::kCopy
               : Shape::kGeneral;
  }
  // A chain of operations: each keeps its value at its left operand's
  // position, which the next one takes beside an operand of its own.
  const bool stored = steps.back().row->family == OperatorFamily::kAssign;
  const size_t operations = steps.size() - (stored ? 1 : 0);
  uint32_t computed = 0;
  int keeper = -1;
  for (size_t k = 0; k < operations; ++k) {
    const CompiledList::MachineStep& step = steps[k];
    const OperatorFamily stepFamily = step.row->family;
    if ((stepFamily != OperatorFamily::kValue && stepFamily != OperatorFamily::kTruth) || step.left < 0 ||
        step.right < 0) {
      return Shape::kGeneral;
    }
    const bool leftComputed = (computed >> step.left & 1u) != 0;
    const bool rightComputed = (computed >> step.right & 1u) != 0;
    if (k == 0 ? (leftComputed || rightComputed)
               : (leftComputed == rightComputed || (leftComputed ? step.left : step.right) != keeper)) {
      return Shape::kGeneral;
    }
    keeper = step.left;
    computed |= uint32_t{1} << keeper;
  }
  const bool chain = operations > 1;
  if (!stored) return compiled.machineResult != keeper ? Shape::kGeneral : chain ? Shape::kChain : Shape::kOperation;
  const CompiledList::MachineStep& store = steps.back();
  if (operations == 0 || store.left < 0 || store.right != keeper || compiled.machineResult != store.left ||
      !storable(store.left)) {
    return Shape::kGeneral;
  }
  return chain ? Shape::kChainStore : Shape::kStore;
}

}  // namespace

void CompiledExpression::PlanMachine(CompiledList& compiled, CompileStops stops) {
  compiled.machineSuits = false;
  compiled.machinePure = false;
  compiled.machineCalls = false;
  compiled.machineShape = CompiledList::Shape::kGeneral;
  compiled.appendsText = false;
  compiled.machine.clear();
  compiled.illFormed = false;
  const ElementSequence* elements = compiled.list->items.get();
  const size_t size = elements != nullptr ? elements->size() : 0;
  if (size == 0 || compiled.formulaDefinition) return;
  SlotBuffer<int32_t, kMostMachinePositions> firstCodes(size);
  for (const uint32_t position : compiled.order) {
    const ElementCodes& codes = (*elements)[position]->codes;
    firstCodes[position] = codes.empty() ? kNoCode : codes.front();
  }
  PlannedSteps planned;
  planned.slowOnly = size > kMostMachinePositions;
  planned.stops = stops;
  // A short list's steps are planned on the stack and copied; a long one's
  // in place.
  std::array<CompiledList::MachineStep, kMostMachinePositions> steps;
  if (planned.slowOnly) compiled.machine.resize(size);
  planned.steps = planned.slowOnly ? compiled.machine.data() : steps.data();
  if (!PlanSteps(compiled.operands, compiled.order, firstCodes.Items().data(), planned)) {
    compiled.machine.clear();
    // A lone element is its own value: an operator alone gives none.
    compiled.illFormed = planned.illFormed && size > 1;
    return;
  }
  if (planned.slowOnly) {
    compiled.machine.resize(planned.count);
    compiled.machine.shrink_to_fit();
  } else {
    compiled.machine.assign(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(planned.count));
  }
  compiled.machineResult = planned.result;
  compiled.machineSuits = true;
  compiled.machineCalls = planned.slow || std::any_of(compiled.operands.begin(), compiled.operands.end(),
                                                     [](const CompiledOperand& operand) { return operand.userCall; });
  compiled.machinePure = !planned.changes && !compiled.machineCalls;
  compiled.machineShape = ShapeOf(compiled);
  compiled.appendsText = AppendsText(compiled);
  if (planned.slow) {
    for (CompiledOperand& operand : compiled.operands) operand.slowPath = SlowOperand(operand);
  }
  MarkComputableCall(compiled);
}

bool StraightProgram::Read(const ElementStore& elements) {
  static_assert(std::is_trivially_destructible_v<CompiledOperand> &&
                std::is_trivially_destructible_v<CompiledList::MachineStep>);
  std::array<FlatElement, kMostMachinePositions> flat;
  const size_t size = elements.ReadFlat(flat);
  if (size < 2 || (flat[0].codeCount != 0 && flat[0].codes[0] == kOperatorBitAnd)) return false;
  // The operators by priority, equal ones in text order, as Compile orders them.
  std::array<uint32_t, kMostMachinePositions> order;
  std::array<int, kMostMachinePositions> priorities;
  std::array<int32_t, kMostMachinePositions> firstCodes;
  size_t operators = 0;
  CompiledOperand* const made = std::launder(reinterpret_cast<CompiledOperand*>(operands_));
  for (size_t p = 0; p < size; ++p) {
    const FlatElement& element = flat[p];
    CompiledOperand& operand = *std::construct_at(&made[p]);
    switch (element.kind) {
      case kElementOperator: {
        operand.kind = OperandForm::kOperator;
        const int32_t first = element.codeCount != 0 ? element.codes[0] : kNoCode;
        firstCodes[p] = first;
        const int priority = OrderPriority(first, first != kNoCode ? OperatorPriority(first) : 0);
        size_t at = operators++;
        for (; at > 0 && priorities[at - 1] < priority; --at) {
          order[at] = order[at - 1];
          priorities[at] = priorities[at - 1];
        }
        order[at] = static_cast<uint32_t>(p);
        priorities[at] = priority;
        continue;
      }
      case kElementLiteral:
        if (!element.hasNumber) return false;
        operand.kind = OperandForm::kMachineLiteral;
        operand.literal = element.number;
        operand.literalToken = element.tokenPosition;
        break;
      case kElementVariable:
        if (element.name == kNoNameId) return false;
        operand.kind = OperandForm::kVariable;
        operand.id = element.name;
        operand.name = &InternedNameOf(element.name);
        break;
      default:
        return false;
    }
    const FlatElement* before = p > 0 ? &flat[p - 1] : nullptr;
    const bool afterOperator = before != nullptr && before->kind == kElementOperator;
    ApplySigns(operand, element.negate != 0, afterOperator,
               afterOperator && before->codeCount > 1
                   ? std::span<const int32_t>(before->codes + 1, before->codeCount - 1u)
                   : std::span<const int32_t>());
  }
  PlannedSteps planned;
  planned.steps = std::launder(reinterpret_cast<CompiledList::MachineStep*>(steps_));
  // Its run reads literals and variables alone: no slow path.
  if (!PlanSteps(std::span<const CompiledOperand>(made, size), std::span<const uint32_t>(order.data(), operators),
                 firstCodes.data(), planned) ||
      planned.slow) {
    return false;
  }
  operands = std::span<const CompiledOperand>(made, size);
  machine = std::span<const CompiledList::MachineStep>(planned.steps, planned.count);
  machineResult = planned.result;
  return true;
}

const CompiledList* CompiledExpression::Search(const EquationElementList& list) const {
  if (!places_.empty()) {
    const auto found = places_.find(&list);
    return found != places_.end() ? &lists_[found->second] : nullptr;
  }
  for (const CompiledList& compiled : lists_) {
    if (compiled.list == &list) return &compiled;
  }
  return nullptr;
}

void CompiledExpression::MarkLists() {
  // A number no other form ever had: what is learned of a list between its
  // evaluations is kept under it.
  static std::atomic<uint64_t> lastSerial{0};
  const uint64_t serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  for (size_t i = lists_.size(); i-- > 0;) {
    lists_[i].serial = serial;
    lists_[i].list->compiledIndex.store(static_cast<uint32_t>(i), std::memory_order_relaxed);
  }
}

CompiledOperand* CompiledExpression::MachineLiteralAt(const EquationElementList& list, size_t position) {
  const CompiledList* found = Of(list);
  if (found == nullptr || position >= found->operands.size()) return nullptr;
  CompiledOperand& operand = lists_[static_cast<size_t>(found - lists_.data())].operands[position];
  return operand.kind == OperandForm::kMachineLiteral ? &operand : nullptr;
}

uint32_t CompiledExpression::Compile(const EquationElementList& root, CompileStops stops) {
  // The lists in the order they are found, each after its parent, with how
  // its facts reach the parent's; made without recursion, since brackets may
  // nest as deep as the parser allows.
  struct Found {
    uint32_t parent;
    Nesting nesting;
    int32_t firstSubListSize;  // a call of one argument: the size measure it adds
  };
  std::vector<Found> found;
  std::vector<uint32_t> pending;
  // A list is met twice where a block's value is its first item's list: it
  // is compiled once, and its facts reach the list of the block holding it.
  // The lists of a short expression (most statements) are searched; a
  // long one's places are kept in a map.
  std::unordered_map<const EquationElementList*, uint32_t> known;
  const auto placeOf = [&](const EquationElementList* list) {
    if (lists_.size() <= kSearchedLists) {
      for (size_t i = 0; i < lists_.size(); ++i) {
        if (lists_[i].list == list) return static_cast<uint32_t>(i);
      }
      return kNoList;
    }
    const auto place = known.find(list);
    return place != known.end() ? place->second : kNoList;
  };
  const auto add = [&](const EquationElementList& list, uint32_t parent, Nesting nesting, int32_t firstSubListSize) {
    const uint32_t place = placeOf(&list);
    if (place != kNoList) {
      if (parent != kNoList) found[place] = {parent, nesting, firstSubListSize};
      return place;
    }
    const auto index = static_cast<uint32_t>(lists_.size());
    lists_.emplace_back();
    lists_.back().list = &list;
    if (lists_.size() == kSearchedLists + 1) {
      for (size_t i = 0; i < lists_.size(); ++i) known.try_emplace(lists_[i].list, static_cast<uint32_t>(i));
    } else if (lists_.size() > kSearchedLists) {
      known.try_emplace(&list, index);
    }
    found.push_back({parent, nesting, firstSubListSize});
    pending.push_back(index);
    return index;
  };
  const uint32_t rootIndex = add(root, kNoList, Nesting::kNone, 0);

  size_t looked = 0;
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    const EquationElementList& list = *lists_[index].list;
    const ElementSequence* elements = list.items.get();
    const size_t size = elements != nullptr ? elements->size() : 0;
    // The compiled list is filled through its index: `add` may move it.
    std::vector<CompiledOperand> operands(size);
    std::vector<std::pair<int, uint32_t>> order;
    std::vector<FactName> names;
    std::vector<std::unique_ptr<IndexFacts>> indexFacts;
    bool literals = false;
    bool calls = false;
    bool calcFunctions = false;
    bool assignment = false;
    const auto nameOf = [&](const EquationElement& element, bool variable) {
      const NameId id = InternName(element.name);
      for (FactName& name : names) {
        if (name.id == id) {
          name.variable |= variable;
          return id;
        }
      }
      names.push_back({id, &element.name, variable});
      return id;
    };
    for (size_t p = 0; p < size; ++p) {
      LookAtStop(stops, looked++);
      const EquationElement* element = (*elements)[p].get();
      CompiledOperand& operand = operands[p];
      if (element == nullptr) {
        operand.kind = OperandForm::kMissing;
        continue;
      }
      // The sign codes before an operand: the prefixes of the operator
      // element right before it, and its own negate mark.
      if (element->kind != kElementOperator) {
        const EquationElement* before = p > 0 ? (*elements)[p - 1].get() : nullptr;
        const bool afterOperator = before != nullptr && before->kind == kElementOperator;
        ApplySigns(operand, element->negate != 0, afterOperator,
                   afterOperator ? before->TrailingCodes() : std::span<const int32_t>());
      }
      switch (element->kind) {
        case kElementOperator: {
          operand.kind = OperandForm::kOperator;
          const int priority =
              OrderPriority(element->codes.empty() ? kNoCode : element->codes.front(), element->GetPriority());
          order.emplace_back(-priority, static_cast<uint32_t>(p));
          if (element->GetOperatorCode() == kOperatorAssign) assignment = true;
          break;
        }
        case kElementLiteral:
          literals = true;
          operand.kind = MachineLiteral(*element, operand) ? OperandForm::kMachineLiteral : OperandForm::kLiteral;
          break;
        case kElementVariable:
          if (element->name.empty()) break;
          operand.kind = OperandForm::kVariable;
          operand.id = nameOf(*element, true);
          operand.name = &element->name;
          break;
        case kElementIndexed:
          if (!element->name.empty()) nameOf(*element, false);
          operand.kind = OperandForm::kIndexed;
          operand.id = InternName(element->name);
          operand.name = &element->name;
          if (element->indexes) {
            indexFacts.push_back(FactsOfIndexes(*element->indexes));
            IndexFacts& facts = *indexFacts.back();
            operand.indexFacts = &facts;
            for (const std::unique_ptr<EquationElement>& block : *element->indexes) {
              const bool listed = block && block->items;
              if (listed) add(*block->items, kNoList, Nesting::kNone, 0);
              facts.indexLists.push_back(listed ? block->items.get() : nullptr);
            }
          }
          break;
        case kElementCall: {
          calls = true;
          const std::string_view name = CallName(*element);
          if (name == "calcfunc" || name == "calcvalues") calcFunctions = true;
          operand.kind = OperandForm::kCall;
          if (element->items) {
            const bool one = element->items->Size() == 1;
            operand.argumentsPlace = add(*element->items, index, one ? Nesting::kCallOfOne : Nesting::kCall,
                                         one ? element->items->GetFirstSubListSize() : 0);
            // One argument of a built-in with a machine path: the list the
            // argument's value comes from.
            const EquationElement* argument = one ? element->items->At(0) : nullptr;
            const FunctionCaller* caller = FunctionCallerInstance();
            if (argument != nullptr && argument->kind == kElementBlock && argument->items && caller != nullptr) {
              operand.machineBuiltin = caller->MachineBuiltinOfCall(CalledName(*element));
              if (operand.machineBuiltin != nullptr) {
                operand.sub = argument->items.get();
                add(*operand.sub, kNoList, Nesting::kNone, 0);
              }
            }
            operand.userCall =
                operand.machineBuiltin == nullptr && caller != nullptr && caller->MayCallUser(CalledName(*element));
            if (operand.userCall) operand.builtinNames = caller->BuiltinNamesMark();
          }
          break;
        }
        case kElementBlock:
        case kElementKind6: {
          const EquationElementList* valueList = BlockValueList(*element);
          operand.kind = valueList != nullptr ? OperandForm::kBlock : OperandForm::kEmptyBlock;
          // Only a block's own list adds to the facts (never one of kind 6).
          uint32_t own = kNoList;
          if (element->kind == kElementBlock && element->items) {
            own = add(*element->items, index, Nesting::kBlock, 0);
          }
          if (valueList != nullptr) {
            operand.sub = valueList;
            if (valueList != element->items.get() || own == kNoList) add(*valueList, kNoList, Nesting::kNone, 0);
          }
          break;
        }
        default:
          break;
      }
    }
    std::sort(order.begin(), order.end());
    CompiledList& compiled = lists_[index];
    compiled.operands = std::move(operands);
    compiled.order.reserve(order.size());
    for (const auto& [priority, position] : order) compiled.order.push_back(position);
    compiled.names = std::move(names);
    compiled.indexFacts = std::move(indexFacts);
    compiled.literals = literals;
    compiled.calls = calls;
    compiled.calcFunctions = calcFunctions;
    compiled.assignment = assignment;
    compiled.formulaDefinition =
        size > 0 && (*elements)[0] != nullptr && (*elements)[0]->GetOperatorCode() == kOperatorBitAnd;
  }

  // What the lists' operands refer to, by their compiled forms.
  for (CompiledList& compiled : lists_) {
    for (CompiledOperand& operand : compiled.operands) {
      if (operand.sub != nullptr) operand.subList = &lists_[placeOf(operand.sub)];
      if (operand.argumentsPlace != kNoList) operand.arguments = &lists_[operand.argumentsPlace];
    }
    for (std::unique_ptr<IndexFacts>& facts : compiled.indexFacts) {
      for (const EquationElementList* list : facts->indexLists) {
        facts->lists.push_back(list != nullptr ? &lists_[placeOf(list)] : nullptr);
      }
    }
  }

  // The facts of the nested lists reach their parents: a list comes after
  // its parent, so walking backwards merges each list before its parent's.
  for (size_t i = lists_.size(); i-- > 1;) {
    const Found& from = found[i];
    if (from.parent == kNoList) continue;
    const CompiledList& inner = lists_[i];
    CompiledList& outer = lists_[from.parent];
    outer.literals |= inner.literals;
    outer.calls |= inner.calls;
    outer.calcFunctions |= inner.calcFunctions;
    outer.assignment |= inner.assignment;
    for (const FactName& name : inner.names) {
      const auto same = std::find_if(outer.names.begin(), outer.names.end(),
                                     [&](const FactName& n) { return n.id == name.id; });
      if (same == outer.names.end()) {
        outer.names.push_back(name);
      } else {
        same->variable |= name.variable;
      }
    }
    // The size measure looks into calls of one argument and into blocks.
    if (from.nesting == Nesting::kCallOfOne) {
      outer.callListSize = std::max({outer.callListSize, from.firstSubListSize, inner.callListSize});
    } else if (from.nesting == Nesting::kBlock) {
      outer.callListSize = std::max(outer.callListSize, inner.callListSize);
    }
  }
  // The machine programs: a list's blocks and index lists come after it.
  for (size_t i = lists_.size(); i-- > 0;) PlanMachine(lists_[i], stops);
  for (CompiledList& compiled : lists_) {
    for (std::unique_ptr<IndexFacts>& facts : compiled.indexFacts) {
      facts->fetchedByPrograms = ProgramsFetchAll(*facts);
      facts->lone = LoneIndexOperand(*facts);
    }
  }
  return rootIndex;
}

namespace {

// The form of the evaluation under way on this thread that made its own.
thread_local const CompiledExpression* tMadeForm = nullptr;

}  // namespace

ListForm::ListForm(EquationItem& expression, const EquationElementList& list) {
  if (expression.frozenSerial != 0) {
    // The whole expression's list is evaluated once per evaluation of it.
    const CompiledExpression* kept =
        &list == expression.elements.Built() ? FormForEvaluation(expression, CompileStops::kLook)
                                             : CompiledForm(expression);
    if (kept != nullptr) {
      list_ = kept->Of(list);
      if (list_ != nullptr) return;
    }
  }
  if (tMadeForm != nullptr) {
    list_ = tMadeForm->Of(list);
    if (list_ != nullptr) return;
  }
  made_ = std::make_unique<CompiledExpression>(list, CompileStops::kLook);
  list_ = made_->Root();
  previous_ = tMadeForm;
  tMadeForm = made_.get();
}

ListForm::~ListForm() {
  if (made_) tMadeForm = previous_;
}

LentForm::LentForm(const CompiledExpression& form) : previous_(tMadeForm) { tMadeForm = &form; }

LentForm::~LentForm() { tMadeForm = previous_; }

const EquationElementList* BlockValueList(const EquationElement& element) {
  if (!element.items) return nullptr;
  const EquationElementList& items = *element.items;
  bool onlyItems = items.items && !items.items->empty();
  if (onlyItems) {
    for (const std::unique_ptr<EquationElement>& item : *items.items) {
      if (!item || item->kind != kElementBlock) {
        onlyItems = false;
        break;
      }
    }
  }
  if (!onlyItems) return &items;
  const EquationElement* first = items.At(0);
  return first != nullptr && first->items ? first->items.get() : nullptr;
}

std::unique_ptr<IndexFacts> FactsOfIndexes(const ElementSequence& indexes) {
  auto facts = std::make_unique<IndexFacts>();
  std::vector<const ElementSequence*> pending{&indexes};
  while (!pending.empty() && facts->quiet) {
    const ElementSequence& sequence = *pending.back();
    pending.pop_back();
    for (const std::unique_ptr<EquationElement>& element : sequence) {
      if (!element) continue;
      switch (element->kind) {
        case kElementLiteral:
          break;
        case kElementVariable:
          if (element->name.empty()) {
            facts->quiet = false;
          } else {
            facts->variables.push_back({InternName(element->name), &element->name, true});
          }
          break;
        case kElementOperator:
          for (const int32_t code : element->codes) {
            // Assignments, steps and formula definitions (&f = ...) change variables.
            if (code == kOperatorAssign || code == kOperatorBitAnd ||
                (code >= kOperatorIncrement && code <= kOperatorPowerAssign)) {
              facts->quiet = false;
            }
          }
          break;
        case kElementBlock:
        case kElementKind6:
          if (element->items && element->items->items) pending.push_back(element->items->items.get());
          break;
        default:
          facts->quiet = false;  // calls and indexed names
          break;
      }
    }
  }
  if (!facts->quiet) facts->variables.clear();
  return facts;
}

const CompiledExpression& Compiled(EquationItem& expression, CompileStops stops) {
  if (const CompiledExpression* compiled = CompiledForm(expression)) return *compiled;
  auto made = std::make_unique<CompiledExpression>(expression, stops);
  made->MarkLists();
  return static_cast<const CompiledExpression&>(expression.Attach(std::move(made)));
}

const CompiledExpression* FormForEvaluation(EquationItem& expression, CompileStops stops) {
  if (const CompiledExpression* compiled = CompiledForm(expression)) return compiled;
  if (expression.frozenSerial == 0 || !expression.CountWholeEvaluation()) return nullptr;
  return &Compiled(expression, stops);
}

}  // namespace orbenta
