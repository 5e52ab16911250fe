/*
 * Runs real worker threads on small integer jobs whose outcome is easy to predict. A poster claims
 * workers with a WorkerBatch, gives each one operands and a job code, starts them, waits, and
 * takes the results out of their records. A job body returns the code of the job to run next, or
 * kJobNone to end, and merge jobs pair workers up until one holds the whole value. The script's
 * stop flag and the global counters are shared between the test and its workers, so tests reset
 * them before they rely on them. Later tests cover stops, exceptions, restarts and shutdown, and
 * the last fixture runs the pool's own power jobs.
 */
#include "funclib/worker_threads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "funclib/worker_jobs.h"
#include "funclib/thread_test_support.h"
#include "funclib/xfunclib.h"
#include "platform/thread_id.h"
#include "runtime/lock_object.h"
#include "runtime/memory_sizes.h"
#include "script/interp/script_library.h"
#include "settings/app_context.h"
#include "support/recording_message_boxes.h"
#include "support/thread_waits.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// ---- Test jobs on small integers held in extreme numbers -----------------------

int64_t Value(const XFuncLib& library, const ExtNumber* number) { return library.numberOps->IntegerValue(number); }

std::unique_ptr<ExtNumber> Make(const XFuncLib& library, int64_t value) {
  return library.numberOps->FromInt64(value, kDigitCapacity10);
}

// The multiplication handed to PowerPartStep. It goes through int64_t, so the powers used in these
// tests must fit in 64 bits.
std::unique_ptr<ExtNumber> IntMultiply(WorkerJobContext& context, const ExtNumber* a, const ExtNumber* b) {
  return Make(context.library, Value(context.library, a) * Value(context.library, b));
}

// Finishing calls per job id, and merges of workers with different job ids.
std::mutex gFinishMutex;
std::map<int32_t, int> gFinishes;
std::atomic<int> gForeignMerges{0};

// Workers of two jobs may finish at the same moment, and the lookup can insert a new key, so the
// map is changed only under the mutex.
void CountFinish(const WorkerRecord& record) {
  std::lock_guard hold(gFinishMutex);
  ++gFinishes[record.jobId.load()];
}

// Moves the partner's value into the calling worker: operand 0 becomes the product or sum, and the
// partner's operand is cleared so that its value cannot be counted twice. Sums 1 and 2 leave 3
// here and null there.
void CombineOperands(WorkerJobContext& context, WorkerRecord& partner, bool product) {
  // Only counted here, on the worker thread. The test checks the counter once its rounds are over.
  if (partner.jobId.load() != context.record.jobId.load()) gForeignMerges.fetch_add(1);
  const int64_t a = Value(context.library, WorkerOperand(context.record, 0));
  const int64_t b = Value(context.library, WorkerOperand(partner, 0));
  // Both values were read above, before this replaces the first operand.
  ReplaceWorkerOperand(context.record, 0, Make(context.library, product ? a * b : a + b));
  ReplaceWorkerOperand(partner, 0, nullptr);
}

// Runs for the worker that holds the whole value at the end. The result is a copy, so the operand
// stays with the record.
void FinishWithOperand(WorkerJobContext& context) {
  CountFinish(context.record);
  SetWorkerResult(context.record, context.library.numberOps->Copy(WorkerOperand(context.record, 0)));
}

// Parts are powers of one base, so they are combined by product: 3^3 and 3^4 make 27 * 81 = 2187 =
// 3^7.
const PairMergeRule kPowerMerge{
    kJobPowerPart, kJobCombinePowerParts,
    [](WorkerJobContext& context, WorkerRecord& partner) { CombineOperands(context, partner, true); },
    &FinishWithOperand};

// The same pairing as for powers, but the parts are partial sums and are therefore added.
const PairMergeRule kSumMerge{
    kJobAddPair, kJobCombineSums,
    [](WorkerJobContext& context, WorkerRecord& partner) { CombineOperands(context, partner, false); },
    &FinishWithOperand};

int32_t PowerPartJob(WorkerJobContext& context) { return PowerPartStep(context, &IntMultiply); }
int32_t PowerCombineJob(WorkerJobContext& context) { return context.threads.PairMergeStep(context, kPowerMerge); }

// Adds the worker's own two operands, then moves on to merging by returning the code of the
// combining job. Operands 1 and 2 become a single operand 3.
int32_t AddPairJob(WorkerJobContext& context) {
  const int64_t sum = Value(context.library, WorkerOperand(context.record, 0)) +
                      Value(context.library, WorkerOperand(context.record, 1));
  // The sum goes where CombineOperands looks for it, in operand 0, and the second operand is
  // dropped.
  SetWorkerOperands(context.record, Make(context.library, sum), nullptr);
  return kJobCombineSums;
}
int32_t CombineSumsJob(WorkerJobContext& context) { return context.threads.PairMergeStep(context, kSumMerge); }

// Runs until the run is stopped or the pool shuts down (at most the waits' patience).
std::atomic<int> gUntilStoppedStarted{0};
int32_t UntilStoppedJob(WorkerJobContext& context) {
  // Counted before the wait, so that a test can tell that the job is under way before it sets the
  // stop.
  gUntilStoppedStarted.fetch_add(1);
  WaitUntil([&context] { return context.StopRequested(); });
  return kJobNone;
}

// Ends by an exception instead of a job code. The text is what the test expects to find in the
// message box.
int32_t ThrowingJob(WorkerJobContext&) { throw std::runtime_error("digit array exhausted"); }

