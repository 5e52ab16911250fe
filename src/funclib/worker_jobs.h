#pragma once

// The jobs the calculation workers run, one body per job type
// (WorkerJobType). A body runs one pass on its worker's own thread and
// answers the next job code (worker_threads.h). The layer whose operations
// post a job registers its body (RegisterJobBody): the digit loops their
// powers, roots and logarithms, the built-ins their tabulations and
// reductions. The poster fills the record's fields before posting.

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"
#include "funclib/worker_pool.h"
#include "funclib/worker_threads.h"

namespace orbenta {

// What a job body works with.
struct WorkerJobContext {
  WorkerThreads& threads;
  XFuncLib& library;
  WorkerRecord& record;
  WorkerBatchShared* batch;  // the posting's shared state; null when the poster gave none

  // The run was stopped, or the pool is shutting down.
  bool StopRequested() const;
  // Parks while the run is paused, until it is resumed or stopped or the worker is to quit.
  void PauseWait() const;
};

// The body of a job type when nothing replaced it: the one registered for the
// type; null for a code that is no job or has no body (such a job ends at
// once).
WorkerJobBody BuiltInJobBody(int32_t job);

// Registers the body of a job type: the integer power's parts (jobs 1 and 2),
// a candidate power (4), the digits of roots and logarithms (10, 11) from the
// digit loops' installation; the formula values of a tabulation (5), list and
// array reductions (6 to 9) from the built-ins. The layer that posts such a
// job registers its body before its first posting; registering again
// replaces it.
void RegisterJobBody(int32_t job, WorkerJobBody body);

// How job 1 makes a power part (WorkerBatchShared::method).
inline constexpr int32_t kPowerPartsByTickets = 0;
inline constexpr int32_t kPowerPartsByShares = 1;

// An integer power on workers (jobs 1 and 2): the poster gives every worker
// the operands (1, base), sets the shared target to the exponent and the
// method, and prepares job 1. Each worker multiplies its running part by the
// base while tickets last, then the parts are multiplied together in pairs;
// the one worker left holds the power in its result block (TakeWorkerResult).
// A stopped run leaves no result.

// Job 1, method 0: one multiplication of the worker's running part (operand
// 0) by the base (operand 1) per pass, each paid for with a ticket of the
// posting's shared counter, so that all workers together make exactly
// `target` multiplications; a worker whose ticket is past the target combines.
using ExtMultiply = std::unique_ptr<ExtNumber> (*)(WorkerJobContext& context, const ExtNumber* a,
                                                   const ExtNumber* b);
int32_t PowerPartStep(WorkerJobContext& context, ExtMultiply multiply);

// The record's operand block, created when missing; the record owns the numbers.
void SetWorkerOperands(WorkerRecord& record, std::unique_ptr<ExtNumber> first, std::unique_ptr<ExtNumber> second);
// Operand i of the record's block (0 or 1); null when there is none.
ExtNumber* WorkerOperand(const WorkerRecord& record, int i);
// Replaces operand i, releasing the one before.
void ReplaceWorkerOperand(WorkerRecord& record, int i, std::unique_ptr<ExtNumber> number);
// Moves operand i out of the block.
std::unique_ptr<ExtNumber> TakeWorkerOperand(WorkerRecord& record, int i);
// Sets or takes the number of the record's result block.
void SetWorkerResult(WorkerRecord& record, std::unique_ptr<ExtNumber> number);
std::unique_ptr<ExtNumber> TakeWorkerResult(WorkerRecord& record);

}  // namespace orbenta
