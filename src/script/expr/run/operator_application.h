#pragma once

// Operator application, internal to the expression engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/expression_trace.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"

namespace orbenta {

class XNumber;
class VariableArray;
struct MachineValue;

class EquationItem;
class FunctionScope;
class VariableItem;

struct OperandsFound {
  bool left = false;
  bool right = false;
  // The run was stopped while the operands were fetched: no value.
  bool stopped = false;
};

// Whether the value of an evaluation is read: a statement's is dropped, and
// an assignment that gives it may then move its value into the variable.
enum class ValueUse { kRead, kDropped };

// A value of the evaluation: a machine number held in place (no records are
// made for it), or an item. A held number read from a variable keeps what a
// copy of the variable would carry besides the number: the variable's name
// and the value's token position.
struct EvalValue {
  bool held = false;
  // The name is the value record's alone, not the item's: a variable's value
  // a user function handed back.
  bool nameOnRecordOnly = false;
  MachineNumber number;
  const std::string* name = nullptr;  // the variable's name; null for a computed value or a literal
  int32_t tokenPosition = 0;
  std::unique_ptr<VariableItem> item;  // when not held; null for no value

  static EvalValue Held(const MachineNumber& number, const std::string* name = nullptr, int32_t tokenPosition = 0) {
    EvalValue value;
    value.held = true;
    value.number = number;
    value.name = name;
    value.tokenPosition = tokenPosition;
    return value;
  }
  static EvalValue Of(std::unique_ptr<VariableItem> item) {
    EvalValue value;
    value.item = std::move(item);
    return value;
  }

  explicit operator bool() const { return held || item != nullptr; }
  // The number of a held value, or of an item holding a number value of a
  // machine kind (what an operator reads of its operands).
  bool Machine(MachineNumber& out) const;
  // A copy, as VariableItem::Copy makes one.
  EvalValue Copy() const;
  // The same for a value that is used up: an extreme number is taken over,
  // not copied (VariableItem::Take).
  EvalValue Taken();
  // The value as a new item, the same as the evaluation's copies make it;
  // null for no value. The value is left empty.
  std::unique_ptr<VariableItem> TakeItem();
};

// One operand of an operator as the reduction holds it.
struct Operand {
  EquationElement* element = nullptr;  // the operand as parsed
  // The value computed for the operand's position by an earlier operator;
  // null while the operand still stands for itself. `held` is the
  // reduction's form of it, `computed` the element form's.
  const EvalValue* held = nullptr;
  VariableItem* computed = nullptr;
  // The prefix codes written right before the operand ("-" in a * -b). They
  // and the operand's own negate mark apply when its own value is fetched,
  // before any operator uses it; a computed value has them already.
  std::span<const int32_t> prefixes;
  // The operand as its list's compiled form knows it; null where the
  // operand comes from elsewhere.
  const CompiledOperand* compiled = nullptr;
  // The operand's own value, fetched already (a call a machine program
  // made), its signs applied: the fetch takes it, once.
  EvalValue* taken = nullptr;

