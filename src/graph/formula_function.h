#pragma once

// A graph record's formula evaluated for the sampler, on the thread that
// samples: the formula is compiled once, with its variable bound to the
// sample's number (BoundFormula). Each sample is evaluated under a failure capture: a sample that
// fails (a division by zero, a built-in's error, a user function that
// recurses without end) gives no value and keeps its error to itself, so the
// script's run, its report and the other samples are untouched.

#include <cstdint>
#include <memory>
#include <string>

#include "graph/graph_sampler.h"
#include "platform/failure_capture.h"
#include "script/expr/algebra/bound_formula.h"

namespace orbenta::graph {

class FormulaFunction : public GraphFunction {
 public:
  explicit FormulaFunction(const GraphRecord& record);

  // Whether the record has a formula to draw.
  bool Drawable() const;
  std::unique_ptr<XNumber> Evaluate(const XNumber& x) override;
  void EvaluateInto(const XNumber& x, std::unique_ptr<XNumber>& y) override;

  // Samples evaluated, and those of them that gave a number.
  int64_t Samples() const { return samples_; }
  int64_t Valued() const { return valued_; }
  // The error of the first sample that failed; empty when none reported one.
  const std::string& FirstError() const { return firstError_; }

 private:
  const GraphRecord& record_;
  std::unique_ptr<BoundFormula> bound_;  // made at the first sample
  platform::FailureCapture capture_;
  int64_t samples_ = 0;
  int64_t valued_ = 0;
  std::string firstError_;
};

}  // namespace orbenta::graph
