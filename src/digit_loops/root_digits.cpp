/*
 * Finds one digit of a root by comparing the whole number with powers of trial roots, on the
 * calling thread or spread over reserved workers. toRadical picks the path: the sequential search
 * loops over candidate, power and Take, while the two worker searches fill records, start the
 * batch, wait and read the answers back. On the range path RootDigitJob turns a record into
 * DigitArgs and calls toRadical again, which then searches that range sequentially. Operands,
 * number and power hint reach a worker as copies, so the caller's root is changed only on the
 * calling thread. Digits must come in order, most significant first, because each trial power is
 * built on the digits already stored.
 */
#include "digit_loops/root_digits.h"

#include <algorithm>
#include <utility>

#include "funclib/operation_support.h"
#include "funclib/root_cache.h"
#include "funclib/worker_jobs.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"
#include "runtime/memory_sizes.h"

namespace orbenta {

using funclib_detail::RequireOperand;
using funclib_detail::RunPoll;
using funclib_detail::Trace;
using funclib_detail::TraceOn;
using funclib_detail::TraceOperands;

// ---- The candidate order ------------------------------------------------------------

DigitCandidateSearch::DigitCandidateSearch(int64_t base, Rule rule)
    : rule_(rule), base_(base), candidate_(FirstCandidate(base)), step_(FirstStep(base)), first_(0), last_(base - 1) {}

// A range of one candidate gets step 0, which could never move the search; Take ends it after its
// single comparison.
DigitCandidateSearch::DigitCandidateSearch(int64_t base, int64_t first, int64_t last, Rule rule)
    : rule_(rule), base_(base), candidate_(first), step_(last - first), range_(true), first_(first), last_(last) {}

// An empty digit still ends the search: the range was left, and LargestNotAbove holds what was
// learned. Take ignores calls made after this.
void DigitCandidateSearch::Finish(std::optional<int64_t> digit) {
  finished_ = true;
  digit_ = digit;
}

// One pass of the search. For a 7 in base 10 the candidates run 5, 9, 7, 8: 5 is not above, so up
// by 4; 9 is above, so down by 2; 7 is not above, so up by 1; 8 is above right after 7 was not, so
// the digit is 7.
void DigitCandidateSearch::Take(ExtNumberCompare comparison) {
  if (finished_) return;
  ++passes_;
  const bool logarithm = rule_ == Rule::kLogarithm;
  // Passes that fit the step return early and leave previous_ untouched, so the root's rule does
  // not see them, while lastTaken_ records every unfinished pass.
  const ExtNumberCompare previous = logarithm ? lastTaken_ : previous_;
  lastTaken_ = comparison;
  const int64_t c = candidate_;
  // Kept apart from the digit because a range search may end without one; an equal power counts as
  // not above.
  if (comparison != kExtLess && (!largestNotAbove_ || c > *largestNotAbove_)) largestNotAbove_ = c;
  if (comparison == kExtEqual) return Finish(c);

  bool atOnce = false;  // the next pass starts without halving the step
  if (comparison == kExtLess) {
    // The power exceeds the number: the digit lies below c.
    if (c == 0) return Finish(0);
    if (c - step_ < 0 && step_ > 1) {
      // Halve the step until it fits above 0, so that no candidate is negative.
      while (c - step_ < 0 && step_ > 1) step_ /= 2;
      // The step has already been halved here, so the pass must skip the ordinary halving below.
      // In base 10 candidate 1 with step 2 goes to candidate 0 with step 1.
      candidate_ = c - step_;
      if (logarithm && step_ == 1) ++unitPasses_;
      atOnce = true;
    } else if (step_ == 1 && unitPasses_ > 0 && previous == kExtGreater) {
      // The walk came up from c - 1, which was not above the number, and c is, so the two
      // neighbours settle the digit.
      return Finish(c - 1);
    } else {
      candidate_ = c - step_;
    }
  } else {
    // The power lies below the number: the digit is c or above.
    if (c + step_ > base_ - 1 && step_ > 1) {
      // Halved only once, unlike the downward case; the clamp to base - 1 takes up what still
      // overshoots. The same candidate may therefore be tried again: a 9 in base 10 runs 5, 9, 9,
      // 9 under the root's rule.
      step_ /= 2;
      candidate_ = std::min(c + step_, base_ - 1);
      if (logarithm && step_ == 1) ++unitPasses_;
      atOnce = true;
    } else if (step_ == 1 && unitPasses_ > 0 &&
               (previous == kExtLess || (previous == kExtGreater && c == base_ - 1))) {
      // Either c + 1 was just found too high, or the walk stands at the top digit for a second
      // time and has nowhere higher to go.
      return Finish(c);
    } else {
      candidate_ = std::min(c + step_, base_ - 1);
    }
  }

  // Leaving the range ends the search without a digit, even when the step was just fitted. The
  // test for a single candidate is what stops a step of 0 from repeating that candidate for ever.
  if (range_ && (first_ == last_ || !InRange(candidate_))) return Finish(std::nullopt);
  if (atOnce) return;
  if (step_ > 1) {
    step_ /= 2;
  } else {
    ++unitPasses_;
  }
  // Reached only by passes that halved the step or walked at step 1; the root's rule for ending
  // the walk depends on that.
  previous_ = comparison;
}

void StoreDigit(const ExtNumberOperation& ops, DigitArgs& args, int64_t digit) {
  ops.SetDigit(args.root, args.position, ExtDigit(digit), args.fractionPart);
}

void SetDigitStage(XFuncLib& library, const DigitArgs& args, const char* text) {
  if (!args.fromWorker) library.threads.SetStackFrameField(kFrameStageText, text);
}

// ---- Candidate powers -------------------------------------------------------------------

namespace {

// The candidate's power: root^degree with the record's hint and flags.
std::unique_ptr<ExtNumber> CandidatePower(XFuncLib& library, const DigitArgs& args) {
  const int16_t useHint = args.powerCache != nullptr ? -1 : 0;
  return library.Exponent(args.root, args.degree, useHint, args.powerCache, args.flags);
}

// The digit candidate search on the calling thread: from the middle of the
// base, or over a worker's range.
void SequentialDigitSearch(XFuncLib& library, DigitArgs& args, int64_t base) {
  const ExtNumberOperation& ops = *library.numberOps;
  const RunPoll run;
  DigitCandidateSearch search = args.fromWorker
                                    ? DigitCandidateSearch(base, args.rangeFirst, args.rangeLast)
                                    : DigitCandidateSearch(base);
  CandidatePowers powers;
  std::unique_ptr<ExtNumber> power;
  std::optional<int64_t> stoppedAt;
  while (!search.Finished()) {
    const int64_t c = search.Candidate();
    // Polled before and after each power, since the power is the long part of a pass. A stop, like
    // a missing power, leaves the loop with the current candidate as the digit.
    if (run.StopRequested()) {
      stoppedAt = c;
      break;
    }
    StoreDigit(ops, args, c);
    SetDigitStage(library, args, "Radical: calc digits: calculation");
    if (TraceOn()) Trace("XFuncLib: toRadical: calculating");
    power.reset();
    // The walk can return to a candidate, as in 5, 9, 9, 9, and the stored copy then saves raising
    // the root to the degree again.
    if (const ExtNumber* known = powers.Find(c)) {
      power = ops.Copy(known);
    } else {
      power = CandidatePower(library, args);
      if (!power) {
        stoppedAt = c;
        break;
      }
      powers.Add(c, ops.Copy(power.get()));
    }
    if (run.StopRequested()) {
      stoppedAt = c;
      break;
    }
    SetDigitStage(library, args, "Radical: calc digits: checks");
    if (TraceOn()) Trace("XFuncLib: toRadical: end calculating");
    const ExtNumberCompare r = ops.Compare(args.number, power.get());
    if (args.fromWorker && args.results != nullptr) {
      // Slots count from the start of the range, so candidate 7 of the range 6 .. 8 writes slot 1.
      const int64_t slot = c - args.rangeFirst;
      if (slot >= 0 && slot < static_cast<int64_t>(args.results->size())) (*args.results)[slot] = r;
    }
    search.Take(r);
    MemoryHousekeeping();
  }

  int64_t digit = 0;
  if (stoppedAt) {
    digit = *stoppedAt;
  } else if (args.fromWorker) {
    // The search's own digit is empty once the range is left. With the range 3 .. 5 and a true
    // digit of 7, the passes try 3 and 5, then step out to 6; the answer reported is 5.
    digit = search.LargestNotAbove().value_or(-1);
  } else {
    digit = search.Digit().value_or(0);
  }
  // A worker whose whole range lies too high has -1, which must not be stored as a digit; its own
  // copy of the root then keeps the last candidate tried.
  if (digit >= 0) {
    StoreDigit(ops, args, digit);
    // Refreshed only after the search, so every candidate is computed with the same hint. The
    // digit must already be stored, because the triple pairs the found power (its root field) with
    // the number raised, which is args.root as it now stands.
    if (args.powerCache != nullptr && !stoppedAt) {
      if (const ExtNumber* found = powers.Find(digit)) {
        if (!args.powerCache->root) args.powerCache->root = std::make_unique<ExtNumber>();
        if (!args.powerCache->number) args.powerCache->number = std::make_unique<ExtNumber>();
        if (!args.powerCache->degree) args.powerCache->degree = std::make_unique<ExtNumber>();
        args.powerCache->root->Assign(found);
        args.powerCache->number->Assign(args.root);
        args.powerCache->degree->Assign(args.degree);
      }
    }
  }
  args.digit = ExtDigit(digit);
  args.power = std::move(power);
}

// One digit on the reserved root workers, one range of candidates per worker
// (job 10): each worker reports the largest candidate of its range whose
// power does not exceed the number, and the digit is the largest of these.
std::optional<int64_t> RangeDigitSearch(XFuncLib& library, DigitArgs& args, int64_t base, WorkerBatch& batch) {
  const ExtNumberOperation& ops = *library.numberOps;
  const int64_t workers = std::min<int64_t>(batch.size(), base);
  // The base divided by the workers, rounded up. Base 10 on 4 workers gives 3 per range: 0 .. 2, 3
  // .. 5, 6 .. 8 and a last range of 9 alone. On 6 workers it gives 2, and five ranges cover the
  // base, leaving one worker unused.
  const int64_t per = (base - 1) / workers + 1;
  const int64_t chunks = base / per;
  int used = 0;
  for (int64_t c = 0; used < workers && c < base; ++used) {
    const int64_t last = c < per * chunks ? c + per - 1 : c + (base % per) - 1;
    HandOutDigitRange(ops, batch.Worker(used), args, c, last);
    batch.Prepare(used, kJobRootDigit);
    c = last + 1;
  }
  batch.Start();
  const bool complete = batch.Wait();
  std::optional<int64_t> digit;
  for (int i = 0; complete && i < used; ++i) {
    const int64_t found = batch.Worker(i).digit.load(std::memory_order_acquire);
    // With those four ranges and a true digit of 7 the workers report 2, 5, 7 and -1, and the
    // largest is the digit.
    if (found >= 0 && (!digit || found > *digit)) digit = found;
  }
  batch.NextRound();
  // A partial set of reports could give too small a digit, so a stop or a failure discards them
  // all.
  if (!complete || batch.Failed() || RunPoll().StopRequested()) return std::nullopt;
  return digit.value_or(0);
}

}  // namespace

// ---- The bracket search on workers --------------------------------------------------------

std::optional<int64_t> RunBracketSearch(XFuncLib& library, WorkerBatch& batch, const BracketSearch& search) {
  // For a 7 in 0 .. 9 on four workers, the first pass steps by 3 and tries 0, 3, 6, 9. The bracket
  // becomes 6 .. 9, the second pass tries 6, 7, 8, 9, and the neighbours 7 and 8 decide.
  const ExtNumberOperation& ops = *library.numberOps;
  int64_t lo = search.lo;
  int64_t hi = search.hi;
  int64_t workers = batch.size();
  if (workers < 2) return std::nullopt;
  bool hiAbove = false;  // hi's power is known to exceed the number
  for (bool first = true;; first = false) {
    if (lo >= hi) return lo;
    // Never more workers than candidates in the bracket, so the step stays at least 1 without
    // needless powers.
    workers = std::min(workers, hi - lo + 1);
    int64_t per = (hi - lo) / workers + 1;
    // Once hi's power is known to exceed the number, a pass whose candidates
    // would only be lo and hi again (two workers on lo .. lo + 2) would never
    // narrow: its candidates then cover lo .. hi - 1.
    if (!first && hiAbove && per >= hi - lo) per = (hi - lo - 1) / workers + 1;
    // Without withinBracket a pass may reach past hi: 5 .. 8 on three workers steps by 2 and tries
    // 5, 7 and 9 when lastCandidate is 9.
    const int64_t limit = search.withinBracket ? hi : search.lastCandidate;
    std::vector<int64_t> candidates;
    for (int64_t i = 0; i < workers; ++i) {
      const int64_t c = lo + i * per;
      if (c > limit) break;
      candidates.push_back(c);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
      WorkerRecord& record = batch.Worker(static_cast<int>(i));
      auto [base, exponent] = search.operands(candidates[i]);
      SetWorkerOperands(record, std::move(base), std::move(exponent));
      // Cleared so that a power left from an earlier pass cannot be taken for this candidate's.
      SetWorkerResult(record, nullptr);
      // Each worker gets its own copy of the hint, so the workers share no triple with each other
      // or with the caller.
      record.powerCache =
          search.powerCache != nullptr ? std::make_unique<ExtNumberTriple>(*search.powerCache) : nullptr;
      batch.Prepare(static_cast<int>(i), kJobPower);
    }
    batch.Start();
    const bool complete = batch.Wait();
    std::vector<ExtNumberCompare> answers;
    for (size_t i = 0; complete && i < candidates.size(); ++i) {
      const std::unique_ptr<ExtNumber> power = TakeWorkerResult(batch.Worker(static_cast<int>(i)));
      // A missing power is entered as above the number, so its candidate can be neither the exact
      // answer nor the lower end of the bracket.
      answers.push_back(power ? ops.Compare(search.number, power.get()) : kExtLess);
    }
    batch.NextRound();
    if (!complete || batch.Failed() || RunPoll().StopRequested()) return std::nullopt;

    std::optional<size_t> below;  // the last candidate whose power lies below the number
    // The powers grow with the candidate, so the answers run from not above to above, and the last
    // one below marks the crossing.
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (answers[i] == kExtEqual) return candidates[i];
      if (answers[i] == kExtGreater) below = i;
    }
    // The first candidate of a pass is never above the number, except for a
    // number that nothing in the bracket reaches: lo is then the answer.
    if (!below) return lo;
    const size_t i = *below;
    if (i + 1 == candidates.size()) {
      // Nothing higher is left to try: the candidate has reached hi, or its neighbour hi is
      // already known to be too high. Otherwise the crossing lies further up and only lo moves.
      if (candidates[i] >= hi || (hiAbove && candidates[i] + 1 == hi)) return candidates[i];
      lo = candidates[i];
      continue;
    }
    if (candidates[i + 1] - candidates[i] == 1) return candidates[i];
    lo = candidates[i];
    hi = candidates[i + 1];
    // From here on hi is a candidate that was itself compared, not merely the end of the search
    // range as at the start.
    hiAbove = true;
  }
}

