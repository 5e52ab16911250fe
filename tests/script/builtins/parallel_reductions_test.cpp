// Sums and products of lists and arrays on the calculation workers: the same
// totals as the loop on the calling thread, for any number of workers.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/thread_test_support.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "script/builtins/aggregates.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// Parsing from text lets the tests use numbers too long for any built-in integer type. The caller
// owns the result.
std::unique_ptr<XNumber> NumberOf(const std::string& text) {
  auto number = std::make_unique<XNumber>();
  XNumber::AssignNumber(number.get(), text.c_str(), kArgText, false);
  return number;
}

// A missing total becomes "null", so it shows up as a readable mismatch instead of a null
// dereference.
std::string TextOf(const std::unique_ptr<XNumber>& number) {
  std::string text = "null";
  if (number) number->GetValue(text);
  return text;
}

// Four worker threads run for the lifetime of each test. UseWorkers changes only the options the
// reductions go by, so the pool keeps its four threads even when a test asks for one worker or
// none.
class ReductionsOnWorkers : public ArithmeticTest {
 protected:
  ReductionsOnWorkers() {
    WorkerThreadOptions threads;
    threads.usingThreads = true;
    threads.allThreadsCount = 4;
    threads.monitorPeriod = 20ms;
    library_.threads.StartThreads(threads);
  }
  ~ReductionsOnWorkers() override { library_.threads.StopThreads(); }

  // Zero switches both thread options off, which gives the calculation on the calling thread that
  // the other results are compared with.
  void UseWorkers(int32_t workers) {
    App().options.UsingThreads = workers > 0 ? 1 : 0;
    App().options.IsFuncThreads = workers > 0 ? 1 : 0;
    App().options.FuncThreads = workers;
  }

  // The four totals of the texts: list sum, list product, array sum, array product.
  std::array<std::string, 4> Totals(const std::vector<std::string>& texts) {
    NumberList list;
    VariableArray array;
    // The second argument is the number of dimensions, so this is a plain row with one element for
    // each text.
    EXPECT_TRUE(array.CreateUniform(static_cast<int32_t>(texts.size()), 1));
    for (size_t i = 0; i < texts.size(); ++i) {
      // Every text is parsed twice because the list takes over its number, and the array element
      // needs one of its own.
      list.push_back(NumberOf(texts[i]));
      VariableItem element;
      element.value = std::make_unique<XVariable>();
      element.value->number = NumberOf(texts[i]);
      array.SetElementAt(element, static_cast<int64_t>(i));
    }
    // A braced list is evaluated from left to right, so the four reductions run one after another
    // in this order and index 0 is the sum of the list.
    return {TextOf(SumAll(library_, list)), TextOf(MultiplyAll(library_, list)), TextOf(SumArray(library_, &array)),
            TextOf(MultiplyArray(library_, &array))};
  }
};

