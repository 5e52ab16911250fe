/*
 * Checks LockObject's modes, thread slots and entry count by letting a Contender thread try to get
 * in while the test thread holds the lock. The contender publishes its thread id, calls Lock, and
 * once inside stays there until told to leave, so a test can tell waiting from being let in.
 * Further tests count under real contention, replace the slot tables under running threads, and
 * make creation fail in a child process. A test has to release the lock before a blocked Contender
 * is destroyed, because the destructor joins its thread.
 */
#include "runtime/lock_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "funclib/worker_pool.h"
#include "platform/thread_id.h"
#include "support/thread_waits.h"
#include "support/waits.h"

namespace orbenta {
namespace {

using namespace std::chrono_literals;

// Starts a thread that takes the lock in a mode, and tells whether it got in.
class Contender {
 public:
  // Returns once the thread has published its id, which may be before it has reached Lock. Being
  // inside therefore has to be asked for with EntersWithin or KeptOut, not assumed.
  Contender(LockObject& lock, LockMode mode, uint32_t threadId = 0)
      : thread_([this, &lock, mode, threadId] {
          started_.set_value(platform::CurrentThreadId());
          // Called without mutex_, so Inside and EntersWithin can still answer while this thread
          // is blocked here.
          lock.Lock(mode, threadId);
          {
            std::unique_lock hold(mutex_);
            inside_ = true;
            changed_.notify_all();
            // The wait gives up mutex_ but keeps the tested lock, so the contender occupies the
            // lock until Leave sets leave_.
            changed_.wait(hold, [this] { return leave_; });
          }
          lock.Unlock(mode, threadId);
        }),
        id_(started_.get_future().get()) {}
  ~Contender() { Leave(); }
  void Leave() {
    {
      const std::lock_guard hold(mutex_);
      leave_ = true;
    }
    changed_.notify_all();
    // The joinable check lets a test call Leave itself and the destructor call it again. After the
    // join, the contender's Unlock has finished.
    if (thread_.joinable()) thread_.join();
  }
  bool Inside() const {
    const std::lock_guard hold(mutex_);
    // inside_ is not cleared on leaving, so this means "got in at some time", not "is in now".
    return inside_;
  }
  bool EntersWithin(std::chrono::milliseconds limit) const {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, limit, [this] { return inside_; });
  }
  // Asleep in Lock, not inside: once the thread sleeps, only an Unlock can let it on. (Let in
  // wrongly, it sleeps inside, waiting to leave.)
  bool KeptOut() const { return test::WaitUntilThreadSleeps(id_) && !Inside(); }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool inside_ = false;
  bool leave_ = false;
  // Declared before thread_, as are the mutex, the condition variable and the flags: members are
  // initialized in this order, and the thread uses them as soon as it starts.
  std::promise<uint32_t> started_;
  std::thread thread_;
  // Has to come after thread_, since its initializer waits for the promise that the thread
  // fulfils.
  const uint32_t id_;
};

TEST(LockObject, DoesNothingBeforeInit) {
  LockObject lock;
  for (LockMode mode : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    lock.Lock(mode, 0);
    EXPECT_EQ(lock.EntryCount(), 0) << mode;
    // This thread has called Lock and not yet Unlock, so the contender gets in only if the first
    // Lock took nothing.
    Contender other(lock, mode);
    EXPECT_TRUE(other.EntersWithin(test::kPatience)) << "an inactive lock excludes nobody, mode " << mode;
    lock.Unlock(mode, 0);
    EXPECT_EQ(lock.EntryCount(), 0);
  }
  EXPECT_EQ(lock.SlotCount(), 0);
}

TEST(LockObject, UnmatchedUnlockIsHarmlessInEveryMode) {
  LockObject lock;
  lock.Init(6);
  for (LockMode mode : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    // The count has to stay at 0 rather than go negative; otherwise the next Lock would not bring
    // it to 1.
    lock.Unlock(mode, 0);
    EXPECT_EQ(lock.EntryCount(), 0) << mode;
  }
  // Still a working lock afterwards.
  lock.Lock(2);
  EXPECT_EQ(lock.EntryCount(), 1);
  Contender other(lock, 2);
  EXPECT_TRUE(other.KeptOut());
  lock.Unlock(2);
  EXPECT_TRUE(other.EntersWithin(test::kPatience));
}

TEST(LockObject, UnlockByAThreadThatDoesNotHoldTheLockLeavesTheHolderInside) {
  LockObject lock;
  lock.Init(6);
  lock.Lock(2);
  // Joined at once, so the foreign Unlock is over before the contender tries the lock.
  std::thread([&] { lock.Unlock(2); }).join();
  Contender other(lock, 2);
  EXPECT_TRUE(other.KeptOut());
  lock.Unlock(2);
  EXPECT_TRUE(other.EntersWithin(test::kPatience));
}

// A plain counter: only real mutual exclusion keeps every increment.
void CountUnderLock(LockObject& lock, LockMode mode, int threads, int perThread, int64_t& total) {
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < perThread; ++i) {
        lock.Lock(mode, 0);
        // A read and a separate write: two threads inside together could both read 5 and both
        // write 6, losing one increment. The caller reads the total only after the joins.
        total = total + 1;
        lock.Unlock(mode, 0);
      }
    });
  }
  for (auto& worker : workers) worker.join();
}

