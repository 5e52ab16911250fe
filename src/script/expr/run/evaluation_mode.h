#pragma once

// How expressions are evaluated. The compiled evaluation holds machine
// numbers in place of value records, reaches variables by the ids of their
// names and computes through the operator table's machine steps wherever
// they answer; the reference evaluation copies every operand into an item and
// computes through the value operators, step by step as the language's rules
// describe it. Both give every script the same run (the same report, boxes,
// variables, errors and trace lines); the tests compare the compiled
// evaluation with the reference. Scripts run in the compiled evaluation.

namespace orbenta {

enum class EvaluationMode { kCompiled, kReference };

// For the whole process; tests switch it around a run.
void SetEvaluationMode(EvaluationMode mode) noexcept;
EvaluationMode CurrentEvaluationMode() noexcept;

}  // namespace orbenta
