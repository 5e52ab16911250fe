#include "runtime/cpu_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbenta {
namespace {

// A process whose time, clock and processors the test sets.
struct FakeSystem {
  double cpuSeconds = 1.0;
  uint32_t ticks = 1000;
  int32_t processors = 4;
  std::vector<uint32_t> sleeps;
  int yields = 0;

  CpuThrottle::Services Services() {
    return CpuThrottle::Services{[this] { return cpuSeconds; }, [this] { return ticks; },
                                 [this](uint32_t ms) { sleeps.push_back(ms); }, [this] { ++yields; },
                                 [this] { return processors; }};
  }
};

TEST(CpuThrottle, CounterModeYieldsOncePastTheThreshold) {
  FakeSystem system;
  CpuThrottle throttle(system.Services());
  throttle.SetThreshold(30);
  for (int i = 0; i < 30; ++i) {
    throttle.Throttle(true);
  }
  EXPECT_EQ(system.yields, 0);
  throttle.Throttle(true);
  EXPECT_EQ(system.yields, 1);
  for (int i = 0; i < 10; ++i) {
    throttle.Throttle(true);
  }
  EXPECT_EQ(system.yields, 11);
  EXPECT_TRUE(system.sleeps.empty());
}

// Passes handed over in batches count as many single calls: the batch that
// crosses the threshold and each one after it yields once.
TEST(CpuThrottle, BatchesOfPassesCountAsManyCalls) {
  const struct {
    int64_t threshold;
    int singleCalls;  // Throttle(true) calls first
    std::vector<uint32_t> batches;
    int yields;
  } cases[] = {
      {32, 0, {16, 16}, 0},          // up to the threshold: no yield
      {32, 0, {16, 16, 16}, 1},      // the batch that crosses it
      {32, 0, {16, 16, 16, 16}, 2},  // each batch past it
      {40, 30, {16}, 1},             // single calls and a batch add up
      {40, 24, {16}, 0},
      {0, 0, {1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", calls " << c.singleCalls);
    FakeSystem system;
    CpuThrottle throttle(system.Services());
    throttle.SetThreshold(c.threshold);
    for (int i = 0; i < c.singleCalls; ++i) throttle.Throttle(true);
    const int before = system.yields;
    for (const uint32_t passes : c.batches) throttle.ThrottlePasses(passes);
    EXPECT_EQ(system.yields - before, c.yields);
    EXPECT_TRUE(system.sleeps.empty());
  }
}

// A threshold left to be measured is measured once, when the count first passes the provisional
// one, by single calls or a batch; the measured one then says when the count yields. One set
// meanwhile is never measured over.
int measures = 0;
int64_t MeasureFifty() {
  ++measures;
  return 50;
}

TEST(CpuThrottle, AThresholdIsMeasuredWhenTheCountFirstPassesTheProvisionalOne) {
  const struct {
    int singleCalls;
    std::vector<uint32_t> batches;
    int measured;
    int yields;
  } cases[] = {
      {30, {}, 0, 0},         // up to the provisional threshold: nothing measured
      {31, {}, 1, 0},         // past it: measured, and below the measured one
      {50, {}, 1, 0},
      {51, {}, 1, 1},         // past the measured one
      {60, {}, 1, 10},
      {0, {16, 16}, 1, 0},    // the batch that crosses the provisional threshold measures
      {0, {32, 32}, 1, 1},    // and yields when the count passes the measured one too
      {0, {16, 16, 16, 16}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "calls " << c.singleCalls << ", batches " << c.batches.size());
    measures = 0;
    FakeSystem system;
    CpuThrottle throttle(system.Services());
    throttle.SetThresholdWhenPassed(30, &MeasureFifty);
    EXPECT_EQ(throttle.Threshold(), 30);
    for (int i = 0; i < c.singleCalls; ++i) throttle.Throttle(true);
    for (const uint32_t passes : c.batches) throttle.ThrottlePasses(passes);
    EXPECT_EQ(measures, c.measured);
    EXPECT_EQ(system.yields, c.yields);
    EXPECT_EQ(throttle.Threshold(), c.measured == 1 ? 50 : 30);
  }
  measures = 0;
  FakeSystem system;
  CpuThrottle throttle(system.Services());
  throttle.SetThresholdWhenPassed(30, &MeasureFifty);
  throttle.SetThreshold(40);
  for (int i = 0; i < 45; ++i) throttle.Throttle(true);
  EXPECT_EQ(measures, 0);
  EXPECT_EQ(system.yields, 5);
}

TEST(CpuThrottle, TimedModeSleepsInProportionToTheTimeUsed) {
  FakeSystem system;
  CpuThrottle throttle(system.Services());

  // No process time used and no tick elapsed: return at once.
  throttle.Throttle(false);
  EXPECT_TRUE(system.sleeps.empty());

  // No process time, 10 ms elapsed: that is kept, and the sleep is 10 x 4.
  system.ticks += 10;
  throttle.Throttle(false);
  ASSERT_EQ(system.sleeps.size(), 1u);
  EXPECT_EQ(system.sleeps.back(), 40u);

  // 100 ms of process time with 10 ms kept: 100 / 4 = 25 is more than 10, so 25.
  system.cpuSeconds += 0.100;
  throttle.Throttle(false);
  EXPECT_EQ(system.sleeps.back(), 25u);

  // With 40 ms kept instead: 25 is not more than 40, so 40 x 4 = 160.
  system.ticks += 40;
  throttle.Throttle(false);
  EXPECT_EQ(system.sleeps.back(), 160u);
  system.cpuSeconds += 0.100;
  throttle.Throttle(false);
  EXPECT_EQ(system.sleeps.back(), 160u);

  // Half a second of process time: the longest sleep.
  system.cpuSeconds += 0.5;
  throttle.Throttle(false);
  EXPECT_EQ(system.sleeps.back(), CpuThrottle::kMaxThrottleSleepMs);
}

TEST(CpuThrottle, NoProcessorsCountedStillDividesByOne) {
  FakeSystem system;
  system.processors = 0;
  CpuThrottle throttle(system.Services());
  throttle.Throttle(false);   // sets the starting point
  system.cpuSeconds += 0.050;
  throttle.Throttle(false);
  ASSERT_EQ(system.sleeps.size(), 1u);
  EXPECT_EQ(system.sleeps.back(), 50u);
}

TEST(CpuThrottle, TheGlobalThrottleRuns) {
  GlobalCpuThrottle().SetThreshold(INT64_MAX);
  ThrottleCpu(true, 0);
  EXPECT_EQ(GlobalCpuThrottle().Threshold(), INT64_MAX);
}

}  // namespace
}  // namespace orbenta
