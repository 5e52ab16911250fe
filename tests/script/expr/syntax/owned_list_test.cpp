#include "script/expr/syntax/owned_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbenta {
namespace {

// A record that counts the live ones, so that a list that loses, copies or
// destroys an entry twice as it grows, moves or empties shows it.
struct Counted {
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() { --live; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  int value;
  static inline int live = 0;
};

std::vector<int> Values(const OwnedList<Counted>& list) {
  std::vector<int> values;
  for (const std::unique_ptr<Counted>& entry : list) values.push_back(entry->value);
  return values;
}

TEST(OwnedList, KeepsEveryEntryInOrderWhileItGrowsMovesAndEmpties) {
  {
    OwnedList<Counted> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i) {
      list.push_back(std::make_unique<Counted>(i));
      expected.push_back(i);
    }
    EXPECT_EQ(Counted::live, 1000);
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(Values(list), expected);
    EXPECT_EQ(list.front()->value, 0);
    EXPECT_EQ(list.back()->value, 999);
    EXPECT_EQ(list[500]->value, 500);
    EXPECT_EQ((*list.rbegin())->value, 999);
    EXPECT_THROW(list.at(1000), std::out_of_range);

    list.shrink_to_fit();
    list.reserve(4000);
    EXPECT_EQ(Values(list), expected);

    OwnedList<Counted> moved(std::move(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Values(moved), expected);
    OwnedList<Counted> other;
    other.push_back(std::make_unique<Counted>(-1));
    other = std::move(moved);
    EXPECT_EQ(Counted::live, 1000) << "the entry the assignment replaced is released";
    EXPECT_EQ(Values(other), expected);

    other.clear();
    EXPECT_EQ(Counted::live, 0);
    other.push_back(std::make_unique<Counted>(7));
    EXPECT_EQ(Values(other), std::vector<int>{7});
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace orbenta
