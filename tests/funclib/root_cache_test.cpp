/*
 * Checks the cache of roots in library_.threads: AddRootCache stores a number, a degree, their
 * root and optionally its digit count, FindRootCache turns a number and a degree into an index or
 * -1, and RootCacheRoot turns an index into a root. Indexes follow the order of adding, so the
 * expected values need each test to start with an empty cache. The last test covers the copying of
 * ExtNumberTriple.
 */
#include "funclib/root_cache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class RootCacheTest : public LibraryTest {};

TEST_F(RootCacheTest, FindsTheFirstEntryOfAnEqualNumberAndDegree) {
  EXPECT_EQ(library_.threads.FindRootCache(Num("8").get(), Num("3").get()), -1);
  EXPECT_EQ(library_.threads.RootCacheRoot(0), nullptr);

  EXPECT_TRUE(library_.threads.AddRootCache(Num("8").get(), Num("3").get(), Num("2").get()));
  EXPECT_TRUE(library_.threads.AddRootCache(Num("100").get(), Num("2").get(), Num("10").get()));
  // The key of the first entry again: the add is accepted, yet a search for 8 and 3 must still
  // answer 0, not 2.
  EXPECT_TRUE(library_.threads.AddRootCache(Num("8").get(), Num("3").get(), Num("2.0").get()));

  struct Case {
    const char* number;
    const char* degree;
    int32_t index;
  };
  // 008.000 finds entry 0 because keys are matched by value, not by how they are written. Number
  // and degree must both match: 8 with degree 2 and 100 with degree 3 give -1.
  const Case cases[] = {
      {"8", "3", 0}, {"008.000", "3", 0}, {"100", "2", 1}, {"8", "2", -1}, {"-8", "3", -1}, {"100", "3", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << ", " << c.degree);
    EXPECT_EQ(library_.threads.FindRootCache(Num(c.number).get(), Num(c.degree).get()), c.index);
  }
  // Equal digits in another base are another number.
  EXPECT_EQ(library_.threads.FindRootCache(Num("8", kDigitCapacity16).get(), Num("3", kDigitCapacity16).get()), -1);
  EXPECT_THROW(library_.threads.FindRootCache(nullptr, Num("3").get()), std::bad_alloc);
  EXPECT_THROW(library_.threads.AddRootCache(Num("8").get(), Num("3").get(), nullptr), std::bad_alloc);
}

TEST_F(RootCacheTest, AnEntryServesOnlyAsksForNoMoreDigitsThanItsRootHas) {
  // Both entries have the key 2 and 10. The first one with enough digits is taken: an ask for 4
  // passes over entry 0 and gets 1, while 7 is more than either has and gets -1.
  library_.threads.AddRootCache(Num("2").get(), Num("10").get(), Num("1.071").get(), 3);
  library_.threads.AddRootCache(Num("2").get(), Num("10").get(), Num("1.071773").get(), 6);
  struct Case {
    int32_t precision;
    int32_t index;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{6, 1}, Case{7, -1}}) {
    SCOPED_TRACE(c.precision);
    EXPECT_EQ(library_.threads.FindRootCache(Num("2").get(), Num("10").get(), c.precision), c.index);
  }
  // An entry added without its digit count serves any ask.
  library_.threads.AddRootCache(Num("3").get(), Num("2").get(), Num("1.7320508").get());
  EXPECT_EQ(library_.threads.FindRootCache(Num("3").get(), Num("2").get(), 1000), 2);
}

TEST_F(RootCacheTest, EntriesAreCopiesThatLaterChangesDoNotReach) {
  auto number = Num("8");
  auto degree = Num("3");
  auto root = Num("2");
  library_.threads.AddRootCache(number.get(), degree.get(), root.get());
  root->Assign(Num("5").get());
  number->Assign(Num("9").get());
  EXPECT_EQ(library_.threads.FindRootCache(Num("8").get(), Num("3").get()), 0);
  std::unique_ptr<ExtNumber> cached = library_.threads.RootCacheRoot(0);
  ASSERT_TRUE(cached);
  EXPECT_EQ(Layout(*cached), "2");
  cached->Assign(Num("7").get());  // the reader's copy is its own
  EXPECT_EQ(Layout(*library_.threads.RootCacheRoot(0)), "2");
}

TEST_F(RootCacheTest, ThreadsAddAndFindAtTheSameTime) {
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // No number comes up twice: thread 2 adds 2000 to 2049. A find can therefore only hit the
        // entry its own thread has just added.
        const std::string n = std::to_string(t * 1000 + i);
        library_.threads.AddRootCache(Num(n).get(), Num("2").get(), Num(n).get());
        EXPECT_GE(library_.threads.FindRootCache(Num(n).get(), Num("2").get()), 0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    const std::string n = std::to_string(t * 1000 + kEach - 1);
    const int32_t index = library_.threads.FindRootCache(Num(n).get(), Num("2").get());
    ASSERT_GE(index, 0);
    // Each root was stored equal to its number, so its text shows whether the index leads to the
    // right entry, such as 3049 for the last thread.
    EXPECT_EQ(Layout(*library_.threads.RootCacheRoot(index)), n);
  }
}

TEST(ExtNumberTripleAssign, CopiesEveryMemberAndMirrorsMissingOnes) {
  ExtNumberTriple source;
  source.root = Num("2");
  source.number = Num("8");
  ExtNumberTriple target;
  // The source has no degree, so Assign has to clear this one rather than leave it standing.
  target.degree = Num("5");
  target.Assign(source);
  ASSERT_TRUE(target.root && target.number);
  EXPECT_EQ(Layout(*target.root), "2");
  EXPECT_EQ(Layout(*target.number), "8");
  EXPECT_FALSE(target.degree);
  source.root->Assign(Num("3").get());
  EXPECT_EQ(Layout(*target.root), "2");
  ExtNumberTriple copy(target);
  EXPECT_EQ(Layout(*copy.number), "8");
}

}  // namespace
}  // namespace orbenta::test
