/*
 * Runs the calculation workers and the batches that post jobs to them. Each thread sleeps on its
 * own condition variable, runs the posted body pass by pass until the job code is 0, reports the
 * end and sleeps again. A poster claims workers by constructing a WorkerBatch, fills and prepares
 * their records, then calls Start and Wait; the destructor waits and hands the workers back. Job
 * ends, merge marks and abandonment change under stateMutex_ and are announced through
 * stateChanged_, on which posters and merging workers wait.
 */
#include "funclib/worker_threads.h"

#include <algorithm>
#include <exception>
#include <string>

#include "funclib/operation_stack.h"
#include "funclib/root_cache.h"
#include "funclib/worker_jobs.h"
#include "funclib/xfunclib.h"
#include "platform/message_box.h"
#include "runtime/lock_object.h"
#include "runtime/memory_sizes.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

// How long a waiting poster or merging worker sleeps before it looks again
// without being woken; every change it waits for also wakes it.
constexpr std::chrono::milliseconds kLookAgain{50};
// How long the start waits for a new worker to report that it runs.
constexpr std::chrono::seconds kStartPatience{10};

constexpr const char* kThreadStartText = "Поток %i не запустился! Проверьте настройки!";
constexpr const char* kThreadStartCaption = "Ошибка запуска потока!";
constexpr const char* kWorkerErrorCaption = "Orbenta Error";

// Both are set only inside a worker's thread procedure; elsewhere they stay null and -1, which is
// how WorkerBatch tells a worker from an outside poster.
thread_local WorkerThreads* tCurrentPool = nullptr;
thread_local int tCurrentWorker = -1;

std::string ThreadStartText(int worker) {
  std::string text = kThreadStartText;
  // The text has to keep its %i: without it find answers npos and replace throws.
  text.replace(text.find("%i"), 2, std::to_string(worker));
  return text;
}

void SetLockSlots(int32_t slot, uint32_t threadId) {
  GeneralLock().SetThreadSlot(slot, threadId);
  SecondLock().SetThreadSlot(slot, threadId);
  WorkerLock().SetThreadSlot(slot, threadId);
}

}  // namespace

// The whole part of the logarithm of worker + 1 to the base kindsTaken. With two kinds, worker 0
// gets position 0, workers 1 and 2 get 1, and workers 3 to 6 get 2. The early return also keeps
// the loop from running forever on a factor of 1, and the 64-bit power cannot overflow before it
// passes the limit.
int32_t WorkerKindPosition(int32_t worker, int32_t kindsTaken) {
  if (kindsTaken <= 1 || worker < 0) return 0;
  const int64_t limit = int64_t{worker} + 1;
  int32_t position = 0;
  for (int64_t power = kindsTaken; power <= limit; power *= kindsTaken) ++position;
  return position;
}

uint64_t WorkerStackBytes(const WorkerThreadOptions& options, int32_t worker) {
  std::array<int32_t, 4> indexes{};
  int32_t taken = 0;
  for (const WorkerKind& kind : options.kinds) {
    if (kind.threads > 0) indexes[taken++] = kind.memoryIndex;
  }
  const int32_t position = taken == 1 ? 0 : WorkerKindPosition(worker, taken);
  // The position can go beyond the kinds in use, as for worker 3 with two kinds, and then the
  // first kind's size applies. With no kind in use the index is 0.
  const int32_t index = position < taken ? indexes[position] : indexes[0];
  return MemorySizeByIndex(static_cast<uint32_t>(index));
}

WorkerThreads::WorkerThreads(XFuncLib& library, ThreadStackStore& store) : library_(library), store_(store) {}

WorkerThreads::~WorkerThreads() { Stop(); }

uint64_t WorkerThreads::Started() const { return std::min<uint64_t>(pool_.count, workers_.size()); }

size_t WorkerThreads::StackBytes(int worker) const {
  if (worker < 0 || static_cast<uint64_t>(worker) >= Started()) return 0;
  return workers_[worker]->thread.StackBytes();
}

