#include "script/values/formula_algebra.h"

#include <atomic>
#include <new>

#include "runtime/memory_pointer.h"

namespace orbenta {

namespace {

// Written at start-up, read by every thread that evaluates formulas.
std::atomic<FormulaAlgebra*> gAlgebra{nullptr};

}  // namespace

void SetFormulaAlgebra(FormulaAlgebra* algebra) noexcept { gAlgebra.store(algebra, std::memory_order_release); }

FormulaAlgebra* FormulaAlgebraInstance() noexcept { return gAlgebra.load(std::memory_order_acquire); }

FormulaAlgebra& RequireFormulaAlgebra() {
  FormulaAlgebra* algebra = FormulaAlgebraInstance();
  if (algebra == nullptr) throw FormulaAlgebraMissing();
  return *algebra;
}

void FormulaDeleter::operator()(EquationItem* formula) const noexcept {
  // A formula can only have been made through an installed algebra.
  if (FormulaAlgebra* algebra = FormulaAlgebraInstance()) algebra->DeleteFormula(formula);
}

FormulaPtr NewFormula() {
  FormulaPtr formula(RequireFormulaAlgebra().NewFormula());
  if (!IsValidPointer(formula.get())) throw std::bad_alloc();
  return formula;
}

FormulaPtr CopyFormula(const EquationItem& source) {
  FormulaPtr copy = NewFormula();
  RequireFormulaAlgebra().AssignFormula(*copy, source);
  return copy;
}

}  // namespace orbenta
