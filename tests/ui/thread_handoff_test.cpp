/*
 * Checks how calls are handed to the thread that owns a QObject, with the test's own thread as
 * that owner. A helper thread asks through RunOnThreadOf and blocks; the test first sees it
 * asleep, then either serves events so that the call runs or destroys the receiver so that it
 * never can. The last test makes both kinds of call from the owner's thread itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QThread>

#include <memory>

#include "support/thread_waits.h"
#include "ui/thread_handoff.h"

namespace orbenta::ui {
namespace {

// Serves the GUI thread's events until `ready` holds or ten seconds pass.
template <typename Ready>
void ServeUntil(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready() && std::chrono::steady_clock::now() < deadline) QApplication::processEvents();
}

TEST(ThreadHandoff, AWaitedCallRunsOnTheReceiversThreadAndItsResultIsThereAfterTheWait) {
  QObject receiver;
  QThread* ranOn = nullptr;
  int result = 0;
  auto asker = test::StartThread([&] {
    const bool ran = RunOnThreadOf(&receiver, [&] {
      ranOn = QThread::currentThread();
      result = 42;
    });
    return ran ? result : -1;
  });
  ASSERT_TRUE(test::WaitUntilThreadSleeps(asker.id));
  EXPECT_EQ(result, 0);  // not before the GUI thread serves it
  // A wait of zero only polls, so this thread goes on serving the events the asker depends on;
  // calling get() at once would block both threads.
  ServeUntil([&] { return asker.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(asker.answer.get(), 42);
  EXPECT_EQ(ranOn, receiver.thread());
}

TEST(ThreadHandoff, AWaitedCallWhoseReceiverGoesUnservedEndsTheWaitUnrun) {
  auto receiver = std::make_unique<QObject>();
  bool ran = false;
  auto asker = test::StartThread([&] { return RunOnThreadOf(receiver.get(), [&] { ran = true; }); });
  ASSERT_TRUE(test::WaitUntilThreadSleeps(asker.id));
  // The asker evaluates receiver.get() on its own thread, so the reset may come only once it is
  // seen asleep.
  receiver.reset();  // its queued call goes with it
  ASSERT_EQ(asker.answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(asker.answer.get());
  EXPECT_FALSE(ran);
}

TEST(ThreadHandoff, OnTheReceiversOwnThreadAWaitedCallRunsAtOnceAndAPostedOneWhenEventsAreServed) {
  QObject receiver;
  int calls = 0;
  EXPECT_TRUE(RunOnThreadOf(&receiver, [&] { ++calls; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(PostToThreadOf(&receiver, [&] { ++calls; }));
  EXPECT_EQ(calls, 1);
  ServeUntil([&] { return calls == 2; });
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace orbenta::ui
