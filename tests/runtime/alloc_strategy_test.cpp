/*
 * Checks a registry that answers, for a thread id, which allocation strategy that thread uses. In
 * per-thread mode a push goes on the thread's own stack and a read gives its top; in one-for-all
 * mode a push overwrites a single shared strategy; in the none mode a push leaves nothing behind.
 * The shared strategy outlives a change of mode and answers for a thread without a stack, so
 * several tests set it in one mode and read it in another. The last test uses the process's
 * registry, which scopes act on, and so must restore it.
 */
#include "runtime/alloc_strategy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "platform/thread_id.h"

namespace orbenta {
namespace {

// The thread ids used with a test's own registry need not be real threads,
// except where a test says so.
constexpr uint32_t kThreadA = 1001;
constexpr uint32_t kThreadB = 1002;

TEST(AllocStrategyRegistry, StackGivesTheLastPushedStrategyAndPopRestoresTheOneBefore) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModePerThread);
  PushAllocStrategy(registry, kThreadA, kStrategyProcessHeap);
  PushAllocStrategy(registry, kThreadA, kStrategyRuntimeHeap);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyRuntimeHeap);
  PopAllocStrategy(registry, kThreadA);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyProcessHeap);
  PopAllocStrategy(registry, kThreadA);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyOfCaller) << "an empty stack gives 0";
  // One pop more than there were pushes: the stack stays empty and the answer stays
  // kStrategyOfCaller.
  PopAllocStrategy(registry, kThreadA);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyOfCaller);
}

TEST(AllocStrategyRegistry, ThreadThatNeverPushedGetsTheGlobalStrategy) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModeOneForAll);
  PushAllocStrategy(registry, kThreadA, kStrategyRuntimeHeap);  // sets the one strategy
  EXPECT_EQ(GetAllocStrategy(registry, kThreadB), kStrategyRuntimeHeap);
  // The shared strategy had to be set before this switch: from here on a push goes to thread A's
  // stack and leaves the shared value alone.
  SetAllocMode(registry, kAllocModePerThread);
  PushAllocStrategy(registry, kThreadA, kStrategyProcessHeap);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyProcessHeap);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadB), kStrategyRuntimeHeap);
  EXPECT_EQ(GetAllocStrategy(registry, platform::CurrentThreadId()), kStrategyRuntimeHeap);
  // Id 0 does not fall back as other ids without a stack do: the shared strategy is
  // kStrategyRuntimeHeap, yet the answer is kStrategyOfCaller.
  EXPECT_EQ(GetAllocStrategy(registry, 0), kStrategyOfCaller) << "thread id 0 in mode 1";
}

TEST(AllocStrategyRegistry, ModesWithoutStacksIgnorePushAndPop) {
  AllocStrategyRegistry registry;
  PushAllocStrategy(registry, kThreadA, kStrategyProcessHeap);
  EXPECT_EQ(GetAllocMode(registry), kAllocModeNone);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyOfCaller);
  SetAllocMode(registry, kAllocModePerThread);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadA), kStrategyOfCaller)
      << "the push in mode 0 left no stack behind";

  SetAllocMode(registry, kAllocModeOneForAll);
  PushAllocStrategy(registry, kThreadA, kStrategyVirtualMemory);
  // Thread B reads what thread A pushed, since this mode keeps one value for both, and there is no
  // earlier value for a pop to bring back.
  PopAllocStrategy(registry, kThreadA);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadB), kStrategyVirtualMemory) << "pop does nothing in mode 2";
}

TEST(AllocStrategyRegistry, RemovedAndClearedThreadsFallBackToTheGlobalStrategy) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModeOneForAll);
  PushAllocStrategy(registry, kThreadA, kStrategyRuntimeHeap);
  SetAllocMode(registry, kAllocModePerThread);
  const uint32_t self = platform::CurrentThreadId();
  PushAllocStrategy(registry, self, kStrategyVirtualMemory);
  PushAllocStrategy(registry, kThreadB, kStrategyVirtualMemory);
  EXPECT_EQ(GetAllocStrategy(registry, self), kStrategyVirtualMemory);
  // A removed thread counts as one that never pushed, so it gets the shared kStrategyRuntimeHeap,
  // while thread B keeps its stack.
  RemoveAllocThread(registry, self);
  EXPECT_EQ(GetAllocStrategy(registry, self), kStrategyRuntimeHeap);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadB), kStrategyVirtualMemory);
  // Clearing drops the stack left for thread B but not the shared strategy, which then answers for
  // it.
  ClearAllocRegistry(registry);
  EXPECT_EQ(GetAllocStrategy(registry, kThreadB), kStrategyRuntimeHeap);
}

// A thread's own answer comes from its cache; a stack made for it by another
// thread must still be seen.
TEST(AllocStrategyRegistry, StackPushedByAnotherThreadIsSeenByItsThread) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModePerThread);
  const uint32_t self = platform::CurrentThreadId();
  EXPECT_EQ(GetAllocStrategy(registry, self), kStrategyOfCaller);  // caches "no stack"
  // The join completes the push before the next read, so that read must give the new top and not
  // the answer remembered above.
  std::thread([&] { PushAllocStrategy(registry, self, kStrategyPrivateHeap); }).join();
  EXPECT_EQ(GetAllocStrategy(registry, self), kStrategyPrivateHeap);
  std::thread([&] { PopAllocStrategy(registry, self); }).join();
  EXPECT_EQ(GetAllocStrategy(registry, self), kStrategyOfCaller);
}

