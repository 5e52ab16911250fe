#pragma once

// The calculation workers. Each worker is a thread that parks on its own
// condition variable while it has no job; a poster claims idle workers, fills
// their records, starts them all at once and waits for them on the pool's
// condition variable. Nothing is suspended from outside, and no wait is
// without end: shutdown ends every wait and every job that waits.
//
// The records are WorkerRecord/WorkerPool (worker_pool.h); this file adds the
// threads, the parking and the posting protocol. Job bodies live in
// worker_jobs.h.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extnum/operation_context.h"
#include "funclib/worker_pool.h"
#include "platform/thread.h"

namespace orbenta {

class XFuncLib;
class ThreadStackStore;
struct WorkerJobContext;

// Threads of one kind and the memory-size index of their stacks.
struct WorkerKind {
  int32_t threads = 0;
  int32_t memoryIndex = 0;
};

// What the worker start reads of the settings.
struct WorkerThreadOptions {
  bool usingThreads = false;
  int32_t allThreadsCount = 0;  // workers in the pool when usingThreads is on
  // In this order: step (power), radical, logarifm and func threads. A kind
  // with threads above 0 takes the next kind position.
  std::array<WorkerKind, 4> kinds{};
  // The stack monitor's period; tests shorten it.
  std::chrono::milliseconds monitorPeriod{2500};
  // Whether the stack monitor runs: only a window shows the stacks it copies.
  bool stackMonitor = true;
  // How long a poster waits for its workers once the run is stopped (WorkerBatch::Wait).
  std::chrono::milliseconds stopPatience{2000};
};

// The kind position of worker i among k kinds taken: 0 when k is 0 or 1,
// otherwise the largest g with k^g <= i + 1 (the integer part of
// ln(i + 1) / ln(k), in integers).
int32_t WorkerKindPosition(int32_t worker, int32_t kindsTaken);

// The stack size of worker i: the memory size of its kind position's index,
// or of kind position 0 for positions beyond the kinds taken.
uint64_t WorkerStackBytes(const WorkerThreadOptions& options, int32_t worker);

// A job body runs one pass of a job on its worker and answers the job code
// of the next pass: 0 ends the job, the same code runs it again, another code
// goes on with that job. A code that another worker changed meanwhile (a
// partner merged into this one) is kept.
using WorkerJobBody = int32_t (*)(WorkerJobContext& context);

// The pair merge of a job whose workers make parts and then combine them
// two by two until one remains (jobs 1/2, 6/7, 8/9).
struct PairMergeRule {
  int32_t partJob;     // workers still making their part
  int32_t combineJob;  // workers whose part is ready
  // Combines the partner's value into this worker's and releases the partner's.
  void (*merge)(WorkerJobContext& context, WorkerRecord& partner);
  // Stores this worker's value, the last one left, as the job's outcome.
  void (*finish)(WorkerJobContext& context);
};

// State one posting shares with its workers (the job-1 ticket counter).
struct WorkerBatchShared {
  std::atomic<uint32_t> target{0};  // multiplications the job makes in all
  std::atomic<uint32_t> done{0};    // tickets handed out
  int32_t method = 0;               // how job 1 makes a part
  // A worker of the posting failed: the others give up and there is no outcome.
  std::atomic<bool> failed{false};
};

class WorkerThreads {
 public:
  explicit WorkerThreads(XFuncLib& library, ThreadStackStore& store);
  ~WorkerThreads();  // Stop
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Creates the pool's records (the configured count when threads are used,
  // else none) and starts one parked thread per record with its kind's stack,
  // registering each as slot 4 + i in the three global locks and the stack
  // store. A thread the system refuses is reported ("Поток %i не
  // запустился! Проверьте настройки!") and ends the start: the pool keeps the
  // workers started before it. Answers the number of workers started. Called
  // once per object.
  uint64_t Start(const WorkerThreadOptions& options);

  // Asks every worker to leave, wakes it and waits for its thread. A job under
  // way ends at its next stop poll; waiting posters see their workers gone.
  void Stop();

  WorkerPool& Pool() { return pool_; }
  const WorkerPool& Pool() const { return pool_; }
  uint64_t Count() const { return pool_.count; }
  size_t StackBytes(int worker) const;

  // Replaces the body of a job type (null restores the built-in one). Call it
  // while no job runs: workers read the bodies without a lock.
  void SetJobBody(int32_t job, WorkerJobBody body);

  // Waits until no worker has a job, at most `patience`; true when all are idle.
  bool WaitForIdleWorkers(std::chrono::milliseconds patience);