// ---- One digit ---------------------------------------------------------------------------

namespace digit_loops {

bool toRadical(XFuncLib& library, DigitArgs& args) {
  const OperationScope operation(library);
  RequireOperand(args.root);
  RequireOperand(args.number);
  RequireOperand(args.degree);
  if (TraceOn()) TraceOperands("XFuncLib: toRadical ([%], { % }) : init", args.number, args.degree);
  const int64_t base = DigitBase(args.root->DigitCapacity);
  if (TraceOn()) Trace("XFuncLib: toRadical: init values");

  // A worker's own call has to stay sequential: it already runs on the batch and has only its
  // range to search.
  if (args.fromWorker || args.workers == nullptr || args.workers->size() < 2) {
    SequentialDigitSearch(library, args, base);
    return true;
  }

  // On the reserved workers: one candidate per worker, or one range per worker.
  args.power.reset();
  std::optional<int64_t> digit;
  if (operation->RadicalThreadMethodType == 0) {
    const ExtNumberOperation& ops = *library.numberOps;
    BracketSearch search;
    search.lo = 0;
    search.hi = base - 1;
    search.lastCandidate = base - 1;
    search.number = args.number;
    search.powerCache = args.powerCache;
    // Each candidate gets a separate copy of the root, since several trial digits are in use at
    // once; args.root stays unchanged until the digit is known.
    search.operands = [&](int64_t candidate) {
      std::unique_ptr<ExtNumber> root = ops.Copy(args.root);
      ops.SetDigit(root.get(), args.position, ExtDigit(candidate), args.fractionPart);
      return std::make_pair(std::move(root), ops.Copy(args.degree));
    };
    digit = RunBracketSearch(library, *args.workers, search);
  } else {
    digit = RangeDigitSearch(library, args, base, *args.workers);
  }
  // A stopped search keeps the digit it had; the driver's next poll ends the root.
  const int64_t found = digit.value_or(0);
  StoreDigit(*library.numberOps, args, found);
  args.digit = ExtDigit(found);
  // The workers' powers are not handed back: the caller gets a newly made number here, and
  // args.powerCache keeps its earlier contents, unlike after a sequential search.
  args.power = std::make_unique<ExtNumber>();
  return true;
}

}  // namespace digit_loops

