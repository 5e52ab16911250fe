// Statements of machine numbers: a frozen expression whose operands are plain
// variables and number literals and whose operators compute on machine
// numbers (s = s + i, i < n, i++) is reduced over a plan made once: the
// operator order, the places of its operands and, while no table changes its
// shape, where each variable stands. The steps are those of the reduction
// and of the held-number operators; whatever the plan cannot answer (a value
// that is no machine number, an overflow the number model decides, a name no
// table holds, a stop) gives the statement back to the reduction before
// anything was stored, so it does there all that it would have done.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu_throttle.h"
#include "runtime/run_control.h"
#include "script/expr/equation_item.h"
#include "script/expr/operator_application.h"
#include "script/expr/operator_codes.h"
#include "script/values/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// Lists longer than this take the reduction.
constexpr size_t kMostElements = 15;
constexpr size_t kPlans = 256;

enum class Role : uint8_t { kOperator, kVariable, kLiteral };

struct PlanElement {
  Role role = Role::kOperator;
  int32_t code = 0;                   // an operator's code
  const std::string* name = nullptr;  // a variable's name
  MachineNumber literal;              // a literal's number
  int32_t literalToken = 0;
  int8_t table = -1;                  // where the variable stands, in the lookup order
  size_t position = 0;
};

struct Plan {
  const EquationItem* expression = nullptr;
  uint64_t serial = 0;
  bool usable = false;  // false: the statement is not one of machine numbers
  uint8_t size = 0;
  uint8_t operators = 0;
  PlanElement elements[kMostElements];
  uint8_t order[kMostElements] = {};
  // The names stamp under which the variables' places were found; whether
  // every variable was found then.
  NamesStamp stamp;
  bool placed = false;
  bool placesFound = false;
};

bool IsStepCode(int32_t code) { return code == kOperatorIncrement || code == kOperatorDecrement; }

bool IsUnaryCode(int32_t code) { return code == kOperatorNot || IsStepCode(code); }

bool ChangesVariable(int32_t code) {
  return code == kOperatorAssign || IsStepCode(code) || IsCompoundOperator(code);
}

bool KnownCode(int32_t code) {
  return code == kOperatorAssign || code == kOperatorNot || IsStepCode(code) || IsCompoundOperator(code) ||
         (code >= kOperatorAdd && code <= kOperatorRemainder) || IsTruthResultOperator(code);
}

// The positions still in play during one reduction, with their values.
struct Slots {
  struct Slot {
    bool hasValue;
    bool consumed;
    int8_t prev;
    int8_t next;
    int32_t tokenPosition;
    const std::string* name;
    MachineNumber number;
  };
  Slot slot[kMostElements];

  Slots() = default;
  explicit Slots(size_t size) { Reset(size); }
  // Only the first `size` slots are set: a statement is reduced over and
  // over, and its slots are few.
  void Reset(size_t size) {
    for (size_t i = 0; i < size; ++i) {
      Slot& s = slot[i];
      s.hasValue = false;
      s.consumed = false;
      s.prev = static_cast<int8_t>(static_cast<int>(i) - 1);
      s.next = i + 1 < size ? static_cast<int8_t>(i + 1) : int8_t{-1};
      s.tokenPosition = 0;
      s.name = nullptr;
    }
  }
  void Consume(size_t position) {
    Slot& s = slot[position];
    s.consumed = true;
    s.hasValue = false;
    if (s.prev >= 0) slot[s.prev].next = s.next;
    if (s.next >= 0) slot[s.next].prev = s.prev;
  }
};

// The operands an operator takes, as the reduction finds them: -1 for none.
struct Taken {
  int left = -1;
  int right = -1;
  bool postfix = false;
};