// A job that does not poll: it runs until the test lets it go, stop or not (at most the waits' patience).
std::atomic<bool> gLetGo{false};
std::atomic<int> gDeafStarted{0};
int32_t DeafJob(WorkerJobContext& context) {
  gDeafStarted.fetch_add(1);
  WaitUntil([] { return gLetGo.load(); });
  // Stored even when the poster has given up by now, which lets the test check that an abandoned
  // result is dropped.
  SetWorkerResult(context.record, Make(context.library, 7));
  return kJobNone;
}

// Counts its passes; a job that is not ended by its body would run forever.
std::atomic<int> gOncePasses{0};
int32_t OnceJob(WorkerJobContext& context) {
  gOncePasses.fetch_add(1);
  SetWorkerResult(context.record, Make(context.library, 42));
  return kJobNone;
}

// A worker that tries to post to the pool it belongs to gets no workers.
std::atomic<int> gNestedClaims{-1};
int32_t NestedPostJob(WorkerJobContext& context) {
  // Asks for one worker and accepts no fewer. The test leaves a second worker idle, so an empty
  // batch cannot be put down to a lack of workers.
  WorkerBatch nested(context.library.threads.Workers(), 1, 1);
  gNestedClaims.store(nested.size());
  return kJobNone;
}

// Records the division precision of the operation the job runs under.
std::atomic<int32_t> gJobDivExact{-1};
int32_t ContextJob(WorkerJobContext& /*context*/) {
  const OperationContext* running = RunningOperationContext();
  // -1 records that no operation context was in force, which differs from both precisions the test
  // sets.
  gJobDivExact.store(running ? running->DivExact : -1);
  return kJobNone;
}

// Publishes a script library for the time of each test, so that setting script_.stop reaches the
// workers. The pool belongs to library_, and tests get it through Workers() as a shared pointer.
class WorkerThreadsTest : public ::testing::Test {
 protected:
  WorkerThreadsTest() { SetScriptLibraryInstance(&script_); }
  ~WorkerThreadsTest() override {
    // The threads must be gone before the script library is unpublished, because running jobs look
    // at its stop flag.
    library_.threads.StopThreads();
    SetScriptLibraryInstance(nullptr);
  }

  // Starts a pool with the integer job bodies in place. Calling it again in the same test replaces
  // the pool that is running, and tests may then overwrite single bodies with SetJobBody.
  std::shared_ptr<WorkerThreads> StartPool(int count, std::chrono::milliseconds stopPatience = 2000ms) {
    WorkerThreadOptions options;
    options.usingThreads = true;
    options.allThreadsCount = count;
    options.monitorPeriod = 20ms;
    options.stopPatience = stopPatience;
    // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(library_.threads.StartThreads(options));
    std::shared_ptr<WorkerThreads> pool = library_.threads.Workers();
    pool->SetJobBody(kJobPowerPart, &PowerPartJob);
    pool->SetJobBody(kJobCombinePowerParts, &PowerCombineJob);
    pool->SetJobBody(kJobAddPair, &AddPairJob);
    pool->SetJobBody(kJobCombineSums, &CombineSumsJob);
    return pool;
  }

  // base^exponent on `workers` workers by the ticketed multiplications and pair
  // merges; -1 when the post fell back, -2 when not exactly one result came.
  int64_t PowerOnWorkers(int64_t base, uint32_t exponent, int workers) {
    // Both counts are the same, so the batch holds exactly that many workers or none.
    WorkerBatch batch(library_.threads.Workers(), workers, workers);
    if (batch.empty()) return -1;
    // The number of multiplications is shared by the whole batch and has to be set before Start
    // lets the workers draw on it.
    batch.Shared().target = exponent;
    for (int i = 0; i < batch.size(); ++i) {
      // Operand 0 collects the worker's part and starts at 1, the neutral factor. A worker that
      // gets no multiplication then leaves the product unchanged, and exponent 0 gives 1. Operand
      // 1 is the base.
      SetWorkerOperands(batch.Worker(i), Make(library_, 1), Make(library_, base));
      batch.Prepare(i, kJobPowerPart);
    }
    batch.Start();
    EXPECT_TRUE(batch.Wait());
    int64_t result = -2;
    int results = 0;
    // Every record is looked at, since any worker may end up with the result. Counting them shows
    // parts that were never merged.
    for (int i = 0; i < batch.size(); ++i) {
      if (std::unique_ptr<ExtNumber> part = TakeWorkerResult(batch.Worker(i))) {
        result = Value(library_, part.get());
        ++results;
      }
    }
    return results == 1 ? result : -2;
  }

  // The reference value, by plain repeated multiplication. The caller must keep it within int64_t.
  int64_t Power(int64_t base, uint32_t exponent) {
    int64_t value = 1;
    for (uint32_t i = 0; i < exponent; ++i) value *= base;
    return value;
  }

  // Declared before library_, so it is destroyed after the library and its threads.
  ScriptLibrary script_;
  XFuncLib library_;
};

TEST(WorkerKinds, KindPositionIsTheExactIntegerLogarithm) {
  struct Case {
    int32_t worker;
    int32_t kinds;
    int32_t position;
  };
  // Expected positions: the largest g with kinds^g <= worker + 1, in integers.
  const Case cases[] = {
      {0, 0, 0},   {5, 0, 0},   {0, 1, 0},   {100, 1, 0}, {0, 2, 0},   {1, 2, 1},   {2, 2, 1},
      {3, 2, 2},   {6, 2, 2},   {7, 2, 3},   {14, 2, 3},  {15, 2, 4},  {1, 3, 0},   {2, 3, 1},
      {7, 3, 1},   {8, 3, 2},   {79, 3, 3},  {80, 3, 4},  {241, 3, 4}, {242, 3, 5},  // ln 243 / ln 3 < 5 in doubles
      {254, 4, 3}, {255, 4, 4}, {3, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "worker " << c.worker << ", kinds " << c.kinds);
    // Kind counts 0 and 1 give position 0 for every worker listed. With 3 kinds, worker 241 gives
    // 242 < 3^5 and so position 4, while worker 242 reaches 243 = 3^5 and position 5.
    EXPECT_EQ(WorkerKindPosition(c.worker, c.kinds), c.position);
  }
}

