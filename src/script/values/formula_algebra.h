#pragma once

// What the values need of formulas. A formula is a parsed expression
// (EquationItem) of the expression engine, which sits above the values: the
// engine installs its implementation of FormulaAlgebra when it starts, before
// it makes the first formula, and every formula a value or an item owns is
// made, copied, combined and released through it.
//
// Until an implementation is installed no formula can exist; an operation
// that needs one raises FormulaAlgebraMissing.

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace orbenta {

class EquationItem;
class VariableItem;
class XVariable;

class FormulaAlgebra {
 public:
  virtual ~FormulaAlgebra() = default;

  // A new formula without text, with a new, empty element list.
  virtual EquationItem* NewFormula() = 0;
  virtual void DeleteFormula(EquationItem* formula) noexcept = 0;
  // target becomes a deep copy of source (texts and element list).
  virtual void AssignFormula(EquationItem& target, const EquationItem& source) = 0;

  // f op g for the sixteen two-operand codes (arithmetic, comparisons,
  // logical and bitwise): a new formula that the caller owns. f and g stay.
  virtual EquationItem* Combine(int32_t code, EquationItem& f, EquationItem& g) = 0;
  // f op v, the value as a literal: a new formula that the caller owns.
  virtual EquationItem* CombineWithValue(int32_t code, EquationItem& f, XVariable& v) = 0;
  // f op= g in place, for the compound codes kOperatorAddAssign .. kOperatorPowerAssign.
  virtual void CombineInPlace(int32_t compoundCode, EquationItem& f, EquationItem& g) = 0;
  // f++ (step 1) or f-- (step -1): appends "+ 1" or "- 1" to f.
  virtual void Step(EquationItem& f, int32_t step) = 0;
  virtual bool LogicalNot(EquationItem& f) = 0;

  // The pieces from which the values compose "value op (formula)".
  // Appends a literal element that takes the item over.
  virtual void AppendLiteral(EquationItem& f, std::unique_ptr<VariableItem> literal) = 0;
  // Appends an operator element whose code list holds the code alone.
  virtual void AppendOperator(EquationItem& f, int32_t code) = 0;
  // Appends a block element whose list holds a copy of every element of source.
  virtual void AppendBlockCopy(EquationItem& f, const EquationItem& source) = 0;
};

// Raised by a formula operation while no algebra is installed.
class FormulaAlgebraMissing : public std::logic_error {
 public:
  FormulaAlgebraMissing() : std::logic_error("formulas are not available: the expression engine is not started") {}
};

// Installs the algebra for the whole process; null removes it. The caller
// keeps the object alive while any formula exists.
void SetFormulaAlgebra(FormulaAlgebra* algebra) noexcept;
FormulaAlgebra* FormulaAlgebraInstance() noexcept;
// The installed algebra; FormulaAlgebraMissing when there is none.
FormulaAlgebra& RequireFormulaAlgebra();

// Releases a formula through the installed algebra.
struct FormulaDeleter {
  void operator()(EquationItem* formula) const noexcept;
};
using FormulaPtr = std::unique_ptr<EquationItem, FormulaDeleter>;

// A new empty formula, and a new deep copy of a formula.
FormulaPtr NewFormula();
FormulaPtr CopyFormula(const EquationItem& source);

}  // namespace orbenta