inline Taken OperandsOf(const Plan& plan, const Slots& slots, size_t position) {
  const int32_t code = plan.elements[position].code;
  const auto operand = [&](int neighbour) {
    return neighbour >= 0 && plan.elements[neighbour].role != Role::kOperator ? neighbour : -1;
  };
  Taken taken;
  taken.left = operand(slots.slot[position].prev);
  taken.right = operand(slots.slot[position].next);
  taken.postfix = IsStepCode(code) && taken.left >= 0;
  if (code == kOperatorNot || (IsStepCode(code) && !taken.postfix)) taken.left = -1;
  if (taken.postfix) taken.right = -1;
  return taken;
}

// Whether the statement's shape suits a plan: every operator applies to
// operands (nothing is deferred into a formula), one operand is left, and
// only the operator applied last changes a variable, so that the plan can
// give the statement back before anything was stored.
bool ShapeSuits(Plan& plan) {
  Slots slots(plan.size);
  for (size_t step = 0; step < plan.operators; ++step) {
    const size_t position = plan.order[step];
    const int32_t code = plan.elements[position].code;
    const Taken taken = OperandsOf(plan, slots, position);
    const bool exist = IsUnaryCode(code) ? (taken.left >= 0 || taken.right >= 0) : (taken.left >= 0 && taken.right >= 0);
    if (!exist) return false;
    if (ChangesVariable(code) && step + 1 != plan.operators) return false;
    // A variable is changed only where it stands for itself.
    if (ChangesVariable(code)) {
      const int target = IsStepCode(code) ? (taken.postfix ? taken.left : taken.right) : taken.left;
      if (target < 0 || plan.elements[target].role != Role::kVariable || slots.slot[target].hasValue) return false;
    }
    const int keeper = taken.left >= 0 ? taken.left : taken.right;
    slots.slot[keeper].hasValue = true;
    if (taken.left >= 0 && taken.right >= 0) slots.Consume(static_cast<size_t>(taken.right));
    slots.Consume(position);
  }
  int left = 0;
  for (size_t i = 0; i < plan.size; ++i) {
    if (!slots.slot[i].consumed && plan.elements[i].role != Role::kOperator) ++left;
  }
  return left == 1;
}

// A literal whose copy is just its number (FetchOperand's literal road).
bool LiteralNumber(const EquationElement& element, PlanElement& out) {
  const VariableItem* literal = element.value.get();
  if (literal == nullptr || literal->kind != kItemValue || literal->name || !literal->value) return false;
  const XVariable& value = *literal->value;
  if (value.kind != kValueNumber || !value.number || value.noNumber != 0 || value.name ||
      !MachineNumber::Read(*value.number, out.literal)) {
    return false;
  }
  out.literalToken = value.tokenPosition;
  return true;
}

void MakePlan(const EquationItem& expression, Plan& plan) {
  plan = Plan{};
  plan.expression = &expression;
  plan.serial = expression.frozenSerial;
  const ElementSequence* elements = expression.elements ? expression.elements->items.get() : nullptr;
  if (elements == nullptr || elements->size() < 2 || elements->size() > kMostElements) return;
  plan.size = static_cast<uint8_t>(elements->size());
  std::pair<int, size_t> order[kMostElements];
  for (size_t i = 0; i < elements->size(); ++i) {
    const EquationElement* element = (*elements)[i].get();
    if (element == nullptr) return;
    PlanElement& planned = plan.elements[i];
    switch (element->kind) {
      case kElementOperator:
        // Prefixes of the right operand take the item road.
        if (element->codes.size() != 1 || !KnownCode(element->codes.front())) return;
        planned.role = Role::kOperator;
        planned.code = element->codes.front();
        order[plan.operators++] = {IsUnaryCode(planned.code) ? -256 : -element->GetPriority(), i};
        break;
      case kElementVariable:
        if (element->name.empty() || element->negate != 0) return;
        planned.role = Role::kVariable;
        planned.name = &element->name;
        break;
      case kElementLiteral:
        if (element->negate != 0 || !LiteralNumber(*element, planned)) return;
        planned.role = Role::kLiteral;
        break;
      default:
        return;
    }
  }
  if (plan.operators == 0) return;
  // The higher priority first, equal ones from left to right (a few
  // operators: an insertion sort).
  for (size_t i = 1; i < plan.operators; ++i) {
    for (size_t j = i; j > 0 && order[j] < order[j - 1]; --j) std::swap(order[j], order[j - 1]);
  }
  for (size_t i = 0; i < plan.operators; ++i) plan.order[i] = static_cast<uint8_t>(order[i].second);
  plan.usable = ShapeSuits(plan);
}

