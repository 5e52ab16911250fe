// The formula algebra: new formulas built from formulas and values, and the
// in-place changes of a formula. Nothing is evaluated or simplified here: a
// result is a longer element list, evaluated later like any expression.
//
// Also the expression engine's implementation of the values' FormulaAlgebra,
// installed by the engine's start-up.

#include <memory>
#include <stdexcept>
#include <utility>

#include "script/expr/algebra/formula_operations.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/formula_algebra.h"
#include "script/values/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// A block element whose list holds a deep copy of every top-level element of
// the formula.
std::unique_ptr<EquationElement> CopyBlockOf(const EquationItem& formula) {
  // The block acts as a pair of brackets: x + 1 combined with * 2 becomes (x + 1) * 2, where bare
  // elements would read x + 1 * 2.
  auto block = std::make_unique<EquationElement>();
  block->kind = kElementBlock;
  block->items = std::make_unique<EquationElementList>();
  block->items->items = std::make_unique<ElementSequence>();
  // A formula without elements leaves the block's list empty, not null. Because the copy is deep,
  // later changes to the source do not reach the formula that holds the block.
  if (formula.elements && formula.elements->items) *block->items->items = CopySequence(*formula.elements->items);
  return block;
}

std::unique_ptr<EquationElement> OperatorElement(int32_t code) {
  auto element = std::make_unique<EquationElement>();
  element->kind = kElementOperator;
  element->codes.push_back(code);
  return element;
}

// The literal gets an XVariable of its own, assigned from v, so the formula keeps no pointer to
// the caller's object.
std::unique_ptr<EquationElement> ValueLiteral(XVariable& v) {
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  *item->value = v;
  return LiteralElement(std::move(item));
}

// Made anew for each step, since the element takes ownership of its item.
std::unique_ptr<EquationElement> LiteralOne() {
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  *item->value = 1;
  return LiteralElement(std::move(item));
}

// Fills in whichever of the two levels is missing and keeps what exists, so callers can append
// without null checks.
EquationElementList& ListOf(EquationItem& formula) {
  if (!formula.elements) formula.elements = std::make_unique<EquationElementList>();
  if (!formula.elements->items) formula.elements->items = std::make_unique<ElementSequence>();
  return *formula.elements;
}

// A new formula without texts, with a new empty list.
std::unique_ptr<EquationItem> NewBuiltFormula() {
  auto built = std::make_unique<EquationItem>();
  ListOf(*built);
  return built;
}

// Tests only the list object. A formula whose list is there but holds no sequence passes, and is
// copied as an empty block.
void RequireList(const EquationItem& formula) {
  if (!formula.elements) throw std::invalid_argument("a formula without elements cannot be combined");
}

bool IsCombinableCode(int32_t code) { return IsValueResultOperator(code) || IsTruthResultOperator(code); }

}  // namespace

// Builds three elements and leaves both operands as they are: x + 1 and x - 2 with the multiply
// code give (x + 1) * (x - 2). Since both sides are copied, f and g may be the same formula.
std::unique_ptr<EquationItem> CombineFormulas(int32_t code, const EquationItem& f, const EquationItem& g) {
  // The code and both operands are checked before anything is built, so a refused call has no
  // effect.
  if (!IsCombinableCode(code)) throw std::invalid_argument("not a two-operand operator code");
  RequireList(f);
  RequireList(g);
  std::unique_ptr<EquationItem> built = NewBuiltFormula();
  EquationElementList& list = ListOf(*built);
  list.Append(CopyBlockOf(f));
  list.Append(OperatorElement(code));
  list.Append(CopyBlockOf(g));
  return built;
}

// Only the formula side needs a block; the value is a single literal element. With x + 1, the
// power code and 2 the result is (x + 1) ^ 2.
std::unique_ptr<EquationItem> CombineFormulaWithValue(int32_t code, const EquationItem& f, XVariable& v) {
  if (!IsCombinableCode(code)) throw std::invalid_argument("not a two-operand operator code");
  RequireList(f);
  std::unique_ptr<EquationItem> built = NewBuiltFormula();
  EquationElementList& list = ListOf(*built);
  list.Append(CopyBlockOf(f));
  list.Append(OperatorElement(code));
  list.Append(ValueLiteral(v));
  return built;
}

