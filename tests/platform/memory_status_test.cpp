/*
 * Checks the memory figures in two ways: the parsers get fixed text whose results can be worked
 * out by hand, and the live queries are held only to relations true on any machine. The remaining
 * tests use real memory: pages mapped and unmapped directly, and the C heap, whose free blocks are
 * handed back to the system. One heap test looks for damage when many threads do this at once, the
 * other for a real drop in resident memory.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace orbenta::platform {
namespace {

// The figures make the load exact: 8159206 is half of 16318412. MemFree differs from MemAvailable,
// so a parser that took the wrong line would fail.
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
  // The page file figures are memory and swap together: 16318412 + 2097148 = 18415560 kB in total.
  // The available figure adds MemAvailable and SwapFree in the same way.
  EXPECT_EQ(status.totalPageFile, (16318412ull + 2097148ull) * 1024);
  EXPECT_EQ(status.availablePageFile, (8159206ull + 1048574ull) * 1024);
  EXPECT_EQ(status.loadPercent, 50u);
}

TEST(MemoryStatus, OlderKernelsWithoutMemAvailableReportFreeMemory) {
  const MemoryStatus status = ParseMemInfo("MemTotal: 1000 kB\nMemFree: 250 kB\n");
  EXPECT_EQ(status.availablePhysical, 250u * 1024);
  // With 250 of 1000 kB free, 750 are in use, which is 75 percent.
  EXPECT_EQ(status.loadPercent, 75u);
  EXPECT_EQ(ParseMemInfo("").totalPhysical, 0u);
}

TEST(MemoryStatus, StatusFieldsAreFoundByTheirWholeName) {
  constexpr const char* kStatus = "VmPeak:\t  300 kB\nVmHWM:\t   120 kB\nVmRSS:\t    80 kB\n";
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmHWM:"), 120u * 1024);
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmRSS:"), 80u * 1024);
  // A name that is not in the text gives 0, not an error.
  EXPECT_EQ(ParseStatusBytes(kStatus, "VmSwap:"), 0u);
}

TEST(MemoryStatus, ThisMachineAndProcessReportSensibleFigures) {
  const MemoryStatus status = QueryMemoryStatus();
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LE(status.availableVirtual, status.totalVirtual);
  const uint64_t available = AvailablePhysicalMemory();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, status.totalPhysical);
  EXPECT_GT(ResidentBytes(), 0u);
  EXPECT_GE(PeakResidentBytes(), ResidentBytes());
  EXPECT_GE(PageSize(), 4096u);
}

TEST(MemoryStatus, MappedPagesAreZeroedAndWritable) {
  const uint64_t size = 3 * PageSize();
  auto* pages = static_cast<unsigned char*>(MapPages(size));
  ASSERT_NE(pages, nullptr);
  // A step of 512 probes a 4096-byte page eight times, so each of the three pages is looked at.
  for (uint64_t i = 0; i < size; i += 512) EXPECT_EQ(pages[i], 0);
  // Writing the whole size would fault if the mapping were shorter than asked for.
  std::memset(pages, 7, size);
  UnmapPages(pages, size);
  EXPECT_EQ(MapPages(0), nullptr);
}

// Workers hand free memory back while others allocate (a power's housekeeping
// does so on any thread), the first time all at once: every block in use keeps
// what was written into it.
TEST(MemoryStatus, ThreadsReleaseFreeHeapMemoryWhileOthersAllocate) {
  constexpr int kThreads = 8;
  constexpr int kBlocks = 64;
  std::atomic<bool> go{false};
  std::atomic<int> damaged{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&go, &damaged, t] {
      // The threads spin here until all have been started, so that their first release calls fall
      // as close together as possible.
      while (!go.load()) {
      }
      ReleaseFreeHeapMemory();
      for (int round = 0; round < 50; ++round) {
        std::vector<std::pair<std::unique_ptr<char[]>, size_t>> blocks;
        for (int i = 0; i < kBlocks; ++i) {
          // Sizes run from 4096 to 4096 + 512 * 63 = 36352 bytes, so the freed blocks leave holes
          // of many sizes.
          const size_t size = 4096 + 512 * static_cast<size_t>(i);
          blocks.emplace_back(std::make_unique<char[]>(size), size);
          // Neighbouring blocks get different bytes, and a block's byte changes from round to
          // round. Thread 7, block 63, round 49 gives 448 + 63 + 49 = 560, kept as 48.
          std::memset(blocks.back().first.get(), (t * kBlocks + i + round) & 0xFF, size);
        }
        ReleaseFreeHeapMemory();
        for (int i = 0; i < kBlocks; ++i) {
          const auto& [block, size] = blocks[static_cast<size_t>(i)];
          const char fill = static_cast<char>((t * kBlocks + i + round) & 0xFF);
          // The block is intact only if every byte still has the fill value. The cast to char
          // above matters: a fill over 127 would not compare equal to a signed char otherwise.
          if (std::count(block.get(), block.get() + size, fill) != static_cast<std::ptrdiff_t>(size)) ++damaged;
        }
        blocks.clear();
        // This thread's blocks have just been freed, so there is memory to give back while other
        // threads may still be using theirs.
        ReleaseFreeHeapMemory();
      }
    });
  }
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(damaged.load(), 0) << "blocks in use lost their contents";
}

// Freed heap blocks that the heap cannot give back by itself, each lying
// between two blocks still in use, go back to the system.
TEST(MemoryStatus, FreedHeapMemoryBetweenBlocksInUseGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep a heap of their own, which the C library cannot trim";
#else
  // Blocks below the size the C heap maps by itself, so they lie in its arena.
  constexpr size_t kBlock = 64 * 1024;
  constexpr size_t kBlocks = 1024;  // 64 MB
  constexpr uint64_t kMegabyte = 1024 * 1024;
  std::vector<void*> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(std::malloc(kBlock));
    ASSERT_NE(blocks.back(), nullptr);
    // Untouched memory need not be resident; writing to it makes the pages count in ResidentBytes.
    std::memset(blocks.back(), 1, kBlock);
  }
  // Freeing the even blocks leaves 512 holes of 64 KB, 32 MB in all. The odd blocks between them
  // keep the holes from merging into one free stretch at the end of the heap.
  for (size_t i = 0; i < kBlocks; i += 2) std::free(blocks[i]);
  const uint64_t before = ResidentBytes();  // what the frees gave back themselves is gone already
  EXPECT_TRUE(ReleaseFreeHeapMemory());
  const uint64_t after = ResidentBytes();
  for (size_t i = 1; i < kBlocks; i += 2) std::free(blocks[i]);
  // Half of the 32 MB freed is asked for, which leaves room for partly used pages at the block
  // edges and for other changes in the process.
  EXPECT_LT(after + 16 * kMegabyte, before) << "resident before " << before / kMegabyte << " MB, after "
                                            << after / kMegabyte << " MB";
#endif
}

}  // namespace
}  // namespace orbenta::platform