void WorkerThreads::SetJobBody(int32_t job, WorkerJobBody body) {
  if (job < 0 || static_cast<size_t>(job) >= bodies_.size()) return;
  bodies_[job] = body;
}

WorkerThreads* WorkerThreads::CurrentPool() { return tCurrentPool; }

int WorkerThreads::CurrentWorkerIndex() { return tCurrentWorker; }

uint64_t WorkerThreads::Start(const WorkerThreadOptions& options) {
  stopPatience_ = options.stopPatience;
  const uint64_t configured =
      options.usingThreads ? static_cast<uint64_t>(std::max<int32_t>(options.allThreadsCount, 0)) : 0;
  pool_.workers.clear();
  // All records and thread holders are created before the first thread starts, because a running
  // worker indexes both vectors and a later push_back could move their storage.
  for (uint64_t i = 0; i < configured; ++i) {
    auto record = std::make_unique<WorkerRecord>();
    record->index = static_cast<int32_t>(i);
    pool_.workers.push_back(std::move(record));
    workers_.push_back(std::make_unique<Worker>());
  }
  pool_.count = configured;
  pool_.slots = configured + 4;

  for (uint64_t i = 0; i < configured; ++i) {
    WorkerRecord& record = *pool_.workers[i];
    Worker& worker = *workers_[i];
    const int index = static_cast<int>(i);
    bool alive = worker.thread.Start([this, index] { WorkerThreadProc(index); },
                                     WorkerStackBytes(options, static_cast<int32_t>(i)));
    if (alive) {
      std::unique_lock hold(stateMutex_);
      // The worker raises alive under the same mutex, so its report cannot slip in between the
      // test and the sleep.
      alive = stateChanged_.wait_for(hold, kStartPatience,
                                     [&] { return record.alive.load(std::memory_order_acquire); });
    }
    if (!alive) {
      platform::ShowMessageBox(ThreadStartText(index), kThreadStartCaption, platform::MessageButtons::Ok,
                               platform::MessageIcon::Warning);
      if (worker.thread.Joinable()) {
        // The thread may exist but be late in reporting; quit makes it leave its loop once it gets
        // there, so that Join can return.
        record.quit.store(true, std::memory_order_release);
        Wake(index);
        worker.thread.Join();
      }
      // Workers before the failed one stay in use: if index 2 fails, the count becomes 2 and
      // workers 0 and 1 serve the pool. No later thread is tried.
      pool_.count = i;
      break;
    }
    record.threadId.store(worker.thread.Id(), std::memory_order_release);
    record.thread = &worker.thread;
    SetLockSlots(kSlotFirstWorker + index, worker.thread.Id());
    store_.RegisterThread(worker.thread.Id(), kSlotFirstWorker + index);
  }
  return pool_.count;
}

void WorkerThreads::Stop() {
  stopping_.store(true, std::memory_order_release);
  const uint64_t started = Started();
  for (uint64_t i = 0; i < started; ++i) {
    pool_.workers[i]->quit.store(true, std::memory_order_release);
    Wake(static_cast<int>(i));
  }
  {
    // The stop flag was set without this mutex. Taking it once means that a waiter which tested
    // the old state is asleep by now and gets the notification.
    std::lock_guard hold(stateMutex_);
  }
  stateChanged_.notify_all();
  for (uint64_t i = 0; i < started; ++i) {
    Worker& worker = *workers_[i];
    // Threads already joined are passed over, so the destructor can call Stop again after an
    // explicit Stop.
    if (!worker.thread.Joinable()) continue;
    const uint32_t id = worker.thread.Id();
    worker.thread.Join();
    store_.RemoveThread(id);
    const int32_t slot = kSlotFirstWorker + static_cast<int32_t>(i);
    // The slot is cleared only while it still carries this thread's id; one that has since been
    // given to another thread is left alone.
    if (GeneralLock().GetThreadSlot(slot) == id) SetLockSlots(slot, 0);
  }
}

