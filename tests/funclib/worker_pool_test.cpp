/*
 * Exercises the bookkeeping of a worker pool without starting worker threads: claiming and
 * releasing records, drawing job ids, and totalling the workers of registered jobs. The records
 * are filled in by hand, so each test controls which flags and ids the pool sees. Two tests call
 * the pool from several threads at once to show that neither a claim nor an id is handed out
 * twice.
 */
#include "funclib/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace orbenta {
namespace {

// Builds records as a started pool would have them, with each index equal to its position. The
// slot count is the worker count plus 4, so 3 workers give 7 slots.
void AddWorkers(WorkerPool& pool, int count) {
  for (int i = 0; i < count; ++i) {
    pool.workers.push_back(std::make_unique<WorkerRecord>());
    pool.workers.back()->index = i;
  }
  pool.count = static_cast<uint64_t>(count);
  pool.slots = pool.count + 4;
}

TEST(WorkerRecords, StartFreeWithoutJobs) {
  const WorkerRecord worker;
  EXPECT_TRUE(worker.free);
  EXPECT_EQ(worker.jobId, 0);
  EXPECT_EQ(worker.job, kJobNone);
  EXPECT_FALSE(worker.pending);
  const PoolJob job;
  EXPECT_EQ(job.workerIndex, -1);
  EXPECT_EQ(job.state, 0);
  EXPECT_EQ(job.id, 0);
  const WorkerPool pool;
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.result.load(), nullptr);
}

TEST(WorkerPool, FindIdleWorkerClaimsTheFirstFreeWorkerOrAnswersMinusOne) {
  WorkerPool empty;
  EXPECT_EQ(empty.FindIdleWorker(), -1);

  WorkerPool pool;
  AddWorkers(pool, 3);
  EXPECT_EQ(pool.FindIdleWorker(), 0);
  EXPECT_FALSE(pool.workers[0]->free) << "taken by the call";
  EXPECT_EQ(pool.FindIdleWorker(), 1);
  EXPECT_EQ(pool.FindIdleWorker(), 2);
  EXPECT_EQ(pool.FindIdleWorker(), -1);
  pool.ReleaseWorker(1);
  EXPECT_EQ(pool.FindIdleWorker(), 1);

  WorkerPool notStarted;  // records without threads are never handed out
  AddWorkers(notStarted, 2);
  // The two records are still free here, so the count alone must make the claim fail.
  notStarted.count = 0;
  EXPECT_EQ(notStarted.FindIdleWorker(), -1);
}

TEST(WorkerPool, ConcurrentPostersNeverGetTheSameWorker) {
  WorkerPool pool;
  AddWorkers(pool, 4);
  std::vector<std::atomic<int>> holders(4);
  std::atomic<int> doubleClaims{0};
  std::atomic<int> claims{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&] {
      for (int round = 0; round < 20000; ++round) {
        const int index = pool.FindIdleWorker();
        if (index < 0) continue;
        ++claims;
        // fetch_add returns the count before the addition, so anything but 0 means another poster
        // holds this index at the same moment.
        if (holders[index].fetch_add(1) != 0) ++doubleClaims;
        // The holder count must drop before the release. The other way round, the next claimant
        // could still see the old holder and count a false double claim.
        holders[index].fetch_sub(1);
        pool.ReleaseWorker(index);
      }
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_GT(claims.load(), 0);
  EXPECT_EQ(doubleClaims.load(), 0);
}

TEST(WorkerPool, NewJobIdIsNeverZeroNorAnIdAWorkerHolds) {
  WorkerPool pool;
  AddWorkers(pool, 3);
  pool.workers[0]->jobId = 1;
  pool.workers[1]->jobId = 2;
  pool.workers[2]->jobId = 4;
  // Ids 1, 2 and 4 are held by workers, so the first one that can be given out is 3.
  EXPECT_EQ(pool.NewJobId(), 3);
  // Going twice through the id range and a little further covers the wrap-around, where 0 or a
  // held id could slip in.
  for (int i = 0; i < 2 * WorkerPool::kMaxJobId + 10; ++i) {
    const int32_t id = pool.NewJobId();
    ASSERT_GE(id, 1);
    ASSERT_LE(id, WorkerPool::kMaxJobId);
    ASSERT_TRUE(id != 1 && id != 2 && id != 4) << id;
  }
}

TEST(WorkerPool, JobIdsAreUniqueUnderContention) {
  WorkerPool pool;
  AddWorkers(pool, 2);
  constexpr int kThreads = 8;
  constexpr int kPerThread = 12000;  // together below the number of ids
  std::vector<std::vector<int32_t>> drawn(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      // Each thread appends only to its own vector, and the outer vector has its full size
      // already, so the test needs no lock.
      for (int i = 0; i < kPerThread; ++i) drawn[t].push_back(pool.NewJobId());
    });
  }
  for (auto& poster : posters) poster.join();
  std::set<int32_t> all;
  for (const auto& ids : drawn) all.insert(ids.begin(), ids.end());
  // The set drops duplicates, so it reaches 8 * 12000 = 96000 entries only if no id was drawn
  // twice.
  EXPECT_EQ(all.size(), size_t{kThreads} * kPerThread);
  EXPECT_EQ(all.count(0), 0u);
}

TEST(WorkerPool, SumJobWorkersStoresTheBusyTotal) {
  WorkerPool pool;
  EXPECT_EQ(pool.SumJobWorkers(), 0);
  EXPECT_EQ(pool.busy, 0);
  PoolJob first;
  first.workers = 3;
  PoolJob second;
  second.workers = 2;
  pool.AddJob(&first);
  pool.AddJob(&second);
  // 3 + 2 = 5. The call returns the total and also stores it in busy, and RemoveJob below brings
  // the next total down to 2.
  EXPECT_EQ(pool.SumJobWorkers(), 5);
  EXPECT_EQ(pool.busy, 5);
  pool.RemoveJob(&first);
  EXPECT_EQ(pool.SumJobWorkers(), 2);
}

TEST(WorkerPool, FindWorkerWithoutJob) {
  WorkerPool pool;
  AddWorkers(pool, 2);
  pool.workers[0]->pending = true;
  EXPECT_EQ(pool.FindWorkerWithoutJob(), 1);
  pool.workers[1]->pending = true;
  EXPECT_EQ(pool.FindWorkerWithoutJob(), -1);
}

TEST(WorkerPool, PublishedPoolIsTheCurrentOne) {
  WorkerPool pool;
  PublishWorkerPool(&pool);
  EXPECT_EQ(CurrentWorkerPool(), &pool);
  // The pool is a local of this test, so its address must be withdrawn before it goes out of
  // scope.
  PublishWorkerPool(nullptr);
  EXPECT_EQ(CurrentWorkerPool(), nullptr);
}

}  // namespace
}  // namespace orbenta