TEST(AllocStrategyRegistry, TwoThreadsWithStacksOfEqualDepthEachGetTheirOwnTop) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModePerThread);
  std::barrier sync(2);
  std::atomic<uint32_t> ids[2] = {0, 0};
  std::atomic<int> mismatches{0};
  auto run = [&](int me, AllocStrategy bottom, AllocStrategy top) {
    const uint32_t id = platform::CurrentThreadId();
    // Stored before the barrier, so the other thread never reads the initial 0, which is no
    // thread's id here.
    ids[me] = id;
    PushAllocStrategy(registry, id, bottom);
    PushAllocStrategy(registry, id, top);
    // From here both stacks are two deep, so a lookup that told stacks apart by depth alone would
    // give one thread the other's top.
    sync.arrive_and_wait();
    for (int round = 0; round < 2000; ++round) {
      if (GetAllocStrategy(registry, id) != top) ++mismatches;
      const uint32_t other = ids[1 - me];
      // The top that the other thread pushed: index 0 expects the second thread's
      // kStrategyLocalMemory, index 1 the first's kStrategyProcessHeap. It must match the
      // arguments the threads are started with below.
      const AllocStrategy otherTop = me == 0 ? kStrategyLocalMemory : kStrategyProcessHeap;
      if (GetAllocStrategy(registry, other) != otherTop) ++mismatches;
    }
    // Holds back the pops until both loops are done; an earlier pop would change the top the other
    // thread still expects and count as a mismatch.
    sync.arrive_and_wait();
    PopAllocStrategy(registry, id);
    if (GetAllocStrategy(registry, id) != bottom) ++mismatches;
  };
  std::thread first(run, 0, kStrategyVirtualMemory, kStrategyProcessHeap);
  std::thread second(run, 1, kStrategyPrivateHeap, kStrategyLocalMemory);
  first.join();
  second.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(AllocStrategyRegistry, ThreadsPushingAndPoppingAtOnceKeepTheirStacksApart) {
  AllocStrategyRegistry registry;
  SetAllocMode(registry, kAllocModePerThread);
  constexpr int kThreads = 8;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop changes it while the threads run; the
    // registry and the counter are shared by reference and outlive the threads thanks to the joins
    // below.
    threads.emplace_back([&, t] {
      const uint32_t id = platform::CurrentThreadId();
      for (int round = 0; round < 500; ++round) {
        // Lies between 1 and kStrategyCount, so it is never 0, the answer of an empty stack, and a
        // lost push cannot pass for a good one.
        const AllocStrategy mine = 1 + (t + round) % kStrategyCount;
        PushAllocStrategy(registry, id, mine);
        if (GetAllocStrategy(registry, id) != mine) ++mismatches;
        PopAllocStrategy(registry, id);
        if (GetAllocStrategy(registry, id) != kStrategyOfCaller) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Scopes of the process's registry, one inside the other, in each mode: the
// strategy the thread allocates with inside each and after each. The test
// leaves the registry's mode and its one strategy as it found them.
TEST(ScopedAllocStrategy, NestedScopesGiveAndGiveBackTheThreadsStrategyInEachMode) {
  AllocStrategyRegistry& registry = AllocRegistry();
  const uint32_t self = platform::CurrentThreadId();
  const AllocRegistryMode modeBefore = GetAllocMode(registry);
  // The shared strategy can be read directly only in this mode, so the mode is saved first and
  // then changed to save the strategy.
  SetAllocMode(registry, kAllocModeOneForAll);
  const AllocStrategy globalBefore = GetAllocStrategy(registry, self);
  struct Case {
    AllocRegistryMode mode;
    AllocStrategy inOuter, inInner, afterInner, afterOuter;
  };
  const Case cases[] = {
      {kAllocModeNone, kStrategyOfCaller, kStrategyOfCaller, kStrategyOfCaller, kStrategyOfCaller},
      {kAllocModePerThread, kStrategyRuntimeHeap, kStrategyVirtualMemory, kStrategyRuntimeHeap, kStrategyOfCaller},
      // One strategy for all: the last set stays.
      {kAllocModeOneForAll, kStrategyRuntimeHeap, kStrategyVirtualMemory, kStrategyVirtualMemory,
       kStrategyVirtualMemory},
  };
  for (const Case& c : cases) {
    // A push writes the shared strategy only in one-for-all mode, so each case resets it here
    // before taking its own mode; otherwise a value from an earlier case could answer in its
    // place.
    SetAllocMode(registry, kAllocModeOneForAll);
    PushAllocStrategy(registry, self, kStrategyOfCaller);
    SetAllocMode(registry, c.mode);
    {
      const ScopedAllocStrategy outer(kStrategyRuntimeHeap);
      EXPECT_EQ(CurrentAllocStrategy(), c.inOuter) << "mode " << c.mode;
      {
        const ScopedAllocStrategy inner(kStrategyVirtualMemory);
        EXPECT_EQ(CurrentAllocStrategy(), c.inInner) << "mode " << c.mode;
      }
      EXPECT_EQ(CurrentAllocStrategy(), c.afterInner) << "mode " << c.mode;
    }
    EXPECT_EQ(CurrentAllocStrategy(), c.afterOuter) << "mode " << c.mode;
    // Drops the stack the per-thread case made for this thread, so nothing of it reaches the next
    // case or a later test.
    ClearAllocRegistry(registry);
  }
  SetAllocMode(registry, kAllocModeOneForAll);
  // The shared strategy goes back while the mode is still one-for-all; with the saved mode
  // restored first, this push could land on a stack or be ignored.
  PushAllocStrategy(registry, self, globalBefore);
  SetAllocMode(registry, modeBefore);
}

}  // namespace
}  // namespace orbenta
