/*
 * These tests check that the clocks advance across a real sleep, that local time fields stay in
 * range, and that a yield turn is granted once per tick value.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace orbenta::platform {
namespace {

TEST(Clock, MillisecondTicksAdvanceAcrossASleep) {
  const uint32_t before = MillisecondTicks();
  const int64_t highBefore = HighResolutionTicks();
  SleepMilliseconds(20);
  const uint32_t elapsed = MillisecondTicks() - before;  // unsigned: correct across the 2^32 wrap
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 5000u);
  // Frequency is ticks per second, so dividing by 1000 gives ticks per millisecond; the bound is
  // 19 of the 20 milliseconds slept.
  EXPECT_GE(HighResolutionTicks() - highBefore, HighResolutionFrequency() / 1000 * 19);
}

TEST(Clock, LocalTimeOfDayIsInRange) {
  const LocalTimeOfDay now = LocalTimeNow();
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  // 60 is allowed for a leap second.
  EXPECT_LE(now.second, 60);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

TEST(Clock, AThreadYieldsOncePerTick) {
  // The caller keeps the last granted tick; -1 differs from any tick used here, zero included.
  int64_t last = -1;
  EXPECT_TRUE(TakeYieldTurn(1000, last));
  EXPECT_FALSE(TakeYieldTurn(1000, last));
  EXPECT_FALSE(TakeYieldTurn(1000, last));
  EXPECT_TRUE(TakeYieldTurn(5000, last));
  EXPECT_EQ(last, 5000);
  EXPECT_FALSE(TakeYieldTurn(5000, last));
  int64_t fresh = -1;
  EXPECT_TRUE(TakeYieldTurn(0, fresh));  // the clock may read zero
  EXPECT_FALSE(TakeYieldTurn(0, fresh));
}

}  // namespace
}  // namespace orbenta::platform
