// Variable lookup and storage of the expression engine.
//
// A name is looked up in the priority variables, then, inside a user function,
// in its locals and its parameters, then in the globals; a name no table holds
// may be one of the constants pi, e and the colour names, so a variable hides
// a constant. An assignment stores into the table that holds the name, or
// makes a new variable in the current table: the function's locals, or the
// globals outside functions.
//
// The compiled evaluation knows a name by its id as well (name_ids.h): each table
// finds the entry by the id without comparing texts, so a lookup costs the
// tables it passes, each an index, whatever the number of variables.

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "extnum/ext_number.h"
#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "runtime/run_control.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/script_names.h"
#include "script/expr/run/variable_slots.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

// The tables a lookup from a scope searches, in order; null where it
// searches none. A slot keeps the scope's own tables by their places here
// (variable_slots.h).
struct LookupTables {
  VariableTable* tables[4] = {};
};

LookupTables TablesFor(const FunctionScope* scope) {
  LookupTables order;
  ScriptNames* names = ScriptNamesInstance();
  if (names == nullptr) return order;
  order.tables[0] = &names->priorityVariables;
  if (scope != nullptr) {
    auto* function = const_cast<FunctionScope*>(scope);
    order.tables[1] = &function->locals;
    order.tables[2] = &function->params;
  }
  order.tables[3] = &names->globals;
  return order;
}

}  // namespace

NamesStamp CurrentNamesStamp(const FunctionScope* scope) {
  // The tables of TablesFor, read without listing them.
  NamesStamp stamp;
  const ScriptNames* names = ScriptNamesInstance();
  if (names == nullptr) return stamp;
  stamp.shapes[0] = names->priorityVariables.Shape();
  if (scope != nullptr) {
    stamp.shapes[1] = scope->locals.Shape();
    stamp.shapes[2] = scope->params.Shape();
  }
  stamp.shapes[3] = names->globals.Shape();
  return stamp;
}

namespace {

// The table that holds the name, or null. An empty table is passed over
// without taking its lock.
VariableTable* TableHolding(const FunctionScope* scope, const char* name) {
  for (VariableTable* table : TablesFor(scope).tables) {
    if (table != nullptr && !table->Empty() && table->Contains(name)) return table;
  }
  return nullptr;
}

// Where new variables go.
VariableTable& CurrentTable(FunctionScope* scope) {
  if (scope != nullptr) return scope->locals;
  ScriptNames* names = ScriptNamesInstance();
  if (names == nullptr) throw std::logic_error("variables are not available: no interpreter is started");
  return names->globals;
}

// pi, e or a colour constant as a new number value; null for other names.
std::unique_ptr<XVariable> ConstantValue(const std::string& name) {
  if (name == "pi" || name == "e") {
    const XFuncLib* library = FuncLibInstance();
    if (library == nullptr) return nullptr;
    const std::shared_ptr<const XNumber> constant = name == "pi" ? PiNumber(*library) : ENumber(*library);
    if (!constant) return nullptr;
    auto value = std::make_unique<XVariable>();
    value->number = std::make_unique<XNumber>();
    if (App().options.ViewConstAsExtnum.get()) {
      ExtNumber extreme;
      constant->ToExtNumber(extreme);
      // The constant shows the digits the settings give it, not only the output digits.
      extreme.shownDigits = name == "pi" ? App().options.PiCount.get() : App().options.ExpCount.get();
      *value->number = extreme;
    } else {
      double number = 0.0;
      constant->ToDouble(number);
      *value->number = number;
    }
    return value;
  }
  bool found = false;
  const uint32_t colour = EquationItem::GetColorConstant(name, found);
  if (!found) return nullptr;
  auto value = std::make_unique<XVariable>();
  value->number = std::make_unique<XNumber>();
  *value->number = XULong{colour};  // the unsigned long subtype of colour values
  return value;
}

// Whether ConstantValue gives a value for the name.
bool IsConstant(const std::string& name) {
  if (name == "pi" || name == "e") {
    const XFuncLib* library = FuncLibInstance();
    return library != nullptr && (name == "pi" ? PiNumber(*library) : ENumber(*library)) != nullptr;
  }
  bool found = false;
  EquationItem::GetColorConstant(name, found);
  return found;
}

// Applies an access of VariableTable to the first table of the lookup order
// that holds the name: the first answer other than kAbsent.
// The tables are taken in TablesFor's order, without building the list: the
// evaluator accesses a variable this way for nearly every operand.
template <class Access>
VariableTable::Access AccessVariable(const EquationItem& expression, Access access) {
  constexpr VariableTable::Access kAbsent = VariableTable::Access::kAbsent;
  ScriptNames* names = ScriptNamesInstance();
  if (names == nullptr) return kAbsent;
  const auto accessHeld = [&access](VariableTable& table) { return table.Empty() ? kAbsent : access(table); };
  VariableTable::Access answer = accessHeld(names->priorityVariables);
  if (answer != kAbsent) return answer;
  if (FunctionScope* function = expression.scope) {
    answer = accessHeld(function->locals);
    if (answer != kAbsent) return answer;
    answer = accessHeld(function->params);
    if (answer != kAbsent) return answer;
  }
  return accessHeld(names->globals);
}

}  // namespace

