#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace orbenta::platform {
namespace {

constexpr const char* kMemInfo =
    "MemTotal:       16318412 kB\n"
    "MemFree:         1200000 kB\n"
    "MemAvailable:    8159206 kB\n"
    "Buffers:          123456 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        1048574 kB\n";

TEST(MemoryStatus, ParsesMemInfoInBytes) {
  const MemoryStatus status = ParseMemInfo(kMemInfo);
  EXPECT_EQ(status.totalPhysical, 16318412ull * 1024);
  EXPECT_EQ(status.availablePhysical, 8159206ull * 1024);
  EXPECT_EQ(status.totalPageFile, (16318412ull + 2097148ull) * 1024);
  EXPECT_EQ(status.availablePageFile, (8159206ull + 1048574ull) * 1024);
  EXPECT_EQ(status.loadPercent, 50u);
}

TEST(MemoryStatus, OlderKernelsWithoutMemAvailableReportFreeMemory) {
  const MemoryStatus status = ParseMemInfo("MemTotal: 1000 kB\nMemFree: 250 kB\n");
  EXPECT_EQ(status.availablePhysical, 250u * 1024);
  EXPECT_EQ(status.loadPercent, 75u);
  EXPECT_EQ(ParseMemInfo("").totalPhysical, 0u);
}

TEST(MemoryStatus, StatusFieldsAreFoundByTheirWholeName) {
  constexpr const char* kStatus = "VmPeak:\t  300 kB\nVmHWM:\t   120 kB\nVmRSS:\t    80 kB\n";
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmHWM:"), 120u * 1024);
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmRSS:"), 80u * 1024);
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmSwap:"), 0u);
}

TEST(MemoryStatus, ThisMachineAndProcessReportSensibleFigures) {
  const MemoryStatus status = QueryMemoryStatus();
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LE(status.availableVirtual, status.totalVirtual);
  EXPECT_GT(ResidentBytes(), 0u);
  EXPECT_GE(PeakResidentBytes(), ResidentBytes());
  EXPECT_GE(PageSize(), 4096u);
}

TEST(MemoryStatus, MappedPagesAreZeroedAndWritable) {
  const uint64_t size = 3 * PageSize();
  auto* pages = static_cast<unsigned char*>(MapPages(size));
  ASSERT_NE(pages, nullptr);
  for (uint64_t i = 0; i < size; i += 512) EXPECT_EQ(pages[i], 0);
  std::memset(pages, 7, size);
  UnmapPages(pages, size);
  EXPECT_EQ(MapPages(0), nullptr);
}

// Workers hand free memory back while others allocate (a power's housekeeping
// does so on any thread), the first time all at once.
TEST(MemoryStatus, ThreadsReleaseFreeHeapMemoryWhileOthersAllocate) {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&go] {
      while (!go.load()) {
      }
      ReleaseFreeHeapMemory();
      for (int round = 0; round < 50; ++round) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 64; ++i) blocks.push_back(std::make_unique<char[]>(4096 + 512 * i));
        blocks.clear();
        ReleaseFreeHeapMemory();
      }
    });
  }
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  SUCCEED();  // nothing crashed
}

}  // namespace
}  // namespace orbenta::platform
