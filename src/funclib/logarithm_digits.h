#pragma once

// One digit of a logarithm at a time. The digit search places a candidate
// digit into the logarithm R built so far, raises the base to R and compares
// the power with the number, until it has the largest candidate whose power
// does not exceed the number. On the calculation workers the candidates are
// split: one candidate per worker and pass (the bracket search, job 4, base^R)
// or one block of candidates per worker (job 11).

#include <cstdint>
#include <optional>

#include "extnum/ext_number_operation.h"

namespace orbenta {

struct WorkerJobContext;

// The order in which one logarithm digit's candidates are tried: from half
// the base with the step half the base less one, the step halving after every
// pass until it is 1; then single steps until the comparison turns between
// neighbours. A step that would take the candidate below 0 is halved until it
// fits. In base 10 a digit takes at most 5 passes, in base 16 7, in base 256
// 15 and in base 65536 31.
class LogDigitSearch {
 public:
  // The whole digit range of the base.
  explicit LogDigitSearch(int64_t base);
  // A worker's block: from `first` with the step last - first; the search
  // also ends once its candidate leaves the block, or at once for a block of
  // one candidate.
  LogDigitSearch(int64_t base, int64_t first, int64_t last);

  int64_t Candidate() const { return candidate_; }
  bool Finished() const { return finished_; }
  // The digit found; none while the search runs and for a block search that
  // left its block.
  std::optional<int64_t> Digit() const { return digit_; }
  int32_t Passes() const { return passes_; }

  // How the number compares with the current candidate's power: kExtLess
  // (the candidate is too big), kExtEqual or kExtGreater.
  void Take(ExtNumberCompare comparison);

 private:
  void Finish(int64_t digit);

  int64_t base_;
  int64_t candidate_;
  int64_t step_;
  int32_t unitPasses_ = 0;  // passes made at step 1
  ExtNumberCompare current_ = kExtLess;
  bool block_ = false;
  int64_t first_ = 0;
  int64_t last_ = 0;
  bool finished_ = false;
  std::optional<int64_t> digit_;
  int32_t passes_ = 0;
};

// Job 11: the digit search over the worker's block of candidates, the
// comparisons left in the record's `results`.
int32_t LogarithmDigitJob(WorkerJobContext& context);

}  // namespace orbenta
