/*
 * Follows a message box from the call that shows it to whoever answers it. ShowMessageBox passes a
 * request to the handler installed at the time, and the tests install recording handlers to see
 * what arrived and to queue answers. The console handler is called directly, with standard error
 * captured. The last test adds a failure capture, which takes plain reports on its own thread and
 * lets questions through to the handler.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/failure_capture.h"
#include "support/recording_message_boxes.h"

namespace orbenta::platform {
namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButtonOfTheSet) {
  struct Case {
    MessageButtons buttons;
    // Counted from 0 in the order of the buttons in the set: for YesNo, 0 is Yes and 1 is No.
    int defaultButton;
    MessageAnswer expected;
  };
  const Case cases[] = {
      {MessageButtons::Ok, 0, MessageAnswer::Ok},
      {MessageButtons::OkCancel, 1, MessageAnswer::Cancel},
      {MessageButtons::YesNo, 0, MessageAnswer::Yes},
      {MessageButtons::YesNo, 1, MessageAnswer::No},
      {MessageButtons::YesNoCancel, 2, MessageAnswer::Cancel},
      {MessageButtons::AbortRetryIgnore, 1, MessageAnswer::Retry},
      {MessageButtons::RetryCancel, 0, MessageAnswer::Retry},
      {MessageButtons::YesNo, 5, MessageAnswer::Yes},  // out of range: the first button
      {MessageButtons::OkCancel, -1, MessageAnswer::Ok},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultAnswer(c.buttons, c.defaultButton), c.expected)
        << static_cast<int>(c.buttons) << " default " << c.defaultButton;
  }
}

TEST(MessageBox, ConsoleHandlerPrintsToStandardErrorAndAnswersTheDefault) {
  ConsoleMessageBoxHandler console;
  testing::internal::CaptureStderr();
  const MessageAnswer answer =
      console.Show(MessageBoxRequest{"Something failed", "Orbenta error", MessageButtons::YesNo,
                                     MessageIcon::Error, 1});
  const std::string printed = testing::internal::GetCapturedStderr();
  // The default button is 1, the second of YesNo, so the console answers No without asking anyone.
  EXPECT_EQ(answer, MessageAnswer::No);
  EXPECT_EQ(printed, "Orbenta error: Something failed\n");
}

TEST(MessageBox, ConsoleHandlerDoesNotRepeatACaptionTheTextBeginsWith) {
  ConsoleMessageBoxHandler console;
  // The caption is left out only when the text begins with it and a colon follows. The second case
  // starts with the same words but has no colon, so the caption is printed in front all the same.
  const struct {
    const char* text;
    const char* printed;
  } cases[] = {
      {"Calculation error: The text is not a number", "Calculation error: The text is not a number\n"},
      {"Calculation error without a colon", "Calculation error: Calculation error without a colon\n"},
      {"The text is not a number", "Calculation error: The text is not a number\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    console.Show(MessageBoxRequest{c.text, "Calculation error", MessageButtons::Ok, MessageIcon::Warning, 0});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
}

TEST(MessageBox, InstalledHandlerReceivesBoxesUntilItsScopeEnds) {
  auto outer = std::make_shared<test::RecordingMessageBoxes>();
  ScopedMessageBoxHandler outerScope(outer);
  {
    // Declared inside the block so that it is installed over the outer handler and gone at the
    // closing brace, which brings the outer one back.
    test::ScopedRecordingMessageBoxes inner;
    inner->QueueAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessageBox("text", "caption", MessageButtons::OkCancel, MessageIcon::Warning),
              MessageAnswer::Cancel);
    // Asserted, not expected, because the lines below index the first box.
    ASSERT_EQ(inner->Boxes().size(), 1u);
    EXPECT_EQ(inner->Boxes()[0].text, "text");
    EXPECT_EQ(inner->Boxes()[0].caption, "caption");
    EXPECT_EQ(inner->Boxes()[0].icon, MessageIcon::Warning);
  }
  EXPECT_EQ(ShowMessageBox("after", "c"), MessageAnswer::Ok);
  // A count of one also shows that the box sent during the inner scope did not reach the outer
  // handler.
  ASSERT_EQ(outer->Boxes().size(), 1u);
  EXPECT_EQ(outer->Boxes()[0].text, "after");
}

TEST(MessageBox, LongTextsAndCaptionsArriveWhole) {
  test::ScopedRecordingMessageBoxes boxes;
  const std::string caption(500, 'c');
  std::string text(10000, 't');
  // The line break and the multi-byte letters sit at the very end, where cutting the text short
  // would lose them first.
  text += "\r\nОшибка";
  ShowMessageBox(text, caption, MessageButtons::Ok, MessageIcon::Error);
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_EQ(boxes->Boxes()[0].caption, caption);
  EXPECT_EQ(boxes->Boxes()[0].text, text);
}

TEST(MessageBox, BoxesFromManyThreadsAreAllDelivered) {
  test::ScopedRecordingMessageBoxes boxes;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value, since the loop variable changes while the threads
    // run.
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        ShowMessageBox("box " + std::to_string(t), "caption");
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Eight threads send 50 boxes each, 8 * 50 = 400. The count is read after the joins, when no
  // thread can still be adding to it.
  EXPECT_EQ(boxes->Boxes().size(), 400u);
}

TEST(MessageBox, ACapturedComputationKeepsItsReportsButAsksItsQuestions) {
  test::ScopedRecordingMessageBoxes boxes;
  FailureCapture capture;
  bool elsewhereShown = false;
  {
    const ScopedFailureCapture scope(capture);
    // An Ok box only reports, so the capture takes it and answers Ok by itself; the recorder does
    // not see it.
    EXPECT_EQ(ShowMessageBox("first failure", "Orbenta Error", MessageButtons::Ok, MessageIcon::Error),
              MessageAnswer::Ok);
    ShowMessageBox("second failure", "Orbenta Error", MessageButtons::Ok, MessageIcon::Error);
    // Queued just before the question it is meant for. A YesNo box needs a decision, which the
    // capture cannot make, so it goes on to the recorder and comes back with No.
    boxes->QueueAnswer(MessageAnswer::No);
    EXPECT_EQ(ShowMessageBox("Compute it anyway?", "Very large power", MessageButtons::YesNo, MessageIcon::Question),
              MessageAnswer::No);
    // Another thread is not covered by this thread's capture.
    std::thread other([&] { elsewhereShown = ShowMessageBox("elsewhere", "c") == MessageAnswer::Ok; });
    // The join lies inside the capture's scope, so the other thread runs while the capture is
    // active. It also makes the flag written there readable below.
    other.join();
  }
  EXPECT_TRUE(capture.Failed());
  EXPECT_EQ(capture.Text(), "first failure") << "the first text is kept";
  // Five calls were not all recorded: the two reports stayed in the capture, and only the question
  // and the other thread's box are here.
  ASSERT_EQ(boxes->Boxes().size(), 2u);
  EXPECT_EQ(boxes->Boxes()[0].text, "Compute it anyway?");
  EXPECT_EQ(boxes->Boxes()[1].text, "elsewhere");
  EXPECT_TRUE(elsewhereShown);
  // Out of the scope boxes show again.
  ShowMessageBox("after", "c");
  EXPECT_EQ(boxes->Boxes().size(), 3u);
  capture.Clear();
  EXPECT_FALSE(capture.Failed());
  EXPECT_TRUE(capture.Text().empty());
}

}  // namespace
}  // namespace orbenta::platform