// Finds where each variable stands now; false when a table holds none of
// that name (the reduction makes or defers it).
bool PlaceVariables(Plan& plan, const LookupTables& tables, const NamesStamp& stamp) {
  plan.stamp = stamp;
  plan.placed = true;
  plan.placesFound = false;
  for (size_t i = 0; i < plan.size; ++i) {
    PlanElement& element = plan.elements[i];
    if (element.role != Role::kVariable) continue;
    element.table = -1;
    for (int t = 0; t < 4 && element.table < 0; ++t) {
      VariableTable* table = tables.tables[t];
      if (table == nullptr || table->Empty()) continue;
      size_t position = VariableTable::kSearch;
      if (table->CopyIsQuiet(element.name->c_str(), position) == VariableTable::Access::kAbsent) continue;
      element.table = static_cast<int8_t>(t);
      element.position = position;
    }
    if (element.table < 0) return false;
  }
  plan.placesFound = true;
  return true;
}

Plan& PlanEntry(const EquationItem& expression) {
  thread_local std::unique_ptr<Plan[]> plans;
  if (!plans) plans = std::make_unique<Plan[]>(kPlans);
  return plans[(reinterpret_cast<uintptr_t>(&expression) / alignof(EquationItem)) % kPlans];
}

// One reduction over the plan; false, with nothing stored, when the plan
// cannot answer.
class PlanRun {
 public:
  PlanRun(const Plan& plan, const LookupTables& tables, Slots& slots) : plan_(plan), tables_(tables), slots_(slots) {
    slots_.Reset(plan.size);
  }

  bool Run(EvalValue& out) {
    for (size_t step = 0; step < plan_.operators; ++step) {
      ThrottleCpu(true);
      if (!Apply(plan_.order[step])) return false;
    }
    for (size_t i = plan_.size; i-- > 0;) {
      const Slots::Slot& slot = slots_.slot[i];
      if (slot.consumed || !slot.hasValue) continue;
      out = EvalValue::Held(slot.number, slot.name, slot.tokenPosition);
      return true;
    }
    return false;
  }

 private:
  VariableTable& TableOf(const PlanElement& element) const { return *tables_.tables[element.table]; }

  // The operand's value: the one computed for its position, else its own.
  // A variable must hold a machine number named after it (VariableNumber).
  bool Fetch(int position, Slots::Slot& value) {
    const Slots::Slot& slot = slots_.slot[position];
    if (slot.hasValue) {
      value = slot;
      return true;
    }
    const PlanElement& element = plan_.elements[position];
    if (element.role == Role::kLiteral) {
      value.number = element.literal;
      value.name = nullptr;
      value.tokenPosition = element.literalToken;
      return true;
    }
    VariableTable::NumberEntry entry;
    size_t where = element.position;
    if (TableOf(element).PeekNumber(element.name->c_str(), entry, where) != VariableTable::Access::kDone ||
        !entry.ownName) {
      return false;
    }
    value.number = entry.number;
    value.name = element.name;
    value.tokenPosition = entry.tokenPosition;
    return true;
  }

  bool Store(int position, const MachineNumber& number, int32_t tokenPosition, bool overNumberOnly) {
    if (RunStopRequested()) return false;
    const PlanElement& element = plan_.elements[position];
    size_t where = element.position;
    return TableOf(element).StoreNumber(element.name->c_str(), where, number, tokenPosition, overNumberOnly) ==
           VariableTable::Access::kDone;
  }

