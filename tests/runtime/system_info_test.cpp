#include "runtime/system_info.h"

#include <gtest/gtest.h>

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
