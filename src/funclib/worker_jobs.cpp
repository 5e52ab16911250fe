#include "funclib/worker_jobs.h"

#include <chrono>
#include <thread>

#include "funclib/xfunclib.h"
#include "runtime/memory_sizes.h"
#include "script/interp/script_library.h"

namespace orbenta {

namespace {

constexpr std::chrono::milliseconds kPauseStep{2};

}  // namespace

bool WorkerJobContext::StopRequested() const {
  const ScriptLibrary* script = ScriptLibraryInstance();
  return (script != nullptr && script->stop.load(std::memory_order_acquire) != 0) ||
         record.quit.load(std::memory_order_acquire) ||
         (batch != nullptr && batch->failed.load(std::memory_order_acquire));
}

void WorkerJobContext::PauseWait() const {
  for (;;) {
    const ScriptLibrary* script = ScriptLibraryInstance();
    if (script == nullptr || script->paused.load(std::memory_order_acquire) == 0 || StopRequested()) return;
    std::this_thread::sleep_for(kPauseStep);
  }
}

WorkerJobBody BuiltInJobBody(int32_t job) {
  switch (job) {
    default:
      return nullptr;
  }
}

int32_t PowerPartStep(WorkerJobContext& context, ExtMultiply multiply) {
  if (context.StopRequested() || context.batch == nullptr) return kJobNone;
  WorkerBatchShared& shared = *context.batch;
  // The ticket is taken before the multiplication, so no two workers can both
  // make the last one.
  if (shared.done.fetch_add(1, std::memory_order_acq_rel) >= shared.target.load(std::memory_order_acquire)) {
    return kJobCombinePowerParts;
  }
  std::unique_ptr<ExtNumber> part =
      multiply(context, WorkerOperand(context.record, 0), WorkerOperand(context.record, 1));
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
  if (record.operands == nullptr || i < 0 || static_cast<size_t>(i) >= record.operands->operands.size()) {
    return nullptr;
  }
  return record.operands->operands[i];
}

void ReplaceWorkerOperand(WorkerRecord& record, int i, std::unique_ptr<ExtNumber> number) {
  if (i < 0) return;
  if (record.operands == nullptr) record.operands = new WorkerArgs();
  std::vector<ExtNumber*>& operands = record.operands->operands;
  if (operands.size() <= static_cast<size_t>(i)) operands.resize(i + 1, nullptr);
  delete operands[i];
  operands[i] = number.release();
  record.operands->count = operands.size();
}

std::unique_ptr<ExtNumber> TakeWorkerOperand(WorkerRecord& record, int i) {
  if (WorkerOperand(record, i) == nullptr) return nullptr;
  std::unique_ptr<ExtNumber> number(record.operands->operands[i]);
  record.operands->operands[i] = nullptr;
  return number;
}

void SetWorkerResult(WorkerRecord& record, std::unique_ptr<ExtNumber> number) {
  if (record.result == nullptr) record.result = new WorkerResult();
  delete record.result->number;
  record.result->number = number.release();
}

std::unique_ptr<ExtNumber> TakeWorkerResult(WorkerRecord& record) {
  if (record.result == nullptr) return nullptr;
  std::unique_ptr<ExtNumber> number(record.result->number);
  record.result->number = nullptr;
  return number;
}

}  // namespace orbenta
