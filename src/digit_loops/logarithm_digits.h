#pragma once

// One digit of a logarithm at a time. The digit search places a candidate
// digit into the logarithm R built so far, raises the base to R and compares
// the power with the number, until it has the largest candidate whose power
// does not exceed the number. On the calculation workers the candidates are
// split: one candidate per worker and pass (the bracket search, job 4, base^R)
// or one block of candidates per worker (job 11).

#include <cstdint>

#include "digit_loops/root_digits.h"

namespace orbenta {

class XFuncLib;
struct PowerCarry;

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

namespace digit_loops {

// One digit of a logarithm (DigitArgs: root = the logarithm so far, degree =
// the base): on the calling thread, or on the reserved logarithm workers of
// the record. The carry, for fraction digits, leaves the base raised to the
// fraction digits found in `previous`. False when the run was stopped.
bool toLogarifm(XFuncLib& library, DigitArgs& args, PowerCarry* carry);

// Registers job 11: the digit search over the worker's block of candidates,
// the comparisons left in the record's `results`.
void RegisterLogarithmJobs();

}  // namespace digit_loops

}  // namespace orbenta
