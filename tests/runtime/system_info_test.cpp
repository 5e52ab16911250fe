#include "runtime/system_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/processor.h"

namespace orbenta {
namespace {

TEST(SystemInfo, CountSetBits) {
  struct Case {
    uint64_t mask;
    int32_t bits;
  };
  const Case cases[] = {{0, 0}, {~uint64_t{0}, 64}, {1, 1}, {uint64_t{1} << 63, 1}, {0xF0F0, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(CountSetBits(c.mask), c.bits) << c.mask;
  }
}

TEST(SystemInfo, TopologyAndProcessFigures) {
  int32_t packages = 0;
  int32_t cores = 0;
  int32_t logical = 0;
  EXPECT_TRUE(GetProcessorTopology(packages, cores, logical));
  EXPECT_GE(packages, 1);
  EXPECT_GE(cores, packages);
  EXPECT_GE(logical, cores);

  const int32_t threads = CountProcessThreads(platform::CurrentProcessId());
  std::atomic<bool> release{false};
  std::thread extra([&] { release.wait(false); });
  EXPECT_EQ(CountProcessThreads(platform::CurrentProcessId()), threads + 1);
  release = true;
  release.notify_one();
  extra.join();
  EXPECT_GE(GetProcessCpuSeconds(), 0.0);
}

TEST(SystemInfo, LogicalProcessorCountStartsAtThreeAndNeverDropsBelowOne) {
  EXPECT_EQ(LogicalProcessorCount(), 3);
  SetLogicalProcessorCount(0);
  EXPECT_EQ(LogicalProcessorCount(), 1);
  SetLogicalProcessorCount(16);
  EXPECT_EQ(LogicalProcessorCount(), 16);
  SetLogicalProcessorCount(3);
}

// Told to count when asked, the first look counts the processors online and
// keeps the count; a count set later replaces it.
TEST(SystemInfo, ACountMadeWhenAskedIsTheProcessorsOnline) {
  SetLogicalProcessorCount(1000);
  CountLogicalProcessorsWhenAsked();
  EXPECT_EQ(LogicalProcessorCount(), std::max(platform::OnlineProcessorCount(), 1));
  EXPECT_EQ(LogicalProcessorCount(), std::max(platform::OnlineProcessorCount(), 1));
  SetLogicalProcessorCount(16);
  EXPECT_EQ(LogicalProcessorCount(), 16);
  SetLogicalProcessorCount(3);
}

// A clock that moves `step` nanoseconds at each read, from `start`.
struct SteppingClock {
  int64_t now;
  int64_t step;
  int reads = 0;
  int64_t operator()() {
    ++reads;
    const int64_t value = now;
    now += step;
    return value;
  }
};

TEST(SystemInfo, TickLoopsCountThePassesUntilTheMillisecondTurns) {
  struct Case {
    int64_t start;  // nanoseconds of the clock at the first read
    int64_t step;   // nanoseconds a pass takes
    int64_t loops;  // passes that still see the first millisecond, minus one
  };
  const Case cases[] = {
      {5'000'000, 10, 99'999 - 1},     // a whole tick: sampled, the rest at the sample's rate
      {5'250'000, 10, 74'999 - 1},     // three quarters of a tick
      {7'990'000, 10, 999 - 1},        // the turn within the sample: counted
      {7'999'995, 10, -1},             // the next read is past the turn
      {9'000'000, 25, 39'999 - 1},
  };
  for (const Case& c : cases) {
    SteppingClock clock{c.start, c.step};
    EXPECT_NEAR(static_cast<double>(CountTickLoops(clock)), static_cast<double>(c.loops), 2.0) << c.start;
    EXPECT_LE(int64_t{clock.reads} * c.step, kTickLoopSampleNs + c.step) << "the loop ran past its sample";
  }
}

TEST(SystemInfo, MeasurementsGiveUsableValues) {
  EXPECT_EQ(GetWindowsVersionCode(), kWindowsVersion10);
  EXPECT_GE(MeasureTimerTickLoops(), 0);
  UpdateCpuFrequency();
  EXPECT_GT(CpuFrequencyMhz(), 0u);
  const int32_t load = MeasureSystemCpuLoad();
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
  EXPECT_GE(SystemCpuLoadFraction(), 0.0);
  EXPECT_LE(SystemCpuLoadFraction(), 1.0);
}

}  // namespace
}  // namespace orbenta
