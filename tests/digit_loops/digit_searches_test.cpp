// The digit searches of roots and logarithms: the order in which a digit's
// candidates are tried in every base, a worker's range, and the bracket
// search on the workers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "digit_loops/logarithm_digits.h"
#include "digit_loops/root_digits.h"
#include "funclib/funclib_test_support.h"
#include "funclib/worker_pool.h"
#include "funclib/worker_threads.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// ---- The root's candidate order ---------------------------------------------------------------

TEST(RootDigitSearch, EveryDigitOfEveryBaseIsFoundWithinItsPasses) {
  struct Base {
    int64_t base;
    int32_t passes;
  };
  for (const Base& b : {Base{10, 5}, Base{16, 7}, Base{256, 15}, Base{65536, 31}}) {
    for (int64_t digit = 0; digit < b.base; ++digit) {
      for (bool exact : {false, true}) {
        DigitCandidateSearch search(b.base);
        int32_t passes = 0;
        while (!search.Finished() && passes <= b.passes) {
          const int64_t c = search.Candidate();
          ASSERT_GE(c, 0) << "base " << b.base << ", digit " << digit;
          ASSERT_LT(c, b.base) << "base " << b.base << ", digit " << digit;
          search.Take(Against(c, digit, exact));
          ++passes;
        }
        ASSERT_TRUE(search.Finished()) << "base " << b.base << ", digit " << digit;
        ASSERT_LE(search.Passes(), b.passes) << "base " << b.base << ", digit " << digit;
        ASSERT_EQ(search.Digit(), digit) << "base " << b.base << ", exact " << exact;
      }
    }
  }
}