TEST(WorkerKinds, StackSizesFollowTheKindsTaken) {
  WorkerThreadOptions options;
  options.kinds[0] = {2, 1};  // step threads: 1 MiB
  options.kinds[2] = {3, 3};  // logarifm threads: 4 MiB
  std::vector<uint64_t> sizes;
  for (int32_t i = 0; i < 8; ++i) sizes.push_back(WorkerStackBytes(options, i));
  const uint64_t first = MemorySizeByIndex(1), second = MemorySizeByIndex(3);
  // With two kinds, worker 0 is at position 0, workers 1 and 2 at 1, workers 3 to 6 at 2 and
  // worker 7 at 3. Position 1 takes the second kind's stack, and positions past the last kind fall
  // back to the first.
  EXPECT_EQ(sizes, (std::vector<uint64_t>{first, second, second, first, first, first, first, first}));

  WorkerThreadOptions three;  // step, logarifm and func threads taken
  three.kinds[0] = {2, 3};
  // A first value of 0 means that the kind is not taken, so its stack index 9 must not appear, and
  // the kinds after it move up one position.
  three.kinds[1] = {0, 9};
  three.kinds[2] = {4, 5};
  three.kinds[3] = {1, 2};
  EXPECT_EQ(WorkerStackBytes(three, 1), MemorySizeByIndex(3));
  EXPECT_EQ(WorkerStackBytes(three, 2), MemorySizeByIndex(5));
  EXPECT_EQ(WorkerStackBytes(three, 7), MemorySizeByIndex(5));
  // Worker 8 gives 9 = 3^2, position 2, which is the third kind taken. Worker 7 gives 8, still
  // below 9, and stays at position 1.
  EXPECT_EQ(WorkerStackBytes(three, 8), MemorySizeByIndex(2));
  EXPECT_EQ(WorkerStackBytes(three, 80), MemorySizeByIndex(3));  // position 4: beyond the kinds

  WorkerThreadOptions one;  // one kind: every worker takes its stack
  one.kinds[1] = {4, 2};
  EXPECT_EQ(WorkerStackBytes(one, 0), MemorySizeByIndex(2));
  EXPECT_EQ(WorkerStackBytes(one, 7), MemorySizeByIndex(2));
}

TEST_F(WorkerThreadsTest, WithThreadsOffThePoolIsEmptyButSlotsStoreAndMonitorExist) {
  WorkerThreadOptions options;
  options.usingThreads = false;
  // Eight workers are asked for, yet none may start while usingThreads is false.
  options.allThreadsCount = 8;
  ASSERT_TRUE(library_.threads.StartThreads(options));
  std::shared_ptr<WorkerThreads> pool = library_.threads.Workers();
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->Count(), 0u);
  // The slots are the worker count plus 4, so an empty pool still has 4.
  EXPECT_EQ(pool->Pool().slots, 4u);
  EXPECT_EQ(library_.threads.stackStore.SlotCount(), 4);
  EXPECT_EQ(GeneralLock().SlotCount(), 4);
  // The thread that calls StartThreads is entered as the user interface thread.
  EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotUiThread), platform::CurrentThreadId());
  EXPECT_NE(library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor), 0u);
  EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotStackMonitor),
            library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor));
  EXPECT_EQ(library_.threads.poolStarted.load(), 1);
  // No workers: every post falls back to the caller.
  EXPECT_TRUE(WorkerBatch(pool, 1, 1).empty());
}

// Without a window that shows the stacks (orbenta-run) no monitor thread starts; a start after one
// with a monitor ends that one, and a script run's gate has nothing to open.
TEST_F(WorkerThreadsTest, WithoutStackViewsNoMonitorRuns) {
  WorkerThreadOptions options;
  ASSERT_TRUE(library_.threads.StartThreads(options));
  // Kept so that the old monitor can be looked up by its thread id after the second start has
  // ended it.
  const uint32_t monitor = library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor);
  ASSERT_NE(monitor, 0u);

  options.stackMonitor = false;
  ASSERT_TRUE(library_.threads.StartThreads(options));
  EXPECT_EQ(library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor), 0u);
  // An empty slot answers with thread id 0, and a thread that holds no slot answers with -1.
  EXPECT_EQ(library_.threads.stackStore.SlotOf(monitor), -1);
  EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotStackMonitor), 0u);
  EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotUiThread), platform::CurrentThreadId());
  EXPECT_EQ(library_.threads.poolStarted.load(), 1);
  // Both calls must return normally although there is no monitor thread.
  library_.threads.ResumeStackMonitor();
  library_.threads.EndScriptRun();
}

TEST_F(WorkerThreadsTest, WorkersStartParkedWithTheirKindsStacksAndSlots) {
  WorkerThreadOptions options;
  options.usingThreads = true;
  options.allThreadsCount = 8;
  options.kinds[0] = {2, 1};
  options.kinds[2] = {3, 3};
  ASSERT_TRUE(library_.threads.StartThreads(options));
  std::shared_ptr<WorkerThreads> pool = library_.threads.Workers();
  ASSERT_EQ(pool->Count(), 8u);
  EXPECT_EQ(pool->Pool().slots, 12u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pool->StackBytes(i), WorkerStackBytes(options, i));
    const uint32_t id = pool->Pool().workers[i]->threadId.load();
    EXPECT_NE(id, 0u);
    // One thread id has to stand under the same slot in both lock objects and in the stack store.
    EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotFirstWorker + i), id);
    EXPECT_EQ(WorkerLock().GetThreadSlot(kSlotFirstWorker + i), id);
    EXPECT_EQ(library_.threads.stackStore.SlotOf(id), kSlotFirstWorker + i);
    // A worker parks in its own time, possibly after StartThreads has returned, so this is a
    // bounded wait and not a single look.
    EXPECT_TRUE(WaitUntil([&] { return pool->Pool().workers[i]->suspended.load(); }));
    EXPECT_TRUE(pool->Pool().workers[i]->free.load());
  }
  // Worker 1 is at position 1 and takes the second kind's stack. Worker 3 is at position 2, past
  // the two kinds, and takes the first kind's.
  EXPECT_EQ(pool->StackBytes(1), MemorySizeByIndex(3));
  EXPECT_EQ(pool->StackBytes(3), MemorySizeByIndex(1));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Starts three workers in an address space with room for small stacks only:
