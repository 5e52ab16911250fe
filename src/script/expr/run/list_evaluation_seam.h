#pragma once

// Where another evaluation of element lists stands in for the compiled one.
// The tests install their reference evaluation here and compare its runs with
// the compiled evaluation's. While one is installed, the entries of the
// expression evaluation (CalcEquation, CalcStatement, CalcCondition,
// CalcResult, EvaluateList and the lone arguments of calls) run no compiled
// program: each list goes to it once its form is made and a formula
// definition is stored.

#include <atomic>

namespace orbenta {

struct CompiledList;
class EquationItem;
struct EvalValue;
enum class ValueUse;

// Evaluates a non-empty list (`list.list`) as EvaluateList would: its value,
// a formula item when it cannot be computed, or no value. A stop throws
// EvaluationAbandoned, or, where `stopped` is given, sets it and gives no
// value.
using ListEvaluation = EvalValue (*)(EquationItem& expression, const CompiledList& list, ValueUse use,
                                     bool* stopped);

// For the whole process; null takes the compiled evaluation back.
void InstallListEvaluation(ListEvaluation evaluation) noexcept;

namespace expr_detail {
extern std::atomic<ListEvaluation> gListEvaluation;
}  // namespace expr_detail

// The installed evaluation, null for none.
inline ListEvaluation InstalledListEvaluation() noexcept {
  return expr_detail::gListEvaluation.load(std::memory_order_acquire);
}

}  // namespace orbenta
