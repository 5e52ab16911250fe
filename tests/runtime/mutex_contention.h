#pragma once

// The checks every lock of the variable tables passes.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace orbenta::test {

// A lock taken is refused to a second try, on this thread and another, until given back.
template <typename Mutex>
void ExpectTryLockFailsWhileTakenAndSucceedsOnceGivenBack() {
  Mutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  EXPECT_FALSE(mutex.try_lock());
  bool otherThread = true;
  std::thread([&] { otherThread = mutex.try_lock(); }).join();
  EXPECT_FALSE(otherThread);
  mutex.unlock();
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

// Four threads take one lock, or two at once in either order as a table
// exchange takes them; every section runs alone.
template <typename Mutex>
void ExpectContendingThreadsEachGetTheSectionToThemselves() {
  Mutex first;
  Mutex second;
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

}  // namespace orbenta::test
