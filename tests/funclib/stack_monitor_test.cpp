/*
 * Tests the thread that copies the raw operation frames of a ThreadStackStore to the stack the
 * display reads. A pass needs two things at once: a gate, opened by Resume and closed by Suspend,
 * and a callback that says a script is running, here fed from running_. The tests push raw frames
 * on their own thread, set these two switches and then wait for the depth, the pass count or the
 * parked state to change.
 */
#include "funclib/stack_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "funclib/operation_stack.h"
#include "funclib/thread_test_support.h"
#include "support/thread_waits.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kScriptThreadSlot = 3;
constexpr auto kShortPeriod = 20ms;

bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition); }

class StackMonitorTest : public ::testing::Test {
 protected:
  StackMonitorTest() {
    store_.SetSlotCount(5);
    store_.SetThreadIndex(0, kScriptThreadSlot);
  }

  ThreadStackStore store_;
  std::atomic<bool> running_{false};
  // Declared last, so it is destroyed first, while store_ and the running_ flag that its callback
  // reads still exist.
  StackMonitor monitor_{store_, kShortPeriod, [this] { return running_.load(); }};
};

TEST_F(StackMonitorTest, StartsParkedWithItsOwnLargeStack) {
  ASSERT_TRUE(monitor_.Start());
  EXPECT_NE(monitor_.ThreadId(), 0u);
  EXPECT_GE(monitor_.StackBytes(), StackMonitor::kMonitorStackBytes);
  EXPECT_TRUE(WaitFor([&] { return monitor_.Parked(); }));
}

TEST_F(StackMonitorTest, NoPassHappensWhileNoScriptRuns) {
  ASSERT_TRUE(monitor_.Start());
  store_.PushRaw(kOperationDivide);
  running_ = true;  // the gate stays closed
  ASSERT_TRUE(WaitFor([&] { return monitor_.Parked(); }));  // asleep until the gate opens
  EXPECT_EQ(monitor_.Passes(), 0u);

  running_ = false;  // gate open, but the script is not running
  monitor_.Resume();
  ASSERT_TRUE(WaitFor([&] { return !monitor_.Parked(); }));
  // Round its look at the running flag a few times.
  ASSERT_TRUE(WaitUntilThreadSleeps(monitor_.ThreadId(), 3));
  EXPECT_EQ(monitor_.Passes(), 0u);
  // The frame pushed at the start is still only a raw one: GetDepth counts what passes have
  // brought to the display.
  EXPECT_EQ(store_.GetDepth(), 0);
}

TEST_F(StackMonitorTest, DisplayStacksFollowTheRawFramesWhileAScriptRuns) {
  ASSERT_TRUE(monitor_.Start());
  running_ = true;
  monitor_.Resume();
  store_.PushRaw(kOperationRadical);
  store_.SetRawField(kFrameTotal, 50);
  store_.PushRaw(kOperationExponent);
  store_.SetRawField(kFrameProgress, 4);
  store_.SetRawText("Exponent: calculation");
  ASSERT_TRUE(WaitFor([&] { return store_.GetDepth() == 2; }));
  std::vector<StackFrame> shown = store_.CopyStack();
  EXPECT_EQ(shown[0].op, kOperationRadical);
  EXPECT_EQ(shown[0].total, 50);
  EXPECT_EQ(shown[1].op, kOperationExponent);
  EXPECT_EQ(shown[1].progress, 4);
  EXPECT_EQ(shown[1].text, "Exponent: calculation");

  // Later changes reach the display within a pass or two.
  store_.SetRawField(kFrameProgress, 9);
  // CopyStack gives a snapshot, so the earlier copy in shown cannot change and each look takes a
  // new one.
  ASSERT_TRUE(WaitFor([&] { return store_.CopyStack().at(1).progress == 9; }));
  store_.PopRaw();
  store_.PopRaw();
  ASSERT_TRUE(WaitFor([&] { return store_.GetDepth() == 0; }));
}

TEST_F(StackMonitorTest, AfterSuspendNoFurtherPassRuns) {
  ASSERT_TRUE(monitor_.Start());
  running_ = true;
  monitor_.Resume();
  ASSERT_TRUE(WaitFor([&] { return monitor_.Passes() >= 2; }));
  monitor_.Suspend();
  // Read only after Suspend has returned. The equality below holds only if Suspend leaves no pass
  // under way that is yet to be counted.
  const uint64_t passes = monitor_.Passes();
  store_.PushRaw(kOperationSummation);
  ASSERT_TRUE(WaitFor([&] { return monitor_.Parked(); }));  // asleep until resumed
  EXPECT_EQ(monitor_.Passes(), passes);
  EXPECT_EQ(store_.GetDepth(), 0);

  // Resumed after a long pause, it passes at once and keeps its period.
  monitor_.Resume();
  ASSERT_TRUE(WaitFor([&] { return store_.GetDepth() == 1; }));
}

TEST_F(StackMonitorTest, StopEndsTheThreadWhetherParkedOrWaiting) {
  ASSERT_TRUE(monitor_.Start());
  EXPECT_TRUE(FinishesWithin([&] { monitor_.Stop(); }));  // parked
  // With a period of an hour, Stop can finish in time only by breaking into the wait. The shared
  // pointer is copied into the callable below, which keeps the monitor alive for as long as that
  // callable exists.
  auto slow = std::make_shared<StackMonitor>(store_, std::chrono::hours(1), [] { return true; });
  ASSERT_TRUE(slow->Start());
  slow->Resume();
  ASSERT_TRUE(WaitFor([&] { return !slow->Parked(); }));
  // Without this wait Stop might reach the thread before it has settled into its long sleep, and
  // the harder case would go untested.
  ASSERT_TRUE(WaitUntilThreadSleeps(slow->ThreadId()));
  EXPECT_TRUE(FinishesWithin([slow] { slow->Stop(); }));  // waiting out an hour-long period
}

}  // namespace
}  // namespace orbenta::test
