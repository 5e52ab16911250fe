#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/event_wait.h"
#include "ui/thread_handoff.h"

namespace orbenta::ui {
namespace {

using namespace std::chrono_literals;

// The thread opens the latch only after the GUI thread has run a call for it, as a thread that
// asks the GUI something before it ends does: the wait must serve the GUI's events.
TEST(Latch, AWaitOnTheGuiThreadServesTheCallsOfTheThreadItWaitsFor) {
  Latch latch;
  QObject guiObject;
  std::atomic<bool> servedOnGui{false};
  std::thread worker([&] {
    RunOnThreadOf(&guiObject, [&] { servedOnGui.store(OnGuiThread()); });
    latch.Open();
  });
  EXPECT_TRUE(latch.WaitUntil(std::chrono::steady_clock::now() + 10s));
  worker.join();
  EXPECT_TRUE(servedOnGui.load());
  EXPECT_TRUE(latch.IsOpen());
  EXPECT_FALSE(GuiWaiting());
}

TEST(Latch, AWaitOffTheGuiThreadEndsWhenItsDeadlinePassesOrTheLatchOpens) {
  Latch latch;
  Latch firstWaitOver;
  bool late = true;
  bool opened = false;
  std::thread waiter([&] {
    late = latch.WaitUntil(std::chrono::steady_clock::now() + 20ms);
    firstWaitOver.Open();
    opened = latch.WaitUntil(std::chrono::steady_clock::time_point::max());
  });
  // The GUI thread's wait for the waiter ends by the waiter's own latch.
  EXPECT_TRUE(firstWaitOver.WaitUntil(std::chrono::steady_clock::now() + 10s));
  latch.Open();
  waiter.join();
  EXPECT_FALSE(late);
  EXPECT_TRUE(opened);
}

// A wait sleeps until an event or a wake comes; it does not test its condition over and over.
TEST(ServeEventsUntil, TheConditionIsTestedAtTheStartAndAfterEachWakeOnly) {
  int tests = 0;
  const auto never = [&] {
    ++tests;
    return false;
  };
  EXPECT_FALSE(ServeEventsUntil(never, std::chrono::steady_clock::now() + 150ms));
  EXPECT_LE(tests, 2);

  // Each test arms the next wake, so one wake at most is pending and a slow machine cannot
  // merge two of them into one pass of the loop.
  tests = 0;
  int wakes = 0;
  bool done = false;
  EXPECT_TRUE(ServeEventsUntil([&] {
    ++tests;
    if (!done) {
      QTimer::singleShot(10ms, [&] {
        done = ++wakes == 3;
        WakeGuiWaits();
      });
    }
    return done;
  }, std::chrono::steady_clock::now() + 10s));
  EXPECT_EQ(tests, 4);  // at the start and after each of the three wakes
}

TEST(ServeEventsUntil, GuiWaitingHoldsOnlyInsideAWaitAndNestedWaitsEndInTurn) {
  EXPECT_FALSE(GuiWaiting());
  bool waitingInside = false;
  bool innerDone = false;
  bool outerDone = false;
  QTimer::singleShot(0, [&] {
    waitingInside = GuiWaiting();
    // A wait inside a wait: the outer one's condition comes true while the inner one runs.
    QTimer::singleShot(0, [&] {
      outerDone = true;
      WakeGuiWaits();
      QTimer::singleShot(0, [&] {
        innerDone = true;
        WakeGuiWaits();
      });
    });
    EXPECT_TRUE(ServeEventsUntil([&] { return innerDone; }, std::chrono::steady_clock::now() + 10s));
    EXPECT_TRUE(GuiWaiting());
  });
  EXPECT_TRUE(ServeEventsUntil([&] { return outerDone && innerDone; }, std::chrono::steady_clock::now() + 10s));
  EXPECT_TRUE(waitingInside);
  EXPECT_FALSE(GuiWaiting());
}

}  // namespace
}  // namespace orbenta::ui
