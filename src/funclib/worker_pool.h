#pragma once

// The records of the calculation workers: one WorkerRecord per worker, the
// pool that hands them to posters, and the blocks that operations pass their
// operands in. A record owns the data of its job (operands, number, result,
// power hint, and the payload of a job posted from above the number core), so
// a worker never reaches into its poster's memory and nothing is freed by hand.
// The threads and the posting protocol are in funclib/worker_threads.h.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/published_worker_pool.h"

namespace orbenta {

class ExtNumber;
struct ExtNumberTriple;
namespace platform {
class Thread;
}

// What a calculation worker is asked to do. Code 3 is not a job.
enum WorkerJobType : int32_t {
  kJobNone = 0,
  kJobPowerPart = 1,          // an integer power part
  kJobCombinePowerParts = 2,  // combine two power parts
  kJobPower = 4,
  kJobFormulaValue = 5,
  kJobAddPair = 6,
  kJobCombineSums = 7,
  kJobMultiplyPair = 8,
  kJobCombineProducts = 9,
  kJobRootDigit = 10,
  kJobLogarithmDigit = 11,
  kJobTypeCount = 12,  // one past the last code
};

// A list of numbers handed to an operation (XFuncLib::MultinomialExt); the
// numbers are borrowed.
struct WorkerArgs {
  std::vector<ExtNumber*> operands;
  std::vector<ExtNumber*> secondOperands;
  uint64_t count = 0;
  ExtNumber* firstReference = nullptr;
  ExtNumber* secondReference = nullptr;
};

// A worker's result block; the power jobs leave their result in number.
struct WorkerResult {
  std::unique_ptr<ExtNumber> number;
  int32_t count = 0;
};

// The data of a job whose work lies above the number core (the formula value
// of a tabulation, the pair of a list reduction): the layer that posts the
// job derives its own payload from this and reads it back with PayloadOf.
class WorkerJobPayload {
 public:
  virtual ~WorkerJobPayload() = default;
};

// One calculation worker. A poster claims a free worker (WorkerPool::FindIdleWorker),
// fills the job fields, clears quit and finished and sets pending last (release);
// the worker reads the fields only after it has seen pending (acquire). Fields that
// the other side polls are atomics.
struct WorkerRecord {
  WorkerRecord();
  ~WorkerRecord();
  WorkerRecord(const WorkerRecord&) = delete;
  WorkerRecord& operator=(const WorkerRecord&) = delete;

  // Releases the data of the last job: operands, number, result, power hint
  // and payload.
  void ReleaseJobData();

  std::atomic<int32_t> job{kJobNone};       // WorkerJobType; the worker sets 0 when done
  // The job's operands: base and exponent of the power jobs, root (or
  // exponent) and degree (or base) of the digit jobs, a power part.
  std::vector<std::unique_ptr<ExtNumber>> operands;
  std::unique_ptr<ExtNumber> number;        // third number of the digit jobs
  WorkerResult result;
  std::atomic<uint32_t> threadId{0};        // its lock slot is 4 + index
  platform::Thread* thread = nullptr;       // the worker's thread, owned by the pool's threads
  std::unique_ptr<WorkerJobPayload> payload;
  int32_t jobCounter = 0;                   // cleared by the poster with every job
  bool jobFlag = false;                     // cleared by the poster with every job

  std::atomic<bool> quit{false};      // leave the thread procedure
  std::atomic<bool> finished{false};  // the job is done, or the worker left on request
  std::atomic<bool> pending{false};   // a job is posted
  int32_t index = 0;                  // the worker's number from 0
  std::atomic<bool> alive{false};     // the worker's loop runs
  std::atomic<bool> suspended{false}; // parked, waiting for work
  std::atomic<bool> merging{false};   // taking part in a pair merge
  std::atomic<bool> exited{false};    // the thread procedure has returned
  std::atomic<bool> free{true};       // may be claimed

  // The root and logarithm digit jobs.
  std::atomic<int32_t> digit{0};
  int32_t candidate = 0;
  int32_t countCandidate = 0;
  int32_t position = 0;  // the digit's index in its part
  bool fractionPart = false;
  std::atomic<bool> found{false};
  int32_t rangeFirst = 0;
  int32_t rangeLast = 0;
  std::vector<uint8_t> results;  // one comparison per candidate
  std::unique_ptr<ExtNumberTriple> powerCache;

  std::atomic<int32_t> jobId{0};  // WorkerPool::NewJobId of the job served; 0 none
};

// The record's payload as the type its poster gave it; null for none or another type.
template <typename Payload>
Payload* PayloadOf(const WorkerRecord& record) {
  return dynamic_cast<Payload*>(record.payload.get());
}

// One job split over several workers.
struct PoolJob {
  int32_t id = 0;                      // WorkerPool::NewJobId
  void* operand = nullptr;
  platform::Thread* thread = nullptr;  // the posting thread
  int32_t workerIndex = -1;            // the posting worker, -1 when the poster is no worker
  uint8_t state = 0;
  int32_t workers = 0;                 // workers the job was split over
};

// The calculation workers of the process.
class WorkerPool {
 public:
  // Ids lie in 1..kMaxJobId.
  static constexpr int32_t kMaxJobId = 99'999;

  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A job id from 1 to 99 999 that no worker holds and that no other caller got
  // among the last 99 999 ids handed out. Safe from any number of threads.
  int32_t NewJobId();

  // Claims the first free worker among the first count and answers its index,
  // or -1 when none is free. Finding and taking are one atomic step, so two
  // posters never get the same worker; the poster sets free again when done
  // (ReleaseWorker).
  int FindIdleWorker();
  void ReleaseWorker(int index);

  // The first started worker without a pending job, or -1.
  int FindWorkerWithoutJob() const;

  // The job list; SumJobWorkers stores the workers assigned over all listed jobs
  // as the busy total and answers it.
  void AddJob(PoolJob* job);
  void RemoveJob(PoolJob* job);
  int32_t SumJobWorkers();

  std::vector<std::unique_ptr<WorkerRecord>> workers;
  uint64_t count = 0;  // workers started
  uint64_t slots = 0;  // count + 4: the thread slots of the global locks
  uint8_t flag = 0;
  std::atomic<ExtNumber*> result{nullptr};  // combined parts of a split integer power; borrowed
  std::atomic<uint32_t> target{0};          // parts a split integer power waits for
  std::atomic<uint32_t> done{0};            // parts delivered
  std::atomic<int32_t> busy{0};             // as SumJobWorkers last computed it

 private:
  uint64_t StartedWorkers() const;
  bool HeldByWorker(int32_t id) const;

  std::mutex jobsMutex_;
  std::vector<PoolJob*> jobs_;  // guarded by jobsMutex_
  std::atomic<uint32_t> jobIdSequence_{0};
};

}  // namespace orbenta