VariableTable::Access expr_detail::LookUpAndKeepSlot(const EquationItem& expression, const CompiledOperand& variable,
                                                     uint64_t layout, SlotAccess access) {
  const LookupTables order = TablesFor(expression.scope);
  for (uint32_t place = 0; place < std::size(order.tables); ++place) {
    VariableTable* table = order.tables[place];
    if (table == nullptr || table->Empty()) continue;
    // The access looks at the position again: the table may have changed since.
    const std::size_t position = table->PositionOf(variable.id);
    const VariableTable::Access answer = access(*table, position);
    if (answer == VariableTable::Access::kAbsent) continue;
    variable.slot.Keep(layout, expression.scope, expr_detail::SlotFunction(expression.scope), table, place, position);
    return answer;
  }
  return VariableTable::Access::kAbsent;
}

namespace {

// The index operand of an element of a list whose index is a lone literal
// or variable (a[i], a[3]); null for any other operand.
const CompiledOperand* LoneIndexOf(const CompiledOperand& operand) {
  if (operand.kind != OperandForm::kIndexed || operand.indexFacts == nullptr) return nullptr;
  return LoneIndexOperand(*operand.indexFacts);
}

}  // namespace

void expr_detail::NoteKeptSlots(const EquationItem& expression, const CompiledList& list) {
  for (const CompiledOperand& operand : list.operands) {
    // An element whose index is a lone literal or variable names two
    // variables at most, the list's and the index's.
    const bool plain = operand.kind == OperandForm::kOperator || operand.kind == OperandForm::kMissing ||
                       operand.kind == OperandForm::kMachineLiteral ||
                       ((operand.kind == OperandForm::kVariable || LoneIndexOf(operand) != nullptr) &&
                        !operand.slowPath);
    if (!plain) {
      list.keptSlots.NoteNever();
      return;
    }
  }
  const uint64_t layout = VariableTable::Layout();
  bool hold = true;
  const auto note = [&](const CompiledOperand& variable) {
    variable.slot.BelongTo(list.keptSlots);
    // Kept for this scope or another of the function (whose runs keep it
    // so), or not fetched by the run (a value the step before stored) and
    // kept now.
    if (!variable.slot.KeptUnder(layout)) {
      const auto found = [](VariableTable&, std::size_t position) {
        return position == VariableTable::kNoPosition ? VariableTable::Access::kAbsent : VariableTable::Access::kDone;
      };
      LookUpAndKeepSlot(expression, variable, layout, found);
    }
    if (!variable.slot.KeptFor(layout, expression.scope)) hold = false;
  };
  for (const CompiledOperand& operand : list.operands) {
    if (operand.kind == OperandForm::kVariable) note(operand);
    if (const CompiledOperand* index = LoneIndexOf(operand)) {
      note(operand);
      if (index->kind == OperandForm::kVariable) note(*index);
    }
  }
  list.keptSlots.Note(layout, expression.scope, hold);
}

bool FindVariableKind(const EquationItem& expression, NameId id, const std::string& name, int32_t& kind,
                      bool& inTable) {
  const VariableTable::Access found =
      AccessVariable(expression, [&](VariableTable& table) { return table.KindOf(id, kind); });
  inTable = found == VariableTable::Access::kDone;
  if (inTable) return true;
  kind = kItemValue;
  return IsConstant(name);
}

VariableTable::Access PeekVariableNumber(const EquationItem& expression, NameId id, const std::string& name,
                                         VariableTable::NumberEntry& out) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.PeekNumber(id, name, out); });
}

VariableTable::Access StoreVariableNumber(EquationItem& expression, NameId id, const std::string& name,
                                          const MachineNumber& number, int32_t tokenPosition,
                                          VariableTable::StoreMode mode) {
  return AccessVariable(
      expression, [&](VariableTable& table) { return table.StoreNumber(id, name, number, tokenPosition, mode); });
}

VariableTable::Access StepVariableNumber(EquationItem& expression, NameId id, const std::string& name, int32_t step,
                                         VariableTable::NumberEntry& out) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.StepNumber(id, name, step, out); });
}

VariableTable::Access VariableCopyIsQuiet(const EquationItem& expression, NameId id) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.CopyIsQuiet(id); });
}

VariableTable::Access AppendVariableText(EquationItem& expression, NameId id, const std::string& name,
                                         std::string_view text) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.AppendText(id, name, text); });
}

