// The windows scripts make, through the engine's interface as the script thread uses it: every
// window is made and touched on the GUI thread, whichever thread asks, and its messages reach the
// asking thread in order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/qt_script_windows.h"
#include "app/run_dialog.h"
#include "app_test_support.h"
#include "graph/graph_window.h"
#include "runtime/run_control.h"
#include "script/values/xvariable.h"
#include "support/thread_waits.h"
#include "support/waits.h"

namespace orbenta::app {
namespace {

using namespace std::chrono_literals;

// Runs `work` on a thread of its own while the GUI thread serves its events, as the script thread
// runs beside the GUI; returns when the work is done.
void OnScriptThread(const std::function<void()>& work) {
  // Set on the new thread and read by the waiting one, so it has to be atomic.
  std::atomic<bool> done{false};
  std::thread thread([&] {
    work();
    done.store(true);
  });
  // The wait serves events for up to 10 seconds. A call that hands its work to the GUI thread
  // could not finish if this thread simply joined.
  const bool finished = QTest::qWaitFor([&done] { return done.load(); }, 10000);
  // Joined before the ASSERT, because destroying a thread that is still joinable ends the whole
  // process. After the join the caller can read what the work wrote into its variables without a
  // lock.
  thread.join();
  ASSERT_TRUE(finished);
}

// The thread that runs the test plays the GUI thread, and OnScriptThread plays the script's.
class ScriptWindowsTest : public ::testing::Test {
 protected:
  // A test installs a run control of its own; the one installed before (the interpreter's, which
  // lives until the process ends) is put back, or later runs in this process could not be stopped
  // and would show no operations.
  ~ScriptWindowsTest() override { InstallRunControl(previousRunControl_); }

  // Returns 0 when no window was made. As 0 is not the number of any window, later calls then find
  // nothing instead of a wrong window.
  uint64_t MakeWindow(int x, int y, int w, int h) {
    std::optional<uint64_t> made;
    OnScriptThread([&] { made = windows_.CreateScriptWindow(x, y, w, h); });
    EXPECT_TRUE(made.has_value());
    return made.value_or(0);
  }

  // Read while the fixture is built, before the test body can install a control of its own.
  RunControl* const previousRunControl_ = InstalledRunControl();
  QtScriptWindows windows_;
};

TEST_F(ScriptWindowsTest, AWindowIsMadeHiddenOnTheGuiThreadWhereTheScriptPlacesIt) {
  const uint64_t number = MakeWindow(30, 40, 320, 200);
  QWidget* window = windows_.Window(number);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->thread(), QApplication::instance()->thread());
  EXPECT_NE(qobject_cast<CRunDlg*>(window), nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Dialog"));
  // Made hidden: it appears only when the script asks for it with ShowWindow.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(320, 200));
  EXPECT_TRUE(window->isWindow());
  EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose)) << "a script window never holds the program open";

  bool exists = false;
  bool painted = false;
  OnScriptThread([&] {
    exists = windows_.IsWindow(number);
    windows_.ShowWindow(number);
    painted = windows_.UpdateWindow(number);
  });
  EXPECT_TRUE(exists);
  EXPECT_TRUE(painted);
  EXPECT_TRUE(window->isVisible());
  OnScriptThread([&] { windows_.HideWindow(number); });
  EXPECT_FALSE(window->isVisible());

  // Two windows have two numbers; a number nothing was made for is no window.
  const uint64_t second = MakeWindow(0, 0, 10, 10);
  EXPECT_NE(second, number);
  EXPECT_FALSE(windows_.IsWindow(second + 100));
  EXPECT_FALSE(windows_.IsWindow(0));
}

TEST_F(ScriptWindowsTest, AWindowTheUserClosesIsGoneAndItsNumberLeadsNowhere) {
  const uint64_t number = MakeWindow(10, 10, 200, 100);
  // Called straight from the GUI thread this time; the interface has to work from there as well as
  // from the script's thread.
  windows_.ShowWindow(number);
  windows_.Window(number)->close();
  // The window need not be gone when close() returns, so the test serves events until its number
  // is no longer known.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows_.IsWindow(number); }, orbenta::test::kPatienceMs));
  // Starts as true so that the false expected below can only come from the call.
  bool painted = true;
  std::vector<uint32_t> codes;
  OnScriptThread([&] {
    painted = windows_.UpdateWindow(number);
    windows_.ShowWindow(number);
    // What was queued before the window went, then nothing more: the loop ends without a wait.
    while (const std::optional<ScriptMessage> message = windows_.GetMessage(number)) codes.push_back(message->message);
  });
  EXPECT_FALSE(painted);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), kMessageClose);
  // The close message is the last one; before it only size messages may have been queued, since
  // nothing was typed or clicked.
  for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], kMessageSize) << i;
}