// worker 0 (512 KiB) starts, worker 1 (64 GiB, halved at most down to the
// system's default) cannot. Exits 0 when the start stopped after worker 0 and
// said so.
[[noreturn]] void StartWithLittleAddressSpace() {
  auto boxes = std::make_shared<RecordingMessageBoxes>();
  // The recorder is installed before the start, since the message about the refused thread comes
  // while StartThreads runs.
  platform::InstallMessageBoxHandler(boxes);
  XFuncLib library;
  WorkerThreadOptions options;
  options.usingThreads = true;
  options.allThreadsCount = 3;
  options.kinds[0] = {1, 0};
  options.kinds[1] = {2, 34};
  long pages = 0;
  // The first number in statm is the size of the process's address space in pages, the same
  // quantity that RLIMIT_AS limits in bytes.
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  struct rlimit limit {};
  ::getrlimit(RLIMIT_AS, &limit);
  // Today's size plus 3 MiB. With 50000 pages of 4096 bytes that is 204800000 + 3145728 =
  // 207945728 bytes.
  limit.rlim_cur = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + 3 * 1024 * 1024;
  ::setrlimit(RLIMIT_AS, &limit);
  library.threads.StartThreads(options);
  const uint64_t started = library.threads.Workers()->Count();
  bool reported = false;
  for (const platform::MessageBoxRequest& box : boxes->Boxes()) {
    // Text, caption and icon must all belong to one box, and the text must name worker 1, the one
    // that could not start.
    reported |= box.text == "Поток 1 не запустился! Проверьте настройки!" && box.caption == "Ошибка запуска потока!" &&
                box.icon == platform::MessageIcon::Warning;
  }
  library.threads.StopThreads();
  // Leaves at once, without running static destructors. The code tells what went wrong: 11 means
  // one worker started but nothing was reported, 13 means all three started.
  std::_Exit(started == 1 && reported ? 0 : 10 + static_cast<int>(started));
}

TEST(WorkerStart, AWorkerTheSystemRefusesIsReportedAndEndsTheStart) {
  // In this style the child runs the test binary afresh instead of going on from a fork of a
  // process that may have threads. The lowered limit affects only the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithLittleAddressSpace(), testing::ExitedWithCode(0), "");
}
#endif

TEST_F(WorkerThreadsTest, PowersOnOneTwoAndEightWorkersMakeExactlyTheTargetMultiplications) {
  for (int workers : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    StartPool(workers);
    // With 8 workers, exponents 0, 1, 3 and 7 leave at least one worker without a multiplication,
    // while 19 gives more multiplications than workers.
    for (uint32_t exponent : {0u, 1u, 3u, 7u, 19u}) {
      SCOPED_TRACE(exponent);
      EXPECT_EQ(PowerOnWorkers(3, exponent, workers), Power(3, exponent));
    }
    // Fewer idle workers than wanted: the poster computes itself.
    EXPECT_EQ(PowerOnWorkers(3, 3, workers + 1), -1);
  }
}

