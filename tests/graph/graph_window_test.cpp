/*
 * Drives a GraphWindow and its plotter through Qt events and, in some tests, from a second thread
 * standing in for a script. The fixture leaves the plotter not ready, so drawing codes stay queued
 * and PendingCodes can show them. Sync then lets the plotter run, waits until it is idle and
 * delivers the posted events, so queue checks belong before it and checks of threaded drawing
 * after it. The last two tests build their own windows, one destroyed with work queued and one
 * created inside a parent.
 */
#include "graph/graph_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QResizeEvent>

#include <chrono>
#include <thread>

#include "graph/graph_test_support.h"
#include "graph/plane_painter.h"
#include "support/patience.h"
#include "support/recording_message_boxes.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;
using test::Colours;
using test::Graph;

constexpr auto kWindowPlotBound = 10s;

// A shown 400 by 300 window; its requests wait until the test makes it ready.
class Window : public ::testing::Test {
 protected:
  Window() {
    window_.resize(400, 300);
    window_.show();
    QApplication::processEvents();
  }

  // Waiting comes first, so that what the drawing thread posted is already in the event queue when
  // processEvents runs. A failed ASSERT leaves only Sync; the calling test goes on.
  void Sync() {
    window_.Plotter().SetReady(true);
    ASSERT_TRUE(window_.Plotter().WaitUntilIdle(kWindowPlotBound));
    QApplication::processEvents();
  }

  QImage Screen() { return window_.grab().toImage(); }

  GraphWindow window_;
};

TEST_F(Window, TheFirstSizeAsksForADrawingAtTheNextPaint) {
  // The resize set the flag and the paint that followed queued the drawing.
  EXPECT_EQ(window_.Plotter().PendingCodes(), std::vector<int32_t>{kGraphDrawAll});
  EXPECT_FALSE(window_.RedrawRequested());
  EXPECT_EQ(window_.Plotter().ClientWidth(), 400);
  EXPECT_EQ(window_.Plotter().ClientHeight(), 300);
}

TEST_F(Window, ResizesToTheSameSizeOrToNothingAskForNothing) {
  window_.Plotter().StopUpdateThread();  // drops what waits
  ASSERT_TRUE(window_.StartUpdateThread());
  // sendEvent calls the handler directly, so the flag can be read before a paint clears it.
  for (const QSize size : {QSize(400, 300), QSize(0, 300), QSize(400, 0)}) {
    QResizeEvent resize(size, QSize(400, 300));
    QApplication::sendEvent(&window_, &resize);
    EXPECT_FALSE(window_.RedrawRequested()) << size.width() << "x" << size.height();
  }
  window_.repaint();
  EXPECT_TRUE(window_.Plotter().PendingCodes().empty());
  QResizeEvent larger(QSize(500, 300), QSize(400, 300));
  QApplication::sendEvent(&window_, &larger);
  EXPECT_TRUE(window_.RedrawRequested());
}

TEST_F(Window, RedrawRequestsInABurstQueueOneDrawing) {
  // The fixture's first paint has already queued a drawing, so these five requests must merge with
  // it too.
  for (int i = 0; i < 5; ++i) window_.RequestRedraw();
  EXPECT_EQ(window_.Plotter().PendingCodes(), std::vector<int32_t>{kGraphDrawAll});
}

TEST_F(Window, AReadyWindowShowsThePlaneItsThreadDrew) {
  Sync();
  const QImage screen = Screen();
  ASSERT_EQ(screen.size(), QSize(400, 300));
  // The OR forces the alpha byte to opaque, so only the colour is compared.
  EXPECT_EQ(screen.pixel(50, 150) | 0xFF000000, kAxisColour) << "horizontal axis through the middle";
  EXPECT_EQ(screen.pixel(200, 50) | 0xFF000000, kAxisColour) << "vertical axis through the middle";
}

