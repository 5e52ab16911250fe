// The long addition's own rules: result layout, bases, exponents, the result
// cut with its warning, stop and pause, frames and refresh.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "funclib/funclib_test_support.h"
#include "funclib/operation_support.h"
#include "support/thread_waits.h"

namespace orbenta::test {
namespace {

// Groups these tests on the shared arithmetic fixture. A "~" in the expected texts is the layout
// of the shared zero, and reading Warnings() also empties the list, so each read covers what was
// recorded since the one before.
class Addition : public ArithmeticTest {};

TEST_F(Addition, TheSumKeepsTheLongerFractionLength) {
  auto sum = library_.Summation(Num("1.5").get(), Num("2.5").get(), 0);
  EXPECT_EQ(Layout(sum), "4.0");
  EXPECT_EQ(sum->LeftL(), 1u);
  EXPECT_EQ(sum->rightL, 1u);
  // The carry adds an integer digit: 99.5 has two and the sum 100.0 has three, while the fraction
  // keeps its one digit even though it became 0.
  sum = library_.Summation(Num("99.5").get(), Num(".5").get(), 0);
  EXPECT_EQ(Layout(sum), "100.0");
  EXPECT_EQ(sum->LeftL(), 3u);
}

// Two zeros are summed even when their bases differ. The result carries base code kDigitCapacity10
// although one operand is hexadecimal, so a caller must not expect the second operand's base on a
// zero sum.
TEST_F(Addition, ZerosOfAnyBaseGiveTheSharedZero) {
  auto sum = library_.Summation(Num("0", kDigitCapacity10).get(), Num("000", kDigitCapacity16).get(), 0);
  EXPECT_EQ(Layout(sum), "~");
  EXPECT_EQ(sum->DigitCapacity, kDigitCapacity10);
}

// All four sign pairs are tried because equal signs add the magnitudes and unlike signs subtract
// them, and both ways have to refuse mixed bases with a null result.
TEST_F(Addition, OperandsOfDifferentBasesGiveNoResult) {
  for (const char* a : {"7", "-7"}) {
    for (const char* b : {"5", "-5"}) {
      SCOPED_TRACE(std::string(a) + " + " + b);
      EXPECT_EQ(library_.Summation(Num(a, kDigitCapacity10).get(), Num(b, kDigitCapacity16).get(), 0), nullptr);
    }
  }
}

// The operands are read only, also the ones the normal form would shorten.
TEST_F(Addition, OperandsAreNotChanged) {
  auto a = Num("007.500");
  auto b = Num("-0.250");
  auto sum = library_.Summation(a.get(), b.get(), 0);
  EXPECT_EQ(Layout(sum), "7.25");
  EXPECT_EQ(Layout(a), "007.500");
  EXPECT_EQ(Layout(b), "-0.250");
}

// Exponents are brought together and the sum keeps the common one.
TEST_F(Addition, ExponentsAreAlignedAndKept) {
  struct Case {
    const char* a;
    const char* b;
    const char* sum;
  };
  // The lower exponent is the common one and the other operand gets zeros appended: 11^-3 becomes
  // 1100^-5, and with 12^-5 that makes 1112^-5. Where the common exponent is 0 the sum is written
  // without one.
  const Case cases[] = {
      {"1^5", "1", "100001"},
      {"1", "1^5", "100001"},
      {"12^-5", "11^-3", "1112^-5"},
      {"2.5^-3", "2.5^-3", "5.0^-3"},
      {"1^-2", "3", "301^-2"},
      {"-1^5", "1", "-99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    EXPECT_EQ(Layout(library_.Summation(Num(c.a).get(), Num(c.b).get(), 0)), c.sum);
  }
}

TEST_F(Addition, ThePrecisionCutTruncatesAndWarns) {
  App().options.DelMoreExist = 1;
  App().options.SummExact = 5;
  auto a = Num(".000000001");
  // The full sum .000000002 has nine fraction digits and SummExact leaves five, so its one
  // significant digit is cut away. The zeros that remain are still written out, not replaced by
  // the shared zero.
  auto sum = library_.Summation(a.get(), a.get(), 0);
  EXPECT_EQ(Layout(sum), ".00000");
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].type, 1);
  EXPECT_EQ(warnings[0].value, 13);  // 8 leading zeros + precision 5
  // The record holds the sum as it was before the cut, so the lost digit can still be read there.
  EXPECT_EQ(warnings[0].number, ".000000002");

  library_.currentLine = 42;
  EXPECT_EQ(Layout(library_.Summation(a.get(), a.get(), OpFlagNoCut)), ".000000002");
  EXPECT_TRUE(Warnings().empty());

  // Cut to the longer operand fraction: nothing goes, the warning stays.
  EXPECT_EQ(Layout(library_.Summation(a.get(), a.get(), OpFlagCutToOperands)), ".000000002");
  warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].line, 42);

  // Without DelMoreExist nothing is cut and nothing is said.
  App().options.DelMoreExist = 0;
  EXPECT_EQ(Layout(library_.Summation(a.get(), a.get(), 0)), ".000000002");
  EXPECT_TRUE(Warnings().empty());
}

