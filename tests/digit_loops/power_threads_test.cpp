// The integer power on the calculation workers: both ways of sharing it out
// give exactly the power computed on one thread.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/power_test_support.h"
#include "funclib/worker_pool.h"
#include "funclib/worker_threads.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

class PowerOnWorkers : public ArithmeticTest {
 protected:
  PowerOnWorkers() {
    App().options.UsingThreads = 1;
    App().options.IsStepThreads = 1;
  }

  // The workers' methods are watched: the powers go to them on the digit
  // loops (on the kernels an exact power never does).
  funclib_detail::ScopedOnKernels digitLoops_{false};

  // The power on one thread, by repeated multiplication.
  std::string Sequential(const char* base, const char* exponent) {
    App().options.IsStepThreads = 0;
    const std::string power = Layout(library_.Exponent(Num(base).get(), Num(exponent).get()));
    App().options.IsStepThreads = 1;
    return power;
  }

  PowerOptions options_;

  ScopedWorkers workers_{library_, 8};
};

TEST_F(PowerOnWorkers, EveryWayOfSharingGivesTheSequentialPower) {
  struct Case {
    const char* base;
    const char* exponent;
  };
  const Case cases[] = {{"3", "1000"}, {"1.5", "300"}, {"-7", "211"}, {"2", "10"}, {"9", "3"}};
  for (const Case& c : cases) {
    const std::string expected = Sequential(c.base, c.exponent);
    for (int32_t method : {0, 1}) {
      for (int32_t threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent + " by method " + std::to_string(method) + " on " +
                     std::to_string(threads) + " threads");
        App().options.ExponentThreadMethodType = method;
        App().options.StepThreads = threads;
        EXPECT_EQ(Layout(library_.Exponent(Num(c.base).get(), Num(c.exponent).get())), expected);
        EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
      }
    }
  }
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(PowerOnWorkers, TicketsNeverMakeAnExtraProduct) {
  // Eight workers racing for the last tickets, many times over: one product
  // too many would show in the power.
  App().options.ExponentThreadMethodType = 0;
  App().options.StepThreads = 8;
  const std::string expected = Sequential("3", "97");
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Layout(library_.Exponent(Num("3").get(), Num("97").get())), expected);
  }
}

TEST_F(PowerOnWorkers, TooFewIdleWorkersLeaveThePowerToTheCaller) {
  // More threads asked than the pool has: the power is computed here.
  App().options.ExponentThreadMethodType = 0;
  App().options.StepThreads = 9;
  EXPECT_EQ(Layout(library_.Exponent(Num("3").get(), Num("40").get())), Sequential("3", "40"));
}

// With its products on the kernels, a cut power below the workers' least
// exponent stays on the calling thread: the workers would only slow it down.
TEST_F(PowerOnWorkers, ShortCutPowersStayOnTheCallingThreadOnTheKernels) {
  const funclib_detail::ScopedOnKernels kernels(true);
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 20;
  App().options.DelMoreStep = 20;
  WorkerPool& pool = library_.threads.Workers()->Pool();
  for (int32_t method : {0, 1}) {
    App().options.ExponentThreadMethodType = method;
    const std::string expected = Sequential("1.5", "300");
    // Job ids come from one sequence: a posted power would take one.
    const int32_t before = pool.NewJobId();
    EXPECT_EQ(Layout(library_.Exponent(Num("1.5").get(), Num("300").get())), expected);
    EXPECT_EQ(pool.NewJobId(), before + 1);
    EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
  }
}

TEST_F(PowerOnWorkers, AStopEndsThePowerWithoutValue) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  App().options.ExponentThreadMethodType = 1;
  App().options.StepThreads = 4;
  SpyLibrary spy;
  ScopedLibrary published(spy);
  WorkerThreadOptions threads;
  threads.usingThreads = true;
  threads.allThreadsCount = 4;
  threads.monitorPeriod = 20ms;
  spy.threads.StartThreads(threads);
  App().options.UsingThreads = 1;
  App().options.IsStepThreads = 1;
  App().options.StepThreads = 4;
  std::atomic<int> products{0};
  spy.beforeMultiplication = [&] {
    if (products.fetch_add(1) == 50) script_.stop = 1;
  };
  EXPECT_EQ(spy.Exponent(Num("3").get(), Num("2000").get()), nullptr);
  EXPECT_TRUE(spy.threads.WaitForIdleWorkers(kPatience));
  spy.threads.StopThreads();
}

}  // namespace
}  // namespace orbenta::test
