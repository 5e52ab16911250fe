/*
 * Checks the table of selectable memory sizes, the call counter that triggers periodic
 * housekeeping, and the fixed answer of TrimWorkingSet.
 */
#include "runtime/memory_sizes.h"

#include <gtest/gtest.h>

namespace orbenta {
namespace {

TEST(MemorySizeByIndex, GivesEachOfTheThirtyFiveSizes) {
  // The sizes as the settings document them, in bytes.
  const uint64_t expected[] = {
      524288,      1048576,     2097152,     4194304,     8388608,     16777216,
      33554432,    50331648,    67108864,    96468992,    134217728,   201326592,
      268435456,   402653184,   536870912,   805306368,   1073741824,  1610612736,
      2147483648,  3221225472,  4294967296,  6442450944,  8589934592,  10737418240,
      12884901888, 15032385536, 17179869184, 21474836480, 25769803776, 30064771072,
      34359738368, 42949672960, 51539607552, 60129542144, 68719476736,
  };
  // Ties the expected list to the table's length, so adding or removing a size stops the build
  // until this list follows.
  static_assert(sizeof expected / sizeof expected[0] == kMemorySizeCount);
  for (uint32_t index = 0; index < kMemorySizeCount; ++index) {
    EXPECT_EQ(MemorySizeByIndex(index), expected[index]) << index;
  }
}

TEST(MemorySizeByIndex, IndexesOutsideTheTableGiveZero) {
  EXPECT_EQ(MemorySizeByIndex(35), 0u);
  // The cast turns -1 into 4294967295, so one upper bound check covers negative indexes too.
  EXPECT_EQ(MemorySizeByIndex(static_cast<uint32_t>(-1)), 0u);
  EXPECT_EQ(MemorySizeByIndex(1000000), 0u);
}

TEST(MemoryHousekeeping, RunsOnEvery1821stCallAndOtherwiseCounts) {
  // Starts from the present count, because earlier calls in the same process may have advanced it.
  // From 0 this makes 1820 calls.
  for (uint32_t count = MemoryHousekeepingCount(); count < kHousekeepingPeriod - 1; ++count) {
    MemoryHousekeeping();
  }
  EXPECT_EQ(MemoryHousekeepingCount(), 1820u);
  // This is call number 1821, the one that brings the counter back to 0.
  MemoryHousekeeping();
  EXPECT_EQ(MemoryHousekeepingCount(), 0u);
  MemoryHousekeeping();
  EXPECT_EQ(MemoryHousekeepingCount(), 1u);
}

// The answer is false for either argument, so callers must not take it as a sign that something
// went wrong.
TEST(TrimWorkingSet, SaysTheWorkingSetCannotBeFixedOnThisSystem) {
  EXPECT_FALSE(TrimWorkingSet(true));
  EXPECT_FALSE(TrimWorkingSet(false));
}

}  // namespace
}  // namespace orbenta