// A precision of 0 removes no digits, but the warning rule still runs: .02 has one leading zero,
// which gives 1 + 0 = 1 as the value. The sum .75 has no leading zero and stays silent.
TEST_F(Addition, PrecisionZeroKeepsEverythingButStillWarnsForLeadingZeros) {
  App().options.DelMoreExist = 1;
  App().options.SummExact = 0;
  EXPECT_EQ(Layout(library_.Summation(Num(".01").get(), Num(".01").get(), 0)), ".02");
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].value, 1);
  EXPECT_EQ(Layout(library_.Summation(Num(".5").get(), Num(".25").get(), 0)), ".75");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Addition, AStoppedRunGivesNoResult) {
  RecordFramesOfThisThread(library_);
  script_.stop = 1;
  EXPECT_EQ(library_.Summation(Num("1").get(), Num("2").get(), 0), nullptr);
  EXPECT_EQ(library_.threads.stackStore.RawCapacity(), 0);  // no frame was pushed

  // Stopped while it works: the sum of two negatives asks for the sum of their
  // magnitudes, and the run stops right then.
  script_.stop = 0;
  // The spy calls beforeSummation at each Summation and notes its flags, so two noted entries mean
  // that the nested sum of magnitudes is being entered.
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  int32_t depthWhenStopped = -1;
  spy.beforeSummation = [&] {
    if (spy.summationFlags.size() == 2) {
      depthWhenStopped = spy.threads.stackStore.RawDepth();
      script_.stop = 1;
    }
  };
  auto a = Num("-123.456");
  EXPECT_EQ(spy.Summation(a.get(), a.get(), 0), nullptr);
  // At that moment the outer sum's frame is on the stack and the nested one has not pushed its
  // own. Afterwards the depth must be 0, because a stopped operation still has to remove its
  // frame.
  EXPECT_EQ(depthWhenStopped, 1);
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
  EXPECT_EQ(Layout(a), "-123.456");
}

// The sum runs on the test's own thread and helper threads release it. Its thread id is taken
// before they start, since inside a helper the same call would give the helper's id.
TEST_F(Addition, APausedRunWaitsAndAStopEndsTheWait) {
  // Each release comes once the sum is parked.
  const uint32_t self = platform::CurrentThreadId();
  script_.paused = 1;
  std::thread resume([&] {
    EXPECT_TRUE(test::WaitUntilThreadSleeps(self));
    script_.paused = 0;
  });
  EXPECT_EQ(Layout(library_.Summation(Num("1").get(), Num("2").get(), 0)), "3");
  // A joinable std::thread that is destroyed ends the program, so the checks before this line are
  // EXPECTs, which do not leave the test early.
  resume.join();

  // The pause is set again and not lifted this time, so the stop alone has to end the wait, and
  // the result is null instead of 3.
  script_.paused = 1;
  std::thread stop([&] {
    EXPECT_TRUE(test::WaitUntilThreadSleeps(self));
    script_.stop = 1;
  });
  EXPECT_EQ(library_.Summation(Num("1").get(), Num("2").get(), 0), nullptr);
  stop.join();
}

TEST_F(Addition, RecordsItsOperationFrame) {
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  std::vector<RawStackFrame> seen;
  spy.beforeSummation = [&] {
    // Copied at the nested sum, when the outer frame is still present. After the return the stack
    // is empty and there would be nothing to look at.
    if (spy.summationFlags.size() == 2) seen = spy.threads.stackStore.CopyRawStack();
  };
  EXPECT_EQ(Layout(spy.Summation(Num("-123").get(), Num("-45").get(), 0)), "-168");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].op, kOperationSummation);
  EXPECT_STREQ(seen[0].text, "Summation: checks");
  EXPECT_EQ(spy.threads.stackStore.RawDepth(), 0);
}

TEST(RefreshThresholds, AreProductsThatWrapInsteadOfOverflowing) {
  using funclib_detail::RefreshThreshold;
  EXPECT_EQ(RefreshThreshold(funclib_detail::kSummationRefreshFactor, 8, 3000), 72'000'000'000'000);
  EXPECT_EQ(RefreshThreshold(funclib_detail::kMultiplicationRefreshFactor, 4, 0), 0);
  // 8 × 3e10 × (2^31 - 1) is beyond 64 bits; the product wraps modulo 2^64
  // (value from Python: (8 * 30000000000 * 2147483647) % 2**64 - 2**64).
  EXPECT_EQ(RefreshThreshold(funclib_detail::kMultiplicationRefreshFactor, 8, 2147483647),
            -1112758783867445248);
}

// Step counts first and then compares: with a threshold of 2 the counts 1 and 2 pass and 3 exceeds
// it, which returns true and resets to 0. A threshold of 0 is therefore exceeded by the very first
// step.
TEST(RefreshCounters, CountInThirtyTwoBitsAndStartAgainAfterARefresh) {
  funclib_detail::RefreshCounter counter;
  EXPECT_FALSE(counter.Step(2));
  EXPECT_FALSE(counter.Step(2));
  EXPECT_TRUE(counter.Step(2));
  EXPECT_EQ(counter.Value(), 0);
  EXPECT_TRUE(counter.Step(0));
  counter.Count();
  EXPECT_EQ(counter.Value(), 1);
}

}  // namespace
}  // namespace orbenta::test
