#pragma once

// One digit of a root at a time. The digit search raises the root built so
// far, with a candidate digit stored at the digit's position, to the degree
// and compares that power with the whole number, until it has the largest
// candidate whose power does not exceed the number. Candidates are tried from
// the middle of the base with halving steps; on the calculation workers one
// candidate per worker (the bracket search, job 4) or one range of candidates
// per worker (job 10). The logarithm's digits use the same record.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/operation_codes.h"

namespace orbenta {

struct ExtNumberTriple;
struct WorkerRecord;
class WorkerBatch;
class XFuncLib;

// The argument and result record of one digit search, filled before each call.
struct DigitArgs {
  // In: the root so far; out: the same number with the digit found stored at
  // `position`. Borrowed.
  ExtNumber* root = nullptr;
  const ExtNumber* number = nullptr;  // the radicand; borrowed
  const ExtNumber* degree = nullptr;  // for the logarithm's digits: the base; borrowed
  // Out: the power computed in the last pass of a sequential search; none when
  // a stop came first or the search ran on the workers.
  std::unique_ptr<ExtNumber> power;
  // Range workers only: per candidate of the range, the comparison of the
  // number with the candidate's power (ExtNumberCompare). Candidates the
  // search did not try keep their byte.
  std::vector<uint8_t>* results = nullptr;
  int32_t position = 0;  // integer part: from the most significant digit; fraction: from the point
  bool fractionPart = false;
  // Power hint for every candidate power; after a sequential search it holds
  // the found digit's power and the root. Null from the root driver.
  ExtNumberTriple* powerCache = nullptr;
  int32_t flags = 0;        // OperationFlags handed to every candidate power
  bool fromWorker = false;  // no stage texts, no workers, only the range
  ExtDigit rangeFirst;
  ExtDigit rangeLast;
  // Out: the digit found. From a worker: the largest candidate of its range
  // whose power does not exceed the number, -1 when there is none.
  ExtDigit digit;
  // The root workers the driver reserved for the whole root (at least two);
  // null: the sequential search.
  WorkerBatch* workers = nullptr;
};

// First candidate and first step of a digit search in a base: half the base,
// and half the base less one (5 and 4, 8 and 7, 128 and 127, 32768 and 32767).
inline constexpr int64_t FirstCandidate(int64_t base) { return base / 2; }
inline constexpr int64_t FirstStep(int64_t base) { return base / 2 - 1; }

// The order in which one digit's candidates are tried. Each pass tries the
// current candidate; Take feeds back how the number compares with its power.
// A candidate whose power exceeds the number moves the search down, one below
// it moves it up, the step halving after each pass; once the step is 1 the
// search walks until it meets the bracket. It never leaves 0 .. base - 1: a
// step larger than the candidate is halved until it fits. In base 10 a digit
// takes at most 5 passes, in base 16 7, in base 256 15 and in base 65536 31.
//
// The roots and the logarithms walk at step 1 by two rules that differ in
// what ends the walk: the root's rule looks back on the last pass that halved
// the step in the ordinary way, and counts step-1 passes from the first of
// them; the logarithm's looks back on the pass just before and counts a step
// that became 1 by fitting as well (it ends one pass earlier at the ends of
// the base: 5 1 0 for a 0 in base 10, where the root's rule tries 5 1 0 1).
class DigitCandidateSearch {
 public:
  enum class Rule { kRoot, kLogarithm };

  // The whole digit range of the base.
  explicit DigitCandidateSearch(int64_t base, Rule rule = Rule::kRoot);
  // A worker's range: the search starts at `first` with the step last - first
  // and ends once its candidate leaves first .. last (at once for a range of
  // one candidate).
  DigitCandidateSearch(int64_t base, int64_t first, int64_t last, Rule rule = Rule::kRoot);

  int64_t Candidate() const { return candidate_; }
  bool Finished() const { return finished_; }
  // The digit found; none while the search runs, and for a range search that
  // left its range (the digit then lies outside it).
  std::optional<int64_t> Digit() const { return digit_; }
  // The largest candidate tried whose power does not exceed the number.
  std::optional<int64_t> LargestNotAbove() const { return largestNotAbove_; }
  int32_t Passes() const { return passes_; }

