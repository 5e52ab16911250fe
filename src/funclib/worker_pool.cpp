/*
 * Hands out worker records and job ids to posters and keeps the list of jobs in progress.
 * Claiming, releasing and id drawing work on atomics without a lock, while the job list and the
 * sum over it are guarded by jobsMutex_. Searches cover just the started workers, in index order.
 */
#include "funclib/worker_pool.h"

#include <algorithm>

#include "extnum/ext_number.h"
#include "funclib/root_cache.h"

namespace orbenta {

// Constructor and destructor are defined here because the record owns types that its header only
// declares forward.
WorkerRecord::WorkerRecord() = default;
WorkerRecord::~WorkerRecord() = default;

void WorkerRecord::ReleaseJobData() {
  operands.clear();
  number.reset();
  result.number.reset();
  powerCache.reset();
  payload.reset();
}

WorkerPool::WorkerPool() = default;
WorkerPool::~WorkerPool() = default;

// The count can be lower than the number of records when a thread failed to start; the smaller
// value keeps the searches on running workers.
uint64_t WorkerPool::StartedWorkers() const { return std::min<uint64_t>(count, workers.size()); }

bool WorkerPool::HeldByWorker(int32_t id) const {
  const uint64_t started = StartedWorkers();
  for (uint64_t i = 0; i < started; ++i) {
    if (workers[i]->jobId.load(std::memory_order_acquire) == id) return true;
  }
  return false;
}

int32_t WorkerPool::NewJobId() {
  // Ids come from one sequence, so concurrent callers never draw the same one;
  // an id that a worker still holds from long ago is passed over. There are far
  // fewer workers than ids, so the search ends.
  for (;;) {
    const uint32_t next = jobIdSequence_.fetch_add(1, std::memory_order_relaxed);
    // Sequence value 0 gives id 1, 99 998 gives 99 999, and 99 999 starts again at 1, so 0 stays
    // reserved for no job.
    const int32_t id = static_cast<int32_t>(next % kMaxJobId) + 1;
    if (!HeldByWorker(id)) return id;
  }
}

int WorkerPool::FindIdleWorker() {
  const uint64_t started = StartedWorkers();
  for (uint64_t i = 0; i < started; ++i) {
    // Set anew for each worker, because a failed exchange writes the value it found into this
    // variable.
    bool isFree = true;
    if (workers[i]->free.compare_exchange_strong(isFree, false, std::memory_order_acq_rel)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void WorkerPool::ReleaseWorker(int index) {
  if (index < 0 || static_cast<uint64_t>(index) >= workers.size()) return;
  workers[index]->free.store(true, std::memory_order_release);
}

int WorkerPool::FindWorkerWithoutJob() const {
  const uint64_t started = StartedWorkers();
  for (uint64_t i = 0; i < started; ++i) {
    if (!workers[i]->pending.load(std::memory_order_acquire)) return static_cast<int>(i);
  }
  return -1;
}

void WorkerPool::AddJob(PoolJob* job) {
  std::lock_guard<std::mutex> hold(jobsMutex_);
  jobs_.push_back(job);
}

void WorkerPool::RemoveJob(PoolJob* job) {
  std::lock_guard<std::mutex> hold(jobsMutex_);
  jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
}

int32_t WorkerPool::SumJobWorkers() {
  std::lock_guard<std::mutex> hold(jobsMutex_);
  int32_t sum = 0;
  for (const PoolJob* job : jobs_) sum += job->workers;
  busy.store(sum, std::memory_order_release);
  return sum;
}

}  // namespace orbenta
