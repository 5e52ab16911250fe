/*
 * Checks which allocator serves a block, that the block goes back to that same allocator, and what
 * happens when allocators refuse. A filter installed in the memory manager sees the allocation
 * attempts, so exhaustion can be simulated for one chosen size and the attempts counted. Calls
 * with an explicit strategy start there and fall forward; calls with kStrategyOfCaller use the
 * thread's strategy or, without one, start at the shared fallback level. Filter, fallback level
 * and strategy registry are process-wide, so tests that change the filter or the registry mode put
 * them back.
 */
#include "runtime/memory_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/thread_id.h"
#include "runtime/memory_pointer.h"

namespace orbenta {
namespace {

// Only requests of this size meet the simulated exhaustion, so the test
// framework's own allocations are never refused.
constexpr uint64_t kExhaustedSize = 777'777;

// Indexed by allocator number and atomic, because the filter may be called from any allocating
// thread.
std::array<std::atomic<int>, 8> gAttempts;
std::atomic<unsigned> gRefusedAllocators{0};  // bit n refuses allocator n

// Returning true refuses the attempt. Refusing allocators 1 and 2 sets the bits to 6: shifted
// right by 2 that is 1, so allocator 2 is refused; shifted by 3 it is 0, so allocator 3 may serve.
bool RefuseChosenAllocators(int allocator, uint64_t size) {
  if (size != kExhaustedSize) return false;
  // Counted before the decision, so the figures include refused and permitted attempts alike.
  ++gAttempts[allocator];
  return (gRefusedAllocators.load() >> allocator) & 1u;
}

class ExhaustedAllocators : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& count : gAttempts) count = 0;
    SetAllocAttemptFilter(&RefuseChosenAllocators);
  }
  void TearDown() override {
    // The filter goes first, so no allocation is judged by it while the bits are being cleared.
    SetAllocAttemptFilter(nullptr);
    gRefusedAllocators = 0;
  }
  static void Refuse(std::initializer_list<int> allocators) {
    unsigned bits = 0;
    for (int allocator : allocators) bits |= 1u << allocator;
    gRefusedAllocators = bits;
  }
  // Copies only allocators 1 to 6. Entry 0 stays 0, which is why the expected arrays begin with a
  // 0 that stands for no allocator.
  static std::array<int, 7> Attempts() {
    std::array<int, 7> counts{};
    for (int allocator = 1; allocator <= 6; ++allocator) counts[allocator] = gAttempts[allocator];
    return counts;
  }
};

TEST(MemoryManager, BlockRecordsTheAllocatorOfItsStrategy) {
  struct Case {
    AllocStrategy strategy;
    int allocator;
  };
  // Numbers outside 1 to 6 are served by allocator 1. That includes 7, which a block can carry as
  // its allocator but which cannot be requested here.
  const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {9, 1}, {-3, 1}, {7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strategy);
    constexpr uint64_t kSize = 1000;
    auto* block = static_cast<unsigned char*>(AllocateMemory(kSize, c.strategy));
    ASSERT_TRUE(IsValidPointer(block));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(AllocatedBlockStrategy(block), c.allocator);
    // The recorded size may be larger than the request, so only the lower bound is checked.
    EXPECT_GE(AllocatedBlockSize(block), kSize);
    if (c.allocator == kStrategyPrivateHeap) {  // the private heap hands out zeroed blocks
      for (uint64_t i = 0; i < kSize; ++i) ASSERT_EQ(block[i], 0) << i;
    }
    // Has to follow the zero check. Writing the full requested size also shows that the caller's
    // bytes do not overlap what FreeMemory needs to find the allocator.
    std::memset(block, 0xA5, kSize);
    EXPECT_TRUE(FreeMemory(block, c.strategy));
  }
}

