// Variable lookup and storage of the expression engine.
//
// A name is looked up in the priority variables, then, inside a user function,
// in its locals and its parameters, then in the globals; a name no table holds
// may be one of the constants pi, e and the colour names, so a variable hides
// a constant. An assignment stores into the table that holds the name, or
// makes a new variable in the current table: the function's locals, or the
// globals outside functions.

#include <memory>
#include <stdexcept>
#include <string>

#include "extnum/ext_number.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/expr/equation_item.h"
#include "script/expr/operator_application.h"
#include "script/expr/script_names.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"
#include "settings/app_context.h"

namespace orbenta {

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

NamesStamp StampOf(const LookupTables& tables, const FunctionScope* scope) {
  NamesStamp stamp;
  stamp.names = ScriptNamesInstance();
  stamp.scope = scope;
  for (std::size_t i = 0; i < 4; ++i) {
    if (tables.tables[i] != nullptr) stamp.shapes[i] = tables.tables[i]->Shape();
  }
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
    const std::shared_ptr<const XNumber> constant = name == "pi" ? library->PiNumber() : library->ENumber();
    if (!constant) return nullptr;
    auto value = std::make_unique<XVariable>();
    value->number = std::make_unique<XNumber>();
    if (App().options.ViewConstAsExtnum.get()) {
      ExtNumber extreme;
      constant->ToExtNumber(extreme);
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
    return library != nullptr && (name == "pi" ? library->PiNumber() : library->ENumber()) != nullptr;
  }
  bool found = false;
  EquationItem::GetColorConstant(name, found);
  return found;
}

}  // namespace

bool FindVariableKind(const EquationItem& expression, const std::string& name, int32_t& kind,
                      bool& libraryConstant) {
  for (VariableTable* table : TablesFor(expression.scope).tables) {
    if (table != nullptr && !table->Empty() && table->KindOf(name.c_str(), kind)) return true;
  }
  kind = kItemValue;
  if (name == "pi" || name == "e") libraryConstant = true;
  return IsConstant(name);
}

namespace {

// Where the name of an element of a frozen expression was last found: the
// table (by its place in the lookup order) and the entry's position. It holds
// while every table of the lookup shows the shape it had then; the element
// is known by the address of its name and proven by the expression's serial.
struct FoundName {
  const std::string* name = nullptr;
  uint64_t serial = 0;
  NamesStamp stamp;
  int table = 0;
  std::size_t position = 0;
};
constexpr std::size_t kFoundNames = 128;
constinit thread_local FoundName tFoundNames[kFoundNames];

FoundName& FoundNameEntry(const std::string& name) {
  return tFoundNames[(reinterpret_cast<uintptr_t>(&name) / alignof(std::string)) % kFoundNames];
}

// Applies a number access of VariableTable (its last parameter the entry's
// position) to the first table of the lookup order that holds the name. A
// frozen expression's element goes straight to the entry found the last
// time when no table has changed its shape since; otherwise the tables are
// searched by name.
template <class Access>
VariableTable::Access AccessVariable(const EquationItem& expression, const std::string& name, Access access) {
  const LookupTables tables = TablesFor(expression.scope);
  FoundName* found = nullptr;
  NamesStamp stamp;
  if (expression.frozenSerial != 0) {
    stamp = StampOf(tables, expression.scope);
    found = &FoundNameEntry(name);
    if (found->name == &name && found->serial == expression.frozenSerial && found->stamp == stamp) {
      std::size_t position = found->position;
      return access(*tables.tables[found->table], position);
    }
  }
  for (int i = 0; i < 4; ++i) {
    VariableTable* table = tables.tables[i];
    if (table == nullptr || table->Empty()) continue;
    std::size_t position = VariableTable::kSearch;
    const VariableTable::Access lookup = access(*table, position);
    if (lookup == VariableTable::Access::kAbsent) continue;
    if (found != nullptr) *found = FoundName{&name, expression.frozenSerial, stamp, i, position};
    return lookup;
  }
  return VariableTable::Access::kAbsent;
}

}  // namespace

VariableTable::Access PeekVariableNumber(const EquationItem& expression, const std::string& name,
                                               VariableTable::NumberEntry& out) {
  return AccessVariable(expression, name, [&](VariableTable& table, std::size_t& position) {
    return table.PeekNumber(name.c_str(), out, position);
  });
}

