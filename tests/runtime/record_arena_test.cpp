#include "runtime/record_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/memory_manager.h"

namespace orbenta {
namespace {

// The allocator number AllocatedBlockStrategy gives a record.
constexpr int kRecordArenaAllocator = 8;

bool RefuseNothing(int, uint64_t) { return false; }

TEST(RecordArena, WithoutAnArenaOrForALargeRecordTheHeapServes) {
  EXPECT_EQ(AllocateRecord(48), nullptr);
  const ScopedRecordArena arena;
  EXPECT_EQ(AllocateRecord(4097), nullptr);
  // A test that fails allocations on purpose sees every one.
  SetAllocAttemptFilter(&RefuseNothing);
  EXPECT_EQ(AllocateRecord(48), nullptr);
  SetAllocAttemptFilter(nullptr);
}

// Records are blocks of the memory manager cut one after the other; the
// arena's block goes once the arena is done and its records are released,
// whichever comes last.
TEST(RecordArena, RecordsAreBlocksCutInOrderAndTheirBlockGoesWithTheLastOfThem) {
  const uint64_t before = RecordArenaBlocks();
  std::vector<void*> records;
  {
    const ScopedRecordArena arena;
    for (const std::size_t size : {1u, 16u, 48u, 100u, 4096u}) {
      void* record = AllocateRecord(size);
      ASSERT_NE(record, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u) << size;
      EXPECT_EQ(AllocatedBlockStrategy(record), kRecordArenaAllocator) << size;
      EXPECT_GE(AllocatedBlockSize(record), size);
      if (!records.empty()) {
        EXPECT_GT(record, records.back());
      }
      records.push_back(record);
    }
    EXPECT_EQ(RecordArenaBlocks(), before + 1);
    // Released while the arena still cuts from it: the block stays.
    FreeMemory(records.front(), kStrategyOfCaller);
    records.erase(records.begin());
    EXPECT_EQ(RecordArenaBlocks(), before + 1);
    {
      const ScopedRecordArena inner;  // shares the arena in place
      void* record = AllocateRecord(32);
      ASSERT_NE(record, nullptr);
      EXPECT_GT(record, records.back());
      records.push_back(record);
    }
    void* record = AllocateRecord(32);
    ASSERT_NE(record, nullptr) << "the arena outlives an inner scope";
    records.push_back(record);
  }
  EXPECT_EQ(RecordArenaBlocks(), before + 1);
  void* last = records.back();
  records.pop_back();
  for (void* record : records) FreeMemory(record, kStrategyOfCaller);
  EXPECT_EQ(RecordArenaBlocks(), before + 1);
  FreeMemory(last, kStrategyOfCaller);
  EXPECT_EQ(RecordArenaBlocks(), before);
}

// Blocks grow as the records come; released on another thread, in any
// order, every block goes back.
TEST(RecordArena, ManyRecordsTakeGrowingBlocksThatAllGoBack) {
  const uint64_t before = RecordArenaBlocks();
  std::vector<void*> records;
  {
    const ScopedRecordArena arena;
    for (int i = 0; i < 200000; ++i) {
      void* record = AllocateRecord(80 + (i % 3) * 24);
      ASSERT_NE(record, nullptr);
      static_cast<char*>(record)[0] = static_cast<char>(i);
      records.push_back(record);
    }
    // About 25 MB of records: blocks of 64 KiB doubling up to 4 MiB, a few dozen of them.
    EXPECT_GT(RecordArenaBlocks(), before + 5);
    EXPECT_LT(RecordArenaBlocks(), before + 30);
  }
  std::thread releaser([&records] {
    // Every other record first, then the rest from the last.
    for (std::size_t i = 0; i < records.size(); i += 2) FreeMemory(records[i], kStrategyOfCaller);
    for (std::size_t i = records.size(); i > 0; --i) {
      if ((i - 1) % 2 == 1) FreeMemory(records[i - 1], kStrategyOfCaller);
    }
  });
  releaser.join();
  EXPECT_EQ(RecordArenaBlocks(), before);
}

}  // namespace
}  // namespace orbenta
