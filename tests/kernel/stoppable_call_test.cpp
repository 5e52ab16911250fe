// A caller that stops waiting for a kernel call: it returns at once, the
// helper learns it was abandoned, and nothing is lost or leaked either way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "kernel/real_functions.h"
#include "kernel/real_text.h"
#include "kernel/stoppable_call.h"
#include "kernel/thresholds.h"

namespace orbenta::kernel {
namespace {

// Holds the helper's work until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

constexpr std::chrono::seconds kGenerous{60};

TEST(StoppableCall, GivesTheResultOfTheWork) {
  const std::optional<int> result =
      RunStoppable<int>([](const AbandonFlag&) { return 42; }, [] { return false; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 42);
}

TEST(StoppableCall, PassesTheWorksExceptionToTheCaller) {
  EXPECT_THROW(RunStoppable<int>([](const AbandonFlag&) -> int { throw std::length_error("too long"); },
                                 [] { return false; }),
               std::length_error);
}

// The work cannot end before the caller has returned: the caller did not wait
// for it, and the helper then sees itself abandoned.
TEST(StoppableCall, AStopReturnsWithoutWaitingForTheWork) {
  auto gate = std::make_shared<Gate>();
  auto sawAbandon = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int> looks{0};
  const std::optional<int> result = RunStoppable<int>(
      [gate, sawAbandon](const AbandonFlag& abandon) {
        gate->Wait();
        sawAbandon->store(abandon.IsSet());
        return 1;
      },
      [&looks] { return ++looks >= 3; });
  EXPECT_FALSE(result.has_value());
  gate->Open();
  ASSERT_TRUE(WaitForHelperCalls(kGenerous));
  EXPECT_TRUE(sawAbandon->load());
}

// While as many abandoned calls as the cap still compute, a new call waits
// for the oldest: its work does not start, and it answers its stop meanwhile.
TEST(StoppableCall, AbandonedCallsPastTheCapHoldBackTheNextCall) {
  std::vector<std::shared_ptr<Gate>> gates;
  for (std::size_t i = 0; i < kMaxAbandonedHelperCalls; ++i) {
    auto gate = std::make_shared<Gate>();
    gates.push_back(gate);
    int looks = 0;
    EXPECT_FALSE(RunStoppable<int>(
                     [gate](const AbandonFlag&) {
                       gate->Wait();
                       return 1;
                     },
                     [&looks] { return ++looks >= 2; })
                     .has_value());
  }
  ASSERT_EQ(AbandonedHelperCalls(), kMaxAbandonedHelperCalls);

  auto started = std::make_shared<std::atomic<bool>>(false);
  int looks = 0;
  EXPECT_FALSE(RunStoppable<int>(
                   [started](const AbandonFlag&) {
                     started->store(true);
                     return 2;
                   },
                   [&looks] { return ++looks >= 5; })
                   .has_value());
  EXPECT_EQ(looks, 5);
  EXPECT_FALSE(started->load());
  EXPECT_EQ(RunningHelperCalls(), kMaxAbandonedHelperCalls);

  // Once the oldest has ended, a call runs again.
  gates.front()->Open();
  const std::optional<int> result = RunStoppable<int>([](const AbandonFlag&) { return 3; }, [] { return false; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 3);
  for (const std::shared_ptr<Gate>& gate : gates) gate->Open();
  ASSERT_TRUE(WaitForHelperCalls(kGenerous));
  EXPECT_EQ(AbandonedHelperCalls(), 0u);
}

TEST(StoppableCall, AStopAskedBeforeTheCallRunsNothing) {
  bool ran = false;
  EXPECT_FALSE(RunStoppable<int>([&ran](const AbandonFlag&) { ran = true; return 1; }, [] { return true; }));
  EXPECT_FALSE(ran);
}

// A long logarithm on a helper: abandoned, it gives up at its next step.
TEST(StoppableCall, ALongEvaluationIsAbandonedOnStop) {
  RealRequest ln;
  ln.kind = RealKind::kLn;
  ln.x = test::ScaledFromText("2", 10);
  ln.fractionDigits = 200000;
  ASSERT_GE(WorkBits(ln), kHelperCallMinBits);
  int looks = 0;
  EXPECT_FALSE(EvaluateStoppable(ln, [&looks] { return ++looks > 1; }).has_value());
  EXPECT_TRUE(WaitForHelperCalls(kGenerous));
  EXPECT_EQ(RunningHelperCalls(), 0u);
}

TEST(StoppableCall, ShortEvaluationsRunOnTheCaller) {
  RealRequest root;
  root.kind = RealKind::kRoot;
  root.x = test::ScaledFromText("2", 10);
  root.fractionDigits = 30;
  ASSERT_LT(WorkBits(root), kHelperCallMinBits);
  const std::optional<Cut> cut = EvaluateStoppable(root, [] { return false; });
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(test::CutText(*cut, 10, 30), "1.414213562373095048801688724209");
  EXPECT_FALSE(EvaluateStoppable(root, [] { return true; }).has_value());
}

TEST(StoppableCall, LongEvaluationsOnAHelperGiveTheSameDigits) {
  RealRequest root;
  root.kind = RealKind::kRoot;
  root.x = test::ScaledFromText("2", 10);
  root.fractionDigits = 20000;
  ASSERT_GE(WorkBits(root), kHelperCallMinBits);
  const std::optional<Cut> cut = EvaluateStoppable(root, [] { return false; });
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->digits, Evaluate(root).digits);
}

}  // namespace
}  // namespace orbenta::kernel
