#pragma once

// Four threads take one lock, or two at once in either order as a table
// exchange takes them; every section runs alone.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace orbenta::test {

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
