/*
 * Drives ThreadStackStore, which holds two stacks per registered thread: raw frames that a working
 * thread pushes, fills and pops, and display frames that are copied out for showing.
 * MirrorRawFrames carries the raw frames over and brings the display depth to the raw depth. A
 * thread needs a slot below the slot count first, otherwise its pushes record nothing; thread id 0
 * means the calling thread. A raw pop lowers the depth but keeps the array, so later pushes reuse
 * its frames until a reset drops them. OperationFrame ties a raw push and its pop to a scope.
 */
#include "funclib/operation_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "funclib/operation_frame.h"
#include "funclib/xfunclib.h"
#include "platform/thread_id.h"
#include "runtime/run_control.h"

namespace orbenta::test {
namespace {

// Slots run from 0 to the slot count less one, so 3 is valid in the smallest store used here,
// which has 4 slots.
constexpr int32_t kScriptSlot = 3;

uint32_t Self() { return platform::CurrentThreadId(); }

// A store of 8 slots with the calling thread registered as the script thread.
class OperationStackTest : public ::testing::Test {
 protected:
  OperationStackTest() {
    // The slot count comes first, because a registration for a slot outside it is refused.
    store_.SetSlotCount(8);
    store_.SetThreadIndex(0, kScriptSlot);
  }

  std::vector<int32_t> DisplayOps() const {
    std::vector<int32_t> ops;
    for (const StackFrame& frame : store_.CopyStack()) ops.push_back(frame.op);
    return ops;
  }

  ThreadStackStore store_;
};

TEST_F(OperationStackTest, NestedOperationsGrowTheRawArrayByOneFramePerNewDepth) {
  std::vector<int32_t> depths;
  store_.PushRaw(kOperationMultiplication);
  depths.push_back(store_.RawDepth());
  store_.PushRaw(kOperationSummation);
  depths.push_back(store_.RawDepth());
  store_.PopRaw();
  depths.push_back(store_.RawDepth());
  store_.PopRaw();
  depths.push_back(store_.RawDepth());
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 1, 0}));
  // Capacity follows the deepest push so far, not the current depth: it stays 2 after both pops.
  EXPECT_EQ(store_.RawCapacity(), 2);

  // A second run of the same depth needs no new frame; a pop at depth 0 does nothing.
  store_.PushRaw(kOperationDivide);
  store_.PushRaw(kOperationSummation);
  store_.PopRaw();
  store_.PopRaw();
  store_.PopRaw();
  EXPECT_EQ(store_.RawDepth(), 0);
  EXPECT_EQ(store_.RawCapacity(), 2);
}

TEST_F(OperationStackTest, AFrameAtAnEarlierDepthKeepsWhatTheLastFrameThereLeftUntilSet) {
  store_.PushRaw(kOperationDivide);
  store_.SetRawField(kFrameTotal, 40);
  store_.SetRawField(kFrameProgress, 7);
  store_.SetRawText("Divide: search digit");
  store_.PopRaw();
  // This push lands on frame 0 again and replaces its op, but not the counts or the text. An
  // operation that shows progress must therefore set its own values, or the Divide figures 40 and
  // 7 stay visible under Summation.
  store_.PushRaw(kOperationSummation);
  const std::vector<RawStackFrame> frames = store_.CopyRawStack();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].op, kOperationSummation);
  EXPECT_EQ(frames[0].total, 40);
  EXPECT_EQ(frames[0].progress, 7);
  EXPECT_STREQ(frames[0].text, "Divide: search digit");
}

TEST_F(OperationStackTest, FieldsWithoutATopFrameOrOfAnotherKindChangeNothing) {
  // At depth 0 there is no top frame to write to, so both calls are dropped and the depth stays 0.
  store_.SetRawField(kFrameProgress, 5);
  store_.SetRawText("nothing");
  EXPECT_EQ(store_.RawDepth(), 0);
  store_.PushRaw(kOperationExponent);
  store_.SetRawField(kFrameStageText, 9);  // a text kind with a count
  store_.SetRawField(7, 9);
  // The frame is at a depth reached for the first time, so it starts with zero counts and a null
  // text; a write that got through would show here.
  const RawStackFrame top = store_.CopyRawStack().at(0);
  EXPECT_EQ(top.progress, 0);
  EXPECT_EQ(top.total, 0);
  EXPECT_EQ(top.text, nullptr);
}