TEST(MemoryManager, WithoutAnyStrategyBlocksComeFromTheRuntimeHeap) {
  // The registry is shared by the whole process; with a per-thread mode left on, the strategy of
  // the caller could be a different one.
  ASSERT_EQ(GetAllocMode(AllocRegistry()), kAllocModeNone);
  void* block = AllocateMemory(64, kStrategyOfCaller);
  EXPECT_EQ(AllocatedBlockStrategy(block), kStrategyRuntimeHeap);
  EXPECT_TRUE(FreeMemory(block, kStrategyOfCaller));
}

TEST(MemoryManager, AlignedBlocksAreAlignedAndFreed) {
  // All of these exceed the 16 bytes that an ordinary block is aligned to, so the alignment cannot
  // come from the plain allocation path by itself.
  for (std::size_t alignment : {32u, 64u, 256u, 4096u}) {
    for (AllocStrategy strategy : {1, 3, 6}) {
      void* block = AllocateAlignedMemory(100, alignment, strategy);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
      EXPECT_EQ(AllocatedBlockStrategy(block), strategy);
      std::memset(block, 1, 100);
      // No strategy is passed: the block itself has to lead back to its allocator, even though its
      // address was moved for alignment.
      FreeMemory(block);
    }
  }
}

// For pointers that are not blocks, true means "nothing to do", so callers cannot use the result
// to learn whether memory was released.
TEST(MemoryManager, FreeIgnoresNullAndPointersThatAreNoBlocks) {
  EXPECT_TRUE(FreeMemory(nullptr));
  EXPECT_TRUE(FreeMemory(reinterpret_cast<void*>(0xCCCCCCCCCCCCCCCCull)));
  EXPECT_TRUE(FreeMemory(reinterpret_cast<void*>(40)));
  alignas(16) unsigned char notABlock[64] = {};
  // Points 32 bytes into the array, so a look at the bytes just before the pointer still reads the
  // array and not foreign stack memory.
  EXPECT_TRUE(FreeMemory(notABlock + 32));
  EXPECT_EQ(AllocatedBlockStrategy(notABlock + 32), 0);
}

TEST(MemoryManager, BadMemoryIsABadAllocWithTheUsualText) {
  const badmemory_alloc error;
  // Read through the base class, which is how a handler for std::bad_alloc would see the text.
  const std::bad_alloc& asStandard = error;
  EXPECT_STREQ(asStandard.what(), "Unknown exception");
}

TEST_F(ExhaustedAllocators, EveryStrategyFailingEndsInBadMemoryAfterBoundedRepeats) {
  Refuse({1, 2, 3, 4, 5, 6});
  // The expected counts hold only from level 0; a higher level would skip the first allocators.
  ASSERT_EQ(GetAllocFallbackLevel(), 0);
  bool thrown = false;
  try {
    AllocateMemory(kExhaustedSize, kStrategyOfCaller);
  } catch (const std::bad_alloc& error) {  // caught as the standard type
    thrown = dynamic_cast<const badmemory_alloc*>(&error) != nullptr;
  }
  // A later success without a strategy resets the level, so it is saved before the checks below
  // can allocate.
  const int levelAfter = GetAllocFallbackLevel();
  EXPECT_TRUE(thrown);
  // One attempt at the run-time heap, the first and 20 repeats at the process
  // heap, one at each of the rest.
  EXPECT_EQ(Attempts(), (std::array<int, 7>{0, 1, 21, 1, 1, 1, 1}));
  EXPECT_EQ(levelAfter, kStrategyCount);
}

TEST_F(ExhaustedAllocators, AfterExhaustionLaterCallsWithoutStrategyStillSucceed) {
  Refuse({1, 2, 3, 4, 5, 6});
  EXPECT_THROW(AllocateMemory(kExhaustedSize, kStrategyOfCaller), badmemory_alloc);
  Refuse({});
  for (auto& count : gAttempts) count = 0;
  void* block = nullptr;
  // The level stood past the last strategy after the failure. This call has to begin again at
  // allocator 1 instead of failing for good.
  EXPECT_NO_THROW(block = AllocateMemory(kExhaustedSize, kStrategyOfCaller));
  EXPECT_EQ(AllocatedBlockStrategy(block), kStrategyRuntimeHeap) << "starts over at the first strategy";
  EXPECT_EQ(GetAllocFallbackLevel(), 0);
  FreeMemory(block);
}