// ---- Worker jobs ---------------------------------------------------------------------------

namespace {

// Raises operand 0 to operand 1 for one bracket candidate. After a stop request the result is set
// to null instead of being computed.
int32_t PowerJob(WorkerJobContext& context) {
  WorkerRecord& record = context.record;
  const ExtNumberTriple* hint = record.powerCache.get();
  std::unique_ptr<ExtNumber> power;
  if (!context.StopRequested()) {
    power = context.library.Exponent(WorkerOperand(record, 0), WorkerOperand(record, 1),
                                     hint != nullptr ? int16_t{-1} : int16_t{0}, hint, OpFlagNone);
  }
  SetWorkerResult(record, std::move(power));
  return kJobNone;
}

}  // namespace

// Everything is copied into the record, so the worker can store trial digits in its root while
// other workers do the same in theirs.
void HandOutDigitRange(const ExtNumberOperation& ops, WorkerRecord& record, const DigitArgs& args, int64_t first,
                       int64_t last) {
  std::unique_ptr<ExtNumber> root = ops.Copy(args.root);
  ops.SetDigit(root.get(), args.position, ExtDigit(first), args.fractionPart);
  SetWorkerOperands(record, std::move(root), ops.Copy(args.degree));
  record.number = ops.Copy(args.number);
  record.powerCache = args.powerCache != nullptr ? std::make_unique<ExtNumberTriple>(*args.powerCache) : nullptr;
  record.position = args.position;
  record.fractionPart = args.fractionPart;
  record.rangeFirst = static_cast<int32_t>(first);
  record.rangeLast = static_cast<int32_t>(last);
  // A candidate the search does not try reads as one whose power exceeds the number.
  record.results.assign(static_cast<size_t>(last - first + 1), kExtLess);
  // Preset to -1, the value RangeDigitSearch skips, so a record without an answer adds no digit.
  record.digit.store(-1, std::memory_order_relaxed);
  record.found.store(false, std::memory_order_relaxed);
}