// Each frame begins when its operation does, with the run's paused time then; a monitor pass
// hands both to the display frame.
TEST_F(OperationStackTest, AFrameKeepsWhenItsOperationBeganAndThePausesBefore) {
  using Clock = std::chrono::steady_clock;
  RunControl run;
  RunControl* const previous = InstalledRunControl();
  // A push reads the paused time from the installed run control, so this one must be in place
  // before the first push.
  InstallRunControl(&run);
  run.Pause();
  run.Resume();
  // The run is no longer paused, so its paused time stands still and the pushes below must record
  // exactly this value.
  const Clock::duration paused = run.PausedTime(Clock::now());
  const Clock::time_point before = Clock::now();
  store_.PushRaw(kOperationExponent);
  store_.PushRaw(kOperationMultiplication);
  const Clock::time_point after = Clock::now();
  store_.PopRaw();
  // The gap makes the next start strictly later than after, which the EXPECT_GT below needs;
  // without it two clock readings could be equal.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  store_.PushRaw(kOperationDivide);  // a depth reached before: a start of its own
  const Clock::time_point last = Clock::now();
  // Put back before the assertions: a failing ASSERT leaves the function at once, and the
  // installed pointer would then refer to a destroyed local.
  InstallRunControl(previous);
  const std::vector<RawStackFrame> raw = store_.CopyRawStack();
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_GE(raw[0].start.at, before);
  EXPECT_LE(raw[0].start.at, after);
  EXPECT_EQ(raw[0].start.pausedBefore, paused);
  // The Divide frame reuses depth 1. Its start is renewed by the push, unlike the counts and text,
  // which a reused frame keeps.
  EXPECT_GT(raw[1].start.at, after);
  EXPECT_LE(raw[1].start.at, last);
  store_.MirrorRawFrames();
  const std::vector<StackFrame> shown = store_.CopyStack();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].start.at, raw[0].start.at);
  EXPECT_EQ(shown[1].start.at, raw[1].start.at);
  EXPECT_EQ(shown[0].start.pausedBefore, paused);
}

TEST_F(OperationStackTest, AfterAResetTheNextPushStartsANewOneFrameArray) {
  store_.PushRaw(kOperationRadical);
  store_.PushRaw(kOperationExponent);
  store_.PushRaw(kOperationMultiplication);
  // A reset drops the array as well as the depth, where pops alone would have left a capacity of
  // 3.
  store_.ResetRawFrames();
  EXPECT_EQ(store_.RawDepth(), 0);
  EXPECT_EQ(store_.RawCapacity(), 0);
  store_.PopRaw();  // the owner's pending pops after the reset are harmless
  store_.PushRaw(kOperationLogarifm);
  EXPECT_EQ(store_.RawDepth(), 1);
  EXPECT_EQ(store_.RawCapacity(), 1);
}

