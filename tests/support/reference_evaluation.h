#pragma once

// The tests' reference evaluation: element lists reduced with value items,
// operator by operator, through the value operators, and bodies walked as
// statement trees (reference_body_walk.h). Scripts run in it give the same
// run as in the compiled evaluation: the same report, boxes, variables,
// errors and trace lines; the tests compare the two.

namespace orbenta::test {

enum class Evaluation { kCompiled, kReference };

// For the whole process (--reference-evaluation).
void UseEvaluation(Evaluation evaluation);
Evaluation CurrentEvaluation();

// UseEvaluation while it lives; the evaluation in use before comes back at
// its end.
class ScopedEvaluation {
 public:
  explicit ScopedEvaluation(Evaluation evaluation) : previous_(CurrentEvaluation()) { UseEvaluation(evaluation); }
  ~ScopedEvaluation() { UseEvaluation(previous_); }
  ScopedEvaluation(const ScopedEvaluation&) = delete;
  ScopedEvaluation& operator=(const ScopedEvaluation&) = delete;

 private:
  Evaluation previous_;
};

}  // namespace orbenta::test