TEST_F(WorkerThreadsTest, PostsFromFourThreadsAtOnceKeepTheirOwnCountsAndResults) {
  StartPool(8);
  std::atomic<int> wrong{0};
  std::atomic<int> computed{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&, t] {
      // Each poster has its own base, 2 to 5, so a part that strays into another job gives a wrong
      // value. Exponents run from 7 to 13, and the largest power, 5^13 = 1220703125, fits easily.
      const int64_t base = 2 + t;
      for (int round = 0; round < 25; ++round) {
        const uint32_t exponent = 7 + static_cast<uint32_t>(round % 7);
        const int64_t got = PowerOnWorkers(base, exponent, 2);
        if (got == -1) continue;  // all workers busy: the caller would compute itself
        computed.fetch_add(1);
        if (got != Power(base, exponent)) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(wrong.load(), 0);
  // Without this check the test would also pass if every post had fallen back.
  EXPECT_GT(computed.load(), 0);
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
}

TEST_F(WorkerThreadsTest, ThreeCombiningWorkersLeaveExactlyOneSumAndNeverMergeAcrossJobs) {
  StartPool(6);
  gForeignMerges = 0;
  {
    std::lock_guard hold(gFinishMutex);
    gFinishes.clear();
  }
  // Results go out through references because ASSERT needs a function that returns void. Three
  // parts make the pairing uneven: one merge leaves a sum that still has to meet the third part.
  auto sumOnThree = [&](int64_t a, int64_t b, int64_t c, std::vector<int64_t>& results, int32_t& jobId) {
    WorkerBatch batch(library_.threads.Workers(), 3, 3);
    ASSERT_FALSE(batch.empty());
    jobId = batch.JobId();
    const int64_t values[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      SetWorkerOperands(batch.Worker(i), Make(library_, values[i]), nullptr);
      // The operands are already partial sums, so the workers begin directly with the combining
      // job.
      batch.Prepare(i, kJobCombineSums);
    }
    batch.Start();
    ASSERT_TRUE(batch.Wait());
    for (int i = 0; i < 3; ++i) {
      if (std::unique_ptr<ExtNumber> sum = TakeWorkerResult(batch.Worker(i))) results.push_back(Value(library_, sum.get()));
    }
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<int64_t> first, second;
    int32_t firstId = 0, secondId = 0;
    // The two jobs together need all 6 workers and merge side by side, which is when a worker
    // could pick a partner from the wrong job.
    std::thread other([&] { sumOnThree(100, 200, 300, second, secondId); });
    sumOnThree(1, 2, 3, first, firstId);
    other.join();
    EXPECT_EQ(first, std::vector<int64_t>{6});
    EXPECT_EQ(second, std::vector<int64_t>{600});
    std::lock_guard hold(gFinishMutex);
    // Looking up a missing id yields 0, so a job that never called its finish fails here just like
    // one that called it twice.
    EXPECT_EQ(gFinishes[firstId], 1);
    EXPECT_EQ(gFinishes[secondId], 1);
    gFinishes.clear();
  }
  EXPECT_EQ(gForeignMerges.load(), 0);
}

TEST_F(WorkerThreadsTest, PairsAreAddedAndMergedIntoOneTotal) {
  StartPool(4);
  WorkerBatch batch(library_.threads.Workers(), 4, 4);
  ASSERT_FALSE(batch.empty());
  for (int i = 0; i < 4; ++i) {
    // The workers hold 1 and 2, 3 and 4, 5 and 6, 7 and 8. Their sums 3, 7, 11 and 15 merge to 36.
    SetWorkerOperands(batch.Worker(i), Make(library_, 2 * i + 1), Make(library_, 2 * i + 2));
    batch.Prepare(i, kJobAddPair);
  }
  batch.Start();
  ASSERT_TRUE(batch.Wait());
  std::vector<int64_t> totals;
  for (int i = 0; i < 4; ++i) {
    if (std::unique_ptr<ExtNumber> sum = TakeWorkerResult(batch.Worker(i))) totals.push_back(Value(library_, sum.get()));
  }
  EXPECT_EQ(totals, std::vector<int64_t>{36});  // 1 + 2 + ... + 8

  // The next round has a new id and no stale result.
  const int32_t firstId = batch.JobId();
  batch.NextRound();
  EXPECT_NE(batch.JobId(), firstId);
}

TEST_F(WorkerThreadsTest, AJobRunsOnceAndEndsWithItsValueInPlace) {
  std::shared_ptr<WorkerThreads> pool = StartPool(2);
  pool->SetJobBody(kJobFormulaValue, &OnceJob);
  gOncePasses = 0;
  WorkerBatch batch(pool, 1, 1);
  ASSERT_FALSE(batch.empty());
  batch.Prepare(0, kJobFormulaValue);
  batch.Start();
  ASSERT_TRUE(batch.Wait());
  WorkerRecord& record = batch.Worker(0);
  // When Wait returns, the record is already in its final state: not pending, finished, and with
  // no job code left.
  EXPECT_FALSE(record.pending.load());
  EXPECT_TRUE(record.finished.load());
  EXPECT_EQ(record.job.load(), kJobNone);
  // Parked again: a worker that kept the job would have evaluated it again first.
  ASSERT_TRUE(WaitUntil([&] { return record.suspended.load(); }));
  EXPECT_EQ(gOncePasses.load(), 1);
  std::unique_ptr<ExtNumber> value = TakeWorkerResult(record);
  ASSERT_TRUE(value);
  EXPECT_EQ(Value(library_, value.get()), 42);
}

// A job computes with the settings its posting operation started with, not
// with the settings of the moment.
TEST_F(WorkerThreadsTest, AJobRunsUnderTheContextOfThePostingOperation) {
  std::shared_ptr<WorkerThreads> pool = StartPool(2);
  pool->SetJobBody(kJobFormulaValue, &ContextJob);
  // The application's options outlive this test, so they are put back at the end.
  const ProgramOptions saved = App().options;
  auto post = [&] {
    gJobDivExact = -1;
    WorkerBatch batch(pool, 1, 1);
    ASSERT_FALSE(batch.empty());
    batch.Prepare(0, kJobFormulaValue);
    batch.Start();
    ASSERT_TRUE(batch.Wait());
  };
  App().options.DivExact = 7;
  {
    // The scope takes the settings as it opens, with precision 7. The change to 9 below comes
    // while it is open, so the job must still see 7.
    const OperationScope operation(library_);
    App().options.DivExact = 9;
    post();
    EXPECT_EQ(gJobDivExact.load(), 7);
  }
  // Posted outside any operation: the settings as the post starts.
  post();
  EXPECT_EQ(gJobDivExact.load(), 9);
  App().options = saved;
}

TEST_F(WorkerThreadsTest, CodesThatAreNoJobEndAtOnce) {
  std::shared_ptr<WorkerThreads> pool = StartPool(1);
  for (int32_t code : {3, 12, -1, 1000}) {
    SCOPED_TRACE(code);
    WorkerBatch batch(pool, 1, 1);
    batch.Prepare(0, code);
    batch.Start();
    // A worker that kept such a code would leave Wait blocked, so the wait runs on a thread of its
    // own with a time limit.
    EXPECT_TRUE(FinishesWithin([&] { batch.Wait(); }));
    EXPECT_EQ(batch.Worker(0).job.load(), kJobNone);
  }
}

TEST_F(WorkerThreadsTest, AStopEndsTheJobsAndTheWait) {
  std::shared_ptr<WorkerThreads> pool = StartPool(2);
  pool->SetJobBody(kJobPower, &UntilStoppedJob);
  gUntilStoppedStarted = 0;
  {
    WorkerBatch batch(pool, 2, 2);
    ASSERT_FALSE(batch.empty());
    batch.Prepare(0, kJobPower);
    batch.Prepare(1, kJobPower);
    batch.Start();
    std::thread stopper([&] {
      // The stop is set only when both jobs are running, so it has to end work under way and not
      // merely prevent a start.
      WaitUntil([] { return gUntilStoppedStarted.load() == 2; });
      script_.stop = 1;
    });
    // Wait answers true because both workers did end, even though a stop ended them.
    EXPECT_TRUE(FinishesWithin([&] { EXPECT_TRUE(batch.Wait()); }));
    stopper.join();
  }
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));

  // A power whose run is stopped gives no result and leaves nobody waiting.
  script_.stop = 1;
  // The batch was claimed and its wait succeeded, but no worker left a result, hence -2 and not
  // -1.
  EXPECT_EQ(PowerOnWorkers(2, 30, 2), -2);
  script_.stop = 0;
  EXPECT_EQ(PowerOnWorkers(2, 30, 2), Power(2, 30));
}

