// The operation context: the settings an operation reads once when it starts,
// kept by everything it calls, and raised for one operation's calls only.

#include "extnum/operation_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"

namespace orbenta::test {
namespace {

class OperationContextTest : public ArithmeticTest {};

TEST_F(OperationContextTest, TheOutermostScopeReadsTheSettingsAndInnerScopesKeepThem) {
  EXPECT_EQ(RunningOperationContext(), nullptr);
  App().options.DivExact = 7;
  App().options.QuickDegree = true;
  {
    const OperationScope outer(library_);
    App().options.DivExact = 9;
    App().options.QuickDegree = false;
    const OperationScope inner(library_);
    EXPECT_EQ(&inner.context(), &outer.context());
    EXPECT_EQ(RunningOperationContext(), &outer.context());
    EXPECT_EQ(inner->DivExact, 7);
    EXPECT_TRUE(inner->QuickDegree);
  }
  EXPECT_EQ(RunningOperationContext(), nullptr);
  const OperationScope next(library_);
  EXPECT_EQ(next->DivExact, 9);
  EXPECT_FALSE(next->QuickDegree);
}

TEST_F(OperationContextTest, TheDigitBaseIsTheRunsNotTheSettings) {
  library_.DigitCapacity = kDigitCapacity16;
  App().options.TypeNumber = kDigitCapacity256;  // reaches the library at the start of a run
  EXPECT_EQ(OperationScope(library_)->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(RunningDigitCapacity(), kDigitCapacity16);
  const OperationScope operation(library_);
  library_.DigitCapacity = kDigitCapacity10;
  EXPECT_EQ(RunningDigitCapacity(), kDigitCapacity16);
  EXPECT_EQ(ops().FromInt(1, kDigitCapacityLibrary)->DigitCapacity, kDigitCapacity16);
}

// The arithmetic is the operation's: taken from its library when it starts, kept
// to its end, and no other library's operations see it.
TEST_F(OperationContextTest, AnOperationComputesOnTheArithmeticItStartedOn) {
  EXPECT_TRUE(funclib_detail::OnKernels());  // the kernels, outside any operation too
  EXPECT_TRUE(OperationScope(library_)->OnKernels());
  library_.arithmetic = LongArithmetic::kDigitLoops;
  {
    const OperationScope operation(library_);
    EXPECT_FALSE(funclib_detail::OnKernels());
    library_.arithmetic = LongArithmetic::kKernels;  // reaches the next operation only
    EXPECT_FALSE(OperationScope(library_)->OnKernels());
    EXPECT_FALSE(funclib_detail::OnKernels());
    XFuncLib other;
    std::atomic<int> otherOnKernels{-1};
    std::thread thread([&] { otherOnKernels = OperationScope(other)->OnKernels() ? 1 : 0; });
    thread.join();
    EXPECT_EQ(otherOnKernels.load(), 1);
  }
  EXPECT_TRUE(funclib_detail::OnKernels());
  {
    const funclib_detail::ScopedOnKernels digitLoops(library_, false);
    EXPECT_FALSE(OperationScope(library_)->OnKernels());
  }
  EXPECT_TRUE(OperationScope(library_)->OnKernels());
}

TEST_F(OperationContextTest, RaisedRootDigitsLastForTheScopeAndStayOnTheirThread) {
  App().options.RadExact = 5;
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 3;
  App().options.DelMoreStep = 40;
  const OperationScope operation(library_);
  {
    const OperationScope raised(operation->WithRootDigits(30));
    const OperationScope joined(library_);
    EXPECT_EQ(joined->RadExact, 30);
    EXPECT_EQ(joined->DelMoreMuch, 30);
    EXPECT_EQ(joined->DelMoreStep, 40);  // never lowered
    std::atomic<int32_t> seen{-1};
    std::thread other([&] { seen = OperationScope(library_)->RadExact; });
    other.join();
    EXPECT_EQ(seen.load(), 5);
  }
  EXPECT_EQ(OperationScope(library_)->RadExact, 5);
  EXPECT_EQ(App().options.RadExact.get(), 5);

  // Without product cuts only the roots' precision rises.
  OperationContext uncut;
  uncut.RadExact = 5;
  uncut.DelMoreMuch = 3;
  const OperationContext raised = uncut.WithRootDigits(30);
  EXPECT_EQ(raised.RadExact, 30);
  EXPECT_EQ(raised.DelMoreMuch, 3);
}

// A logarithm's roots keep guard digits; a root that another thread (a plot,
// say) takes meanwhile has the settings' precision all the same.
TEST_F(OperationContextTest, ALogarithmsGuardDigitsNeverReachAnotherThreadsRoot) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().options.RadExact = 5;
  App().options.DivExact = 5;
  std::atomic<bool> asked{false};
  int32_t raisedHere = 0;
  std::string otherRoot;
  spy.beforeMultiplication = [&] {
    if (asked.exchange(true)) return;
    raisedHere = RunningOperationContext() ? RunningOperationContext()->RadExact : -1;
    std::thread other([&] {
      const auto root = spy.Radical(Num("2").get(), Num("2").get(), 0, 0, OpFlagNone);
      otherRoot = Layout(root);
    });
    other.join();
  };
  ASSERT_TRUE(spy.Logarifm(Num("3").get(), Num("2").get(), 4, 0, OpFlagNone));
  EXPECT_GT(raisedHere, 5);
  EXPECT_EQ(otherRoot, "1.41421");
}

// Options changed while an operation runs reach the next operation only.
TEST_F(OperationContextTest, ASettingsChangeDuringAnOperationLeavesItsDigitsAlone) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().options.LogExact = 6;
  App().options.ProgramMemorySizeIndex64 = 34;  // no memory prompt from the powers
  const auto x = Num("1.5^3");  // an exponent: the logarithm goes through the digit base
  const auto base = Num("10");
  const std::string undisturbed = Layout(spy.Logarifm(x.get(), base.get(), 0, 0, OpFlagNone));
  EXPECT_EQ(undisturbed, "3.176091");

  spy.beforeMultiplication = [&] {
    App().options.LogExact = 2;
    App().options.RadExact = 2;
    App().options.DivExact = 2;
  };
  EXPECT_EQ(Layout(spy.Logarifm(x.get(), base.get(), 0, 0, OpFlagNone)), undisturbed);
  spy.beforeMultiplication = nullptr;
  EXPECT_EQ(Layout(spy.Logarifm(x.get(), base.get(), 0, 0, OpFlagNone)), "3.17");
}

}  // namespace
}  // namespace orbenta::test