// pending and quit are set without the worker's mutex. Locking and unlocking it before the
// notification closes the gap between the worker's test of those flags and its sleep, where a
// wake-up would otherwise be lost.
void WorkerThreads::Wake(int index) {
  Worker& worker = *workers_[index];
  { std::lock_guard hold(worker.mutex); }
  worker.wake.notify_one();
}

void WorkerThreads::WorkerThreadProc(int index) {
  WorkerRecord& record = *pool_.workers[index];
  Worker& worker = *workers_[index];
  tCurrentPool = this;
  tCurrentWorker = index;
  {
    std::lock_guard hold(stateMutex_);
    record.alive.store(true, std::memory_order_release);
  }
  stateChanged_.notify_all();
  for (;;) {
    {
      std::unique_lock hold(worker.mutex);
      record.suspended.store(true, std::memory_order_release);
      worker.wake.wait(hold, [&] {
        return record.pending.load(std::memory_order_acquire) || record.quit.load(std::memory_order_acquire);
      });
      record.suspended.store(false, std::memory_order_release);
    }
    // quit goes before a posted job. pending then stays set, and together with exited it tells
    // Wait that the job never completed.
    if (record.quit.load(std::memory_order_acquire)) break;
    RunPostedJob(index);
  }
  {
    std::lock_guard hold(stateMutex_);
    record.quit.store(false, std::memory_order_release);
    record.finished.store(true, std::memory_order_release);
    record.alive.store(false, std::memory_order_release);
    record.exited.store(true, std::memory_order_release);
  }
  stateChanged_.notify_all();
  tCurrentPool = nullptr;
  tCurrentWorker = -1;
}

// Runs the chain of passes of one posting: each body answers the next job code, such as a power
// part followed by combining, until the code is 0 or the worker is asked to quit. The end is
// reported in one of two ways, depending on whether the poster is still there.
void WorkerThreads::RunPostedJob(int index) {
  WorkerRecord& record = *pool_.workers[index];
  WorkerJobContext context{*this, library_, record, workers_[index]->batch.get()};
  std::optional<OperationScope> operation;
  // Opened for the whole posting from the context that Prepare stored, so all passes run under the
  // same operation.
  if (workers_[index]->context) operation.emplace(*workers_[index]->context);
  for (;;) {
    const int32_t job = record.job.load(std::memory_order_acquire);
    if (job == kJobNone || record.quit.load(std::memory_order_acquire)) break;
    // A body set on this pool goes before the registered one. With neither, next stays 0 and the
    // job ends at once.
    WorkerJobBody body = job > 0 && static_cast<size_t>(job) < bodies_.size() ? bodies_[job] : nullptr;
    if (body == nullptr) body = BuiltInJobBody(job);
    int32_t next = kJobNone;
    if (body != nullptr) {
      try {
        next = body(context);
      } catch (const std::exception& error) {
        FailJob(context.batch, error.what());
        next = kJobNone;
      } catch (...) {
        FailJob(context.batch, "unknown exception");
        next = kJobNone;
      }
    }
    {
      // A partner that merged this worker's value has already ended its job.
      std::lock_guard hold(stateMutex_);
      int32_t expected = job;
      // If a partner has set the job to 0 while the body answered the combine code, the exchange
      // fails and the 0 stands, which ends the loop.
      record.job.compare_exchange_strong(expected, next, std::memory_order_acq_rel);
    }
    // A worker going from making parts to combining is what merging workers wait for, so changes
    // of job are announced and repeated passes are not.
    if (next != job) stateChanged_.notify_all();
  }
  bool abandoned = false;
  {
    std::lock_guard hold(stateMutex_);
    // Wait sets this mark under the same mutex after seeing pending. The job therefore either ends
    // while the poster still counts on it, or is seen here as abandoned.
    abandoned = workers_[index]->abandoned;
    if (!abandoned) {
      record.job.store(kJobNone, std::memory_order_release);
      record.finished.store(true, std::memory_order_release);
      record.pending.store(false, std::memory_order_release);
    }
  }
  if (abandoned) {
    // The poster has gone: the job's data goes before the worker counts as
    // idle, so a clearing that waits for idle workers finds nothing of it left.
    record.ReleaseJobData();
    workers_[index]->batch.reset();
    workers_[index]->context.reset();
    {
      std::lock_guard hold(stateMutex_);
      workers_[index]->abandoned = false;
      record.job.store(kJobNone, std::memory_order_release);
      record.finished.store(true, std::memory_order_release);
      record.pending.store(false, std::memory_order_release);
    }
    // Released only after pending is cleared; a new poster could otherwise claim the record and
    // have its own posting wiped out.
    pool_.ReleaseWorker(index);
  }
  stateChanged_.notify_all();
}

