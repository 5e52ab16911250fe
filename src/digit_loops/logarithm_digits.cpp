// One digit of a logarithm: toLogarifm, on the calling thread or
// split over the logarithm workers the driver reserved, and job 11.

#include "digit_loops/logarithm_digits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "digit_loops/root_digits.h"
#include "funclib/operation_support.h"
#include "funclib/worker_jobs.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"
#include "runtime/memory_sizes.h"

namespace orbenta {

using funclib_detail::RequireOperand;
using funclib_detail::RunPoll;
using funclib_detail::Trace;
using funclib_detail::TraceOn;

// ---- One digit ------------------------------------------------------------------------

namespace {

// The fraction digits of r as a number 0.d1 d2 ... dk.
std::unique_ptr<ExtNumber> FractionOf(const ExtNumberOperation& ops, const ExtNumber& r) {
  std::unique_ptr<ExtNumber> fraction = ops.Copy(&r);
  fraction->MutableLeft().clear();
  fraction->SetLeftL(0);
  fraction->fixedDigits = 0;
  return fraction;
}

// base^R, leaving base^(fraction of R) in the carry's `next`. The power
// handles some exponents by a short cut that does not touch the carry (an
// exponent of 0 or 1, a fraction of zeros so far): `next` is then made here.
std::unique_ptr<ExtNumber> CarriedPower(XFuncLib& library, const DigitArgs& args, PowerCarry* carry) {
  if (carry == nullptr) return library.Exponent(args.degree, args.root, 0, nullptr, args.flags, nullptr);
  carry->next.reset();
  std::unique_ptr<ExtNumber> power = library.Exponent(args.degree, args.root, 0, nullptr, args.flags, carry);
  if (power && !carry->next) {
    const std::unique_ptr<ExtNumber> fraction = FractionOf(*library.numberOps, *args.root);
    carry->next = library.Exponent(args.degree, fraction.get(), 0, nullptr, args.flags, nullptr);
    if (!carry->next) return nullptr;
  }
  return power;
}

// The found digit's `next` becomes the carry's `previous` for the next digit,
// cut to the roots' precision: its digits beyond that are noise, and uncut
// they would grow by the roots' length with every digit.
void KeepFoundPower(const XFuncLib& library, PowerCarry& carry) {
  const ExtNumberOperation& ops = *library.numberOps;
  carry.ownedPrevious = carry.next ? ops.Copy(carry.next.get()) : nullptr;
  const int32_t digits = OperationScope(library)->RadExact;
  if (carry.ownedPrevious && digits > 0) ops.TruncateFraction(carry.ownedPrevious.get(), static_cast<uint64_t>(digits));
  carry.previous = carry.ownedPrevious.get();
}

// The direct search on the calling thread: the whole base, or a worker's block.
bool DirectSearch(XFuncLib& library, DigitArgs& args, PowerCarry* carry, int64_t base) {
  const ExtNumberOperation& ops = *library.numberOps;
  const RunPoll run;
  LogDigitSearch search = args.fromWorker ? LogDigitSearch(base, args.rangeFirst, args.rangeLast)
                                          : LogDigitSearch(base);
  // Only the fraction digits carry the power of the digits before them.
  PowerCarry* fractionCarry = args.fractionPart ? carry : nullptr;
  if (fractionCarry != nullptr && fractionCarry->candidates.size() != static_cast<size_t>(base)) {
    fractionCarry->candidates.clear();
    fractionCarry->candidates.resize(static_cast<size_t>(base));
  }
  CandidatePowers powers;
  std::unique_ptr<ExtNumber> power;
  while (!search.Finished()) {
    if (run.StopRequested()) return false;
    const int64_t d = search.Candidate();
    if (!args.fromWorker) library.threads.SetStackFrameField(kFrameProgress, static_cast<int32_t>(d));
    SetDigitStage(library, args, "Logarifm: calc digits: calculation");
    StoreDigit(ops, args, d);
    power.reset();
    if (const ExtNumber* known = powers.Find(d)) {
      power = ops.Copy(known);
    } else {
      power = CarriedPower(library, args, fractionCarry);
      if (!power) return false;
    }
    if (fractionCarry != nullptr) {
      std::unique_ptr<ExtNumber>& slot = fractionCarry->candidates[static_cast<size_t>(d)];
      if (!slot) {
        slot = ops.Copy(fractionCarry->next.get());
      } else {
        fractionCarry->next = ops.Copy(slot.get());
      }
    }
    if (run.StopRequested()) return false;
    if (powers.Find(d) == nullptr) powers.Add(d, ops.Copy(power.get()));
    SetDigitStage(library, args, "Logarifm: calc digits: check");
    const ExtNumberCompare c = ops.Compare(args.number, power.get());
    if (args.fromWorker && args.results != nullptr) {
      const int64_t slot = d - args.rangeFirst;
      if (slot >= 0 && slot < static_cast<int64_t>(args.results->size())) (*args.results)[slot] = c;
    }
    search.Take(c);
    if (!search.Finished()) MemoryHousekeeping();
  }

  if (const std::optional<int64_t> digit = search.Digit()) {
    StoreDigit(ops, args, *digit);
    args.digit = ExtDigit(*digit);
    if (fractionCarry != nullptr) {
      const std::unique_ptr<ExtNumber>& slot = fractionCarry->candidates[static_cast<size_t>(*digit)];
      if (slot) fractionCarry->next = ops.Copy(slot.get());
      KeepFoundPower(library, *fractionCarry);
    }
  }
  args.power = std::move(power);
  return true;
}

// One block of candidates per worker (job 11). Each worker searches its
// block; the digit is the largest candidate of any block whose power does not
// exceed the number (candidates a worker did not try read as too big).
std::optional<int64_t> BlockSearch(XFuncLib& library, DigitArgs& args, int64_t base, WorkerBatch& batch) {
  const ExtNumberOperation& ops = *library.numberOps;
  const int64_t workers = std::min<int64_t>(batch.size(), base);
  const int64_t per = base / workers;
  const int64_t longer = base % workers;  // the first blocks take one candidate more
  int64_t first = 0;
  for (int64_t i = 0; i < workers; ++i) {
    const int64_t size = per + (i < longer ? 1 : 0);
    HandOutDigitRange(ops, batch.Worker(static_cast<int>(i)), args, first, first + size - 1);
    batch.Prepare(static_cast<int>(i), kJobLogarithmDigit);
    first += size;
  }
  batch.Start();
  const bool complete = batch.Wait();
  int64_t digit = 0;
  bool allFound = true;
  for (int64_t i = 0; complete && i < workers; ++i) {
    const WorkerRecord& record = batch.Worker(static_cast<int>(i));
    allFound = allFound && record.found.load(std::memory_order_acquire);
    for (size_t k = 0; k < record.results.size(); ++k) {
      if (record.results[k] != kExtLess) digit = std::max<int64_t>(digit, record.rangeFirst + static_cast<int64_t>(k));
    }
  }
  batch.NextRound();
  if (!complete || !allFound || batch.Failed() || RunPoll().StopRequested()) return std::nullopt;
  return digit;
}

// One digit on the reserved logarithm workers.
bool ThreadedSearch(XFuncLib& library, DigitArgs& args, PowerCarry* carry, int64_t base) {
  const ExtNumberOperation& ops = *library.numberOps;
  std::optional<int64_t> digit;
  if (OperationScope(library)->LogarifmThreadMethodType == 0) {
    // One candidate per worker and pass: base^R with the candidate in place.
    BracketSearch search;
    search.lo = 0;
    search.hi = base - 1;
    search.lastCandidate = base - 1;
    search.number = args.number;
    search.operands = [&](int64_t candidate) {
      std::unique_ptr<ExtNumber> exponent = ops.Copy(args.root);
      ops.SetDigit(exponent.get(), args.position, ExtDigit(candidate), args.fractionPart);
      return std::make_pair(ops.Copy(args.degree), std::move(exponent));
    };
    digit = RunBracketSearch(library, *args.workers, search);
  } else {
    digit = BlockSearch(library, args, base, *args.workers);
  }
  if (!digit) return false;
  StoreDigit(ops, args, *digit);
  args.digit = ExtDigit(*digit);
  if (args.fractionPart && carry != nullptr) {
    // The carry as after a direct search: previous = base^(the fraction digits
    // with the digit found).
    args.power = CarriedPower(library, args, carry);
    if (!args.power) return false;
    KeepFoundPower(library, *carry);
  } else {
    args.power = std::make_unique<ExtNumber>();
  }
  return true;
}

}  // namespace

bool digit_loops::toLogarifm(XFuncLib& library, DigitArgs& args, PowerCarry* carry) {
  const OperationScope operation(library);
  RequireOperand(args.root);
  RequireOperand(args.number);
  RequireOperand(args.degree);
  const int64_t base = DigitBase(args.root->DigitCapacity);
  if (!args.fromWorker) library.threads.SetStackFrameField(kFrameTotal, static_cast<int32_t>(base));
  if (!args.fromWorker && args.workers != nullptr && args.workers->size() >= 2) {
    return ThreadedSearch(library, args, carry, base);
  }
  return DirectSearch(library, args, carry, base);
}

// ---- Job 11 ---------------------------------------------------------------------------------

namespace {

int32_t LogarithmDigitJob(WorkerJobContext& context) {
  WorkerRecord& record = context.record;
  DigitArgs args = WorkerDigitArgs(record);
  bool found = false;
  if (!context.StopRequested()) found = digit_loops::toLogarifm(context.library, args, nullptr);
  record.found.store(found, std::memory_order_release);
  return kJobNone;
}

}  // namespace

void digit_loops::RegisterLogarithmJobs() { RegisterJobBody(kJobLogarithmDigit, &LogarithmDigitJob); }

}  // namespace orbenta