VariableTable::Access StoreVariableNumber(EquationItem& expression, const std::string& name,
                                                const MachineNumber& number, int32_t tokenPosition,
                                                bool overNumberOnly) {
  return AccessVariable(expression, name, [&](VariableTable& table, std::size_t& position) {
    return table.StoreNumber(name.c_str(), position, number, tokenPosition, overNumberOnly);
  });
}

VariableTable::Access StepVariableNumber(EquationItem& expression, const std::string& name, int32_t step,
                                               VariableTable::NumberEntry& out) {
  return AccessVariable(expression, name, [&](VariableTable& table, std::size_t& position) {
    return table.StepNumber(name.c_str(), position, step, out);
  });
}

VariableTable::Access VariableCopyIsQuiet(const EquationItem& expression, const std::string& name) {
  return AccessVariable(expression, name, [&](VariableTable& table, std::size_t& position) {
    return table.CopyIsQuiet(name.c_str(), position);
  });
}

VariableTable::Access AppendVariableText(EquationItem& expression, const std::string& name, std::string_view text) {
  return AccessVariable(expression, name, [&](VariableTable& table, std::size_t& position) {
    return table.AppendText(name.c_str(), position, text);
  });
}

VariableTable::Access CopyVariableArrayElement(const EquationItem& expression, const std::string& name,
                                                     std::span<const int32_t> tuple,
                                                     std::unique_ptr<VariableItem>& out) {
  for (VariableTable* table : TablesFor(expression.scope).tables) {
    if (table == nullptr || table->Empty()) continue;
    const VariableTable::Access lookup = table->CopyArrayElement(name.c_str(), tuple, out);
    if (lookup != VariableTable::Access::kAbsent) return lookup;
  }
  return VariableTable::Access::kAbsent;
}

VariableTable::Access ChangeVariableArray(EquationItem& expression, const std::string& name,
                                                const std::function<bool(VariableArray&)>& change) {
  for (VariableTable* table : TablesFor(expression.scope).tables) {
    if (table == nullptr || table->Empty()) continue;
    const VariableTable::Access lookup = table->ChangeArray(name.c_str(), change);
    if (lookup != VariableTable::Access::kAbsent) return lookup;
  }
  return VariableTable::Access::kAbsent;
}

NamesStamp CurrentNamesStamp(const FunctionScope* scope) { return StampOf(TablesFor(scope), scope); }

std::unique_ptr<VariableItem> EquationItem::FindVariable(std::string_view name) const {
  const std::string key(name);
  for (VariableTable* table : TablesFor(scope).tables) {
    if (table == nullptr || table->Empty()) continue;
    if (std::unique_ptr<VariableItem> found = table->Find(key.c_str())) return found;
  }
  std::unique_ptr<XVariable> constant = ConstantValue(key);
  if (!constant) return nullptr;
  auto item = std::make_unique<VariableItem>();
  item->value = std::move(constant);
  return item;
}

std::unique_ptr<XVariable> EquationItem::FindVariableValue(std::string_view name) const {
  const std::string key(name);
  for (VariableTable* table : TablesFor(scope).tables) {
    if (table == nullptr || table->Empty() || !table->Contains(key.c_str())) continue;
    // The first table holding the name decides, also when its entry holds no value.
    return table->GetValueCopy(key.c_str());
  }
  return ConstantValue(key);
}

void EquationItem::SetVariable(std::string_view name, VariableItem& item) {
  if (name.empty()) throw std::invalid_argument("a value can only be assigned to a variable");
  const std::string key(name);
  // The alias keeps the variable's own name on the entry and on its value,
  // whatever name the stored item carries (y = x stores a copy named x).
  if (VariableTable* holder = TableHolding(scope, key.c_str())) {
    holder->SetItem(key.c_str(), &item, key.c_str());
  } else {
    VariableItem named;
    named.alias = key;
    named.Copy(item);
    CurrentTable(scope).AddItem(key.c_str(), &named);
  }
}

void EquationItem::SetVariableValue(std::string_view name, XVariable& value) {
  if (name.empty()) throw std::invalid_argument("a value can only be assigned to a variable");
  const std::string key(name);
  if (VariableTable* holder = TableHolding(scope, key.c_str())) {
    holder->SetValue(key.c_str(), &value);
  } else {
    CurrentTable(scope).AddValue(key.c_str(), &value);
  }
}

}  // namespace orbenta
