#pragma once

// What an operator that changes a variable does to it, for every evaluator:
// "=" stores the right operand's value, "+=" and the other compound
// assignments the plain operator's value of the variable's and the right
// operand's, "++" and "--" the variable's value stepped by one. The value the
// operator gives is the one stored, with the name and the token position it
// came with (a computed value has neither).
//
// A variable holding a machine number is changed by ChangeMachineVariable,
// where it stands; one holding anything else, or a value the machine numbers
// cannot give, by ChangeItemVariable through the value operators. An element
// of an array holding a machine number is set by SetSlotElement where the
// array stands; any other value by StoreAssignment (operator_application.cpp,
// which also grows or makes the array the long way).
// Each writes the lines of the trace log that follow the fetches of the
// operands.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "runtime/run_control.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/run/variable_slots.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/variable_table.h"

namespace orbenta {

class VariableArray;
class VariableItem;

// A variable of a compiled list, read and stored where its slot keeps it.
// Nothing changes once the run is to stop: a store over a pending one
// refuses it itself, the others look at it here; in an open KeptWindow the
// caller looked at it before.
class SlotVariable {
 public:
  SlotVariable(EquationItem& expression, const CompiledOperand& operand, KeptWindow* window = nullptr)
      : expression_(expression), operand_(operand), window_(window) {}

  const std::string* Name() const { return operand_.name; }
  [[gnu::always_inline]] bool Store(const MachineNumber& number, int32_t tokenPosition,
                                    VariableTable::StoreMode mode) {
    if (window_ != nullptr && window_->IsOpen() && window_->StorePending(operand_, number, tokenPosition)) [[likely]] {
      return true;
    }
    if (StorePendingSlotNumber(expression_, operand_, number, tokenPosition)) [[likely]] return true;
    if (RunStopRequested()) return false;
    return StoreSlotNumber(expression_, operand_, number, tokenPosition, mode) == VariableTable::Access::kDone;
  }
  [[gnu::always_inline]] bool Step(int32_t step, MachineNumber& number, int32_t& tokenPosition) {
    if (window_ != nullptr && window_->IsOpen() && window_->StepPending(operand_, step, number, tokenPosition))
        [[likely]] {
      return true;
    }
    if (StepPendingSlotNumber(expression_, operand_, step, number, tokenPosition)) [[likely]] return true;
    if (RunStopRequested()) return false;
    VariableTable::NumberEntry stepped;
    if (StepSlotNumber(expression_, operand_, step, stepped) != VariableTable::Access::kDone) return false;
    number = stepped.number;
    tokenPosition = stepped.tokenPosition;
    return true;
  }

 private:
  EquationItem& expression_;
  const CompiledOperand& operand_;
  KeptWindow* window_;
};

// A variable known by the id of its name, looked up as every lookup looks.
class NamedVariable {
 public:
  NamedVariable(EquationItem& expression, NameId id, const std::string& name)
      : expression_(expression), id_(id), name_(name) {}

  const std::string* Name() const { return &name_; }
  bool Store(const MachineNumber& number, int32_t tokenPosition, VariableTable::StoreMode mode) {
    if (RunStopRequested()) return false;
    return StoreVariableNumber(expression_, id_, name_, number, tokenPosition, mode) == VariableTable::Access::kDone;
  }
  bool Step(int32_t step, MachineNumber& number, int32_t& tokenPosition) {
    if (RunStopRequested()) return false;
    VariableTable::NumberEntry stepped;
    if (StepVariableNumber(expression_, id_, name_, step, stepped) != VariableTable::Access::kDone) return false;
    number = stepped.number;
    tokenPosition = stepped.tokenPosition;
    return true;
  }