  bool Computed() const { return held != nullptr || computed != nullptr; }
};

// A value item holding a text and nothing beside it: a copy of it would hold
// the same, so it may move where it is used up.
bool IsPlainTextItem(const VariableItem* item);

// The value of an operand as a new item: a copy of its computed value, or its
// own value with its negate mark and prefixes applied. Null when the operand
// has no value (`unknown` is set for a variable that lookup does not find).
std::unique_ptr<VariableItem> OperandValue(EquationItem& expression, const Operand& operand, bool* unknown);
// The same as an evaluation value: numbers of literals, of variables and of
// blocks stay held.
EvalValue FetchOperand(EquationItem& expression, const Operand& operand, bool* unknown);

// Applies the operator to the operands' values through the value operators,
// each value taken as an item, and tells which operands had a value. `left`
// may be null for a prefix operator, `right` for a postfix one. The operand
// prefixes are applied to the right operand's value, the last one first.
// Empty when nothing was computed. With `use` kDropped nothing reads the
// value: an assignment moves it into its variable and answers an empty value.
EvalValue ApplyOperator(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                        OperandsFound& found, ValueUse use = ValueUse::kRead);

// ApplyOperator in its three parts, for a caller that computes some steps
// its own way: the lines written before the operands are fetched; the
// values of the operands the operator takes (the sides as ApplyOperator
// leaves them: one for ++, -- and "!"), false where the operator is not
// computed (an operand without a value, or a stop: `found.stopped`); and
// the operator applied to those values through the value operators, each
// value taken as an item.
void WriteOperatorStart();
inline void TraceOperatorStart() {
  if (__builtin_expect(expr_detail::TraceOn(), 0)) WriteOperatorStart();
}
bool FetchOperatorValues(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                         OperandsFound& found, EvalValue& leftValue, EvalValue& rightValue);
EvalValue ApplyToItems(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                       EvalValue& leftValue, EvalValue& rightValue, ValueUse use);

// Reduces a list to its value (evaluation.cpp). With `roomFound`, the stack's room is
// looked at only while it is false, and it is set once room was found: for
// lists evaluated one after another at one depth of the stack. `use` says
// whether the list's value is read.
EvalValue EvaluateList(EquationItem& expression, const EquationElementList& list, bool* roomFound = nullptr,
                       ValueUse use = ValueUse::kRead);
// EvaluateList's value of a list whose compiled form is `form` and which is
// a lone machine literal or variable holding a machine number: true with the
// number held in `value`; false with nothing evaluated.
bool LoneMachineValue(EquationItem& expression, const EquationElementList& list, const CompiledList& form,
                      bool* roomFound, MachineValue& value);
// The sign codes before an operand as one negation: "-" negates, "+" changes
// nothing. False for any other prefix ("!"), which ApplyPrefixCodes applies to an item.
bool SignParity(const EquationElement& element, std::span<const int32_t> prefixes, bool& negate);
// The value of a call's operand as FetchOperand gives it, from what the
// function caller answered (`isHeld` with `held`, else `item`, null after an
// error that was shown, which abandons the statement), its signs applied.
EvalValue CallOperandValue(bool isHeld, const HeldResult& held, std::unique_ptr<VariableItem> item,
                           const EquationElement& element, std::span<const int32_t> prefixes);

// A value a machine program has at a position of its list on its slow path.
struct ProgramPosition {
  int position = -1;
  EvalValue value;
  bool fetched = false;  // an operand's own value (a call's), not computed by a step
};
// EvaluateList's value of a list evaluated step by step in its compiled
// order (a machine program going on in place) until its step `deferred`
// found an operand without a value: the steps before it applied, the
// positions in play holding `values`; the reduction defers that step and
// goes on from there, building the list's formula, as EvaluateList ends.
// `deferred` the number of steps: every step applied, the value is the
// list's (or none, with the syntax error of operands side by side). With
// `computable` false (a list IsComputable refuses) every later step is
// deferred too. A stop throws EvaluationAbandoned, or, with `stopped`, sets
// it: no value.
EvalValue DeferredListValue(EquationItem& expression, const CompiledList& compiled, size_t deferred,
                            std::span<ProgramPosition> values, ValueUse use, bool computable = true,
                            bool* stopped = nullptr);
// EvaluateList's value of a list of two or more elements that its program
// gave back, or that has none: every step applied or deferred in the
// compiled order, as DeferredListValue goes on (every step deferred where
// IsComputable refuses the list).
EvalValue ReducedListValue(EquationItem& expression, const CompiledList& compiled, ValueUse use, bool* stopped);

// Whether the trace log is written: a step taken its own way (a held number,
// a program) then writes the lines the operator application writes on items.
inline bool Tracing() { return expr_detail::TraceOn(); }

// ---- Variables known by the ids of their names (variable_lookup.cpp)
//
// Each looks in the tables FindVariable looks in, in the same order, and
// works on the first that holds the name: kDone when it did its work, kOther
// when that variable is not of the kind it works on, kAbsent when no table
// holds the name (a constant may still answer to it).

// What the answers of FindVariableKind depend on for the names a table
// holds: the shapes of the tables a lookup from the scope searches, in their
// order (0 for one it does not search).
struct NamesStamp {
  uint64_t shapes[4] = {};
  // Without a branch for each shape.
  bool operator==(const NamesStamp& other) const {
    return ((shapes[0] ^ other.shapes[0]) | (shapes[1] ^ other.shapes[1]) | (shapes[2] ^ other.shapes[2]) |
            (shapes[3] ^ other.shapes[3])) == 0;
  }
};
NamesStamp CurrentNamesStamp(const FunctionScope* scope);

// Whether FindVariable finds the name, and the kind of the item it would
// give, without making the copy.
// `inTable` tells whether a table holds the name.
bool FindVariableKind(const EquationItem& expression, NameId id, const std::string& name, int32_t& kind,
                      bool& inTable);
// FindVariable by the name's id.
std::unique_ptr<VariableItem> FindVariableById(const EquationItem& expression, NameId id, const std::string& name);
// The variable's number as FindVariable would copy it.
VariableTable::Access PeekVariableNumber(const EquationItem& expression, NameId id, const std::string& name,
                                         VariableTable::NumberEntry& out);
// SetVariable with an item holding the number as an unnamed value of that
// token position, without the item; kAbsent (nothing changed) when no table
// holds the name yet, kOther (nothing changed) when the variable holds what
// `mode` does not store over.
VariableTable::Access StoreVariableNumber(EquationItem& expression, NameId id, const std::string& name,
                                          const MachineNumber& number, int32_t tokenPosition,
                                          VariableTable::StoreMode mode);
// A new variable holding the number as an unnamed value of that token
// position, as SetVariable adds it with such an item, without the value
// operators' items: false, with nothing changed, where a table holds the
// name already or the run is being stopped.
bool AddVariableNumber(const EquationItem& expression, NameId id, const std::string& name, const MachineNumber& number,
                       int32_t tokenPosition);
// Reading the variable, stepping the copy by `step` and storing it back
// (VariableTable::StepNumber) as one: kDone with `out` the stepped copy.
VariableTable::Access StepVariableNumber(EquationItem& expression, NameId id, const std::string& name, int32_t step,
                                         VariableTable::NumberEntry& out);
// VariableTable::CopyIsQuiet, AppendText, CopyArrayElement, ArrayReadable
// and ChangeArray on the variable.
VariableTable::Access VariableCopyIsQuiet(const EquationItem& expression, NameId id);
VariableTable::Access AppendVariableText(EquationItem& expression, NameId id, const std::string& name,
                                         std::string_view text);
VariableTable::Access CopyVariableArrayElement(const EquationItem& expression, NameId id,
                                               std::span<const int32_t> tuple, std::unique_ptr<VariableItem>& out);
VariableTable::Access VariableArrayReadable(const EquationItem& expression, NameId id);
VariableTable::Access ChangeVariableArray(EquationItem& expression, NameId id, const std::string& name,
                                          FunctionRef<bool(VariableArray&)> change);

// Whether the list can be computed (not deferred into a formula), by the
// facts its compiled form keeps and the names it looks up now.
bool IsComputable(const EquationItem& expression, const CompiledList& compiled);

// An item holding a number value.
bool IsPlainNumber(const VariableItem& item);
// The formula an item holds: a formula item's own, or a formula reference
// value's; null for none.
EquationItem* FormulaOf(const VariableItem& item);

// Why a statement ends when a call gives no value.
std::string CallGaveNoValue(const EquationElement& call);

// A literal element holding the value.
std::unique_ptr<EquationElement> LiteralElement(std::unique_ptr<VariableItem> value);

// Negates a number, or a formula as 0 - (f); anything else is a type error.
void NegateOperandValue(VariableItem& value);
// Applies the prefix codes written after an operator ("-", "!", "+") to the
// right operand's value, the last one first.
void ApplyPrefixCodes(std::span<const int32_t> prefixes, VariableItem& value);

// Stores the value of an assignment under its target operand: a variable,
// or an element of an array (which grows to hold it). Anything else, and an
// operand that stands for a computed value (`computed`), is reported as a
// script error and abandons the statement. With `take` a variable takes an
// extreme number of the value over instead of a copy.
void StoreAssignment(EquationItem& expression, const EquationElement& target, bool computed, VariableItem& value,
                     const CompiledOperand* compiled = nullptr, bool take = false);

// The index tuple of an indexed name (operand_values.cpp): numbers give their
// integer part, a formula is evaluated until it settles. False, with error 9
// set on the expression, for a formula that does not settle. With `key`
// given, the first index that is a number without an integer text (0.5, not
// 2 or 2.0) goes there as a search key instead, its position counting 0.
bool EvaluateIndexTuple(EquationItem& expression, const ElementSequence& indexes, std::vector<int32_t>& tuple,
                        std::unique_ptr<XNumber>* key = nullptr);

// Whether evaluating the index blocks can change no variable: they hold only
// literals, variables holding machine numbers, operators that assign
// nothing, and blocks of the same. The second form reads what the compiled
// form found out of the blocks.
bool IndexesChangeNothing(const EquationItem& expression, const ElementSequence& indexes);
bool IndexesChangeNothing(const EquationItem& expression, const IndexFacts& facts);

// The entry of a one-dimensional tabulation for a search key: with x0 and x1
// the x of its first and last points and n its size, the entry at
// (key - x0) / ((x1 - x0) / n) truncated toward zero; a key at x1 gives the
// last entry. An index outside gives the empty value; a table that is not
// one-dimensional or whose first or last entry is no point gives null.
std::unique_ptr<VariableItem> TabulationEntryByKey(const VariableArray& table, const XNumber& key);

}  // namespace orbenta
