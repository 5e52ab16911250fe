#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <fstream>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/output_pane.h"
#include "app/scripts_page.h"
#include "app/thread_views.h"
#include "app_test_support.h"
#include "funclib/xfunclib.h"
#include "funclib/kernel_process.h"
#include "kernel/stoppable_call.h"
#include "runtime/lock_object.h"
#include "script/interp/script_library.h"
#include "support/waits.h"

namespace orbenta::app {
namespace {

class ShutdownTest : public test::ProgramTest {
 protected:
  void TypeIntoNewScript(const QString& text) {
    window_->Action(kCmdNew)->trigger();
    const int index = window_->DocumentCount() - 1;
    // The script holds exactly this text, changed since it was made.
    QString crLf = text;
    window_->OpenFiles().SetEditorText(ui::ToU16(crLf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"))), index);
  }

};

TEST_F(ShutdownTest, ClosingWithAModifiedScriptAsksAndCancelKeepsTheWindow) {
  TypeIntoNewScript(QStringLiteral("a = 1;"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Cancel);
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  const auto& question = dialogs_->Boxes()[0].request;
  EXPECT_EQ(question.buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_NE(question.text.find("file0.orbscr"), std::string::npos) << question.text;
  EXPECT_EQ(dialogs_->Boxes()[0].owner, window_);
  EXPECT_FALSE(app_.shutdown.ThreadsStopped());
}

TEST_F(ShutdownTest, EveryWayOutGoesThroughTheOneRoutine) {
  // The Exit command (and Alt+F4, its shortcut) asks like the close box does.
  TypeIntoNewScript(QStringLiteral("a = 1;"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Cancel);
  window_->Action(kCmdExit)->trigger();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(dialogs_->Boxes().size(), 1u);

  dialogs_->QueueAnswer(platform::MessageAnswer::No);  // discard
  window_->Action(kCmdExit)->trigger();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_TRUE(app_.shutdown.ThreadsStopped());
  EXPECT_FALSE(App().alive.load());
}

TEST_F(ShutdownTest, SaveAtTheQuestionWritesTheScriptFirst) {
  test::TempDir folder;
  const std::filesystem::path file = folder.path() / "kept";
  TypeIntoNewScript(QStringLiteral("a = 1;\nb = 2;"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialogs_->QueueFile(QString::fromStdString(file.string()));
  EXPECT_TRUE(window_->close());
  // The script filter's extension is added to a name without one; lines end in CR LF.
  std::ifstream in(file.string() + ".orbscr", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "a = 1;\r\nb = 2;");
}

TEST_F(ShutdownTest, ASaveThatIsCancelledKeepsTheWindowOpen) {
  TypeIntoNewScript(QStringLiteral("a = 1;"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);  // save, then cancel the file dialog
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(ShutdownTest, UnmodifiedScriptsCloseWithoutAQuestion) {
  window_->Action(kCmdNew)->trigger();
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

TEST_F(ShutdownTest, ClosingDuringARunStopsAndJoinsTheScriptThread) {
  // A run that never ends by itself, and that writes to the report pane and asks a box while the
  // GUI waits for it.
  ASSERT_TRUE(app_.scriptThread.Start(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n  print(i);\r\n}\r\n", {}));
  ASSERT_TRUE(app_.scriptThread.Running());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->ScriptsPage().Report().toPlainText().isEmpty(); },
                              orbenta::test::kPatienceMs));
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(app_.scriptThread.Running());
  ASSERT_NE(ScriptLibraryInstance(), nullptr);
  EXPECT_EQ(ScriptLibraryInstance()->running.load(), 0);
  EXPECT_FALSE(window_->ScriptsPage().Report().toPlainText().isEmpty());
}

// A logarithm to a million digits in the kernel process: the close ends it, and nothing is left
// computing.
TEST_F(ShutdownTest, ClosingDuringALongKernelCallEndsItsKernelProcess) {
  ASSERT_TRUE(app_.scriptThread.Start(u"y = setexact(3, 0, 0, 1000000);\r\nr = ln(y);\r\n", {}));
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return test::ScriptThreadIn(kOperationLogarifm) && funclib_detail::RunningKernelProcesses() > 0; }, 60000));
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(app_.scriptThread.Running());
  EXPECT_FALSE(app_.shutdown.Abandoned());
  EXPECT_EQ(funclib_detail::RunningKernelProcesses(), 0);
  EXPECT_EQ(kernel::RunningHelperCalls(), 0u);
}

TEST_F(ShutdownTest, AClosedWindowDoesNotWaitForACalculationThatOutlastsItsPatience) {
  // A logarithm to a million digits where no kernel process can be started: seconds of work on
  // the script thread and on the kernel's helper thread, which goes on after the run has
  // answered its stop.
  const funclib_detail::ScopedKernelProcess noKernelProcess(false);
  ASSERT_TRUE(app_.scriptThread.Start(u"y = setexact(3, 0, 0, 1000000);\r\nr = ln(y);\r\n", {}));
  ASSERT_TRUE(QTest::qWaitFor([] { return test::ScriptThreadIn(kOperationLogarifm); }, 60000));
  EXPECT_TRUE(window_->close());
  // The end waited only its patience: the calculation is still busy, and it was abandoned.
  ASSERT_TRUE(!app_.scriptThread.ThreadEnded() || kernel::RunningHelperCalls() > 0);
  EXPECT_TRUE(app_.shutdown.Abandoned());
  // Nothing the busy threads may touch is released under them.
  app_.ExitInstance();
  EXPECT_NE(FuncLibInstance(), nullptr);
  // The real program ends its process here; the test waits for the threads before the next test.
  app_.scriptThread.StopAndWait();
  EXPECT_TRUE(kernel::WaitForHelperCalls(std::chrono::minutes(5)));
}

TEST_F(ShutdownTest, ARunThatEndsAtOnceIsJoinedAndTheEngineReleased) {
  ASSERT_TRUE(app_.scriptThread.Start(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n}\r\n", {}));
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(app_.shutdown.Abandoned());
  EXPECT_FALSE(app_.scriptThread.Running());
  app_.ExitInstance();
  EXPECT_EQ(FuncLibInstance(), nullptr);
}

TEST_F(ShutdownTest, ThreadStoppersRunBeforeTheLibraryGoes) {
  std::vector<int> order;
  app_.shutdown.AddThreadStopper([&order] { order.push_back(1); });
  app_.shutdown.AddThreadStopper([&order] { order.push_back(2); });
  EXPECT_TRUE(window_->close());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace orbenta::app
