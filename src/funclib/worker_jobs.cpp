/*
 * Holds the process-wide table of job bodies, one pass of the integer power job, and the accessors
 * of a record's operand and result blocks. Bodies are stored with release and loaded with acquire,
 * so registration and lookup may happen on different threads. A power pass takes a ticket,
 * multiplies operand 0 by operand 1, puts the product back as operand 0 and answers the job code
 * the worker runs next.
 */
#include "funclib/worker_jobs.h"

#include <array>
#include <atomic>

#include "funclib/xfunclib.h"
#include "runtime/memory_sizes.h"
#include "runtime/run_control.h"

namespace orbenta {

bool WorkerJobContext::StopRequested() const {
  return RunStopRequested() || record.quit.load(std::memory_order_acquire) ||
         (batch != nullptr && batch->failed.load(std::memory_order_acquire));
}

void WorkerJobContext::PauseWait() const {
  const RunControl* run = InstalledRunControl();
  if (run == nullptr) return;
  // Parked in bounded steps, so that a worker asked to quit leaves too.
  while (run->PauseRequested() && !StopRequested()) {
    run->WaitUntil([&] { return !run->PauseRequested() || StopRequested(); }, RunControl::kRecheck);
  }
}

namespace {
// Bodies registered by the layers above, by job type.
std::array<std::atomic<WorkerJobBody>, kJobTypeCount> gRegisteredBodies{};
}  // namespace

void RegisterJobBody(int32_t job, WorkerJobBody body) {
  if (job <= kJobNone || job >= kJobTypeCount) return;
  gRegisteredBodies[static_cast<size_t>(job)].store(body, std::memory_order_release);
}

WorkerJobBody BuiltInJobBody(int32_t job) {
  if (job <= kJobNone || job >= kJobTypeCount) return nullptr;
  return gRegisteredBodies[static_cast<size_t>(job)].load(std::memory_order_acquire);
}

int32_t PowerPartStep(WorkerJobContext& context, ExtMultiply multiply) {
  if (context.StopRequested() || context.batch == nullptr) return kJobNone;
  WorkerBatchShared& shared = *context.batch;
  // The ticket is taken before the multiplication, so no two workers can both
  // make the last one.
  if (shared.done.fetch_add(1, std::memory_order_acq_rel) >= shared.target.load(std::memory_order_acquire)) {
    // fetch_add answers the count before its own increment: with a target of 3, tickets 0, 1 and 2
    // multiply and ticket 3 lands here. The counter runs past the target as further workers
    // arrive, so it is no count of multiplications made.
    return kJobCombinePowerParts;
  }
  std::unique_ptr<ExtNumber> part =
      multiply(context, WorkerOperand(context.record, 0), WorkerOperand(context.record, 1));
  // Operand 0 still holds the old running part here, since the product is stored only after this
  // test.
  if (!part || context.StopRequested()) return kJobNone;
  ReplaceWorkerOperand(context.record, 0, std::move(part));
  MemoryHousekeeping();
  context.PauseWait();
  return kJobPowerPart;
}

void SetWorkerOperands(WorkerRecord& record, std::unique_ptr<ExtNumber> first, std::unique_ptr<ExtNumber> second) {
  ReplaceWorkerOperand(record, 0, std::move(first));
  ReplaceWorkerOperand(record, 1, std::move(second));
}

ExtNumber* WorkerOperand(const WorkerRecord& record, int i) {
  if (i < 0 || static_cast<size_t>(i) >= record.operands.size()) return nullptr;
  return record.operands[static_cast<size_t>(i)].get();
}

void ReplaceWorkerOperand(WorkerRecord& record, int i, std::unique_ptr<ExtNumber> number) {
  if (i < 0) return;
  // Setting operand 1 on an empty block grows it to two entries and leaves operand 0 null.
  if (record.operands.size() <= static_cast<size_t>(i)) record.operands.resize(static_cast<size_t>(i) + 1);
  record.operands[static_cast<size_t>(i)] = std::move(number);
}

std::unique_ptr<ExtNumber> TakeWorkerOperand(WorkerRecord& record, int i) {
  if (WorkerOperand(record, i) == nullptr) return nullptr;
  // The block keeps its size and the slot becomes null, so a second take of the same operand
  // answers null.
  return std::move(record.operands[static_cast<size_t>(i)]);
}

void SetWorkerResult(WorkerRecord& record, std::unique_ptr<ExtNumber> number) {
  record.result.number = std::move(number);
}

std::unique_ptr<ExtNumber> TakeWorkerResult(WorkerRecord& record) { return std::move(record.result.number); }

}  // namespace orbenta
