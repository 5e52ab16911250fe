#pragma once

// The road expressions take. The compiled road holds machine numbers in
// place of value records, reaches variables by the ids of their names and
// computes through the operator table's machine steps wherever they answer;
// the item road copies every operand into an item and computes through the
// value operators, step by step as the language's rules describe it. Both
// give every script the same run (the same report, boxes, variables, errors
// and trace lines); the item road is the reference the tests compare the
// compiled road with. Scripts run on the compiled road.

namespace orbenta {

enum class EvaluationRoad { kCompiled, kItems };

// For the whole process; tests switch it around a run.
void SetEvaluationRoad(EvaluationRoad road) noexcept;
EvaluationRoad CurrentEvaluationRoad() noexcept;

}  // namespace orbenta