 private:
  EquationItem& expression_;
  NameId id_;
  const std::string& name_;
};

// The lines of the trace log of an operator that changed a variable, after
// its operands' fetches: its computation (the number model's lines of
// `row`'s operator among them, none for null) and its store.
void TraceVariableChange(const OperatorRow* row, const MachineNumber& current, const MachineNumber& operand);
// The lines of a variable's fetch, and of a literal's.
void TraceVariableFetch();
void TraceLiteralFetch();

// The operator of `code`, whose row is `row` (of the family `family`:
// kAssign, kStep or kCompound; passed apart so that a caller that knows it
// lets the others fall away), applied to a variable holding a machine number: the value it
// gives into `out`, stored into the variable with its token position over
// an entry `mode` allows. `current` is the variable's value as the operator
// fetched it, its signs applied (kCompound, and kStep where given: null
// steps the variable where it stands and writes the lines of that fetch),
// `operand` the right operand's (kAssign, kCompound). False, with nothing
// changed and no line written, where the number model is to answer or the
// variable holds no machine number that `mode` stores over. A value, and
// `out`, is a MachineValue or anything holding its number, name and
// tokenPosition; `out` is written only where the change is made.
template <bool kTrace, class Variable, class Value, class Out>
[[gnu::always_inline]] inline bool ChangeMachineVariable(Variable& variable, OperatorFamily family, int32_t code,
                                                         const OperatorRow& row,
                                                         const std::type_identity_t<Value>* current,
                                                         const Value& operand, VariableTable::StoreMode mode, Out& out) {
  // The name and the token position are held apart from the number, which
  // the store may read through its address: they stay where they are.
  switch (family) {
    case OperatorFamily::kAssign: {
      const std::string* const name = operand.name;
      const int32_t tokenPosition = operand.tokenPosition;
      if (!variable.Store(operand.number, tokenPosition, mode)) return false;
      if constexpr (kTrace) TraceVariableChange(nullptr, operand.number, operand.number);
      out.number = operand.number;
      out.name = name;
      out.tokenPosition = tokenPosition;
      return true;
    }
    case OperatorFamily::kStep: {
      const int32_t step = code == kOperatorIncrement ? 1 : -1;
      MachineNumber number;
      const std::string* name = nullptr;
      int32_t tokenPosition = 0;
      if (current == nullptr) {
        if (!variable.Step(step, number, tokenPosition)) return false;
        name = variable.Name();
        if constexpr (kTrace) TraceVariableFetch();
      } else {
        name = current->name;
        tokenPosition = current->tokenPosition;
        number = current->number;
        number.Step(step);
        if (!variable.Store(number, tokenPosition, mode)) return false;
      }
      if constexpr (kTrace) TraceVariableChange(nullptr, number, number);
      out.number = number;
      out.name = name;
      out.tokenPosition = tokenPosition;
      return true;
    }
    case OperatorFamily::kCompound: {
      const std::string* const name = current->name;
      const int32_t tokenPosition = current->tokenPosition;
      MachineNumber number;
      if (!OperatorRowOf(row.plain).machine(current->number, operand.number, number) ||
          !variable.Store(number, tokenPosition, mode)) {
        return false;
      }
      if constexpr (kTrace) TraceVariableChange(&row, current->number, operand.number);
      out.number = number;
      out.name = name;
      out.tokenPosition = tokenPosition;
      return true;
    }
    default:
      return false;
  }
}

// The same through the value operators, on items: the value the
// operator of `code` computes of the variable's value `current` (null for
// "=") and the right operand's `operand` (null for ++ and --), stored under
// `target` (StoreAssignment) unless the run is to stop; `take` as there.
// The computed item is answered.
std::unique_ptr<VariableItem> ChangeItemVariable(EquationItem& expression, int32_t code, const Operand& target,
                                                 std::unique_ptr<VariableItem> current,
                                                 std::unique_ptr<VariableItem> operand, bool take);

// A value an element store sets: a machine number with the name and the
// token position it carries (`nameId` the name's id where known).
struct ElementValue {
  MachineNumber number;
  const std::string* name = nullptr;
  int32_t tokenPosition = 0;
  NameId nameId = kNoNameId;
};

// The element of the array a variable of a compiled list holds, where its
// slot keeps it, set to the value, the array grown to hold it. False, with
// nothing changed, where the variable holds no array of as many dimensions
// as the tuple has indexes, or one that cannot grow so far.
[[gnu::always_inline]] inline bool SetSlotElement(EquationItem& expression, const CompiledOperand& target,
                                                  std::span<const int32_t> tuple, const ElementValue& value) {
  return expr_detail::AccessSlot(expression, target, [&](VariableTable& table, std::size_t at) {
           return table.SetElementNumberAt(at, target.id, *target.name, tuple, value.number, value.name,
                                           value.tokenPosition, value.nameId);
         }) == VariableTable::Access::kDone;
}

}  // namespace orbenta
