#pragma once

// One digit of a logarithm at a time. The digit search places a candidate
// digit into the logarithm R built so far, raises the base to R and compares
// the power with the number, until it has the largest candidate whose power
// does not exceed the number. On the calculation workers the candidates are
// split: one candidate per worker and pass (the bracket search, job 4, base^R)
// or one block of candidates per worker (job 11).

#include <cstdint>

#include "funclib/root_digits.h"

namespace orbenta {

struct WorkerJobContext;

// The order in which one logarithm digit's candidates are tried: from half
// the base with the step half the base less one, the step halving after every
// pass until it is 1; then single steps until the comparison turns between
// neighbours (the logarithm's rule of DigitCandidateSearch). A worker's block
// runs from `first` with the step last - first.
class LogDigitSearch : public DigitCandidateSearch {
 public:
  explicit LogDigitSearch(int64_t base) : DigitCandidateSearch(base, Rule::kLogarithm) {}
  LogDigitSearch(int64_t base, int64_t first, int64_t last)
      : DigitCandidateSearch(base, first, last, Rule::kLogarithm) {}
};

// Job 11: the digit search over the worker's block of candidates, the
// comparisons left in the record's `results`.
int32_t LogarithmDigitJob(WorkerJobContext& context);

}  // namespace orbenta