  // One pass of a pair merge on the context's worker, which holds the rule's
  // combine code; answers the next job code. The worker pairs with another
  // worker of its job id that is ready and not merging (both marked under the
  // state mutex), combines the partner's value into its own and ends the
  // partner's job. The one worker left when no part is still being made
  // finishes the job. Without a partner it waits for a change and tries again.
  // A stop ends the job without an outcome.
  int32_t PairMergeStep(WorkerJobContext& context, const PairMergeRule& rule);

  // The pool whose worker the calling thread is, or null.
  static WorkerThreads* CurrentPool();
  // The index of the calling thread's worker, or -1.
  static int CurrentWorkerIndex();

 private:
  friend class WorkerBatch;

  struct Worker {
    platform::Thread thread;
    std::mutex mutex;  // guards the park below with the record's pending and quit flags
    std::condition_variable wake;
    std::shared_ptr<WorkerBatchShared> batch;  // written by the poster before pending
    // The context of the posting operation, under which the job runs; written
    // by the poster before pending.
    std::optional<OperationContext> context;
    // Its poster stopped waiting for it: the worker releases its job and
    // itself when the job ends. Guarded by stateMutex_.
    bool abandoned = false;
  };

  void WorkerThreadProc(int index);
  void RunPostedJob(int index);
  // Releases the job data, the posting's state and the claim of a worker whose job has ended.
  void ReleaseWorkerJob(int index);
  void FailJob(WorkerBatchShared* batch, const char* what);
  void Wake(int index);
  bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
  uint64_t Started() const;

  XFuncLib& library_;
  ThreadStackStore& store_;
  WorkerPool pool_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::array<WorkerJobBody, kJobTypeCount> bodies_{};  // replaced bodies; null: BuiltInJobBody
  std::atomic<bool> stopping_{false};
  std::chrono::milliseconds stopPatience_{2000};  // set by Start

  // Guards every change of a worker's job code while it runs, the merge
  // pairing, and the end of each job; posters and merging workers wait on
  // `stateChanged_` for any of these.
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
};

// One posting: the workers a poster claims for one job and waits for. Empty
// (the poster computes on its own thread) when there is no pool, fewer than
// `minimum` workers are idle, or the poster is itself a worker: a job never
// waits for other workers, so posts never nest.
//
// The poster fills each worker's job fields, calls Prepare for each and then
// Start, which sets every worker's pending flag only after all job codes are
// set (so a merging worker never finishes before its partners exist), and
// Wait. The job data belongs to the record (WorkerRecord::ReleaseJobData) and
// is released when the batch ends.
//
// Wait waits while the workers compute. Once the run is stopped (or a worker
// failed, or the pool shuts down) it waits at most the pool's stop patience
// for the workers to notice: a worker still busy after that is left to end
// its job alone and releases itself, and the batch is empty from then on.
// After a Wait that answered false the poster reads no record.
class WorkerBatch {
 public:
  WorkerBatch(std::shared_ptr<WorkerThreads> threads, int wanted, int minimum);
  ~WorkerBatch();  // waits for started workers, releases the job fields and the workers
  WorkerBatch(const WorkerBatch&) = delete;
  WorkerBatch& operator=(const WorkerBatch&) = delete;

  bool empty() const { return indexes_.empty(); }
  int size() const { return static_cast<int>(indexes_.size()); }
  WorkerRecord& Worker(int i);
  int WorkerIndex(int i) const { return indexes_.at(i); }
  int32_t JobId() const { return job_.id; }
  WorkerBatchShared& Shared() { return *shared_; }

  // Gives worker i the job code, this batch's job id and the context of the
  // operation running on the poster's thread; the job starts with Start.
  void Prepare(int i, int32_t job);
  // Starts every prepared worker.
  void Start();
  // Waits until every started worker has ended its job. False when the pool
  // shut down first, or when the run was stopped and a worker did not end
  // within the stop patience (the batch is empty then).
  bool Wait();
  // A new job id for the next round (after Wait).
  void NextRound();
  // A worker's job failed with an exception (reported, and the run stopped).
  bool Failed() const { return shared_->failed.load(std::memory_order_acquire); }

 private:
  // Hands every worker back (those left to end alone release themselves) and empties the batch.
  void Dismiss();

  std::shared_ptr<WorkerThreads> threads_;
  std::vector<int> indexes_;
  std::vector<uint8_t> prepared_;
  std::vector<uint8_t> started_;
  std::shared_ptr<WorkerBatchShared> shared_;
  PoolJob job_;
  bool listed_ = false;
};

}  // namespace orbenta