TEST_F(ExhaustedAllocators, ASuccessAtAnyStrategyResetsTheFallbackLevel) {
  Refuse({1, 2});
  void* block = AllocateMemory(kExhaustedSize, kStrategyOfCaller);
  EXPECT_EQ(AllocatedBlockStrategy(block), kStrategyPrivateHeap);
  // Allocator 1 is tried once, allocator 2 once plus 20 repeats, and allocator 3 serves the
  // request, so 4 to 6 are not asked.
  EXPECT_EQ(Attempts(), (std::array<int, 7>{0, 1, 21, 1, 0, 0, 0}));
  EXPECT_EQ(GetAllocFallbackLevel(), 0);
  FreeMemory(block);
}

TEST_F(ExhaustedAllocators, CallWithAStrategyFallsForwardOnlyAndLeavesTheLevel) {
  Refuse({6});
  // Virtual memory is strategy 6, the last one, so nothing is left to fall forward to. Allocators
  // 1 to 5 stay at zero attempts although they would have served.
  EXPECT_THROW(AllocateMemory(kExhaustedSize, kStrategyVirtualMemory), badmemory_alloc);
  EXPECT_EQ(Attempts(), (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(GetAllocFallbackLevel(), 0);
}

// The caller frees under the strategy it holds now; the block must still go
// back to the allocator that really served it.
TEST_F(ExhaustedAllocators, FallbackBlockGoesBackToTheAllocatorThatServedIt) {
  struct Case {
    std::initializer_list<int> refused;
    int servedBy;
  };
  // Both requests ask for the process heap, allocator 2. With only 2 refused the next one, 3,
  // serves; with 2 to 5 refused it is 6.
  const Case cases[] = {{{2}, kStrategyPrivateHeap}, {{2, 3, 4, 5}, kStrategyVirtualMemory}};
  for (const Case& c : cases) {
    Refuse(c.refused);
    const uint64_t privateBefore = PrivateHeapBytes();
    const uint64_t virtualBefore = VirtualMemoryBytes();
    auto* block = static_cast<unsigned char*>(AllocateMemory(kExhaustedSize, kStrategyProcessHeap));
    ASSERT_EQ(AllocatedBlockStrategy(block), c.servedBy);
    std::memset(block, 0x5A, kExhaustedSize);
    EXPECT_TRUE(PrivateHeapBytes() > privateBefore || VirtualMemoryBytes() > virtualBefore);
    // Names the strategy that was asked for, not the one that served. If the free followed this
    // argument, the block would go to the wrong allocator and the byte counts below would not
    // return to their starting values.
    FreeMemory(block, kStrategyProcessHeap);
    EXPECT_EQ(PrivateHeapBytes(), privateBefore);
    EXPECT_EQ(VirtualMemoryBytes(), virtualBefore);
  }
}

// The registry is process-wide: this fixture leaves it as it found it.
class PerThreadStrategies : public ::testing::Test {
 protected:
  void SetUp() override { SetAllocMode(AllocRegistry(), kAllocModePerThread); }
  // Returns to the mode that the test without any strategy insists on, then drops what the threads
  // registered.
  void TearDown() override {
    SetAllocMode(AllocRegistry(), kAllocModeNone);
    ClearAllocRegistry(AllocRegistry());
  }
};

TEST_F(PerThreadStrategies, EachThreadAllocatesWithItsOwnStrategy) {
  constexpr int kThreads = 6;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread 0 uses strategy 1 and thread 5 uses strategy 6, so each of the six is in use by one
      // thread at the same time.
      const AllocStrategy mine = 1 + t;
      ScopedAllocStrategy scope(mine);
      std::vector<void*> blocks;
      for (int i = 0; i < 200; ++i) {
        // The sizes run from 16 to 1608 bytes. The strategy is not passed, so it has to be looked
        // up for the calling thread.
        void* block = AllocateMemory(16 + 8 * i, kStrategyOfCaller);
        if (AllocatedBlockStrategy(block) != mine) ++wrong;
        blocks.push_back(block);
      }
      for (void* block : blocks) FreeMemory(block, kStrategyOfCaller);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(PerThreadStrategies, ThreadWithAnEmptyStackStartsAtTheFallbackLevel) {
  const uint32_t self = platform::CurrentThreadId();
  PushAllocStrategy(AllocRegistry(), self, kStrategyVirtualMemory);
  void* block = AllocateMemory(100, kStrategyOfCaller);
  EXPECT_EQ(AllocatedBlockStrategy(block), kStrategyVirtualMemory);
  PopAllocStrategy(AllocRegistry(), self);
  // An empty stack reads as kStrategyOfCaller, which sends the next allocation to the fallback
  // level instead of to the strategy just popped.
  ASSERT_EQ(GetAllocStrategy(AllocRegistry(), self), kStrategyOfCaller);
  void* second = AllocateMemory(100, kStrategyOfCaller);
  EXPECT_EQ(AllocatedBlockStrategy(second), kStrategyRuntimeHeap);
  // The thread no longer has the strategy this block was made with, so the free has to rely on
  // what the block records.
  FreeMemory(block, kStrategyOfCaller);
  FreeMemory(second, kStrategyOfCaller);
}

TEST(IsValidPointer, RejectsNullFillPatternsSmallValuesAndUnreadableAddresses) {
  struct Case {
    uint64_t value;
    bool valid;
  };
  const Case cases[] = {
      {0, false},
      {0xFEEEEEEEFEEEEEEEull, false}, {0xCDCDCDCDCDCDCDCDull, false},
      {0xCCCCCCCCCCCCCCCCull, false}, {0xFDFDFDFDFDFDFDFDull, false},
      {0xABABABABABABABABull, false}, {0xEDEDEDEDEDEDEDEDull, false},
      {0xBFBFBFBFBFBFBFBFull, false}, {0xDDDDDDDDDDDDDDDDull, false},
      {0xFEEEFEEEFEEEFEEEull, false},
      {1, false}, {64, false},
      {65, false},                     // not small, but in the never-mapped first page
      {0xFFFFFFFF00000000ull, false},  // the kernel's half
  };
  // Every case in the table is expected to be rejected. 64 is the last value that counts as small,
  // and 65 has to fail for another reason.
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidPointer(reinterpret_cast<const void*>(c.value)), c.valid) << std::hex << c.value;
  }
  int onStack = 0;
  auto onHeap = std::make_unique<int>(0);
  EXPECT_TRUE(IsValidPointer(&onStack));
  EXPECT_TRUE(IsValidPointer(onHeap.get()));
  // The small-value test looks at the whole 64-bit value, not its lower half.
  EXPECT_TRUE(IsValidPointer(reinterpret_cast<const void*>(0x100000005ull)));
}

TEST(MemoryAvailable, SmallBlocksAlwaysLargeOnesOnlyWithinWhatTheMachineHas) {
  EXPECT_TRUE(MemoryAvailableFor(0));
  EXPECT_TRUE(MemoryAvailableFor(kLargeBlockBytes - 1));
  // Far beyond any machine's memory and any address space.
  EXPECT_FALSE(MemoryAvailableFor(std::numeric_limits<uint64_t>::max() / 2));
  // A test's filter answers the question too (allocator 0).
  SetAllocAttemptFilter([](int allocator, uint64_t size) { return allocator == 0 && size >= 4096; });
  EXPECT_TRUE(MemoryAvailableFor(4095));
  EXPECT_FALSE(MemoryAvailableFor(4096));
  // There is no fixture here to do this, and a filter left in place would refuse allocations in
  // later tests.
  SetAllocAttemptFilter(nullptr);
}

}  // namespace
}  // namespace orbenta