TEST_F(WorkerThreadsTest, AWorkerThatMissesAStopIsLeftToEndAloneAndReleasesItsJobItself) {
  // The short stop patience makes the poster give up after about 50 ms instead of the fixture's
  // usual 2 seconds.
  std::shared_ptr<WorkerThreads> pool = StartPool(2, 50ms);
  pool->SetJobBody(kJobPower, &DeafJob);
  gLetGo = false;
  gDeafStarted = 0;
  {
    WorkerBatch batch(pool, 2, 2);
    ASSERT_FALSE(batch.empty());
    for (int i = 0; i < 2; ++i) {
      SetWorkerOperands(batch.Worker(i), Make(library_, 2), Make(library_, 3));
      batch.Prepare(i, kJobPower);
    }
    batch.Start();
    // Both workers must be inside the job before the poster waits, or the stop could reach one
    // that has not begun.
    ASSERT_TRUE(WaitUntil([] { return gDeafStarted.load() == 2; }));
    StartedThread<bool> poster = StartThread([&] { return batch.Wait(); });
    // Without a stop the poster waits for as long as the job takes: round its look again and
    // past the stop patience.
    EXPECT_TRUE(WaitUntilThreadSleeps(poster.id, 3));
    EXPECT_EQ(poster.answer.wait_for(0ms), std::future_status::timeout);
    script_.stop = 1;
    const bool ended = poster.answer.wait_for(kThreadPatience) == std::future_status::ready;
    // If the wait is still going on, the jobs are released first, because get() below would block
    // until they end.
    if (!ended) gLetGo = true;
    EXPECT_TRUE(ended) << "the wait ends after the stop patience";
    // False tells the poster that workers were left behind, unlike the stop that both jobs noticed
    // in time.
    EXPECT_FALSE(poster.answer.get());
    EXPECT_TRUE(batch.empty()) << "the poster holds no worker any more";
  }
  // The workers still compute, on data of their own, and stay claimed.
  EXPECT_FALSE(library_.threads.WaitForIdleWorkers(0ms));
  // The abandoned workers must not look idle, or a new post could overwrite the operands they are
  // still using.
  EXPECT_EQ(pool->Pool().FindIdleWorker(), -1);
  gLetGo = true;
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
  for (const auto& record : pool->Pool().workers) {
    EXPECT_TRUE(WaitUntil([&] { return record->free.load(); }));
    EXPECT_EQ(WorkerOperand(*record, 0), nullptr) << "released by the worker";
    // DeafJob did store a 7, but nobody is left to take it, so the worker has to discard it before
    // it becomes free.
    EXPECT_EQ(TakeWorkerResult(*record), nullptr);
  }
  script_.stop = 0;
  // 3^4 = 81 needs both workers, so both can be claimed again and carry nothing over.
  EXPECT_EQ(PowerOnWorkers(3, 4, 2), 81);
}

TEST_F(WorkerThreadsTest, AJobThatThrowsIsReportedStopsTheRunAndLeavesTheWorkerUsable) {
  ScopedRecordingMessageBoxes boxes;
  std::shared_ptr<WorkerThreads> pool = StartPool(3);
  pool->SetJobBody(kJobRootDigit, &ThrowingJob);
  // The other two workers end only on a stop, so the wait below can finish in time only if the
  // exception stops the run.
  pool->SetJobBody(kJobPower, &UntilStoppedJob);
  {
    WorkerBatch batch(pool, 3, 3);
    ASSERT_FALSE(batch.empty());
    batch.Prepare(0, kJobRootDigit);
    batch.Prepare(1, kJobPower);
    batch.Prepare(2, kJobPower);
    batch.Start();
    EXPECT_TRUE(FinishesWithin([&] { batch.Wait(); }));
    EXPECT_TRUE(batch.Failed());
  }
  EXPECT_EQ(script_.stop.load(), 1);
  const std::vector<platform::MessageBoxRequest> shown = boxes->Boxes();
  // One exception gives exactly one box. The two jobs that were merely stopped report nothing.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "digit array exhausted");
  EXPECT_EQ(shown[0].caption, "Orbenta Error");

  // The failure left the stop flag set, and it has to be cleared before the workers can compute
  // again.
  script_.stop = 0;
  EXPECT_EQ(PowerOnWorkers(5, 9, 3), Power(5, 9));
}

