/*
 * Checks how a buffer grows when allocators refuse: ReallocWithFallback stays with the buffer's
 * present allocator if it can, and otherwise moves the buffer on along a chain. The refusing
 * filter acts on a single size, so buffers are first made at a small size and then grown to the
 * refused one. The allocator recorded in each block shows where it ended up, and fill bytes show
 * that its contents came along.
 */
#include "runtime/memory_realloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "runtime/memory_manager.h"

namespace orbenta {
namespace {

// Only growth to these sizes meets the refusing allocators.
constexpr uint64_t kRefusedSize = 333'333;
std::atomic<unsigned> gRefused{0};  // bit n refuses allocator n

bool RefuseChosen(int allocator, uint64_t size) {
  return size == kRefusedSize && ((gRefused.load() >> allocator) & 1u);
}

class GrowingBuffers : public ::testing::Test {
 protected:
  void SetUp() override { SetAllocAttemptFilter(&RefuseChosen); }
  void TearDown() override {
    SetAllocAttemptFilter(nullptr);
    gRefused = 0;
  }
  static void Refuse(std::initializer_list<int> allocators) {
    unsigned bits = 0;
    for (int allocator : allocators) bits |= 1u << allocator;
    gRefused = bits;
  }
  // A null buffer makes ReallocWithFallback allocate. The sizes passed here differ from
  // kRefusedSize, so this works even after Refuse.
  static char* Filled(uint64_t size, char value) {
    auto* buffer = static_cast<char*>(ReallocWithFallback(nullptr, size));
    std::memset(buffer, value, size);
    return buffer;
  }
  // The range excludes its end, so Holds(buffer, 0, 100, 'a') looks at bytes 0 to 99.
  static bool Holds(const char* buffer, uint64_t from, uint64_t to, char value) {
    for (uint64_t i = from; i < to; ++i) {
      if (buffer[i] != value) return false;
    }
    return true;
  }
};

TEST_F(GrowingBuffers, BufferTheRuntimeHeapCanHoldStaysThere) {
  char* buffer = Filled(100, 'a');
  EXPECT_EQ(AllocatedBlockStrategy(buffer), kStrategyRuntimeHeap);
  buffer = static_cast<char*>(ReallocWithFallback(buffer, 100'000));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(AllocatedBlockStrategy(buffer), kStrategyRuntimeHeap);
  EXPECT_TRUE(Holds(buffer, 0, 100, 'a'));
  // The same call also shrinks; only the 10 bytes that remain can be relied on.
  buffer = static_cast<char*>(ReallocWithFallback(buffer, 10));
  EXPECT_TRUE(Holds(buffer, 0, 10, 'a'));
  FreeMemory(buffer);
}

TEST_F(GrowingBuffers, RefusedGrowthMovesTheBufferOnKeepingItsContentsAndZeroingTheRest) {
  Refuse({1});
  char* buffer = Filled(1000, 'b');
  buffer = static_cast<char*>(ReallocWithFallback(buffer, kRefusedSize));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(AllocatedBlockStrategy(buffer), kStrategyProcessHeap);
  EXPECT_TRUE(Holds(buffer, 0, 1000, 'b'));
  // Bytes 1000 to 333,332 are new and have to read as zero, since the move went to another
  // allocator.
  EXPECT_TRUE(Holds(buffer, 1000, kRefusedSize, 0));
  FreeMemory(buffer);
}

TEST_F(GrowingBuffers, EachBufferKeepsItsOwnPlaceInTheChain) {
  Refuse({1, 2});
  char* moved = Filled(500, 'm');
  moved = static_cast<char*>(ReallocWithFallback(moved, kRefusedSize));
  ASSERT_NE(moved, nullptr);
  // With 1 and 2 refusing, the next link for growing buffers is allocator 7 and not 3.
  EXPECT_EQ(AllocatedBlockStrategy(moved), 7) << "the growth heap";
  const uint64_t growthHeld = GrowthHeapBytes();
  EXPECT_GE(growthHeld, kRefusedSize);

  // Another buffer still starts at the run-time heap and grows there.
  char* other = Filled(200, 'o');
  other = static_cast<char*>(ReallocWithFallback(other, 4000));
  EXPECT_EQ(AllocatedBlockStrategy(other), kStrategyRuntimeHeap);
  EXPECT_TRUE(Holds(other, 0, 200, 'o'));

  // The moved one grows on where it is, never back down the chain.
  Refuse({});
  // Allocators 1 and 2 would serve again by now, yet the buffer has to stay at 7: its place is
  // taken from the block, not from a shared level.
  moved = static_cast<char*>(ReallocWithFallback(moved, 2 * kRefusedSize));
  EXPECT_EQ(AllocatedBlockStrategy(moved), 7);
  EXPECT_TRUE(Holds(moved, 0, 500, 'm'));
  FreeMemory(moved);
  FreeMemory(other);
  // growthHeld included the block at its first size, counted as 333,333 + 16 bytes. After the
  // larger block is freed, the total has to be back to what it was before the move.
  EXPECT_EQ(GrowthHeapBytes(), growthHeld - kRefusedSize - 16);
}

TEST_F(GrowingBuffers, WhenEveryAllocatorRefusesTheAnswerIsNullAndTheBufferIsKept) {
  Refuse({1, 2, 3, 4, 5, 6, 7});
  char* buffer = Filled(300, 'k');
  // As with realloc, null leaves the old buffer alive and owned by the caller, so the result must
  // not overwrite the only pointer to it.
  EXPECT_EQ(ReallocWithFallback(buffer, kRefusedSize), nullptr);
  EXPECT_EQ(AllocatedBlockStrategy(buffer), kStrategyRuntimeHeap);
  EXPECT_TRUE(Holds(buffer, 0, 300, 'k'));
  EXPECT_EQ(ReallocWithFallback(nullptr, kRefusedSize), nullptr);
  FreeMemory(buffer);
}

TEST_F(GrowingBuffers, LastLinkIsVirtualMemory) {
  // Allocator 3 is left out of the refused ones, and the buffer still ends at virtual memory, so
  // this chain passes 3 by.
  Refuse({1, 2, 4, 5, 7});
  char* buffer = Filled(64, 'v');
  buffer = static_cast<char*>(ReallocWithFallback(buffer, kRefusedSize));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(AllocatedBlockStrategy(buffer), kStrategyVirtualMemory);
  EXPECT_TRUE(Holds(buffer, 0, 64, 'v'));
  EXPECT_TRUE(Holds(buffer, 64, kRefusedSize, 0));
  FreeMemory(buffer);
}

}  // namespace
}  // namespace orbenta