TEST_F(OperationStackTest, AMonitorPassBringsTheDisplayStackToTheRawDepth) {
  struct Case {
    const char* name;
    int displayDepth;
    int rawDepth;
  };
  const Case cases[] = {
      {"one shown, three running", 1, 3}, {"three shown, one running", 3, 1}, {"none shown, two running", 0, 2},
      {"two shown, none running", 2, 0},  {"same depth", 2, 2},
  };
  const int32_t rawOps[] = {kOperationRadical, kOperationExponent, kOperationMultiplication};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadStackStore store;
    store.SetSlotCount(8);
    store.SetThreadIndex(0, kScriptSlot);
    // The display frames start with an operation that rawOps does not contain, a count of 99 and a
    // marker text, so whatever the pass fails to overwrite can be recognised.
    for (int i = 0; i < c.displayDepth; ++i) {
      store.Push(kOperationSummation);
      store.SetFrameText(i, "stale");
      store.SetFrameProgress(i, 99);
    }
    for (int i = 0; i < c.rawDepth; ++i) {
      store.PushRaw(rawOps[i]);
      store.SetRawField(kFrameProgress, 10 + i);
      store.SetRawField(kFrameTotal, 20 + i);
    }
    // Only the top raw frame gets a text; the frames under it keep a null one. With no raw frames
    // the call has nothing to write to.
    store.SetRawText(c.rawDepth > 0 ? "Radical: calc digits" : nullptr);

    store.MirrorRawFrames();

    const std::vector<StackFrame> shown = store.CopyStack();
    ASSERT_EQ(static_cast<int>(shown.size()), c.rawDepth);
    EXPECT_EQ(store.GetDepth(), c.rawDepth);
    for (int i = 0; i < c.rawDepth; ++i) {
      EXPECT_EQ(shown[i].op, rawOps[i]);
      EXPECT_EQ(shown[i].progress, 10 + i);
      EXPECT_EQ(shown[i].total, 20 + i);
    }
    if (c.rawDepth > 0) {
      EXPECT_EQ(shown.back().text, "Radical: calc digits");
      // A raw frame without a text leaves the shown text as it was.
      if (c.displayDepth > 0) {
        // With one shown and three running, frame 0 is not the raw top, has no text of its own and
        // stays "stale". With three shown and one running it is the top and takes the new text.
        EXPECT_EQ(shown.front().text, c.rawDepth > 1 ? "stale" : "Radical: calc digits");
      }
      // Pushes and pops of the pass leave the new top's operation current.
      EXPECT_EQ(store.GetCurrentOperation(),
                c.rawDepth != c.displayDepth ? rawOps[c.rawDepth - 1] : kOperationSummation);
    }
  }
}

TEST_F(OperationStackTest, DisplayStackPushPopAndCurrentOperation) {
  // Push returns the slot of the thread it recorded for, here 3.
  EXPECT_EQ(store_.Push(kOperationRadical), kScriptSlot);
  store_.Push(kOperationExponent);
  EXPECT_EQ(store_.GetFirstOperation(), kOperationRadical);
  EXPECT_EQ(store_.GetCurrentOperation(), kOperationExponent);
  store_.Pop();
  EXPECT_EQ(store_.GetCurrentOperation(), kOperationRadical);
  store_.Pop();
  // The last pop leaves the popped operation current.
  EXPECT_EQ(store_.GetDepth(), 0);
  EXPECT_EQ(store_.GetCurrentOperation(), kOperationRadical);
  // The first operation is read from the stack and is 0 once that is empty, while the current
  // operation outlives the last pop.
  EXPECT_EQ(store_.GetFirstOperation(), 0);
  store_.Pop();  // empty: nothing
  EXPECT_EQ(store_.GetDepth(), 0);
}

TEST_F(OperationStackTest, FrameSettersReachOnlyFramesBelowTheDepth) {
  store_.Push(kOperationMultinomial);
  store_.SetFrameTotal(0, 100);
  store_.SetFrameProgress(0, 25);
  store_.SetFrameText(0, "Multinomial");
  // One push makes the depth 1, so index 0 is the only one that can be written; 1, -1 and 5 are
  // ignored.
  store_.SetFrameTotal(1, 7);
  store_.SetFrameProgress(-1, 7);
  store_.SetFrameText(5, "ignored");
  const std::vector<StackFrame> shown = store_.CopyStack();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].total, 100);
  EXPECT_EQ(shown[0].progress, 25);
  EXPECT_EQ(shown[0].text, "Multinomial");
}

TEST(StackFrameAssign, TheTextIsCopiedOnlyWhenTheSourceHasOne) {
  // The initializers run op, progress, total, text, start, so the raw frame below brings op 9,
  // progress 8 and total 7.
  StackFrame target{1, 2, 3, "kept", {}};
  target.Assign(RawStackFrame{9, 8, 7, nullptr, {}});
  EXPECT_EQ(target.op, 9);
  EXPECT_EQ(target.progress, 8);
  EXPECT_EQ(target.total, 7);
  EXPECT_EQ(target.text, "kept");
  target.Assign(StackFrame{4, 5, 6, "Summation: calc", {}});
  EXPECT_EQ(target.text, "Summation: calc");
  EXPECT_EQ(target.op, 4);
}

