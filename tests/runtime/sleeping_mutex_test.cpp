#include "runtime/sleeping_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "support/thread_waits.h"

namespace orbenta {
namespace {

TEST(SleepingMutex, TryLockFailsWhileTakenAndSucceedsOnceGivenBack) {
  SleepingMutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  EXPECT_FALSE(mutex.try_lock());
  bool otherThread = true;
  std::thread([&] { otherThread = mutex.try_lock(); }).join();
  EXPECT_FALSE(otherThread);
  mutex.unlock();
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

TEST(SleepingMutex, AWaiterSleepsUntilTheHolderGivesTheLockBack) {
  SleepingMutex mutex;
  std::atomic<bool> inside{false};
  mutex.lock();
  auto waiter = test::StartThread([&] {
    const std::lock_guard lock(mutex);
    inside.store(true);
    return true;
  });
  // Asleep in the system, not spinning, and not inside.
  ASSERT_TRUE(test::WaitUntilThreadSleeps(waiter.id));
  EXPECT_FALSE(inside.load());
  mutex.unlock();
  EXPECT_TRUE(waiter.answer.get());
  EXPECT_TRUE(inside.load());
  // Given back by the waiter: free again, with no sleeper left behind.
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

TEST(SleepingMutex, ContendingThreadsEachGetTheSectionToThemselves) {
  SleepingMutex first;
  SleepingMutex second;
  long counter = 0;
  long other = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if ((i + t) % 2 == 0) {
          const std::lock_guard lock(first);
          ++counter;
        } else {
          // Two at once, in either order, as a table exchange takes them.
          const std::scoped_lock both(t % 2 == 0 ? first : second, t % 2 == 0 ? second : first);
          ++counter;
          ++other;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
  EXPECT_EQ(other, long{kThreads} * kRounds / 2);
}

}  // namespace
}  // namespace orbenta