TEST(RootDigitSearch, CandidatesComeInTheDocumentedOrder) {
  struct Case {
    int64_t base;
    int64_t digit;
    bool exact;
    std::vector<int64_t> candidates;
  };
  const Case cases[] = {
      {10, 3, false, {5, 1, 3, 4}},
      {10, 0, false, {5, 1, 0, 1}},
      {10, 9, false, {5, 9, 9, 9}},
      {10, 5, true, {5}},
      {16, 7, false, {8, 1, 4, 5, 6, 7, 8}},
      // Digit 0 in base 256: the step is halved until the candidate stays at
      // or above 0 (the plain rule went from 1 to -30).
      {256, 0, false, {128, 1, 0, 1}},
      {65536, 0, false, {32768, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("base " + std::to_string(c.base) + ", digit " + std::to_string(c.digit));
    EXPECT_EQ(CandidatesTried(DigitCandidateSearch(c.base), c.digit, c.exact), c.candidates);
  }
}

TEST(RootDigitSearch, AWorkerSearchesOnlyItsRange) {
  // Range 5 .. 9 starts at 5 with step 4.
  DigitCandidateSearch below(10, 5, 9);
  EXPECT_EQ(CandidatesTried(below, 2, false), (std::vector<int64_t>{5}));
  below.Take(kExtLess);
  EXPECT_TRUE(below.Finished());
  EXPECT_EQ(below.LargestNotAbove(), std::nullopt);

  DigitCandidateSearch inside(10, 5, 9);
  while (!inside.Finished()) inside.Take(Against(inside.Candidate(), 7, false));
  EXPECT_EQ(inside.LargestNotAbove(), 7);

  // A digit above the range: the range's last candidate is the largest below.
  DigitCandidateSearch above(10, 0, 4);
  EXPECT_EQ(CandidatesTried(above, 9, false), (std::vector<int64_t>{0, 4}));
  while (!above.Finished()) above.Take(Against(above.Candidate(), 9, false));
  EXPECT_EQ(above.LargestNotAbove(), 4);
}

// ---- The logarithm's candidate order ---------------------------------------------------------------

TEST(LogDigitSearch, DecimalDigitsAreTriedInTheDocumentedOrder) {
  const std::vector<std::vector<int64_t>> orders = {
      {5, 1, 0},       {5, 1, 3, 2, 1}, {5, 1, 3, 2}, {5, 1, 3, 4},    {5, 1, 3, 4, 5},
      {5, 9, 7, 6, 5}, {5, 9, 7, 6},    {5, 9, 7, 8}, {5, 9, 7, 8, 9}, {5, 9, 9},
  };
  for (int64_t digit = 0; digit < 10; ++digit) {
    LogDigitSearch search(10);
    EXPECT_EQ(CandidatesTried(search, digit, false), orders[digit]) << "digit " << digit;
    while (!search.Finished()) search.Take(Against(search.Candidate(), digit, false));
    EXPECT_EQ(search.Digit(), digit);
  }
  // An exact power ends the search at once.
  EXPECT_EQ(CandidatesTried(LogDigitSearch(10), 5, true), (std::vector<int64_t>{5}));
}

TEST(LogDigitSearch, EveryDigitOfEveryBaseIsFoundWithoutANegativeCandidate) {
  struct Base {
    int64_t base;
    int32_t passes;
  };
  for (const Base& b : {Base{10, 5}, Base{16, 7}, Base{256, 15}, Base{65536, 31}}) {
    for (int64_t digit = 0; digit < b.base; ++digit) {
      for (bool exact : {false, true}) {
        LogDigitSearch search(b.base);
        while (!search.Finished() && search.Passes() <= b.passes) {
          const int64_t c = search.Candidate();
          ASSERT_GE(c, 0) << "base " << b.base << ", digit " << digit;
          ASSERT_LT(c, b.base) << "base " << b.base << ", digit " << digit;
          search.Take(Against(c, digit, exact));
        }
        ASSERT_TRUE(search.Finished()) << "base " << b.base << ", digit " << digit;
        ASSERT_LE(search.Passes(), b.passes) << "base " << b.base << ", digit " << digit;
        ASSERT_EQ(search.Digit(), digit) << "base " << b.base << ", exact " << exact;
      }
    }
  }
}

TEST(LogDigitSearch, BlocksTogetherFindTheLargestCandidateNotAbove) {
  // The candidates of a base split into W blocks; each block is searched on
  // its own, and the largest candidate any block saw not above the number is
  // the digit.
  for (int64_t base : {10, 16, 256}) {
    for (int64_t workers : {2, 3, 4, 7, 16}) {
      if (workers > base) continue;
      for (int64_t digit = 0; digit < base; ++digit) {
        int64_t best = -1;
        int64_t first = 0;
        for (int64_t i = 0; i < workers; ++i) {
          const int64_t size = base / workers + (i < base % workers ? 1 : 0);
          LogDigitSearch search(base, first, first + size - 1);
          for (int guard = 0; !search.Finished() && guard < 64; ++guard) {
            const int64_t c = search.Candidate();
            ASSERT_GE(c, first);
            ASSERT_LE(c, first + size - 1);
            if (Against(c, digit, false) != kExtLess) best = std::max(best, c);
            search.Take(Against(c, digit, false));
          }
          ASSERT_TRUE(search.Finished());
          first += size;
        }
        EXPECT_EQ(best, digit) << "base " << base << ", " << workers << " blocks";
      }
    }
  }
}

// ---- The bracket search on workers ---------------------------------------------------------------

class BracketSearchOnWorkers : public ArithmeticTest {
 protected:
  BracketSearchOnWorkers() { App().options.UsingThreads = 1; }

  ScopedWorkers workers_{library_, 8};
};

TEST_F(BracketSearchOnWorkers, NarrowsEveryPass) {
  // Each candidate's "power" is the candidate itself (exponent 1).
  struct Case {
    int workers;
    const char* number;
    std::vector<int64_t> candidates;
    int64_t answer;
  };
  const Case cases[] = {
      // Three workers: 0, 4, 8; between 4 and 8 a pass on 4 .. 8, then 4 .. 6.
      {3, "5.5", {0, 4, 8, 4, 6, 8, 4, 5, 6}, 5},
      // Two workers on 0 .. 2 would try 0 and 2 for ever; the pass covers 0 .. 1.
      {2, "1.5", {0, 5, 0, 3, 0, 2, 0, 1}, 1},
      {2, "9.5", {0, 5, 5, 8, 8, 9}, 9},
      {3, "4", {0, 4, 8}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " on " + std::to_string(c.workers) + " workers");
    WorkerBatch batch(library_.threads.Workers(), c.workers, c.workers);
    ASSERT_EQ(batch.size(), c.workers);
    std::vector<int64_t> tried;
    const std::unique_ptr<ExtNumber> number = Num(c.number);
    BracketSearch search;
    search.hi = 9;
    search.lastCandidate = 9;
    search.number = number.get();
    search.operands = [&](int64_t candidate) {
      tried.push_back(candidate);
      return std::make_pair(ops().FromInt(static_cast<int32_t>(candidate), kDigitCapacity10), Num("1"));
    };
    EXPECT_EQ(RunBracketSearch(library_, batch, search), c.answer);
    EXPECT_EQ(tried, c.candidates);
  }
}

}  // namespace
}  // namespace orbenta::test