TEST(ThreadStackStoreRegistry, AThreadWithoutASlotRecordsNothing) {
  ThreadStackStore store;
  store.SetSlotCount(4);
  store.PushRaw(kOperationSummation);
  store.SetRawField(kFrameProgress, 3);
  EXPECT_EQ(store.RawDepth(), 0);
  // Push gives 0 for a thread without a slot, which is also a valid slot number; SlotOf tells the
  // two apart by returning -1.
  EXPECT_EQ(store.Push(kOperationSummation), 0);
  EXPECT_EQ(store.GetDepth(), 0);
  EXPECT_EQ(store.GetFirstOperation(), 0);
  EXPECT_EQ(store.GetCurrentOperation(), 0);
  EXPECT_EQ(store.SlotOf(0), -1);
  // Slots outside the slot count are refused.
  EXPECT_FALSE(store.RegisterThread(0, 4));
  EXPECT_FALSE(store.SetThreadIndex(0, -1));
  // Thread id 0 as an answer means that no thread holds the slot.
  EXPECT_EQ(store.FindThreadBySlot(4), 0u);
}

TEST(ThreadStackStoreRegistry, EachThreadKeepsItsOwnFramesAndFixedSlotsHaveOneThread) {
  ThreadStackStore store;
  store.SetSlotCount(6);
  // Plain numbers with no threads behind them: the store files frames under the id it is given.
  // kPlotB is lower than kPlotA but registered after it, so a lookup by lowest id differs from one
  // by order of registration.
  constexpr uint32_t kOldScript = 1001, kNewScript = 1002, kPlotA = 2001, kPlotB = 2000;

  // A later script thread takes slot 3 over from the one before it.
  store.SetThreadIndex(kOldScript, kScriptSlot);
  store.Push(kOperationDivide, kOldScript);
  store.SetThreadIndex(kNewScript, kScriptSlot);
  EXPECT_EQ(store.FindThreadBySlot(kScriptSlot), kNewScript);
  EXPECT_EQ(store.SlotOf(kOldScript), -1);
  // The new script thread takes over the slot only, not the Divide frame recorded for the old one.
  EXPECT_EQ(store.GetDepth(kNewScript), 0);

  // Plotting threads share slot 2 but not their frames.
  store.SetThreadIndex(kPlotA, kPlottingThreadSlot);
  store.SetThreadIndex(kPlotB, kPlottingThreadSlot);
  store.Push(kOperationMultiplication, kPlotA);
  store.Push(kOperationSummation, kPlotB);
  store.Push(kOperationDivide, kPlotB);
  EXPECT_EQ(store.GetDepth(kPlotA), 1);
  EXPECT_EQ(store.GetDepth(kPlotB), 2);
  EXPECT_EQ(store.FindThreadBySlot(kPlottingThreadSlot), kPlotB);  // the lowest id
  store.RemoveThread(kPlotB);
  EXPECT_EQ(store.FindThreadBySlot(kPlottingThreadSlot), kPlotA);

  // RegisterThread keeps an existing registration; SetThreadIndex moves it with its frames.
  EXPECT_TRUE(store.RegisterThread(kPlotA, 5));
  EXPECT_EQ(store.SlotOf(kPlotA), kPlottingThreadSlot);
  EXPECT_TRUE(store.SetThreadIndex(kPlotA, 5));
  EXPECT_EQ(store.SlotOf(kPlotA), 5);
  EXPECT_EQ(store.GetDepth(kPlotA), 1);

  // Fewer slots: threads of the slots that went are forgotten, the others stay.
  store.SetSlotCount(4);
  EXPECT_EQ(store.SlotOf(kPlotA), -1);
  EXPECT_EQ(store.FindThreadBySlot(kScriptSlot), kNewScript);
  EXPECT_EQ(store.SlotCount(), 4);
}

