#include "runtime/light_mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "runtime/mutex_contention.h"

namespace orbenta {
namespace {

TEST(LightMutex, TryLockFailsWhileTakenAndSucceedsOnceGivenBack) {
  LightMutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  EXPECT_FALSE(mutex.try_lock());
  bool otherThread = true;
  std::thread([&] { otherThread = mutex.try_lock(); }).join();
  EXPECT_FALSE(otherThread);
  mutex.unlock();
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

TEST(LightMutex, ContendingThreadsEachGetTheSectionToThemselves) {
  test::ExpectContendingThreadsEachGetTheSectionToThemselves<LightMutex>();
}

}  // namespace
}  // namespace orbenta