TEST_F(ScriptWindowsTest, MouseAndKeyMessagesArriveInOrderAndTranslateMakesCharacters) {
  const uint64_t number = MakeWindow(50, 50, 300, 200);
  QWidget* window = windows_.Window(number);
  windows_.ShowWindow(number);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The click and the key are both queued before the script's thread starts reading, so the order
  // seen below is the order of the queue.
  QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 34));
  QTest::keyClick(window, Qt::Key_A);

  std::vector<ScriptMessage> messages;
  OnScriptThread([&] {
    // Counts five input messages: button down and up, key down, the character made from it, and
    // key up.
    for (int i = 0; i < 5; ++i) {
      std::optional<ScriptMessage> message = windows_.GetMessage(number);
      if (!message) break;
      // Resizing and moving may come first; the test follows the input.
      if (message->message == kMessageSize) {
        // Takes back the step of the loop, so that a size message does not use up one of the five.
        --i;
        continue;
      }
      // Has to run before the next GetMessage: the key's release is already waiting in the queue,
      // and the character must be put ahead of it.
      if (message->message == kMessageKeyDown) windows_.TranslateMessage(*message);
      messages.push_back(*message);
    }
  });
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].message, kMessageLeftButtonDown);
  EXPECT_EQ(messages[0].wParam, kMouseLeftButton | kMouseShift);
  // The position is packed with y in the upper 16 bits and x in the lower: 34 * 65536 + 12 =
  // 2228236.
  EXPECT_EQ(messages[0].lParam, (34u << 16) | 12u);
  EXPECT_EQ(messages[0].window, number);
  EXPECT_EQ(messages[1].message, kMessageLeftButtonUp);
  // The state after the release: the button is no longer in it, Shift still is.
  EXPECT_EQ(messages[1].wParam, kMouseShift);
  EXPECT_EQ(messages[2].message, kMessageKeyDown);
  EXPECT_EQ(messages[2].wParam, static_cast<uint64_t>('A'));
  EXPECT_EQ(messages[2].lParam & 0xFFFFu, 1u);  // repeat count
  // The character made from the key comes before the key's release.
  EXPECT_EQ(messages[3].message, kMessageChar);
  // The key message carries the key, 'A', whatever the case; the character is 'a' because the key
  // was pressed without Shift.
  EXPECT_EQ(messages[3].wParam, static_cast<uint64_t>('a'));
  EXPECT_EQ(messages[4].message, kMessageKeyUp);
  EXPECT_LE(messages[0].time, messages[4].time);
}

TEST_F(ScriptWindowsTest, DispatchingTheCloseMessageClosesTheWindow) {
  const uint64_t number = MakeWindow(0, 0, 100, 100);
  windows_.ShowWindow(number);
  // Built by hand with only the window and the code, as no user closes anything here: dispatching
  // alone must close the window.
  ScriptMessage close;
  close.window = number;
  close.message = kMessageClose;
  OnScriptThread([&] { windows_.DispatchMessage(close); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows_.IsWindow(number); }, orbenta::test::kPatienceMs));
}

TEST_F(ScriptWindowsTest, AWaitForAMessageEndsWhenTheRunIsStopped) {
  RunControl control;
  InstallRunControl(&control);
  const uint64_t number = MakeWindow(0, 0, 100, 100);
  // Starts with a message in it, so that finding it empty shows that GetMessage returned without
  // one.
  std::optional<ScriptMessage> got{ScriptMessage{}};
  std::promise<uint32_t> scriptStarted;
  // A plain thread instead of OnScriptThread, which would return only after the work was done;
  // here the test has to act while GetMessage is still waiting.
  std::thread script([&] {
    scriptStarted.set_value(platform::CurrentThreadId());
    got = windows_.GetMessage(number);
  });
  // Waits until the thread sleeps, so that Stop meets a wait that has begun and not a GetMessage
  // still to be called.
  EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(scriptStarted.get_future().get()));
  control.Stop();
  const auto stopped = std::chrono::steady_clock::now();
  // No events are served during the join, so the wait has to end by the stop itself without help
  // from the GUI thread.
  script.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, orbenta::test::kPatience);
  EXPECT_FALSE(got.has_value());
}

