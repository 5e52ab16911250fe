/*
 * Checks processor counts, clock and CPU times. The topology reader is given a folder tree built
 * by AddCpu in the layout Linux uses under sysfs, and the parsers get short pieces of /proc text,
 * so the expected numbers do not depend on the machine. Live queries are checked only for bounds
 * and for relations between them.
 */
#include "platform/processor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/thread.h"
#include "support/temp_dir.h"

namespace orbenta::platform {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// With online left at -1 no such file is written, which stands for a processor that has no online
// switch.
void AddCpu(const std::filesystem::path& root, int cpu, int package, int core, int online = -1) {
  const std::filesystem::path folder = root / ("cpu" + std::to_string(cpu));
  WriteText(folder / "topology" / "physical_package_id", std::to_string(package) + "\n");
  WriteText(folder / "topology" / "core_id", std::to_string(core) + "\n");
  if (online >= 0) {
    WriteText(folder / "online", std::to_string(online) + "\n");
  }
}

TEST(Processor, TopologyCountsPackagesCoresAndOnlineLogicalProcessors) {
  test::TempDir root;
  // Two packages of two cores with two threads each, one more processor offline.
  int cpu = 0;
  for (int package = 0; package < 2; ++package) {
    for (int core = 0; core < 2; ++core) {
      // Core numbers repeat in both packages, so a core is known only by package and core
      // together: counting core numbers alone would give 2 instead of 4. The first thread of each
      // core has no online file and still counts as online.
      AddCpu(root.path(), cpu++, package, core);
      AddCpu(root.path(), cpu++, package, core, 1);
    }
  }
  // Offline, and on a core of its own. Were it counted, there would be 5 cores and 9 logical
  // processors.
  AddCpu(root.path(), cpu++, 1, 7, 0);
  std::filesystem::create_directories(root.path() / "cpufreq");  // not a processor folder
  std::filesystem::create_directories(root.path() / "cpuidle");
  const ProcessorTopology topology = ReadProcessorTopology(root.path());
  EXPECT_EQ(topology.packages, 2);
  EXPECT_EQ(topology.cores, 4);
  EXPECT_EQ(topology.logical, 8);
}

TEST(Processor, HiddenTopologyStillCountsAtLeastOneOfEach) {
  test::TempDir empty;
  const ProcessorTopology topology = ReadProcessorTopology(empty.path() / "missing");
  EXPECT_GE(topology.packages, 1);
  EXPECT_GE(topology.cores, 1);
  EXPECT_GE(topology.logical, 1);
  const ProcessorTopology real = ReadProcessorTopology();
  EXPECT_GE(real.logical, real.cores);
  EXPECT_GE(real.cores, real.packages);
  EXPECT_GE(real.packages, 1);
}

TEST(Processor, ClockComesFromCpuInfoAndIsNeverZero) {
  struct Case {
    const char* text;
    // The value is rounded, 2399.999 to 2400, and the first processor's line is used, 800 and not
    // 3600. Text with no usable number gives no value.
    std::optional<uint32_t> mhz;
  };
  const Case cases[] = {
      {"processor\t: 0\ncpu MHz\t\t: 2399.999\ncache size\t: 512 KB\n", 2400},
      {"processor\t: 0\ncpu MHz\t\t: 800.000\nprocessor\t: 1\ncpu MHz\t\t: 3600.000\n", 800},
      {"processor\t: 0\nBogoMIPS\t: 50.00\n", std::nullopt},
      {"cpu MHz\t\t: unknown\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCpuInfoMhz(c.text), c.mhz) << c.text;
  }
  EXPECT_GT(ProcessorClockMhz(), 0u);
}

TEST(Processor, ProcessTimesAndThreadsAreCounted) {
  const int32_t before = CountThreadsOfProcess(CurrentProcessId());
  EXPECT_GE(before, 1);
  std::atomic<bool> release{false};
  Thread extra;
  // The thread sleeps until the flag is set, so it is sure to exist while the threads are counted.
  ASSERT_TRUE(extra.Start([&] { release.wait(false); }, 0));
  EXPECT_EQ(CountThreadsOfProcess(CurrentProcessId()), before + 1);
  // Set before the notify, or the woken thread would find the old value and go back to sleep.
  release = true;
  release.notify_one();
  extra.Join();
  EXPECT_EQ(CountThreadsOfProcess(0xFFFFFFF0u), 0);  // no such process

  const double start = ProcessUserCpuSeconds();
  // Volatile keeps the compiler from removing the loop, which exists only to use up CPU time.
  volatile double sink = 0;
  while (ProcessUserCpuSeconds() - start < 0.02) {
    for (int i = 0; i < 10000; ++i) {
      sink = sink + i;
    }
  }
  EXPECT_GE(ProcessUserCpuSeconds() - start, 0.02);
}

TEST(Processor, SystemTimesComeFromTheAggregateLine) {
  const auto times = ParseProcStat("cpu  100 5 50 1000 20 1 2 3 7 0\ncpu0 50 2 25 500 10 0 1 1 0 0\n");
  ASSERT_TRUE(times);
  // Idle is the fourth and fifth figures, idle and iowait: 1000 + 20.
  EXPECT_EQ(times->idle, 1020u);
  // The first eight figures add up to 1181. The guest time of 7 is left out because Linux already
  // includes it in user time.
  EXPECT_EQ(times->total, 1181u);
  EXPECT_FALSE(ParseProcStat("intr 1 2 3\n"));
  // A line with too few figures is refused, not read as zeros.
  EXPECT_FALSE(ParseProcStat("cpu  1 2\n"));
  EXPECT_TRUE(ReadSystemCpuTimes());
}

}  // namespace
}  // namespace orbenta::platform
