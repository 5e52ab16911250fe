#pragma once

// The element tree of a parsed expression.
//
// An EquationElement is one node: a literal, a variable name, a function call,
// an operator, a bracketed block or an indexed name. An EquationElementList is
// an ordered sequence of elements: the top level of an expression, the argument
// list of a call, the contents of a block, the items of a braced list. The
// parser builds the tree; the evaluator reduces a deep copy of it, so a stored
// tree is only ever read and may be read by several threads at once.
//
// Operator elements: the first code is the operator itself. The codes after it
// are prefix operators of the right operand, written after the operator in the
// text ("a * -b" gives [*, -], "a && !b" gives [&&, !]); the parser admits only
// "+", "-" and "!" there, and the one written last applies first.
//
// Element tree (equation_element.cpp), texts (element_text.cpp), queries
// (element_queries.cpp, element_variable_queries.cpp), structural comparison
// (element_match.cpp).

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/expr/syntax/element_codes.h"
#include "script/expr/syntax/literal_values.h"

namespace orbenta {

class EquationElement;
class EquationElementList;
class EquationItem;
class VariableItem;
class XNumber;
class XVariable;

enum EquationElementKind : int32_t {
  kElementLiteral = 1,   // value: a number or a string; also an unfilled element
  kElementVariable = 2,  // name; negate when a leading minus was folded in
  kElementCall = 3,      // name and items: one block per argument
  kElementOperator = 4,  // codes
  kElementBlock = 5,     // items: a bracket group, a braced list, one argument, index or item
  kElementKind6 = 6,     // never made; copied and written like a block
  kElementIndexed = 7,   // name and indexes: one block per index
};

// The operator classes that the structural comparison tells apart.
enum EquationOperatorClass : int32_t {
  kOperatorClassOther = 0,
  kOperatorClassOrdering = 1,     // < > <= >=
  kOperatorClassCommutative = 2,  // + *
};

// A sequence of owned elements, in text order.
using ElementSequence = std::vector<std::unique_ptr<EquationElement>>;

class EquationElement : public CXAllocator {
 public:
  EquationElement();
  ~EquationElement();
  // A deep copy (see operator=).
  EquationElement(const EquationElement& source);
  // Deep copy: the kind, the name, by kind the literal value, the sub-list or
  // the index list, the codes, the result element and the negate mark. The
  // evaluation flags (consumed, hasResult, keep, copyMark) are not copied. While a source with copyMark set is copied, its sub-list
  // carries the mark too.
  EquationElement& operator=(const EquationElement& source);

  // 0 when consumed; else the priority of the first code of the result element
  // when there is one, otherwise of the element's own first code.
  uint8_t GetPriority() const;
  // 0 when consumed; else the element's own first code, or, when it has none,
  // the first code of its result element; 0 when neither has one.
  int32_t GetOperatorCode() const;
  // EquationOperatorClass of an unconsumed operator element, taking the first
  // code as GetPriority does; kOperatorClassOther for any other element.
  int32_t GetOperatorClass() const;
  // The prefix codes of the right operand: the codes after the first.
  std::span<const int32_t> TrailingCodes() const;

  // The element as text: a literal's value (a string without its quotes), a
  // variable's name with "-" when negated, an operator's spellings, a call as
  // name((arg), (arg)), a block as (...), an indexed name as name[i][j].
  std::string ToText() const;

  // Kinds equal and: literals with equal values, variables with equal names,
  // operators with equal first codes, calls and blocks with equal sub-lists
  // (and equal function names when both lists carry one). Indexed names never.
  bool operator==(const EquationElement& other) const;

  bool HasSubList() const;