// The operators from here on only choose the code. Each returns a new formula that the caller
// owns, and throws std::invalid_argument when a formula operand has no element list.
std::unique_ptr<EquationItem> operator+(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorAdd, f, g);
}
std::unique_ptr<EquationItem> operator-(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorSubtract, f, g);
}
std::unique_ptr<EquationItem> operator*(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorMultiply, f, g);
}
std::unique_ptr<EquationItem> operator/(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorDivide, f, g);
}
std::unique_ptr<EquationItem> operator%(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorRemainder, f, g);
}
// Here ^ means power, not exclusive or.
std::unique_ptr<EquationItem> operator^(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorPower, f, g);
}
// The comparisons build a formula too and compare nothing. Used as a C++ condition, the result
// tests only that the pointer is set, which it is after every normal return.
std::unique_ptr<EquationItem> operator>(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorGreater, f, g);
}
std::unique_ptr<EquationItem> operator<(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorLess, f, g);
}
std::unique_ptr<EquationItem> operator>=(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorGreaterOrEqual, f, g);
}
std::unique_ptr<EquationItem> operator<=(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorLessOrEqual, f, g);
}
std::unique_ptr<EquationItem> operator==(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorEqual, f, g);
}
std::unique_ptr<EquationItem> operator!=(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorNotEqual, f, g);
}
// An overloaded && or || does not short-circuit: C++ evaluates both operands before the call. The
// truth value arises only when the built formula is evaluated.
std::unique_ptr<EquationItem> operator&&(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorAnd, f, g);
}
std::unique_ptr<EquationItem> operator||(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorOr, f, g);
}
std::unique_ptr<EquationItem> operator&(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorBitAnd, f, g);
}
std::unique_ptr<EquationItem> operator|(const EquationItem& f, EquationItem& g) {
  return CombineFormulas(kOperatorBitOr, f, g);
}

// The same operators with a value on the right, which ends up as a literal: x + 1 times 3 is (x +
// 1) * 3.
std::unique_ptr<EquationItem> operator+(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorAdd, f, v);
}
std::unique_ptr<EquationItem> operator-(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorSubtract, f, v);
}
std::unique_ptr<EquationItem> operator*(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorMultiply, f, v);
}
std::unique_ptr<EquationItem> operator/(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorDivide, f, v);
}
std::unique_ptr<EquationItem> operator%(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorRemainder, f, v);
}
std::unique_ptr<EquationItem> operator^(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorPower, f, v);
}
std::unique_ptr<EquationItem> operator>(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorGreater, f, v);
}
std::unique_ptr<EquationItem> operator<(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorLess, f, v);
}
std::unique_ptr<EquationItem> operator>=(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorGreaterOrEqual, f, v);
}
std::unique_ptr<EquationItem> operator<=(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorLessOrEqual, f, v);
}
// As with two formulas, this yields the formula (f) == v and not a bool.
std::unique_ptr<EquationItem> operator==(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorEqual, f, v);
}
std::unique_ptr<EquationItem> operator!=(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorNotEqual, f, v);
}
std::unique_ptr<EquationItem> operator&&(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorAnd, f, v);
}
std::unique_ptr<EquationItem> operator||(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorOr, f, v);
}
std::unique_ptr<EquationItem> operator&(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorBitAnd, f, v);
}
std::unique_ptr<EquationItem> operator|(const EquationItem& f, XVariable& v) {
  return CombineFormulaWithValue(kOperatorBitOr, f, v);
}

// The receiver's own elements are not bracketed: x * 2 becomes x * 2 + 1, and
// x % 3 becomes x % 3 + 1, which by the priorities means x % (3 + 1).
EquationItem& operator++(EquationItem& f) {
  // The check comes first, so a formula that is refused has been neither thawed nor changed.
  RequireList(f);
  // Thaw comes before ListOf, so the reference below is to the list as Thaw leaves it.
  f.Thaw();
  EquationElementList& list = ListOf(f);
  list.Append(OperatorElement(kOperatorAdd));
  list.Append(LiteralOne());
  return f;
}

// Appends two elements per call and folds nothing: two steps on x give x - 1 - 1.
EquationItem& operator--(EquationItem& f) {
  RequireList(f);
  f.Thaw();
  EquationElementList& list = ListOf(f);
  list.Append(OperatorElement(kOperatorSubtract));
  list.Append(LiteralOne());
  return f;
}

// g's block is taken before f changes, so f += f gives f + (f).
EquationItem& operator+=(EquationItem& f, EquationItem& g) {
  RequireList(f);
  RequireList(g);
  // Only g is bracketed; f keeps its elements bare, as in the steps above.
  std::unique_ptr<EquationElement> block = CopyBlockOf(g);
  f.Thaw();
  EquationElementList& list = ListOf(f);
  list.Append(OperatorElement(kOperatorAdd));
  list.Append(std::move(block));
  return f;
}

