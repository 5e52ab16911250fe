#include "script/expr/syntax/element_codes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orbenta {
namespace {

// ElementCodes behaves as a vector of int32 whether its codes stand in place
// (up to two) or on the heap.
TEST(ElementCodes, BehavesAsAVectorInPlaceAndOnTheHeap) {
  for (const std::vector<int32_t>& codes :
       {std::vector<int32_t>{}, {10}, {12, 11}, {12, 11, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
    ElementCodes built;
    for (const int32_t code : codes) built.push_back(code);
    EXPECT_EQ(built, codes);
    EXPECT_EQ(built.size(), codes.size());
    EXPECT_EQ(built.empty(), codes.empty());
    if (!codes.empty()) {
      EXPECT_EQ(built.front(), codes.front());
      EXPECT_EQ(built.back(), codes.back());
    }
    const ElementCodes copy(built);
    EXPECT_EQ(copy, codes);
    ElementCodes assigned{99};
    assigned = built;
    EXPECT_EQ(assigned, codes);
    ElementCodes moved(std::move(built));
    EXPECT_EQ(moved, codes);
    EXPECT_TRUE(built.empty());  // NOLINT(bugprone-use-after-move): a moved-from list is empty
    ElementCodes movedInto{1, 2, 3};
    movedInto = std::move(moved);
    EXPECT_EQ(movedInto, codes);
  }
}

TEST(ElementCodes, ResizeKeepsTheFirstCodesAndAddsZeros) {
  ElementCodes codes{12, 11, 8};
  codes.resize(1);
  EXPECT_EQ(codes, (std::vector<int32_t>{12}));
  codes.resize(4);
  EXPECT_EQ(codes, (std::vector<int32_t>{12, 0, 0, 0}));
  codes = {5};
  EXPECT_EQ(codes, (std::vector<int32_t>{5}));
  codes.clear();
  EXPECT_TRUE(codes.empty());
}

}  // namespace
}  // namespace orbenta