TEST(ThreadStackStoreConcurrency, TheMonitorNeverSeesADepthItsArrayDoesNotHold) {
  // Owners push and pop ever deeper (so their arrays keep growing) while a
  // monitor mirrors all the time; the sanitizer builds catch a read outside an
  // array, and the final pass must show each thread's stack exactly.
  ThreadStackStore store;
  constexpr int kThreads = 4;
  // The owners take slots 4 to 7, which needs a count of 8.
  store.SetSlotCount(4 + kThreads);
  std::atomic<int> ready{0};
  std::atomic<bool> ownersDone{false};
  std::vector<uint32_t> ids(kThreads);
  std::vector<std::thread> owners;
  for (int t = 0; t < kThreads; ++t) {
    owners.emplace_back([&, t] {
      // Each owner writes only its own element and the main thread reads after the joins, so ids
      // needs no lock.
      ids[t] = Self();
      store.RegisterThread(0, 4 + t);
      // The owners wait for one another here, so that their pushes overlap instead of running one
      // thread after the other.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Round 1 reaches depth 1 and round 60 depth 60, so each round goes one frame past the
      // array's earlier size while the monitor may be reading it.
      for (int round = 1; round <= 60; ++round) {
        for (int d = 0; d < round; ++d) {
          store.PushRaw(kOperationSummation + d % 3);
          store.SetRawField(kFrameProgress, d);
          store.SetRawText("Summation: calc");
        }
        for (int d = 0; d < round; ++d) store.PopRaw();
      }
      // The rounds end at depth 0, so these two frames are the whole stack that the final pass
      // must show.
      store.PushRaw(kOperationRadical);
      store.PushRaw(kOperationExponent);
    });
  }
  std::thread monitor([&] {
    while (!ownersDone.load()) {
      store.MirrorRawFrames();
      std::this_thread::yield();
    }
  });
  for (std::thread& owner : owners) owner.join();
  // Set only after the owners have ended, which keeps the monitor mirroring for as long as they
  // push.
  ownersDone.store(true);
  monitor.join();
  // The monitor's last pass may have run before the final pushes; this one, with the other threads
  // joined, sees them all.
  store.MirrorRawFrames();
  for (int t = 0; t < kThreads; ++t) {
    const std::vector<StackFrame> shown = store.CopyStack(ids[t]);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].op, kOperationRadical);
    EXPECT_EQ(shown[1].op, kOperationExponent);
    // The two final pushes reuse the array that round 60 left, so its capacity is 60 and not 2.
    EXPECT_EQ(store.RawCapacity(ids[t]), 60);
  }
}

TEST(OperationFrameGuard, TheLibraryFrameIsPoppedOnEveryWayOut) {
  XFuncLib library;
  library.threads.stackStore.SetSlotCount(4);
  // Without a slot for this thread the frames below would not be recorded and the depth checks
  // would fail.
  library.threads.stackStore.SetThreadIndex(0, kScriptSlot);
  {
    OperationFrame outer(library.threads, kOperationRadical);
    outer.SetTotal(12);
    outer.SetProgress(3);
    outer.SetStage("Radical: calc digits");
    // The exception leaves the inner scope before EXPECT_THROW catches it, so the inner destructor
    // has already popped its frame when the depth is checked.
    EXPECT_THROW(
        {
          OperationFrame inner(library.threads, kOperationExponent);
          EXPECT_EQ(library.threads.stackStore.RawDepth(), 2);
          throw std::runtime_error("out of the operation");
        },
        std::runtime_error);
    EXPECT_EQ(library.threads.stackStore.RawDepth(), 1);
    // Frame 0 belongs to the outer operation and must still hold what was set before the inner one
    // came and went.
    const RawStackFrame top = library.threads.stackStore.CopyRawStack().at(0);
    EXPECT_EQ(top.op, kOperationRadical);
    EXPECT_EQ(top.total, 12);
    EXPECT_EQ(top.progress, 3);
    EXPECT_STREQ(top.text, "Radical: calc digits");
    library.threads.SetStackFrameField(kFrameProgress, "a text for a count kind is ignored");
    EXPECT_STREQ(library.threads.stackStore.CopyRawStack().at(0).text, "Radical: calc digits");
  }
  EXPECT_EQ(library.threads.stackStore.RawDepth(), 0);
}

}  // namespace
}  // namespace orbenta::test