  // Whether the assignment's target may be written over without being
  // fetched first: it holds a machine number (its copy is quiet).
  bool TargetHoldsNumber(int position) {
    const PlanElement& element = plan_.elements[position];
    VariableTable::NumberEntry entry;
    size_t where = element.position;
    return TableOf(element).PeekNumber(element.name->c_str(), entry, where) == VariableTable::Access::kDone;
  }

  bool Apply(size_t position) {
    const int32_t code = plan_.elements[position].code;
    const Taken taken = OperandsOf(plan_, slots_, position);
    Slots::Slot value{};
    Slots::Slot a{};
    Slots::Slot b{};
    if (code == kOperatorAssign) {
      const bool computed = slots_.slot[taken.right].hasValue;
      if (!TargetHoldsNumber(taken.left) || !Fetch(taken.right, b) ||
          !Store(taken.left, b.number, b.tokenPosition, computed)) {
        return false;
      }
      value = b;
    } else if (IsStepCode(code)) {
      const int target = taken.postfix ? taken.left : taken.right;
      if (RunStopRequested()) return false;
      const PlanElement& element = plan_.elements[target];
      VariableTable::NumberEntry stepped;
      size_t where = element.position;
      if (TableOf(element).StepNumber(element.name->c_str(), where, code == kOperatorIncrement ? 1 : -1, stepped) !=
          VariableTable::Access::kDone) {
        return false;
      }
      value.number = stepped.number;
      value.name = element.name;
      value.tokenPosition = stepped.tokenPosition;
    } else if (IsCompoundOperator(code)) {
      if (!Fetch(taken.left, a) || !Fetch(taken.right, b) ||
          !MachineArithmetic(PlainOperatorOf(code), a.number, b.number, value.number) ||
          !Store(taken.left, value.number, a.tokenPosition, false)) {
        return false;
      }
      value.name = a.name;
      value.tokenPosition = a.tokenPosition;
    } else if (code == kOperatorNot) {
      if (!Fetch(taken.right, b) || RunStopRequested()) return false;
      value.number = MachineNumber::Int(b.number.IsZero() ? 1 : 0);
    } else {
      if (!Fetch(taken.left, a) || !Fetch(taken.right, b)) return false;
      if (IsTruthResultOperator(code)) {
        bool truth = false;
        if (!MachineTruth(code, a.number, b.number, truth)) return false;
        value.number = MachineNumber::Int(truth ? 1 : 0);
      } else if (!MachineArithmetic(code, a.number, b.number, value.number)) {
        return false;
      }
    }
    const int keeper = taken.left >= 0 ? taken.left : taken.right;
    Slots::Slot& kept = slots_.slot[keeper];
    kept.hasValue = true;
    kept.number = value.number;
    kept.name = value.name;
    kept.tokenPosition = value.tokenPosition;
    if (taken.left >= 0 && taken.right >= 0) slots_.Consume(static_cast<size_t>(taken.right));
    slots_.Consume(position);
    return true;
  }

  const Plan& plan_;
  const LookupTables& tables_;
  Slots& slots_;
};

// The slots of the thread's reduction over a plan, made once: nothing a plan
// runs evaluates another statement, so one set serves every run.
Slots& ThreadSlots() {
  thread_local Slots slots;
  return slots;
}

}  // namespace

bool EvaluateMachineStatement(EquationItem& expression, EvalValue& out) {
  if (expression.frozenSerial == 0 || RunStopRequested()) return false;
  Plan& plan = PlanEntry(expression);
  if (plan.expression != &expression || plan.serial != expression.frozenSerial) MakePlan(expression, plan);
  if (!plan.usable) return false;
  const LookupTables tables = TablesFor(expression.scope);
  const NamesStamp stamp = StampOf(tables, expression.scope);
  if (!plan.placed || !(plan.stamp == stamp)) PlaceVariables(plan, tables, stamp);
  if (!plan.placesFound) return false;
  PlanRun run(plan, tables, ThreadSlots());
  return run.Run(out);
}

}  // namespace orbenta