TEST_F(WorkerThreadsTest, AMergeWorkerThatThrowsEndsItsJobWithoutAResult) {
  ScopedRecordingMessageBoxes boxes;
  std::shared_ptr<WorkerThreads> pool = StartPool(4);
  // A part that is missing makes the merge throw, on whichever side it is.
  static const PairMergeRule strictMerge{
      kJobPowerPart, kJobCombinePowerParts,
      [](WorkerJobContext& context, WorkerRecord& partner) {
        // The worker with the missing part may be the one that merges or the one that is merged,
        // so both sides are checked before either value is used.
        if (WorkerOperand(context.record, 0) == nullptr || WorkerOperand(partner, 0) == nullptr) {
          throw std::invalid_argument("no part to combine");
        }
        CombineOperands(context, partner, true);
      },
      &FinishWithOperand};
  // strictMerge is static, so this lambda can use it without a capture.
  pool->SetJobBody(kJobCombinePowerParts,
                   [](WorkerJobContext& context) { return context.threads.PairMergeStep(context, strictMerge); });
  WorkerBatch batch(pool, 4, 4);
  for (int i = 0; i < 4; ++i) {
    // Worker 2 gets no operand, and whichever worker it is paired with, the merge throws.
    if (i != 2) SetWorkerOperands(batch.Worker(i), Make(library_, 3), nullptr);
    batch.Prepare(i, kJobCombinePowerParts);
  }
  batch.Start();
  EXPECT_TRUE(FinishesWithin([&] { batch.Wait(); }));
  EXPECT_TRUE(batch.Failed());
  // The merging mark must be taken back when a merge throws, otherwise the record would look busy
  // merging for good.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(batch.Worker(i).merging.load());
  EXPECT_GE(boxes->Boxes().size(), 1u);
}

TEST_F(WorkerThreadsTest, AWorkerNeverPostsToOtherWorkers) {
  std::shared_ptr<WorkerThreads> pool = StartPool(2);
  pool->SetJobBody(kJobFormulaValue, &NestedPostJob);
  gNestedClaims = -1;
  {
    WorkerBatch batch(pool, 1, 1);
    batch.Prepare(0, kJobFormulaValue);
    batch.Start();
    EXPECT_TRUE(FinishesWithin([&] { batch.Wait(); }));
  }
  // The counter was set to -1, so 0 shows both that the job ran and that its claim came back
  // empty.
  EXPECT_EQ(gNestedClaims.load(), 0);
  // Claims that cannot be met fall back; a smaller minimum takes what is idle.
  WorkerBatch both(pool, 2, 2);
  EXPECT_EQ(both.size(), 2);
  // The batch above still holds both workers, so even a claim for a single one falls back.
  EXPECT_TRUE(WorkerBatch(pool, 1, 1).empty());
  WorkerBatch none(pool, 0, 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(WorkerThreadsTest, StartingAgainWhileIdleJoinsTheOldThreads) {
  std::shared_ptr<WorkerThreads> first = StartPool(2);
  std::vector<uint32_t> oldIds;
  // The thread ids are noted now, because the second start replaces these records.
  for (int i = 0; i < 2; ++i) oldIds.push_back(first->Pool().workers[i]->threadId.load());
  const uint32_t oldMonitor = library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor);
  // Gives up the test's own reference, so the old pool is not kept alive during the restart.
  first.reset();

  std::shared_ptr<WorkerThreads> second = StartPool(3);
  ASSERT_EQ(second->Count(), 3u);
  // Three workers and the 4 other slots make 7: the store is sized anew and not extended.
  EXPECT_EQ(library_.threads.stackStore.SlotCount(), 7);
  for (uint32_t id : oldIds) EXPECT_EQ(library_.threads.stackStore.SlotOf(id), -1);
  EXPECT_NE(library_.threads.stackStore.FindThreadBySlot(kSlotStackMonitor), oldMonitor);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotFirstWorker + i), second->Pool().workers[i]->threadId.load());
  }
  EXPECT_EQ(CurrentWorkerPool(), &second->Pool());
  EXPECT_EQ(PowerOnWorkers(7, 5, 3), Power(7, 5));
}

TEST_F(WorkerThreadsTest, ShutdownWithJobsUnderWayEndsEveryThreadAndEveryWait) {
  std::shared_ptr<WorkerThreads> pool = StartPool(4);
  pool->SetJobBody(kJobPower, &UntilStoppedJob);
  gUntilStoppedStarted = 0;
  // Two workers in an endless job, two merging workers that wait for partners
  // whose parts never come.
  auto batch = std::make_unique<WorkerBatch>(pool, 4, 4);
  ASSERT_FALSE(batch->empty());
  batch->Prepare(0, kJobPower);
  batch->Prepare(1, kJobPower);
  SetWorkerOperands(batch->Worker(2), Make(library_, 1), Make(library_, 2));
  // This worker can combine only when worker 3 has finished its part, which the huge target
  // prevents.
  batch->Prepare(2, kJobCombinePowerParts);
  SetWorkerOperands(batch->Worker(3), Make(library_, 1), Make(library_, 1));
  batch->Shared().target = 1'000'000'000;  // the part maker multiplies by 1 for a long time
  batch->Prepare(3, kJobPowerPart);
  batch->Start();
  ASSERT_TRUE(WaitUntil([] { return gUntilStoppedStarted.load() == 2; }));

  bool waited = true;
  std::thread poster([&] { waited = batch->Wait(); });
  EXPECT_TRUE(FinishesWithin([&] { library_.threads.StopThreads(); }));
  poster.join();
  // Safe to read without a lock because the poster, the only thread that writes it, has been
  // joined.
  EXPECT_FALSE(waited);  // the workers left before finishing
  // The records can still be read after StopThreads because the test's shared pointer keeps the
  // pool alive.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(batch->Worker(i).exited.load());
  batch.reset();  // releases the records' numbers after the threads are gone
  EXPECT_FALSE(library_.threads.Workers());
  EXPECT_EQ(CurrentWorkerPool(), nullptr);
}

