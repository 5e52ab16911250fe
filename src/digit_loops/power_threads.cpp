// An integer power spread over the calculation workers (jobs 1 and 2).
//
// By tickets: every worker starts from 1 and multiplies its part by the base
// once per ticket of the posting's shared counter, so that the workers make
// exactly n multiplications between them. By shares: with s = StepThreads - 1,
// s workers raise the base to n div s and one more to n mod s. Either way the
// parts are then multiplied together in pairs until one is left.

#include "digit_loops/power_threads.h"

#include <stdexcept>
#include <vector>

#include "funclib/operation_support.h"
#include "funclib/power_internal.h"
#include "funclib/worker_jobs.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"
#include "runtime/memory_sizes.h"

namespace orbenta::digit_loops {

std::unique_ptr<ExtNumber> PowerOnWorkers(XFuncLib& library, const ExtNumber& base, const ExtNumber& exponent,
                                          int32_t n, bool& posted) {
  posted = false;
  const ExtNumberOperation& ops = *library.numberOps;
  const OperationScope operation(library);
  const int32_t method = operation->ExponentThreadMethodType;

  // The exponents of the workers' shares (by shares only).
  std::vector<std::unique_ptr<ExtNumber>> shares;
  int workers = 0;
  if (method == kPowerPartsByTickets) {
    workers = operation->StepThreads;
  } else if (method == kPowerPartsByShares) {
    // One thread leaves no share to split off: the caller computes alone.
    const int32_t split = operation->StepThreads - 1;
    if (split <= 0 || n <= 0) return nullptr;
    for (int32_t i = 0; i < split; ++i) shares.push_back(ops.FromInt(n / split, exponent.DigitCapacity));
    if (n % split != 0) shares.push_back(ops.FromInt(n % split, exponent.DigitCapacity));
    workers = static_cast<int>(shares.size());
  }
  if (workers <= 0) return nullptr;

  WorkerBatch batch(library.threads.Workers(), workers, workers);
  if (batch.empty()) return nullptr;
  posted = true;
  batch.Shared().method = method;
  batch.Shared().target.store(static_cast<uint32_t>(n), std::memory_order_release);
  for (int i = 0; i < batch.size(); ++i) {
    WorkerRecord& record = batch.Worker(i);
    if (method == kPowerPartsByTickets) {
      SetWorkerOperands(record, power_detail::UnitIn(library, base.DigitCapacity), ops.Copy(&base));
    } else {
      SetWorkerOperands(record, ops.Copy(&base), std::move(shares[static_cast<size_t>(i)]));
    }
    batch.Prepare(i, kJobPowerPart);
  }
  batch.Start();
  if (!batch.Wait() || batch.Failed()) return nullptr;
  std::unique_ptr<ExtNumber> power;
  for (int i = 0; i < batch.size(); ++i) {
    if (std::unique_ptr<ExtNumber> part = TakeWorkerResult(batch.Worker(i))) power = std::move(part);
  }
  if (funclib_detail::RunPoll().StopRequested()) return nullptr;
  return power;
}

namespace {

// By shares: the worker raises the base (operand 0) to its share of the
// exponent (operand 1) with XFuncLib::ExponentStep; the part replaces operand
// 0 and the worker combines.
int32_t PowerShareStep(WorkerJobContext& context) {
  if (context.StopRequested()) return kJobNone;
  std::unique_ptr<ExtNumber> part =
      context.library.ExponentStep(WorkerOperand(context.record, 0), WorkerOperand(context.record, 1));
  if (!part || context.StopRequested()) return kJobNone;
  ReplaceWorkerOperand(context.record, 0, std::move(part));
  MemoryHousekeeping();
  context.PauseWait();
  return kJobCombinePowerParts;
}

// Through the library's product operation, so that an override reaches it too.
std::unique_ptr<ExtNumber> LibraryMultiply(WorkerJobContext& context, const ExtNumber* a, const ExtNumber* b) {
  XFuncLib& library = context.library;
  return (library.*library.multiplyOperation)(a, b, OpFlagNone);
}

int32_t PowerPartJob(WorkerJobContext& context) {
  const int32_t method = context.batch != nullptr ? context.batch->method : kPowerPartsByTickets;
  switch (method) {
    case kPowerPartsByTickets:
      return PowerPartStep(context, &LibraryMultiply);
    case kPowerPartsByShares:
      return PowerShareStep(context);
    default:
      // A method this pool does not know makes no multiplication: the part
      // stays as posted.
      return kJobCombinePowerParts;
  }
}

// Multiplies the partner's part into this worker's; the partner's is freed.
void MultiplyParts(WorkerJobContext& context, WorkerRecord& partner) {
  std::unique_ptr<ExtNumber> product =
      LibraryMultiply(context, WorkerOperand(context.record, 0), WorkerOperand(partner, 0));
  if (!product) {
    if (context.StopRequested()) return;
    throw std::runtime_error("XFuncLib: power parts of different digit bases cannot be combined");
  }
  ReplaceWorkerOperand(context.record, 0, std::move(product));
  ReplaceWorkerOperand(partner, 0, nullptr);
}

// The last part is the power: it moves into the worker's result block.
void KeepLastPart(WorkerJobContext& context) {
  SetWorkerResult(context.record, TakeWorkerOperand(context.record, 0));
}

const PairMergeRule kPowerPartsMerge{kJobPowerPart, kJobCombinePowerParts, &MultiplyParts, &KeepLastPart};

int32_t CombinePowerPartsJob(WorkerJobContext& context) {
  return context.threads.PairMergeStep(context, kPowerPartsMerge);
}

}  // namespace

void RegisterPowerJobs() {
  RegisterJobBody(kJobPowerPart, &PowerPartJob);
  RegisterJobBody(kJobCombinePowerParts, &CombinePowerPartsJob);
}

}  // namespace orbenta::digit_loops
