/*
 * Checks CurrentThreadId on the calling thread and on a second one.
 */
#include "platform/thread_id.h"

#include <gtest/gtest.h>

#include <thread>

namespace orbenta::platform {
namespace {

TEST(ThreadId, IsNonZeroStableAndDistinctPerThread) {
  const uint32_t mine = CurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(mine, CurrentThreadId());
  uint32_t other = 0;
  // The join makes the thread's plain write to other visible below.
  std::thread([&] { other = CurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
}

}  // namespace
}  // namespace orbenta::platform