TEST_F(ReductionsOnWorkers, EqualTheSequentialTotals) {
  // The fixed seed repeats the same lists on each run, so a failure can be reproduced.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> small(-9, 9);
  std::uniform_int_distribution<int> digits(1, 9);
  std::vector<std::vector<std::string>> lists = {
      {"2", "3", "4"}, {"1", "2", "3"}, {"7"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
      {"123456789012345678901234567890", "-98765432109876543210", "3"},
  };
  // 8 halves evenly down to one, while 9, 17 and 33 are one above a power of two and leave an item
  // without a partner in the first round of pairs.
  for (size_t length : {2u, 5u, 8u, 9u, 17u, 33u}) {
    std::vector<std::string> list;
    for (size_t i = 0; i < length; ++i) {
      // Small integers, some of them long enough to be extreme numbers.
      std::string text = std::to_string(small(random));
      // Every fourth item gets 10 to 18 sevens appended, so long and short numbers meet in the
      // same list.
      if (i % 4 == 3) text += std::string(static_cast<size_t>(digits(random)) + 9, '7');
      list.push_back(text);
    }
    lists.push_back(list);
  }
  for (const std::vector<std::string>& list : lists) {
    UseWorkers(0);
    // The expected totals are taken with the workers off, from the same texts, before any worker
    // count is tried.
    const std::array<std::string, 4> sequential = Totals(list);
    for (int32_t workers : {1, 2, 4}) {
      SCOPED_TRACE(std::to_string(list.size()) + " items on " + std::to_string(workers) + " workers");
      UseWorkers(workers);
      EXPECT_EQ(Totals(list), sequential);
      // Lets the workers become idle again, so the next count does not start with some of them
      // still busy.
      EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
    }
  }
  UseWorkers(4);
  // Fixed answers as well, since the comparison above would also pass if both ways of calculating
  // were wrong alike.
  EXPECT_EQ(Totals({"2", "3", "4"}), (std::array<std::string, 4>{"9", "24", "9", "24"}));
  EXPECT_EQ(Totals({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
            (std::array<std::string, 4>{"55", "3628800", "55", "3628800"}));
}

TEST_F(ReductionsOnWorkers, ArraysPassOverElementsWithoutNumbers) {
  VariableArray array;
  ASSERT_TRUE(array.CreateUniform(3, 2));  // 3 x 3
  // Indexes 0, 2, 4, 6 and 8 get 1, 3, 5, 7 and 9, with the sum 25 and the product 945. Index 1
  // gets a text below, and 3, 5 and 7 stay unset. Counting any of these as 0 would turn the
  // product into 0.
  for (int64_t i = 0; i < 9; i += 2) {
    VariableItem element;
    element.value = std::make_unique<XVariable>();
    element.value->number = NumberOf(std::to_string(i + 1));
    array.SetElementAt(element, i);
  }
  VariableItem text;
  text.value = std::make_unique<XVariable>();
  text.value->kind = kValueText;
  text.value->text = "x";
  array.SetElementAt(text, 1);
  UseWorkers(0);
  const std::string sum = TextOf(SumArray(library_, &array));
  const std::string product = TextOf(MultiplyArray(library_, &array));
  EXPECT_EQ(sum, "25");
  EXPECT_EQ(product, "945");
  UseWorkers(4);
  EXPECT_EQ(TextOf(SumArray(library_, &array)), sum);
  EXPECT_EQ(TextOf(MultiplyArray(library_, &array)), product);
  // With nothing to reduce, the totals are the neutral values: 0 for a sum and 1 for a product.
  VariableArray empty;
  EXPECT_EQ(TextOf(SumArray(library_, &empty)), "0");
  EXPECT_EQ(TextOf(MultiplyArray(library_, &empty)), "1");
  EXPECT_EQ(TextOf(SumAll(library_, NumberList{})), "0");
}

TEST_F(ReductionsOnWorkers, AResultLeftInAWorkerIsNotTaken) {
  UseWorkers(4);
  // Plants a finished-looking total of 1000 in every worker. If a reduction collected a payload
  // its own job had not written, the 1000 would end up in the sum.
  for (const auto& record : library_.threads.Workers()->Pool().workers) {
    auto stale = std::make_unique<ReductionPair>();
    stale->roundTotal = NumberOf("1000");
    record->payload = std::move(stale);
  }
  // Cleared job numbers make it possible to see afterwards which workers were given a job.
  for (const auto& record : library_.threads.Workers()->Pool().workers) record->jobId = 0;
  EXPECT_EQ(Totals({"1", "2", "3"})[0], "6");
  int worked = 0;
  // The count covers all four reductions of Totals, so two of the four workers must have been
  // enough for each of them.
  for (const auto& record : library_.threads.Workers()->Pool().workers) worked += record->jobId != 0;
  EXPECT_EQ(worked, 2) << "two pairs: (1, 2) and (3, 0)";
}

TEST_F(ReductionsOnWorkers, BusyWorkersMeanFewerOrNone) {
  UseWorkers(4);
  const std::vector<std::string> list = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  WorkerPool& pool = library_.threads.Workers()->Pool();
  std::vector<int> taken;
  // Workers are taken step by step and kept: one for 3 idle, two more for 1, and the last for 0.
  // With none idle the totals must still come out right, without waiting for a worker.
  for (int free : {3, 1, 0}) {
    while (static_cast<int>(4 - taken.size()) > free) taken.push_back(pool.FindIdleWorker());
    SCOPED_TRACE(std::to_string(free) + " idle workers");
    std::array<std::string, 4> totals;
    EXPECT_TRUE(FinishesWithin([&] { totals = Totals(list); }));
    EXPECT_EQ(totals, (std::array<std::string, 4>{"45", "362880", "45", "362880"}));
  }
  // Gives back every worker taken above before the fixture stops the threads.
  for (int index : taken) pool.ReleaseWorker(index);
}

TEST_F(ReductionsOnWorkers, AStoppedRunEndsTheRounds) {
  UseWorkers(2);
  // The stop is set before the reduction starts. Only the return in time is checked, because the
  // totals of a stopped run have no defined value here.
  script_.stop = 1;
  std::array<std::string, 4> totals;
  EXPECT_TRUE(FinishesWithin([&] { totals = Totals({"1", "2", "3", "4", "5"}); }));
  script_.stop = 0;
  EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
  // Once the stop is cleared and the workers are idle, the same list must give its full sum, so
  // the stopped run has left nothing behind that spoils the next.
  EXPECT_EQ(Totals({"1", "2", "3", "4", "5"})[0], "15");
}

}  // namespace
}  // namespace orbenta::test
