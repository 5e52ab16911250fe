#pragma once

// Operator application, internal to the expression engine.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "script/expr/equation_element.h"

namespace orbenta {

class XNumber;
class VariableArray;

class EquationItem;
class VariableItem;

struct OperandsFound {
  bool left = false;
  bool right = false;
};

// One operand of an operator as the reduction holds it.
struct Operand {
  EquationElement* element = nullptr;  // the operand as parsed
  // The value computed for the operand's position by an earlier operator;
  // null while the operand still stands for itself.
  VariableItem* computed = nullptr;
  // The prefix codes written right before the operand ("-" in a * -b). They
  // and the operand's own negate mark apply when its own value is fetched,
  // before any operator uses it; a computed value has them already.
  std::span<const int32_t> prefixes;
};

// The value of an operand as a new item: a copy of its computed value, or its
// own value with its negate mark and prefixes applied. Null when the operand
// has no value (`unknown` is set for a variable that lookup does not find).
std::unique_ptr<VariableItem> OperandValue(EquationItem& expression, const Operand& operand, bool* unknown);

// Applies the operator to the operands' values (see EquationItem::CalcFunc,
// operand form) and tells which operands had a value. `left` may be null for
// a prefix operator, `right` for a postfix one. Null when nothing was
// computed.
std::unique_ptr<VariableItem> ApplyOperator(EquationItem& expression, const Operand* left, const Operand* right,
                                            int32_t code, OperandsFound& found);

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
// script error and abandons the statement.
void StoreAssignment(EquationItem& expression, const EquationElement& target, bool computed, VariableItem& value);

// The index tuple of an indexed name (operand_values.cpp): numbers give their
// integer part, a formula is evaluated until it settles. False, with error 9
// set on the expression, for a formula that does not settle. With `key`
// given, the first index that is a number without an integer text (0.5, not
// 2 or 2.0) goes there as a search key instead, its position counting 0.
bool EvaluateIndexTuple(EquationItem& expression, const ElementSequence& indexes, std::vector<int32_t>& tuple,
                        std::unique_ptr<XNumber>* key = nullptr);

// The entry of a one-dimensional tabulation for a search key: with x0 and x1
// the x of its first and last points and n its size, the entry at
// (key - x0) / ((x1 - x0) / n) truncated toward zero; a key at x1 gives the
// last entry. An index outside gives the empty value; a table that is not
// one-dimensional or whose first or last entry is no point gives null.
std::unique_ptr<VariableItem> TabulationEntryByKey(const VariableArray& table, const XNumber& key);

}  // namespace orbenta
