#include "runtime/sleeping_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/mutex_contention.h"
#include "support/thread_waits.h"

namespace orbenta {
namespace {

TEST(SleepingMutex, TryLockFailsWhileTakenAndSucceedsOnceGivenBack) {
  test::ExpectTryLockFailsWhileTakenAndSucceedsOnceGivenBack<SleepingMutex>();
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
  test::ExpectContendingThreadsEachGetTheSectionToThemselves<SleepingMutex>();
}

}  // namespace
}  // namespace orbenta
