#include "platform/zeroed_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "platform/memory_status.h"

namespace orbenta::platform {
namespace {

TEST(ZeroedTable, GrowingKeepsTheEntriesAndAddsZeros) {
  // From the heap, across to mapped pages, and grown there; each step is checked against a
  // vector that does the same.
  const std::size_t mapped = ZeroedMemory::kMappedBytes / sizeof(uint64_t);
  ZeroedTable<uint64_t> table;
  std::vector<uint64_t> expected;
  EXPECT_TRUE(table.empty());
  for (const std::size_t count : {std::size_t{1}, std::size_t{100}, mapped - 1, mapped + 1, 3 * mapped, 40 * mapped}) {
    SCOPED_TRACE(count);
    table.Grow(count);
    expected.resize(count);
    ASSERT_EQ(table.size(), count);
    for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(table[i], expected[i]) << i;
    // A few entries set, the last one included.
    for (const std::size_t at : {std::size_t{0}, count / 2, count - 1}) {
      table[at] = expected[at] = count * 1000 + at;
    }
  }
  table.Grow(5);  // a smaller count changes nothing
  EXPECT_EQ(table.size(), 40 * mapped);
  const ZeroedTable<uint64_t> copy(table);
  ASSERT_EQ(copy.size(), table.size());
  for (std::size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i], expected[i]) << i;
}

TEST(ZeroedTable, UntouchedEntriesTakeNoMemory) {
  // 256 MB of entries, two of them written.
  constexpr std::size_t kCount = std::size_t{32} << 20;
  const uint64_t before = ResidentBytes();
  ZeroedTable<uint64_t> table(kCount);
  table[0] = 1;
  table.Grow(2 * kCount);
  table[2 * kCount - 1] = 2;
  EXPECT_LT(ResidentBytes(), before + (uint64_t{16} << 20));
  EXPECT_EQ(table[0], 1u);
  EXPECT_EQ(table[kCount], 0u);
  EXPECT_EQ(table[2 * kCount - 1], 2u);
}

TEST(ZeroedTable, ATableTheSystemCannotGiveIsABadAlloc) {
  // Beyond the address space, from the heap and from mapped pages; beyond the size type.
  for (const std::size_t count : {std::size_t{3}, ZeroedMemory::kMappedBytes}) {
    ZeroedTable<uint64_t> table(count);
    table[2] = 9;
    EXPECT_THROW(table.Grow(std::size_t{1} << 58), std::bad_alloc);
    EXPECT_THROW(table.Grow(std::size_t{1} << 61), std::bad_alloc);
    EXPECT_THROW(table.Grow(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    ASSERT_EQ(table.size(), count);
    EXPECT_EQ(table[2], 9u);
  }
}

}  // namespace
}  // namespace orbenta::platform