TEST_F(Window, SetgraphscaleDrawsThePlaneAtOnceOnTheCallingThread) {
  std::thread script([this] { window_.SetGraphScale(-10.0, 10.0, -1.0, 1.0); });
  script.join();
  EXPECT_EQ(window_.GetXMin(), -10.0);
  EXPECT_EQ(window_.GetXMax(), 10.0);
  // The y range follows the x range at the window's aspect.
  EXPECT_EQ(window_.GetYMin(), -7.5);
  // 20 units over 400 pixels is 0.05 a pixel, so 300 pixels span 15 units, -7.5 to 7.5; the -1 and
  // 1 passed in are not kept.
  EXPECT_EQ(window_.GetYMax(), 7.5);
  EXPECT_EQ(window_.Plotter().View().gridStep, 2.0);
  EXPECT_EQ(window_.Plotter().BackBuffer().size(), QSize(400, 300));
}

TEST_F(Window, SetpointPlotsThroughThePlottingThread) {
  window_.SetGraphScale(-10.0, 10.0, -1.0, 1.0);
  Sync();
  // World (5, 2.5) is pixel (300, 100) of this view.
  std::thread script([this] { window_.PlotPoint(5.0, 2.5, 0x0000FF); });
  script.join();
  Sync();
  // (5 + 10) / 0.05 = 300 across and (7.5 - 2.5) / 0.05 = 100 down.
  EXPECT_TRUE(test::AnyPixelNear(window_.Plotter().BackBuffer(), QRect(300, 100, 4, 4), Qt::red));
  EXPECT_TRUE(test::AnyPixelNear(Screen(), QRect(300, 100, 4, 4), Qt::red));
}

TEST_F(Window, ARunKeepsTheGraphsItsScriptAddsAfterTheRemovalOfTheOldOnes) {
  // The built-ins append to the main graph list; Run restarts the thread
  // and then asks for the removal of the graphs scripts made.
  const ScopedMainGraphList installed(window_.Plotter().GraphsShared());
  AppendMainGraph(Graph(1, true));
  window_.Plotter().Graphs().AppendGraph(Graph(2, false));
  AppendMainGraph(Graph(3, true));
  ASSERT_TRUE(window_.RestartUpdateThread());
  // Graph 4 has the same script flag as 1 and 3, so it survives only if the removal is limited to
  // graphs present when it was asked for.
  window_.DeleteScriptGraphs();
  AppendMainGraph(Graph(4, true));  // the new script's drawgraph
  Sync();
  EXPECT_EQ(Colours(window_.Plotter().Graphs()), (std::vector<uint32_t>{2, 4}));
}

TEST(GraphWindowLife, ClosingAWindowWithRequestsWaitingEndsAtOnce) {
  auto window = std::make_unique<GraphWindow>();
  window->resize(300, 200);
  window->show();
  QApplication::processEvents();
  for (int i = 0; i < 50; ++i) {
    window->QueueGraphCommand(kGraphDrawAll);
    window->QueueGraphCommand(kGraphDrawPlane);
  }
  window->Plotter().SetReady(true);
  const auto start = std::chrono::steady_clock::now();
  window.reset();
  QApplication::processEvents();  // picture notices of the gone window are dropped
  EXPECT_LT(std::chrono::steady_clock::now() - start, orbenta::test::Patience(5s));
}

TEST(GraphWindowLife, AWindowForAScriptTakesItsTitleAndPlace) {
  // Declared before the window so that it is destroyed after it; a parent destroyed first would
  // delete its child, which lives on the stack.
  QWidget parent;
  parent.resize(500, 400);
  GraphWindow window;
  ASSERT_TRUE(window.CreateWithOwnClass(QRect(10, 20, 200, 100), &parent));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("GraphWindow"));
  EXPECT_EQ(window.geometry(), QRect(10, 20, 200, 100));
  EXPECT_EQ(window.parentWidget(), &parent);
  EXPECT_TRUE(window.Plotter().Running());
}

}  // namespace
}  // namespace orbenta::graph