// The worker becomes free last, because another poster may claim it and fill its record from that
// moment on.
void WorkerThreads::ReleaseWorkerJob(int index) {
  pool_.workers[index]->ReleaseJobData();
  workers_[index]->batch.reset();
  workers_[index]->context.reset();
  pool_.ReleaseWorker(index);
}

void WorkerThreads::FailJob(WorkerBatchShared* batch, const char* what) {
  // The flags go up first, so the poster and the other workers of the job
  // give up instead of waiting for a value that will not come.
  if (batch != nullptr) batch->failed.store(true, std::memory_order_release);
  RequestRunStop();
  platform::ShowMessageBox(what, kWorkerErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

bool WorkerThreads::WaitForIdleWorkers(std::chrono::milliseconds patience) {
  // A fixed deadline, so that wake-ups for unrelated changes do not lengthen the wait. Workers
  // whose thread has exited count as idle even with a job still pending.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::unique_lock hold(stateMutex_);
  return stateChanged_.wait_until(hold, deadline, [&] {
    const uint64_t started = Started();
    for (uint64_t i = 0; i < started; ++i) {
      const WorkerRecord& record = *pool_.workers[i];
      if (record.pending.load(std::memory_order_acquire) && !record.exited.load(std::memory_order_acquire)) {
        return false;
      }
    }
    return true;
  });
}

// One pass of combining: claim a partner of the same job id, merge its value into this worker's,
// then test whether this worker is the last. Four workers thus shrink to one after three merges,
// in whatever order they become ready. Answers the combine code to be called again, or 0 once the
// value was handed to a partner, finish has run or a stop was seen.
int32_t WorkerThreads::PairMergeStep(WorkerJobContext& context, const PairMergeRule& rule) {
  if (context.StopRequested()) return kJobNone;
  WorkerRecord& self = context.record;
  const int32_t id = self.jobId.load(std::memory_order_acquire);
  const uint64_t started = Started();
  WorkerRecord* partner = nullptr;
  {
    std::lock_guard hold(stateMutex_);
    if (self.job.load(std::memory_order_acquire) != rule.combineJob) return kJobNone;
    // A worker that another has already claimed looks for no partner of its own, as its value is
    // being read.
    if (!self.merging.load(std::memory_order_acquire)) {
      for (uint64_t i = 0; i < started && partner == nullptr; ++i) {
        WorkerRecord& other = *pool_.workers[i];
        if (&other != &self && !other.merging.load(std::memory_order_acquire) &&
            other.job.load(std::memory_order_acquire) == rule.combineJob &&
            other.jobId.load(std::memory_order_acquire) == id) {
          partner = &other;
        }
      }
      if (partner != nullptr) {
        // Both marks go up under the lock that covered the search, so two workers can neither
        // claim the same partner nor each other.
        self.merging.store(true, std::memory_order_release);
        partner->merging.store(true, std::memory_order_release);
      }
    }
  }

  if (partner != nullptr) {
    // Both marks go on every way out, exceptions included.
    struct MergeMarks {
      WorkerThreads& threads;
      WorkerRecord& self;
      WorkerRecord& partner;
      ~MergeMarks() {
        {
          std::lock_guard hold(threads.stateMutex_);
          self.merging.store(false, std::memory_order_release);
          partner.merging.store(false, std::memory_order_release);
        }
        threads.stateChanged_.notify_all();
      }
    } marks{*this, self, *partner};
    rule.merge(context, *partner);
    {
      std::lock_guard hold(stateMutex_);
      // The partner's job ends before the marks come down; otherwise it could be claimed again and
      // its value counted twice.
      partner->job.store(kJobNone, std::memory_order_release);
    }
    if (context.StopRequested()) return kJobNone;
    context.PauseWait();
  }

  bool last = false;
  {
    std::lock_guard hold(stateMutex_);
    int combining = 0;
    int making = 0;
    for (uint64_t i = 0; i < started; ++i) {
      const WorkerRecord& other = *pool_.workers[i];
      if (other.jobId.load(std::memory_order_acquire) != id) continue;
      const int32_t job = other.job.load(std::memory_order_acquire);
      combining += job == rule.combineJob;
      making += job == rule.partJob;
    }
    // Last means that this worker alone is combining and nobody of the same job id is still making
    // a part. With one worker combining and another still multiplying, making is 1 and the first
    // has to wait.
    last = combining == 1 && making == 0 && self.job.load(std::memory_order_acquire) == rule.combineJob &&
           !self.merging.load(std::memory_order_acquire);
    if (last) self.job.store(kJobNone, std::memory_order_release);
  }
  if (last) {
    // Runs outside the lock. The job code is already 0, so no other worker can pick this one as a
    // partner meanwhile.
    rule.finish(context);
    return kJobNone;
  }
  // A worker that has just merged tries again at once; one that found nobody sleeps. A change
  // between the test above and this lock would go unnoticed, which the time limit makes up for.
  if (partner == nullptr) {
    std::unique_lock hold(stateMutex_);
    stateChanged_.wait_for(hold, kLookAgain);
  }
  return rule.combineJob;
}

WorkerBatch::WorkerBatch(std::shared_ptr<WorkerThreads> threads, int wanted, int minimum)
    : threads_(std::move(threads)), shared_(std::make_shared<WorkerBatchShared>()) {
  // A worker thread gets an empty batch, so a job never waits for workers from inside a worker.
  if (!threads_ || wanted <= 0 || WorkerThreads::CurrentPool() != nullptr || threads_->Stopping()) return;
  WorkerPool& pool = threads_->pool_;
  while (static_cast<int>(indexes_.size()) < wanted) {
    const int index = pool.FindIdleWorker();
    if (index < 0) break;
    indexes_.push_back(index);
  }
  // All or nothing below the minimum: with a minimum of 2 and one idle worker, that worker goes
  // back and the batch stays empty. At least one is needed even when the minimum is 0.
  if (static_cast<int>(indexes_.size()) < std::max(minimum, 1)) {
    for (int index : indexes_) pool.ReleaseWorker(index);
    indexes_.clear();
    return;
  }
  prepared_.assign(indexes_.size(), 0);
  started_.assign(indexes_.size(), 0);
  job_.id = pool.NewJobId();
  job_.workerIndex = -1;
  job_.workers = size();
  pool.AddJob(&job_);
  pool.SumJobWorkers();
  listed_ = true;
}

WorkerBatch::~WorkerBatch() {
  if (empty()) return;
  // Wait may give up and dismiss the batch itself; the Dismiss that follows then finds no workers
  // left.
  Wait();
  Dismiss();
}

void WorkerBatch::Dismiss() {
  for (int index : indexes_) {
    bool abandoned = false;
    {
      std::lock_guard hold(threads_->stateMutex_);
      abandoned = threads_->workers_[index]->abandoned;
    }
    if (!abandoned) threads_->ReleaseWorkerJob(index);
  }
  // The pool keeps a plain pointer to job_, so it has to leave the list before the batch is
  // destroyed.
  if (listed_) threads_->pool_.RemoveJob(&job_);
  listed_ = false;
  indexes_.clear();
  prepared_.clear();
  started_.clear();
}

// at() throws for an index outside the batch, and Prepare calls this before its own unchecked
// accesses.
WorkerRecord& WorkerBatch::Worker(int i) { return *threads_->pool_.workers[indexes_.at(i)]; }

// Makes the record ready without running anything; the worker looks at it once Start has set
// pending. Operands belong in the record before that call.
void WorkerBatch::Prepare(int i, int32_t job) {
  WorkerRecord& record = Worker(i);
  record.jobId.store(job_.id, std::memory_order_release);
  record.finished.store(false, std::memory_order_release);
  record.jobCounter = 0;
  record.jobFlag = false;
  threads_->workers_[indexes_[i]]->batch = shared_;
  // Taken on the posting thread, for RunPostedJob to open its scope with on the worker.
  threads_->workers_[indexes_[i]]->context = OperationScope(threads_->library_).context();
  record.job.store(job, std::memory_order_release);
  prepared_[i] = 1;
}

void WorkerBatch::Start() {
  for (int i = 0; i < size(); ++i) {
    // A worker still marked as started is not posted again until Wait has cleared the mark.
    if (!prepared_[i] || started_[i]) continue;
    Worker(i).pending.store(true, std::memory_order_release);
    started_[i] = 1;
  }
  for (int i = 0; i < size(); ++i) {
    if (started_[i] && prepared_[i]) threads_->Wake(indexes_[i]);
  }
  for (int i = 0; i < size(); ++i) prepared_[i] = 0;
}

// Answers whether the posted jobs ended, not whether they succeeded: a failed or stopped run whose
// workers finish within the patience still gives true. False means that a worker exited with its
// job pending, that the patience ran out or that the pool is stopping. An empty batch answers
// true.
bool WorkerBatch::Wait() {
  if (empty()) return true;
  bool complete = true;
  bool gaveUp = false;
  std::optional<std::chrono::steady_clock::time_point> giveUpAt;
  {
    std::unique_lock hold(threads_->stateMutex_);
    for (;;) {
      bool busy = false;
      complete = true;
      for (int i = 0; i < size(); ++i) {
        if (!started_[i]) continue;
        const WorkerRecord& record = Worker(i);
        if (!record.pending.load(std::memory_order_acquire)) continue;
        if (record.exited.load(std::memory_order_acquire)) {
          complete = false;
        } else {
          busy = true;
        }
      }
      if (!busy) break;
      const auto now = std::chrono::steady_clock::now();
      if (RunStopRequested() || threads_->Stopping() || Failed()) {
        // Workers notice a stop at their next poll; one that does not within
        // the patience is left to end alone.
        if (!giveUpAt) {
          // Set when a stop is first seen and not moved afterwards, so repeated wake-ups cannot
          // extend the patience.
          giveUpAt = now + threads_->stopPatience_;
        } else if (now >= *giveUpAt) {
          for (int i = 0; i < size(); ++i) {
            const WorkerRecord& record = Worker(i);
            if (started_[i] && record.pending.load(std::memory_order_acquire) &&
                !record.exited.load(std::memory_order_acquire)) {
              // From here the worker clears its own job data and frees itself when its body
              // returns; the shared batch state lives on through its own reference.
              threads_->workers_[indexes_[i]]->abandoned = true;
            }
          }
          gaveUp = true;
          break;
        }
      }
      threads_->stateChanged_.wait_for(hold, kLookAgain);
    }
  }
  for (int i = 0; i < size(); ++i) started_[i] = 0;
  if (gaveUp) {
    // Empties the batch, so callers have to test empty() before touching its workers again.
    Dismiss();
    return false;
  }
  // Jobs that a shutdown cut short have ended without their outcome.
  return complete && !threads_->Stopping();
}

void WorkerBatch::NextRound() {
  if (empty()) return;
  Wait();
  // Tested again because Wait empties the batch when it gives up.
  if (empty()) return;
  job_.id = threads_->pool_.NewJobId();
  // A new block starts the next round with fresh counters and no failure mark. Workers keep the
  // old one until they are prepared again, so each has to go through Prepare.
  shared_ = std::make_shared<WorkerBatchShared>();
}

}  // namespace orbenta
