#include "platform/thread.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "platform/thread_id.h"

namespace orbenta::platform {
namespace {

size_t OwnStackSize() {
  pthread_attr_t attributes;
  size_t size = 0;
  if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
  }
  return size;
}

TEST(Thread, RunsTheBodyWithTheAskedStackAndKnowsItsId) {
  Thread thread;
  std::atomic<uint32_t> seenId{0};
  std::atomic<size_t> seenStack{0};
  constexpr size_t kStack = 20 * 1024 * 1024;
  ASSERT_TRUE(thread.Start(
      [&] {
        seenId = CurrentThreadId();
        seenStack = OwnStackSize();
      },
      kStack))
      << thread.StartError();
  EXPECT_NE(thread.Id(), 0u);
  EXPECT_NE(thread.Id(), CurrentThreadId());
  thread.Join();
  EXPECT_EQ(seenId.load(), thread.Id());
  EXPECT_GE(seenStack.load(), kStack);
  EXPECT_EQ(thread.StackBytes(), kStack);
  EXPECT_FALSE(thread.Joinable());
  thread.Join();  // harmless
}

TEST(Thread, ThreadsStartedBackToBackEachKnowTheirOwnId) {
  // Start returns at once, while the new thread may still be telling its id;
  // the next Start reuses the same stack frame at once. The ids are asked for
  // once the threads have ended.
  constexpr int kThreads = 48;
  std::vector<std::unique_ptr<Thread>> threads;
  std::vector<std::atomic<uint32_t>> seen(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.push_back(std::make_unique<Thread>());
    ASSERT_TRUE(threads.back()->Start([&seen, i] { seen[i] = CurrentThreadId(); }, 0));
  }
  for (int i = 0; i < kThreads; ++i) {
    threads[i]->Join();
    EXPECT_EQ(seen[i].load(), threads[i]->Id()) << i;
  }
}

TEST(Thread, SmallStacksAreRaisedToTheMinimum) {
  Thread thread;
  ASSERT_TRUE(thread.Start([] {}, 1000));
  EXPECT_EQ(thread.StackBytes(), Thread::kMinimumStackBytes);
}

TEST(Thread, AThreadObjectRunsOneThreadAtATime) {
  Thread thread;
  std::atomic<bool> release{false};
  ASSERT_TRUE(thread.Start([&] { release.wait(false); }, 0));
  EXPECT_FALSE(thread.Start([] {}, 0));
  EXPECT_FALSE(thread.StartError().empty());
  release = true;
  release.notify_one();
  thread.Join();
  EXPECT_TRUE(thread.Start([] {}, 0));
}

bool BlockedHere(int signal) {
  sigset_t mask;
  sigemptyset(&mask);
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

bool InterruptBlockedHere() { return BlockedHere(SIGINT); }

// Ctrl+C is for the thread that installed its handler: a thread of ours busy
// computing would take it late (the thread sanitizer runs a handler only at
// the thread's next call into the C library). A starter keeps its own mask.
TEST(Thread, AStartedThreadBlocksTheInterruptAndItsStarterKeepsItsMask) {
  ASSERT_FALSE(InterruptBlockedHere()) << "the test process's main thread blocks SIGINT";
  std::atomic<bool> outerBlocked{false};
  std::atomic<bool> innerBlocked{false};
  std::atomic<bool> outerBlockedAfterStart{false};
  Thread outer;
  ASSERT_TRUE(outer.Start(
      [&] {
        outerBlocked = InterruptBlockedHere();
        Thread inner;
        if (inner.Start([&] { innerBlocked = InterruptBlockedHere(); }, 0)) inner.Join();
        outerBlockedAfterStart = InterruptBlockedHere();
      },
      0));
  EXPECT_FALSE(InterruptBlockedHere()) << "the starter's mask changed";
  outer.Join();
  EXPECT_TRUE(outerBlocked);
  EXPECT_TRUE(innerBlocked);
  EXPECT_TRUE(outerBlockedAfterStart);
}

// The new thread's mask is the starter's with the interrupt added: what the
// starter holds back stays held back, what it takes stays taken.
TEST(Thread, AStartedThreadKeepsTheSignalsItsStarterBlocks) {
  std::atomic<bool> starterBlocks{false};
  std::atomic<bool> newBlocks{false};
  std::atomic<bool> newTakesOther{false};
  Thread outer;
  ASSERT_TRUE(outer.Start(
      [&] {
        sigset_t usr2;
        sigemptyset(&usr2);
        sigaddset(&usr2, SIGUSR2);
        ::pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
        starterBlocks = BlockedHere(SIGUSR2);
        Thread inner;
        if (inner.Start(
                [&] {
                  newBlocks = BlockedHere(SIGUSR2) && InterruptBlockedHere();
                  newTakesOther = !BlockedHere(SIGUSR1);
                },
                0)) {
          inner.Join();
        }
      },
      0));
  outer.Join();
  EXPECT_TRUE(starterBlocks);
  EXPECT_TRUE(newBlocks);
  EXPECT_TRUE(newTakesOther);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Thread, AHugeStackIsClampedToWhatTheSystemGrants) {
  Thread thread;
  constexpr size_t kHuge = size_t{1} << 47;  // 128 TiB: more than the address space holds
  std::atomic<bool> ran{false};
  ASSERT_TRUE(thread.Start([&] { ran = true; }, kHuge)) << thread.StartError();
  thread.Join();
  EXPECT_TRUE(ran);
  EXPECT_LT(thread.StackBytes(), kHuge);
  EXPECT_GE(thread.StackBytes(), Thread::kMinimumStackBytes);
}

TEST(Thread, AFailedStartIsReportedAndRunsNothing) {
  // A fresh child process: no cached thread stacks that a start could reuse.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Leave no address space for a new stack.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 1;
        ::setrlimit(RLIMIT_AS, &limit);
        Thread thread;
        bool ran = false;
        const bool started = thread.Start([&] { ran = true; }, 8 * 1024 * 1024);
        std::_Exit(!started && !thread.StartError().empty() && !ran ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace orbenta::platform

namespace orbenta::platform {
namespace {

// The system's own figures, read by a plain stream.
int64_t FileNumber(const char* path) {
  std::ifstream in(path);
  int64_t value = 0;
  return in >> value && value > 0 ? value : std::numeric_limits<int64_t>::max();
}

TEST(Thread, TheThreadLimitIsTheLeastOfTheSystemsLimits) {
  const int64_t maps = FileNumber("/proc/sys/vm/max_map_count");
  int64_t expected = std::min(FileNumber("/proc/sys/kernel/threads-max"),
                      maps == std::numeric_limits<int64_t>::max() ? maps : maps / 2);
  rlimit processes{};
  if (::getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY) {
    expected = std::min(expected, static_cast<int64_t>(processes.rlim_cur));
  }
  EXPECT_EQ(SystemThreadLimit(), expected);
}

}  // namespace
}  // namespace orbenta::platform