// The pointers are borrowed from the record, which must outlive the result. The power hint is not
// set here; RootDigitJob adds it.
DigitArgs WorkerDigitArgs(WorkerRecord& record) {
  DigitArgs args;
  args.root = WorkerOperand(record, 0);
  args.degree = WorkerOperand(record, 1);
  args.number = record.number.get();
  args.results = &record.results;
  args.position = record.position;
  args.fractionPart = record.fractionPart;
  args.flags = OpFlagNone;
  args.fromWorker = true;
  args.rangeFirst = record.rangeFirst;
  args.rangeLast = record.rangeLast;
  return args;
}

namespace {

int32_t RootDigitJob(WorkerJobContext& context) {
  WorkerRecord& record = context.record;
  DigitArgs args = WorkerDigitArgs(record);
  args.powerCache = record.powerCache.get();
  args.digit = ExtDigit(-1);
  const bool found = digit_loops::toRadical(context.library, args);
  // Stored before the digit, so a reader that acquires the new digit also sees this flag and the
  // comparisons written during the search.
  record.found.store(found, std::memory_order_release);
  record.digit.store(static_cast<int32_t>(args.digit), std::memory_order_release);
  return kJobNone;
}

}  // namespace

// RunBracketSearch depends on the first of these job bodies and RangeDigitSearch on the second, so
// toRadical may need either one, depending on RadicalThreadMethodType.
void digit_loops::RegisterRootJobs() {
  RegisterJobBody(kJobPower, &PowerJob);
  RegisterJobBody(kJobRootDigit, &RootDigitJob);
}

}  // namespace orbenta