TEST_F(ScriptWindowsTest, GraphWindowsLieInsideTheirScriptWindowThroughTheGraphHooks) {
  const uint64_t parent = MakeWindow(0, 0, 400, 300);
  // Holds a value at first, like wrongKind and notAGraph below, so that an empty result must come
  // from the call.
  std::optional<uint64_t> withoutHooks{1};
  OnScriptThread([&] { withoutHooks = windows_.CreateGraphWindow(kRefScriptWindow, parent, 5, 5, 100, 80); });
  EXPECT_FALSE(withoutHooks.has_value()) << "no graph window can be made without the graph area";

  std::vector<QString> calls;
  QtScriptWindows::GraphHooks hooks;
  hooks.create = [&calls](QWidget* host, const QRect& frame) {
    calls.push_back(QStringLiteral("create"));
    // The host becomes the parent, which places the graph inside it and deletes the graph along
    // with it.
    auto* graph = new QWidget(host);
    graph->setGeometry(frame);
    return graph;
  };
  hooks.plotPoint = [&calls](QWidget* graph, double x, double y, uint32_t colour) {
    // The script calls from its own thread, but the hook must be run on the GUI thread, where
    // widgets may be touched.
    EXPECT_EQ(graph->thread(), QApplication::instance()->thread());
    calls.push_back(QStringLiteral("point %1 %2 %3").arg(x).arg(y).arg(colour));
  };
  hooks.setScale = [&calls](QWidget*, double a, double b, double c, double d) {
    calls.push_back(QStringLiteral("scale %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d));
  };
  windows_.SetGraphHooks(hooks);

  std::optional<uint64_t> graph;
  std::optional<uint64_t> wrongKind{1};
  std::optional<uint64_t> handle;
  std::optional<uint64_t> notAGraph{1};
  OnScriptThread([&] {
    graph = windows_.CreateGraphWindow(kRefScriptWindow, parent, 5, 6, 100, 80);
    // Refused because the number is that of a script window while the kind says graph window.
    wrongKind = windows_.CreateGraphWindow(kRefGraphWindow, parent, 0, 0, 10, 10);  // the parent is no graph
    if (graph) {
      handle = windows_.GraphWindowHandle(*graph);
      windows_.PlotPoint(*graph, 1.5, -2, 255);
      windows_.SetGraphScale(*graph, -1, 1, -2, 2);
    }
    notAGraph = windows_.GraphWindowHandle(parent);
  });
  ASSERT_TRUE(graph.has_value());
  EXPECT_FALSE(wrongKind.has_value());
  // The handle of a graph window is its own number; asked for a script window, the same call gives
  // nothing.
  EXPECT_EQ(handle, graph);
  EXPECT_FALSE(notAGraph.has_value());
  QWidget* graphWidget = windows_.Window(*graph);
  ASSERT_NE(graphWidget, nullptr);
  EXPECT_EQ(graphWidget->parentWidget(), windows_.Window(parent));
  EXPECT_EQ(graphWidget->geometry(), QRect(5, 6, 100, 80));
  // The whole list is compared, so it also shows that the refused attempts never reached the
  // create hook.
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("point 1.5 -2 255"),
                                         QStringLiteral("scale -1 1 -2 2")}));
}

TEST_F(ScriptWindowsTest, ClosingAllAtTheEndLeavesNoWindowAndMakesNoMore) {
  const uint64_t first = MakeWindow(0, 0, 50, 50);
  const uint64_t second = MakeWindow(60, 0, 50, 50);
  windows_.CloseAll();
  // Checked without a wait: when CloseAll returns, the numbers must already lead nowhere.
  EXPECT_FALSE(windows_.IsWindow(first));
  EXPECT_FALSE(windows_.IsWindow(second));
  std::optional<uint64_t> late{1};
  OnScriptThread([&] { late = windows_.CreateScriptWindow(0, 0, 10, 10); });
  EXPECT_FALSE(late.has_value());
}

// The program installs its windows into the engine, with graph windows that plot.
class ProgramScriptWindowsTest : public test::ProgramTest {};

TEST_F(ProgramScriptWindowsTest, TheProgramsScriptWindowsHoldGraphWindowsThatPlot) {
  // This copy of the pointer keeps the object alive past ExitInstance, so that it can still be
  // asked at the end.
  std::shared_ptr<ScriptWindows> windows = CurrentScriptWindows();
  ASSERT_EQ(windows.get(), app_.ScriptMadeWindows());
  std::optional<uint64_t> parent;
  std::optional<uint64_t> graph;
  OnScriptThread([&] {
    // Each step runs only if the one before gave a window. The ASSERT on graph below therefore
    // also vouches for parent.
    parent = windows->CreateScriptWindow(20, 20, 300, 200);
    if (parent) windows->ShowWindow(*parent);
    if (parent) graph = windows->CreateGraphWindow(kRefScriptWindow, *parent, 10, 10, 200, 150);
    if (graph) windows->SetGraphScale(*graph, -1, 1, -1, 1);
  });
  ASSERT_TRUE(graph.has_value());
  // Gives null if the widget is of another class, so it also checks that the program installed its
  // own graph windows.
  auto* plot = qobject_cast<graph::GraphWindow*>(app_.ScriptMadeWindows()->Window(*graph));
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->Plotter().Ready());
  // The first two numbers given to SetGraphScale are the ends of the x axis.
  EXPECT_EQ(plot->GetXMin(), -1);
  EXPECT_EQ(plot->GetXMax(), 1);
  // The windows end with the program.
  app_.ExitInstance();
  // plot is not used after the exit, since its window may be gone; only the number is asked about.
  EXPECT_FALSE(windows->IsWindow(*parent));
}

}  // namespace
}  // namespace orbenta::app
