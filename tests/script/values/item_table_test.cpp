/*
 * Checks a table that owns its items by index: Reset fills or replaces an entry, Take hands the
 * item to the caller and leaves null, and shrinking drops what lies beyond the new size.
 */
#include "script/values/item_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/values/variable_item.h"

namespace orbenta::test {
namespace {

std::unique_ptr<VariableItem> Named(const std::string& name) {
  auto item = std::make_unique<VariableItem>();
  item->name = name;
  return item;
}

std::string NameAt(const ItemTable& table, std::size_t i) {
  return table[i] == nullptr ? "<none>" : table[i]->name.value_or("");
}

TEST(ItemTable, EntriesHoldTheirItemsUntilReplacedTakenOrCutOff) {
  ItemTable table(4);
  EXPECT_EQ(table.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(table[i], nullptr);
  table.Reset(0, Named("a"));
  table.Reset(3, Named("d"));
  table.Reset(0, Named("b"));
  EXPECT_EQ(NameAt(table, 0), "b");
  const std::unique_ptr<VariableItem> taken = table.Take(3);
  EXPECT_EQ(taken->name.value_or(""), "d");
  EXPECT_EQ(table[3], nullptr);
  table.Reset(2, Named("c"));
  // Cut to one entry and grown again: the entries beyond it are absent.
  table.resize(1);
  EXPECT_EQ(table.size(), 1u);
  // Entry 2 held "c" before the cut, so finding null there after growing shows that shrinking
  // really discarded it.
  table.resize(100000);
  EXPECT_EQ(NameAt(table, 0), "b");
  EXPECT_EQ(table[2], nullptr);
  EXPECT_EQ(table[99999], nullptr);
  table.reserve(200000);
  EXPECT_GE(table.capacity(), 200000u);
  EXPECT_EQ(table.size(), 100000u);
  ItemTable moved = std::move(table);
  EXPECT_EQ(NameAt(moved, 0), "b");
  EXPECT_EQ(table.size(), 0u);
  moved.clear();
  EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
}  // namespace orbenta::test