TEST_F(WorkerThreadsTest, TheScriptThreadRegistersAndTheMonitorGateFollowsTheRun) {
  StartPool(1);
  std::thread script([&] {
    // The call enters the calling thread, so it has to be made on the script thread itself.
    library_.threads.RegisterScriptThread();
    const uint32_t self = platform::CurrentThreadId();
    EXPECT_EQ(library_.threads.stackStore.FindThreadBySlot(kSlotScriptThread), self);
    EXPECT_EQ(GeneralLock().GetThreadSlot(kSlotScriptThread), self);
    // The run is marked as running before the monitor is let go, and marked as ended before
    // EndScriptRun.
    script_.running = 1;
    library_.threads.ResumeStackMonitor();
    library_.threads.PushStackFrame(kOperationRadical);
    library_.threads.SetStackFrameField(kFrameStageText, "Radical: calc digits");
    // The frame pushed above does not have to show in GetDepth at once, so the test waits for it
    // before reading the copied text.
    EXPECT_TRUE(WaitUntil([&] { return library_.threads.stackStore.GetDepth(self) == 1; }));
    EXPECT_EQ(library_.threads.stackStore.CopyStack(self).at(0).text, "Radical: calc digits");
    script_.running = 0;
    library_.threads.EndScriptRun();
    // The frame was never popped here. Ending the run clears it and also gives back the stack's
    // storage, so the capacity is 0 as well.
    EXPECT_EQ(library_.threads.stackStore.RawDepth(self), 0);
    EXPECT_EQ(library_.threads.stackStore.RawCapacity(self), 0);
  });
  script.join();
}

}  // namespace
}  // namespace orbenta::test

namespace orbenta::test {
namespace {

// Integer powers on the pool's own jobs 1 and 2, with the library's product.
// Golden values from Python's decimal module.
class BuiltInPowerJobsTest : public ::testing::Test {
 protected:
  // Notes the library published so far before replacing it, so that the destructor can put it
  // back.
  BuiltInPowerJobsTest() : previous_(FuncLibInstance()) {
    SetScriptLibraryInstance(&script_);
    SetFuncLibInstance(&library_);
  }
  ~BuiltInPowerJobsTest() override {
    // Stops the threads first, while the library and the script they work with are still
    // published.
    library_.threads.StopThreads();
    SetFuncLibInstance(previous_);
    SetScriptLibraryInstance(nullptr);
  }

  // Sets no job bodies, unlike the integer fixture, so the pool's own ones do the work.
  void StartPool(int count) {
    WorkerThreadOptions options;
    options.usingThreads = true;
    options.allThreadsCount = count;
    options.monitorPeriod = 20ms;
    ASSERT_TRUE(library_.threads.StartThreads(options));
  }

  // The power's text, "fallback" when no workers were free, "none" without a result.
  std::string PowerText(const char* base, uint32_t exponent, int workers) {
    WorkerBatch batch(library_.threads.Workers(), workers, workers);
    if (batch.empty()) return "fallback";
    batch.Shared().target = exponent;
    batch.Shared().method = kPowerPartsByTickets;
    for (int i = 0; i < batch.size(); ++i) {
      // Operands come from text because the cases include fractions, a negative base and values
      // far beyond 64 bits.
      SetWorkerOperands(batch.Worker(i), library_.numberOps->FromText("1", kDigitCapacity10),
                        library_.numberOps->FromText(base, kDigitCapacity10));
      batch.Prepare(i, kJobPowerPart);
    }
    batch.Start();
    // The answer is not needed: a stopped run shows itself below by leaving no result in any
    // record.
    batch.Wait();
    std::string text = "none";
    for (int i = 0; i < batch.size(); ++i) {
      if (std::unique_ptr<ExtNumber> power = TakeWorkerResult(batch.Worker(i))) {
        // A second result means that two parts were left unmerged, so it is reported as such
        // instead of overwriting the first.
        if (text != "none") return "two results";
        text = library_.numberOps->ToText(power.get());
      }
    }
    return text;
  }

  XFuncLib* previous_;
  ScriptLibrary script_;
  XFuncLib library_;
};

TEST_F(BuiltInPowerJobsTest, PowersMatchTheirExactValuesOnAnyNumberOfWorkers) {
  struct Case {
    const char* base;
    uint32_t exponent;
    const char* power;
  };
  const Case cases[] = {
      {"7", 50, "1798465042647412146620280340569649349251249"},
      {"1.5", 20, "3325.25673007965087890625"},
      {"-2", 15, "-32768"},
      {"0.3", 9, "0.000019683"},
      {"12345678901234567890", 7,
       "43712418992687254283642082895195105885392125535989504869128588251535476185264260945494363846823211566041055"
       "188105106868819264290000000"},
      {"9", 1, "9"},
  };
  // The split must not change the value. For (-2)^15, parts of 7 and 8 factors give -128 * 256 =
  // -32768. For 9^1 on 8 workers, seven of them contribute only the neutral 1.
  for (int workers : {1, 2, 8}) {
    StartPool(workers);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.base << "^" << c.exponent << " on " << workers << " workers");
      EXPECT_EQ(PowerText(c.base, c.exponent, workers), c.power);
    }
  }
}

TEST_F(BuiltInPowerJobsTest, AStoppedPowerLeavesNoResultAndIdleWorkers) {
  StartPool(4);
  // Set before the post, so the workers meet the stop from the very beginning of their job.
  script_.stop = 1;
  EXPECT_EQ(PowerText("7", 50, 4), "none");
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
  script_.stop = 0;
  // The same power on all 4 workers again, to show that the stopped run left none of them claimed
  // and no partial product behind.
  EXPECT_EQ(PowerText("7", 50, 4), "1798465042647412146620280340569649349251249");
}

}  // namespace
}  // namespace orbenta::test