TEST(LockObject, ExclusiveModesKeepEveryIncrementOfEightThreads) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 1'000'000;
  for (LockMode mode : {kLockSlots, kLockMutex}) {
    LockObject lock;
    lock.Init(kThreads + 4);  // none of the counting threads has a slot
    int64_t total = 0;
    CountUnderLock(lock, mode, kThreads, kPerThread, total);
    // Eight threads with 1,000,000 rounds each have to give exactly 8,000,000.
    EXPECT_EQ(total, int64_t{kThreads} * kPerThread) << "mode " << mode;
    EXPECT_EQ(lock.EntryCount(), 0);
  }
}

TEST(LockObject, ModesZeroAndTwoAreOneLockThatNestsOnItsThread) {
  LockObject lock;
  lock.Init(6);
  lock.SetThreadSlot(kSlotUiThread, platform::CurrentThreadId());
  lock.Lock(2);
  lock.Lock(0);
  lock.Lock(4);
  EXPECT_EQ(lock.EntryCount(), 3);
  // Starts with three entries held. The two inner unlocks bring the count to 1, which still has to
  // keep this thread out.
  Contender inMode0(lock, 0);  // another mode of the same lock
  lock.Unlock(4);
  lock.Unlock(0);
  EXPECT_TRUE(inMode0.KeptOut()) << "only the outermost unlock lets others in";
  lock.Unlock(2);
  EXPECT_TRUE(inMode0.EntersWithin(test::kPatience));
  // This one entry is the contender's own: the test thread's three are gone, and the contender
  // stays inside until it is destroyed.
  EXPECT_EQ(lock.EntryCount(), 1);
}

TEST(LockObject, TryLockNeverWaitsAndTakesOnlyAFreeOrOwnLock) {
  LockObject lock;
  // Succeeds without recording an entry that needs an Unlock: after Init another thread can still
  // take the lock, and the count is then 1.
  EXPECT_TRUE(lock.TryLock(kLockSlots)) << "an inactive lock is free";
  lock.Init(5);
  {
    Contender holder(lock, kLockMutex);
    ASSERT_TRUE(holder.EntersWithin(test::kPatience));
    EXPECT_FALSE(lock.TryLock(kLockSlots)) << "held by another thread";
    EXPECT_EQ(lock.EntryCount(), 1);
  }
  ASSERT_TRUE(lock.TryLock(kLockSlots));
  ASSERT_TRUE(lock.TryLock(kLockMutex)) << "the owner's own lock nests";
  EXPECT_FALSE(lock.TryLock(kLockSemaphore)) << "only the exclusive modes";
  // The refused semaphore attempt added nothing: the count is that of the two nested entries.
  EXPECT_EQ(lock.EntryCount(), 2);
  Contender other(lock, kLockSlots);
  lock.Unlock(kLockMutex);
  EXPECT_TRUE(other.KeptOut());
  lock.Unlock(kLockSlots);
  EXPECT_TRUE(other.EntersWithin(test::kPatience));
}

TEST(LockObject, ThreadWithoutASlotIsExcludedToo) {
  LockObject lock;
  lock.Init(5);
  lock.SetThreadSlot(kSlotUiThread, platform::CurrentThreadId());
  lock.Lock(2);
  Contender unregistered(lock, 2);
  EXPECT_TRUE(unregistered.KeptOut());
  lock.Unlock(2);
  EXPECT_TRUE(unregistered.EntersWithin(test::kPatience));
}

TEST(LockObject, SemaphoreModeAdmitsNThreadsAndNeverCountsAboveN) {
  LockObject lock;
  // In semaphore mode the number given to Init is the number of threads admitted together, here 2.
  lock.Init(2);
  lock.Unlock(1);  // unmatched: must not make a third unit
  lock.Unlock(1);
  Contender first(lock, 1);
  Contender second(lock, 1);
  ASSERT_TRUE(first.EntersWithin(test::kPatience));
  ASSERT_TRUE(second.EntersWithin(test::kPatience));
  Contender third(lock, 1);
  EXPECT_TRUE(third.KeptOut());
  // Leave returns only after the first thread has unlocked, so a unit is already back when the
  // third is checked.
  first.Leave();
  EXPECT_TRUE(third.EntersWithin(test::kPatience));
}

TEST(LockObject, CriticalSectionModeNestsAndExcludes) {
  LockObject lock;
  lock.Init(5);
  lock.Lock(5);
  lock.Lock(5);
  Contender other(lock, 5);
  lock.Unlock(5);
  EXPECT_TRUE(other.KeptOut());
  lock.Unlock(5);
  EXPECT_TRUE(other.EntersWithin(test::kPatience));
}