VariableTable::Access CopyVariableArrayElement(const EquationItem& expression, NameId id,
                                               std::span<const int32_t> tuple, std::unique_ptr<VariableItem>& out) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.CopyArrayElement(id, tuple, out); });
}

VariableTable::Access VariableArrayReadable(const EquationItem& expression, NameId id) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.ArrayReadable(id); });
}

VariableTable::Access ChangeVariableArray(EquationItem& expression, NameId id, const std::string& name,
                                          FunctionRef<bool(VariableArray&)> change) {
  return AccessVariable(expression, [&](VariableTable& table) { return table.ChangeArray(id, name, change); });
}

std::unique_ptr<VariableItem> FindVariableById(const EquationItem& expression, NameId id, const std::string& name) {
  const LookupTables tables = TablesFor(expression.scope);
  for (VariableTable* table : tables.tables) {
    if (table == nullptr || table->Empty()) continue;
    if (std::unique_ptr<VariableItem> found = table->Find(id)) return found;
  }
  std::unique_ptr<XVariable> constant = ConstantValue(name);
  if (!constant) return nullptr;
  auto item = std::make_unique<VariableItem>();
  item->value = std::move(constant);
  return item;
}

std::unique_ptr<VariableItem> FindVariable(const EquationItem& expression, std::string_view name) {
  const std::string key(name);
  for (VariableTable* table : TablesFor(expression.scope).tables) {
    if (table == nullptr || table->Empty()) continue;
    if (std::unique_ptr<VariableItem> found = table->Find(key.c_str())) return found;
  }
  std::unique_ptr<XVariable> constant = ConstantValue(key);
  if (!constant) return nullptr;
  auto item = std::make_unique<VariableItem>();
  item->value = std::move(constant);
  return item;
}

std::unique_ptr<XVariable> FindVariableValue(const EquationItem& expression, std::string_view name) {
  const std::string key(name);
  for (VariableTable* table : TablesFor(expression.scope).tables) {
    if (table == nullptr || table->Empty() || !table->Contains(key.c_str())) continue;
    // The first table holding the name decides, also when its entry holds no value.
    return table->GetValueCopy(key.c_str());
  }
  return ConstantValue(key);
}

namespace {

// SetVariable's store; `take` moves an extreme number of the item's value in.
void StoreVariableItem(FunctionScope* scope, std::string_view name, VariableItem& item, bool take) {
  if (name.empty()) throw std::invalid_argument("a value can only be assigned to a variable");
  const std::string key(name);
  // The alias keeps the variable's own name on the entry and on its value,
  // whatever name the stored item carries (y = x stores a copy named x).
  if (VariableTable* holder = TableHolding(scope, key.c_str())) {
    if (take) {
      holder->SetItemTaking(key.c_str(), &item, key.c_str());
    } else {
      holder->SetItem(key.c_str(), &item, key.c_str());
    }
  } else {
    auto named = std::make_unique<VariableItem>();
    named->alias = key;
    if (take) {
      named->Take(item);
    } else {
      named->Copy(item);
    }
    if (RunStopRequested()) {
      // A copy made while the run stops copies no value: as AddItem makes it.
      CurrentTable(scope).AddItem(key.c_str(), named.get());
      return;
    }
    // The new entry is the named copy itself, as AddItem's copy of it would
    // be: without the alias, its value named after the variable.
    named->alias.reset();
    if (named->value) named->value->nameRef.reset();
    CurrentTable(scope).AddEntry(key.c_str(), std::move(named));
  }
}

}  // namespace

bool AddVariableNumber(const EquationItem& expression, NameId id, const std::string& name, const MachineNumber& number,
                       int32_t tokenPosition) {
  if (id == kNoNameId || name.empty() || RunStopRequested()) return false;
  int32_t kind = 0;
  if (AccessVariable(expression, [&](VariableTable& table) { return table.KindOf(id, kind); }) !=
      VariableTable::Access::kAbsent) {
    return false;
  }
  CurrentTable(expression.scope).AddNumber(name, id, number, tokenPosition);
  return true;
}

void SetVariable(const EquationItem& expression, std::string_view name, VariableItem& item) {
  StoreVariableItem(expression.scope, name, item, false);
}

void SetVariableTaking(const EquationItem& expression, std::string_view name, VariableItem& item) {
  StoreVariableItem(expression.scope, name, item, true);
}

void SetVariableValue(const EquationItem& expression, std::string_view name, XVariable& value) {
  if (name.empty()) throw std::invalid_argument("a value can only be assigned to a variable");
  const std::string key(name);
  if (VariableTable* holder = TableHolding(expression.scope, key.c_str())) {
    holder->SetValue(key.c_str(), &value);
  } else {
    CurrentTable(expression.scope).AddValue(key.c_str(), &value);
  }
}

}  // namespace orbenta