  LiteralValue value;                     // literal: its value
  std::unique_ptr<ElementSequence> indexes;  // indexed name: one block per index
  std::string name;                       // variable, call or indexed name; empty for none
  ElementCodes codes;                     // operator: the operator, then right-operand prefixes
  std::unique_ptr<EquationElementList> items;  // call: arguments; block: contents
  int32_t kind = kElementLiteral;
  uint8_t consumed = 0;   // evaluation: used up
  uint8_t hasResult = 0;  // evaluation: `result` holds this position's value
  uint8_t keep = 0;       // evaluation: part of the formula the reduction returns
  mutable uint8_t copyMark = 0;  // set only while the element is copied into a result formula
  uint8_t negate = 0;     // a leading minus folded into the operand
  // evaluation: the element holding the value computed for this position; owned.
  std::unique_ptr<EquationElement> result;
};

class EquationElementList : public CXAllocator {
 public:
  EquationElementList();
  ~EquationElementList();
  EquationElementList(const EquationElementList& source);
  // Deep copy: lead, a sequence of element copies (created even when the
  // source has none) and the name. multi and copyMark are not copied.
  EquationElementList& operator=(const EquationElementList& source);

  // Both have a sequence of the same length with equal elements pairwise.
  bool operator==(const EquationElementList& other) const;

  // The elements' texts joined; a blank goes between two texts only where
  // joining them would make a two-character operator ("a- -5"). Empty when
  // the list has no sequence.
  std::string ToText() const;

  // The number of elements; 0 without a sequence.
  size_t Size() const { return items ? items->size() : 0; }
  // The element at a position; null without a sequence or past the end.
  EquationElement* At(size_t position) const;
  // Appends an element, creating the sequence when missing.
  EquationElement& Append(std::unique_ptr<EquationElement> element);

  // ---- Tree queries: each walks the elements and the sub-lists of calls and
  // blocks, so the answer covers the whole tree.

  bool HasLiteral() const;
  bool HasCall() const;
  // Calls named "calcfunc" or "calcvalues".
  bool UsesCalcFunctions() const;
  bool HasVariable() const;
  // Variable elements of the name.
  bool HasVariableNamed(std::string_view name) const;
  // Operator elements whose GetOperatorCode equals the code.
  bool HasOperator(int32_t code) const;
  // The largest size measure of calls with one argument, at any depth; 0 when none.
  int32_t GetCallListSize() const;
  // The number of elements in the first element's sub-list; -1 when there is
  // no first element or it has no sub-list.
  int32_t GetFirstSubListSize() const;
  EquationElementList* GetFirstSubList() const;

  // ---- Structural comparison (element_match.cpp)

  // Whether the elements first1..last1 of this list and first2..last2 of
  // `other` denote the same expression: split at their loosest operators, the
  // same operators in the same order, the operands equal in order, or in any
  // order around "+" and "*", where the literal operands of each side are
  // combined into one number and compared. Positions are inclusive.
  bool Match(const EquationElementList& other, int32_t first1, int32_t last1, int32_t first2,
             int32_t last2) const;
  // Match over the whole of both lists.
  static bool MatchLists(const EquationElementList& a, const EquationElementList& b);
  // Rebuilds the range first..last with the comparison at `position` turned
  // ("<" and ">" exchanged, "<=" and ">=" exchanged): the operands on its two
  // sides change places. False when the position holds no ordering comparison
  // or lies outside the range.
  bool MirrorComparison(int32_t position, int32_t first, int32_t last);
  // The number of tokens of the source text the list stands for, counted
  // through the sub-lists: one per literal, name and operator code, a negate
  // mark's minus, the brackets of calls, blocks and index lists, and the commas
  // between the items of calls and of lists marked multi. `ownerKind` is the
  // kind of the element that owns the list (0 for an expression's own list): a
  // call's or block's list holds one item block per item, written without
  // brackets of their own.
  int32_t CountTokens(int32_t ownerKind) const;

  int32_t lead = 0;  // carried by the copy; nothing else reads it
  std::unique_ptr<ElementSequence> items;  // the elements; null until a builder installs a sequence
  std::string name;  // the function name of a call's argument list; empty otherwise
  mutable uint8_t copyMark = 0;  // passes an element's copyMark down while it is copied
  uint8_t multi = 0;  // a call's arguments or a braced list with at least one counted item
  // Where the compiled form of the frozen expression holding this list keeps
  // the list's own form (compiled_lists.h); not copied.
  mutable std::atomic<uint32_t> compiledIndex{UINT32_MAX};
};

// A deep copy of every element of a sequence, in order.
ElementSequence CopySequence(const ElementSequence& source);

}  // namespace orbenta