TEST(LockObject, SlotOwnerModeQueuesOnTheSlotsResource) {
  LockObject lock;
  lock.Init(6);
  const uint32_t self = platform::CurrentThreadId();
  lock.SetThreadSlot(kSlotScriptThread, self);

  lock.Lock(3, self);
  lock.Lock(3, self);  // the first owner goes on
  // Passes the test thread's id instead of its own, so it is directed to the same slot and has to
  // queue there although it is a different thread.
  Contender other(lock, 3, self);
  EXPECT_TRUE(other.KeptOut());
  lock.Unlock(3, self);
  lock.Unlock(3, self);
  EXPECT_TRUE(other.EntersWithin(test::kPatience));

  Contender noSlot(lock, 3, 123456);
  EXPECT_TRUE(noSlot.EntersWithin(test::kPatience)) << "a thread id without a slot passes at once";
}

// SetThreadSlot answers with the slot it filled, or -1 when the index is outside the table.
// GetThreadSlot answers 0 for a free slot and the slot count for an index out of range, so after
// Init(6) both 6 and -3 give 6.
TEST(LockObject, ThreadSlots) {
  LockObject lock;
  EXPECT_EQ(lock.SetThreadSlot(0, 42), -1) << "no slots before Init";
  lock.Init(6);
  EXPECT_EQ(lock.SetThreadSlot(kSlotUiThread, 4242), kSlotUiThread);
  EXPECT_EQ(lock.SetThreadSlot(kSlotFirstWorker + 1, 77), 5);
  EXPECT_EQ(lock.SetThreadSlot(6, 99), -1);
  EXPECT_EQ(lock.SetThreadSlot(-1, 99), -1);
  EXPECT_EQ(lock.GetThreadSlot(0), 4242u);
  EXPECT_EQ(lock.GetThreadSlot(5), 77u);
  EXPECT_EQ(lock.GetThreadSlot(kSlotStackMonitor), 0u);
  EXPECT_EQ(lock.GetThreadSlot(6), 6u) << "out of range gives n";
  EXPECT_EQ(lock.GetThreadSlot(-3), 6u);
  lock.Init(8);
  EXPECT_EQ(lock.GetThreadSlot(0), 0u) << "a later Init starts with free slots";
  EXPECT_EQ(lock.SlotCount(), 8);
}

TEST(LockObject, InitRecordsTheCurrentWorkerPool) {
  WorkerPool pool;
  PublishWorkerPool(&pool);
  LockObject lock;
  lock.Init(4);
  // Withdrawn before the check, so Pool can only return what Init stored. It also keeps the
  // published pointer from outliving the local pool.
  PublishWorkerPool(nullptr);
  EXPECT_EQ(lock.Pool(), &pool);
}

// Other threads keep reading the slot tables while Init replaces them; the
// sanitizer build catches a table freed under them.
TEST(LockObject, RepeatedInitNeverFreesTablesInUse) {
  LockObject lock;
  lock.Init(4);
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&, t] {
      const uint32_t self = platform::CurrentThreadId();
      while (!stop) {
        // The readers use slots 0 to 2, which exist in every table, as Init is given 4 to 8 slots
        // here. An Init may fall between any two of these calls, also between a Lock and its
        // Unlock.
        lock.SetThreadSlot(t, self);
        lock.Lock(3, self);
        lock.Unlock(3, self);
        lock.Lock(2);
        lock.Unlock(2);
        (void)lock.GetThreadSlot(t);
      }
    });
  }
  for (int round = 0; round < 2000; ++round) lock.Init(4 + round % 5);
  // Set before the joins, since the readers loop until they see it.
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_GE(lock.SlotCount(), 4);
}

bool FailMutex(LockPrimitive primitive) { return primitive == LockPrimitive::kMutex; }
bool FailSemaphore(LockPrimitive primitive) { return primitive == LockPrimitive::kSemaphore; }

TEST(LockObjectDeathTest, FailedCreationEndsTheProcessWithAFailureStatus) {
  // In this style the child process starts the test program afresh instead of going on from a
  // fork, which suits a program that has run other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetLockCreationHook(&FailMutex);
        LockObject lock;
      },
      ::testing::ExitedWithCode(1), "Ошибка: Ошибка при создании мьютекса");
  EXPECT_EXIT(
      {
        SetLockCreationHook(&FailSemaphore);
        LockObject lock;
        lock.Init(4);
      },
      ::testing::ExitedWithCode(1), "Orbenta Error: Found error");
}

TEST(GlobalLocks, ThreeDistinctLocksThatLiveForTheProcess) {
  CreateGlobalLocks();
  EXPECT_NE(&GeneralLock(), &SecondLock());
  EXPECT_NE(&SecondLock(), &WorkerLock());
  // Repeated calls have to give the same object, or two callers would not exclude each other.
  EXPECT_EQ(&GeneralLock(), &GeneralLock());
  ScopedLock hold(GeneralLock(), kLockSlots);  // inactive until the library starts: a no-op
  EXPECT_EQ(GeneralLock().EntryCount(), 0);
}

}  // namespace
}  // namespace orbenta
