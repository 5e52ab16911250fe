#pragma once

// VariableItem: a named operand of the expression engine. An item is an entry
// of a variable table, a literal of a parsed expression, an argument, the
// result of a built-in or an element of an array. It holds one of three
// things, told by its kind: a value (XVariable), an array (VariableArray) or
// a formula (EquationItem), together with a name.
//
// The kind decides which member counts; copying and the operators set the
// kind and the member of that kind, and the members of the other kinds keep
// what they held until the item is destroyed.
//
// A two-operand operator dispatches by the kinds of its operands: two values
// go to the value operators, a formula pair and a formula with a value to the
// formula algebra, a value with a formula to XVariable::Compose. Its answer is
// left in this item's `result` item, which the next operator overwrites; the
// caller copies it when it needs it longer. A pair that no case covers (an
// array operand, a missing member) clears the result item and reports a type
// error.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/cx_allocator.h"
#include "script/values/formula_algebra.h"
#include "script/values/type_errors.h"

namespace orbenta {

class VariableArray;
class XVariable;

enum VariableItemKind : int32_t {
  kItemValue = 0,
  kItemArray = 2,
  kItemFormula = 3,
};

class VariableItem : public CXAllocator {
 public:
  VariableItem();
  ~VariableItem();
  VariableItem(const VariableItem&) = delete;
  VariableItem& operator=(const VariableItem&) = delete;

  // Copies the source into this item: its value (a value item with a value),
  // else its second value, else its array (an array item), else its formula
  // (a formula item); then its name, unless this item has an alias, which it
  // keeps as its name and gives to the copied value; then its kind. Members
  // missing here are made.
  VariableItem& Copy(VariableItem& source);
  // Copy of a source that is used up: an extreme number of its value is
  // taken over instead of copied (XVariable::Take).
  VariableItem& Take(VariableItem& source);

  // Stores the int as this item's value; the kind is not changed.
  VariableItem& SetInt(int32_t value);

  // The two-operand operators; each answers this item's result item.
  VariableItem* operator+(VariableItem& right);
  VariableItem* operator-(VariableItem& right);
  VariableItem* operator*(VariableItem& right);
  VariableItem* operator/(VariableItem& right);
  VariableItem* operator%(VariableItem& right);
  VariableItem* operator^(VariableItem& right);
  VariableItem* operator>(VariableItem& right);
  VariableItem* operator<(VariableItem& right);
  VariableItem* operator>=(VariableItem& right);
  VariableItem* operator<=(VariableItem& right);
  VariableItem* operator==(VariableItem& right);
  VariableItem* operator!=(VariableItem& right);
  VariableItem* operator&&(VariableItem& right);
  VariableItem* operator||(VariableItem& right);
  VariableItem* operator&(VariableItem& right);
  VariableItem* operator|(VariableItem& right);
  // The same by operator code (arithmetic, bitwise, comparison, logical).
  VariableItem* ApplyOperator(int32_t code, VariableItem& right);

  // Logical not of the value or the formula. An item that holds neither has
  // no truth: false, with a type error.
  bool operator!();

  // Add or subtract one in place (a formula gets "+ 1" or "- 1").
  VariableItem& operator++();
  VariableItem& operator--();

  // Compound assignments in place.
  VariableItem& operator+=(VariableItem& right);
  VariableItem& operator-=(VariableItem& right);
  VariableItem& operator*=(VariableItem& right);
  VariableItem& operator/=(VariableItem& right);
  VariableItem& operator^=(VariableItem& right);
  // The same by code (kOperatorAddAssign .. kOperatorPowerAssign).
  VariableItem& ApplyCompound(int32_t code, VariableItem& right);

  bool HasValue() const { return value != nullptr; }
  bool HasFormula() const { return formula != nullptr; }
  bool HasArray() const { return array != nullptr; }

  // ---- Fields ------------------------------------------------------------------

  std::unique_ptr<VariableItem> result;  // answer of the two-operand operators
  std::unique_ptr<XVariable> value;
  std::unique_ptr<XVariable> value2;     // copied when the source has no value to give
  std::optional<std::string> name;
  std::unique_ptr<VariableArray> array;
  int32_t kind = kItemValue;             // VariableItemKind
  // The name this item keeps when another item is copied into it (set by
  // VariableTable::SetItem); a copy of the text it was given.
  std::optional<std::string> alias;
  FormulaPtr formula;

 private:
  VariableItem& Assign(VariableItem& source, bool take);
  VariableItem& ResultItem();
  void EnsureValue();
  void StepInPlace(int32_t step, int32_t code);
};

// The kind of an item as messages name it ("an array", "a formula").
OperandKind DescribeItem(const VariableItem& item);

// Makes an item whose value holds a number record new again in its own
// memory: what it held is freed as its end would free it, and the item, its
// value and the record are as new ones are, the value holding the record.
// False, changing nothing, for an item without a value and a record.
bool RenewNumberItem(VariableItem& item) noexcept;

}  // namespace orbenta