EquationItem& operator-=(EquationItem& f, EquationItem& g) {
  RequireList(f);
  RequireList(g);
  // The block keeps g's signs right: x -= (y - 1) gives x - (y - 1), while bare elements would
  // give x - y - 1. It is copied before the operator is appended, since with f and g the same
  // formula a later copy would include the trailing minus.
  std::unique_ptr<EquationElement> block = CopyBlockOf(g);
  f.Thaw();
  EquationElementList& list = ListOf(f);
  list.Append(OperatorElement(kOperatorSubtract));
  list.Append(std::move(block));
  return f;
}

// The rebuilding forms replace the formula by (f) op (g): its texts go with
// its old elements; scope, line and error stay.
EquationItem& operator*=(EquationItem& f, EquationItem& g) { return f = *CombineFormulas(kOperatorMultiply, f, g); }
// Both sides are bracketed, so x + 1 divided by y becomes (x + 1) / (y); appending as += does
// would divide only the 1. The new formula is complete before f is assigned, so f /= f reads the
// old elements.
EquationItem& operator/=(EquationItem& f, EquationItem& g) { return f = *CombineFormulas(kOperatorDivide, f, g); }
EquationItem& operator%=(EquationItem& f, EquationItem& g) { return f = *CombineFormulas(kOperatorRemainder, f, g); }
EquationItem& operator^=(EquationItem& f, EquationItem& g) { return f = *CombineFormulas(kOperatorPower, f, g); }

namespace {

// The values' view of formulas, served by the expression engine.
class ExpressionFormulaAlgebra final : public FormulaAlgebra {
 public:
  // Ownership passes to the caller as a raw pointer, to be given back through DeleteFormula. The
  // formula starts with an empty list, so it already passes RequireList.
  EquationItem* NewFormula() override { return NewBuiltFormula().release(); }
  void DeleteFormula(EquationItem* formula) noexcept override { delete formula; }
  void AssignFormula(EquationItem& target, const EquationItem& source) override { target = source; }

  // If CombineFormulas throws, release is not reached and no formula leaks.
  EquationItem* Combine(int32_t code, EquationItem& f, EquationItem& g) override {
    return CombineFormulas(code, f, g).release();
  }
  EquationItem* CombineWithValue(int32_t code, EquationItem& f, XVariable& v) override {
    return CombineFormulaWithValue(code, f, v).release();
  }
  void CombineInPlace(int32_t compoundCode, EquationItem& f, EquationItem& g) override {
    // Add and subtract lengthen f's own list; multiply, divide and power replace f by a bracketed
    // pair.
    switch (compoundCode) {
      case kOperatorAddAssign: f += g; return;
      case kOperatorSubtractAssign: f -= g; return;
      case kOperatorMultiplyAssign: f *= g; return;
      case kOperatorDivideAssign: f /= g; return;
      case kOperatorPowerAssign: f ^= g; return;
      // Reached before f is touched, so an unlisted code leaves the formula unchanged.
      default: throw std::invalid_argument("not a compound assignment code");
    }
  }
  // Only the sign of step is read, not its size: 5 appends + 1 just as 1 does.
  void Step(EquationItem& f, int32_t step) override {
    if (step > 0) {
      ++f;
    } else {
      --f;
    }
  }
  bool LogicalNot(EquationItem& f) override { return !f; }

  // The append calls have no RequireList check: ListOf makes a missing list, so a formula can be
  // built up from nothing. The literal's ownership moves into the new element.
  void AppendLiteral(EquationItem& f, std::unique_ptr<VariableItem> literal) override {
    ListOf(f).Append(LiteralElement(std::move(literal)));
  }
  // Unlike Combine, this does not check that the code is a two-operand operator.
  void AppendOperator(EquationItem& f, int32_t code) override { ListOf(f).Append(OperatorElement(code)); }
  void AppendBlockCopy(EquationItem& f, const EquationItem& source) override {
    // Copied before f gains an element, so appending a formula to itself brackets its old contents
    // only.
    std::unique_ptr<EquationElement> block = CopyBlockOf(source);
    ListOf(f).Append(std::move(block));
  }
};

}  // namespace

void InstallExpressionFormulaAlgebra() {
  // The static object is built once, on the first call, and lasts until the program ends, so the
  // installed pointer stays valid for ordinary use. The class holds no data, so threads share no
  // state through it.
  static ExpressionFormulaAlgebra algebra;
  // An algebra installed before (a test's own) stays. Two threads may both
  // find none and install the same object.
  if (FormulaAlgebraInstance() == nullptr) SetFormulaAlgebra(&algebra);
}

}  // namespace orbenta