  // The number compared with the current candidate's power: kExtLess (the
  // power exceeds the number), kExtEqual or kExtGreater.
  void Take(ExtNumberCompare comparison);

 private:
  void Finish(std::optional<int64_t> digit);
  bool InRange(int64_t candidate) const { return candidate >= first_ && candidate <= last_; }

  Rule rule_;
  int64_t base_;
  int64_t candidate_;
  int64_t step_;
  int32_t unitPasses_ = 0;  // passes made with step 1
  ExtNumberCompare previous_ = kExtLess;  // the last pass that halved the step (the root's rule)
  ExtNumberCompare lastTaken_ = kExtLess;  // the pass just before (the logarithm's rule)
  bool range_ = false;
  int64_t first_ = 0;
  int64_t last_ = 0;
  bool finished_ = false;
  std::optional<int64_t> digit_;
  std::optional<int64_t> largestNotAbove_;
  int32_t passes_ = 0;
};

// The powers computed for one digit, one per candidate tried.
class CandidatePowers {
 public:
  const ExtNumber* Find(int64_t candidate) const {
    for (const auto& [c, power] : powers_) {
      if (c == candidate) return power.get();
    }
    return nullptr;
  }
  void Add(int64_t candidate, std::unique_ptr<ExtNumber> power) { powers_.emplace_back(candidate, std::move(power)); }

 private:
  std::vector<std::pair<int64_t, std::unique_ptr<ExtNumber>>> powers_;
};

// Stores the digit at the search's position in its root (or logarithm).
void StoreDigit(const ExtNumberOperation& ops, DigitArgs& args, int64_t digit);

// Names the stage of a digit search in the operation's stack frame; a worker's search has none.
void SetDigitStage(XFuncLib& library, const DigitArgs& args, const char* text);

// The bracket search over candidates lo .. hi on workers, one candidate per
// worker and pass: candidate i of a pass is lo + i × per, per = (hi - lo) div W
// + 1 for the pass's W workers. The last candidate whose power lies below the
// number and the next one above it give the next pass's bracket, until two
// neighbours or an equal power decide. A pass's candidates end after
// `lastCandidate` (the digit search: the base less one); with
// `withinBracket` they end after the pass's hi instead (the digit-count
// search).
struct BracketSearch {
  int64_t lo = 0;
  int64_t hi = 0;
  int64_t lastCandidate = 0;
  bool withinBracket = false;
  // The base and the exponent of a candidate's power (job 4's operands).
  std::function<std::pair<std::unique_ptr<ExtNumber>, std::unique_ptr<ExtNumber>>(int64_t candidate)> operands;
  const ExtNumber* number = nullptr;            // what the powers are compared with
  const ExtNumberTriple* powerCache = nullptr;  // power hint for the workers
};

// Runs the bracket search on the batch's workers (at least two). None when
// the run was stopped or a worker failed.
std::optional<int64_t> RunBracketSearch(XFuncLib& library, WorkerBatch& batch, const BracketSearch& search);

// The digit search a worker's record asks for: its operands (root, degree),
// number, results, position and candidate range, with no flags.
DigitArgs WorkerDigitArgs(WorkerRecord& record);
// Gives a worker the digit search over first .. last (jobs 10 and 11): the
// root with `first` at the digit's position, the degree, the number, the
// power hint, the position, and one comparison slot per candidate.
void HandOutDigitRange(const ExtNumberOperation& ops, WorkerRecord& record, const DigitArgs& args, int64_t first,
                       int64_t last);

namespace digit_loops {

// One digit of a root: on the calling thread, or on the reserved root workers
// of the record. True on every return.
bool toRadical(XFuncLib& library, DigitArgs& args);

// Registers the roots' worker jobs: job 4 raises operand 0 to operand 1 (with
// the record's power hint) into the result block; job 10 runs the digit
// search on the worker's range of candidates.
void RegisterRootJobs();

}  // namespace digit_loops
}  // namespace orbenta
