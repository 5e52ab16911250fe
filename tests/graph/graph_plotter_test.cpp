/*
 * Tests a plotter whose own thread serves queued requests and draws into a back buffer. The
 * fixture starts that thread but leaves the plotter not ready, so a test can queue requests,
 * inspect them with PendingCodes and then release them with ServeAll, which waits for idle before
 * the picture is read. Other tests stop, restart or destroy a plotter with work waiting or in
 * progress, run two plotters side by side, or draw from a second thread. Handlers set in
 * events_.onPicture let a test act in the middle of a drawing.
 */
#include "graph/graph_plotter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "graph/graph_test_support.h"
#include "extnum/operation_context.h"
#include "graph/plane_painter.h"
#include "settings/app_context.h"
#include "runtime/run_control.h"
#include "support/thread_waits.h"
#include "support/waits.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;
using test::Colours;
using test::Graph;

constexpr auto kPlotterBound = 10s;

// A plotter drawn on 800 by 600 whose thread runs; requests wait until ready.
class Plotter : public ::testing::Test {
 protected:
  Plotter() {
    plotter_.SetEvents(&events_);
    plotter_.SetClientSize(800, 600);
    EXPECT_TRUE(plotter_.StartUpdateThread()) << plotter_.StartError();
  }
  // The thread has to end before the members are destroyed, because a drawing still in progress
  // reports to events_.
  ~Plotter() override { plotter_.StopUpdateThread(); }

  // The world point (x, y) as the plotter's setpoint gets it.
  void QueuePoint(double x, double y, uint32_t colour) {
    GraphPoint point;
    point.x = std::make_unique<XNumber>();
    *point.x = x;
    point.y = std::make_unique<XNumber>();
    *point.y = y;
    plotter_.QueuePlotPoint(point, colour);
  }

  // A failed ASSERT_TRUE here leaves only this helper; the calling test goes on to its own checks.
  void ServeAll() {
    plotter_.SetReady(true);
    ASSERT_TRUE(plotter_.WaitUntilIdle(kPlotterBound));
  }

  // Declared before plotter_ and so destroyed after it, since the plotter was given its address.
  test::RecordingEvents events_;
  GraphPlotter plotter_;
};

TEST_F(Plotter, RequestsWaitWhileNotReadyAndAreThenServedInOrder) {
  // A point at world (10, 10) is pixel (500, 200) of the default view; a
  // plane drawn after it covers it, one drawn before it does not.
  struct Case {
    std::vector<int32_t> order;
    bool pointShows;
  };
  for (const Case& c : {Case{{kGraphPlotPoint, kGraphDrawPlane}, false}, Case{{kGraphDrawPlane, kGraphPlotPoint}, true}}) {
    // ServeAll of the previous case left the plotter ready, so without this the requests could be
    // served before PendingCodes is compared.
    plotter_.SetReady(false);
    // Starts each case from a bare plane, so that a point found later can come only from this
    // case.
    plotter_.DrawPlaneNow();
    for (const int32_t code : c.order) {
      if (code == kGraphPlotPoint) {
        QueuePoint(10.0, 10.0, 0x0000FF);
      } else {
        plotter_.QueueGraphCommand(code);
      }
    }
    // Asleep until a request can be served.
    EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(plotter_.ThreadId()));
    EXPECT_EQ(plotter_.PendingCodes(), c.order);
    ServeAll();
    EXPECT_TRUE(plotter_.PendingCodes().empty());
    const QImage picture = plotter_.BackBuffer();
    EXPECT_EQ(test::AnyPixelNear(picture, QRect(500, 200, 4, 4), Qt::red), c.pointShows);
  }
}

TEST_F(Plotter, APointBeforeAnyPlaneGoesOnABlankPictureOfTheClientsSize) {
  plotter_.SetClientSize(50, 40);
  // 50 by 40 units on 50 by 40 pixels make one unit a pixel. World y grows upwards, so the point
  // (10, 30) lands in row 40 - 30 = 10.
  GraphView view;
  view.xMin = 0.0;
  view.xMax = 50.0;
  view.yMin = 0.0;
  view.yMax = 40.0;
  plotter_.SetView(view);
  plotter_.SetMode(kDrawingModeGdi);
  QueuePoint(10.0, 30.0, 0x00FF00);
  ServeAll();
  const QImage picture = plotter_.BackBuffer();
  ASSERT_EQ(picture.size(), QSize(50, 40));
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 255, 0)) << "one pixel in the GDI mode";
  // White next to the point shows that no plane was drawn underneath and that the point is not
  // wider than a pixel.
  EXPECT_EQ(picture.pixelColor(11, 10), QColor(Qt::white));
  EXPECT_GE(events_.pictures.load(), 1);
}

TEST_F(Plotter, DeletingScriptGraphsKeepsTheOthersInOrder) {
  LockedGraphList& graphs = plotter_.Graphs();
  // The number given to each graph comes back as its colour and identifies it below; the flag
  // marks it as created by a script.
  graphs.AppendGraph(Graph(1, true));
  graphs.AppendGraph(Graph(2, false));
  graphs.AppendGraph(Graph(3, true));
  graphs.AppendGraph(Graph(4, false));
  // Which graphs go is settled by this call and not when the request is served: 1 and 3 are
  // removed, while 5, a script graph too, is added later and survives.
  plotter_.DeleteScriptGraphs();
  EXPECT_EQ(plotter_.PendingCodes(), std::vector<int32_t>{kGraphDeleteScriptGraphs});
  // A graph the next script adds before the request is served stays.
  graphs.AppendGraph(Graph(5, true));
  ServeAll();
  EXPECT_EQ(Colours(graphs), (std::vector<uint32_t>{2, 4, 5}));
}

TEST_F(Plotter, DeletingScriptGraphsOfAnEmptyListQueuesNothing) {
  plotter_.DeleteScriptGraphs();
  EXPECT_TRUE(plotter_.PendingCodes().empty());
}

TEST_F(Plotter, ADrawingOfAllDrawsThePlaneAndEndsTheGraphsDrawing) {
  plotter_.QueueGraphCommand(kGraphDrawAll);
  ServeAll();
  EXPECT_FALSE(plotter_.DrawingGraphs());
  const GraphView view = plotter_.View();
  // 80 units across 800 pixels are 0.1 unit a pixel, so 600 pixels show 60 units, from -30 to 30.
  EXPECT_EQ(view.yMax, 30.0);
  EXPECT_EQ(view.gridStep, 8.0);
  const QImage picture = plotter_.BackBuffer();
  ASSERT_EQ(picture.size(), QSize(800, 600));
  // Row 300 of 600 is world y = 0, the horizontal axis. Setting the alpha bits keeps them out of
  // the comparison.
  EXPECT_EQ(picture.pixel(100, 300) | 0xFF000000, kAxisColour);
}

TEST_F(Plotter, AWindowWithoutSizeKeepsThePlaneAskedForAndDrawsItOnceSized) {
  plotter_.SetClientSize(0, 0);
  plotter_.QueueGraphCommand(kGraphDrawAll);
  ServeAll();
  EXPECT_TRUE(plotter_.BackBuffer().isNull());
  // The request is over, as the wait for idle has returned, but the flag set by asking for the
  // graphs is cleared only by a drawing that takes place.
  EXPECT_TRUE(plotter_.DrawingGraphs()) << "nothing was drawn";
  plotter_.SetClientSize(300, 200);
  plotter_.QueueGraphCommand(kGraphDrawPlane);
  ASSERT_TRUE(plotter_.WaitUntilIdle(kPlotterBound));
  EXPECT_EQ(plotter_.BackBuffer().size(), QSize(300, 200));
}

TEST_F(Plotter, TwoWindowsNeverHoldUpEachOther) {
  // This window's requests wait (not ready) while the other's are served.
  plotter_.QueueGraphCommand(kGraphDrawPlane);
  plotter_.QueueGraphCommand(kGraphDrawAll);
  GraphPlotter other;
  other.SetClientSize(100, 80);
  ASSERT_TRUE(other.StartUpdateThread());
  other.QueueGraphCommand(kGraphDrawPlane);
  other.QueueGraphCommand(kGraphDrawAll);
  other.SetReady(true);
  ASSERT_TRUE(other.WaitUntilIdle(kPlotterBound));
  EXPECT_EQ(other.BackBuffer().size(), QSize(100, 80));
  // The first plotter's requests are still in its own queue, in order, although the other one has
  // served the same codes.
  EXPECT_EQ(plotter_.PendingCodes(), (std::vector<int32_t>{kGraphDrawPlane, kGraphDrawAll}));
  // A window whose thread has ended holds up nobody either.
  plotter_.StopUpdateThread();
  other.QueueGraphCommand(kGraphDrawPlane);
  ASSERT_TRUE(other.WaitUntilIdle(kPlotterBound));
  EXPECT_TRUE(other.PendingCodes().empty());
}

TEST_F(Plotter, AStopEndsACalculationOfTheDrawingInProgress) {
  // A long calculation on the plotting thread polls the stop as the engine's
  // loops do; the window's stop reaches it, the script's run is not involved.
  orbenta::test::Signal calculating;
  // Written on the plotting thread and read by the test, hence atomic.
  std::atomic<bool> endedByStop{false};
  events_.onPicture = [&] {
    calculating.Raise();
    // Without a limit, a stop that never arrived would hang the test; with it the loop ends and
    // endedByStop stays false.
    const auto giveUp = std::chrono::steady_clock::now() + kPlotterBound;
    while (!RunStopRequested() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
    endedByStop.store(RunStopRequested());
  };
  plotter_.QueueGraphCommand(kGraphDrawAll);
  plotter_.SetReady(true);
  // The stop must come while the handler is running; an earlier one could end the thread before
  // any drawing began and would prove nothing.
  ASSERT_TRUE(calculating.WaitFor());
  const auto start = std::chrono::steady_clock::now();
  plotter_.StopUpdateThread();
  EXPECT_LT(std::chrono::steady_clock::now() - start, orbenta::test::Patience(5s));
  EXPECT_TRUE(endedByStop.load());
  EXPECT_FALSE(plotter_.Running());
  EXPECT_TRUE(plotter_.Stopped());
  // The handler refers to locals of this test, while events_ lives on until the fixture is
  // destroyed.
  events_.onPicture = nullptr;
}

TEST_F(Plotter, ADrawingComputesWithTheSettingsItStartedWith) {
  const int32_t previous = App().options.DivExact.get();
  // Set before the request is queued, so that the drawing starts with 7. The handler then changes
  // the option to 9, and both readings must still be 7.
  App().options.DivExact = 7;
  // -1 remains if the handler never ran or found no running context, so that cannot pass as a
  // match.
  std::atomic<int32_t> seenBefore{-1};
  std::atomic<int32_t> seenAfter{-1};
  events_.onPicture = [&] {
    if (const OperationContext* drawing = RunningOperationContext()) seenBefore.store(drawing->DivExact);
    App().options.DivExact = 9;  // the options dialog's OK in the middle of the drawing
    const OperationScope calculation;  // an operation of the drawing joins its context
    seenAfter.store(calculation->DivExact);
  };
  plotter_.QueueGraphCommand(kGraphDrawAll);
  ServeAll();
  events_.onPicture = nullptr;
  EXPECT_EQ(seenBefore.load(), 7);
  EXPECT_EQ(seenAfter.load(), 7);
  // The options are shared by the whole program, so later tests would otherwise compute with 9.
  App().options.DivExact = previous;
}

TEST_F(Plotter, ARestartedThreadServesOnlyWhatIsQueuedAfterwards) {
  plotter_.QueueGraphCommand(kGraphDrawPlane);
  plotter_.QueueGraphCommand(kGraphDrawAll);
  ASSERT_TRUE(plotter_.RestartUpdateThread());
  EXPECT_TRUE(plotter_.PendingCodes().empty());
  // The plotter was never made ready, so neither of the requests queued before the restart has
  // drawn anything.
  EXPECT_TRUE(plotter_.BackBuffer().isNull());
  plotter_.QueueGraphCommand(kGraphDrawPlane);
  ServeAll();
  EXPECT_EQ(plotter_.BackBuffer().size(), QSize(800, 600));
  EXPECT_TRUE(plotter_.Running());
}

TEST_F(Plotter, ShutdownWithRequestsWaitingEndsAtOnce) {
  // A plotter of its own, because the test times the destructor and the fixture's plotter must
  // outlive the test body.
  auto doomed = std::make_unique<GraphPlotter>();
  doomed->SetClientSize(640, 480);
  ASSERT_TRUE(doomed->StartUpdateThread());
  for (int i = 0; i < 100; ++i) {
    doomed->QueueGraphCommand(kGraphDrawAll);
    doomed->QueueGraphCommand(kGraphDrawPlane);
  }
  // Releases all 200 requests just before the destructor runs, so the thread may be ending while
  // it is busy and the queue is still long.
  doomed->SetReady(true);
  const auto start = std::chrono::steady_clock::now();
  doomed.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, orbenta::test::Patience(5s));
}

TEST_F(Plotter, APlaneDrawnOnAnotherThreadMeanwhileLeavesAWholePicture) {
  // setgraphscale draws on the script thread while the plotting thread draws.
  plotter_.SetReady(true);
  std::thread script([this] {
    for (int i = 1; i <= 30; ++i) {
      plotter_.SetRanges(-i, i, 0.0, 0.0);
      plotter_.DrawPlaneNow();
    }
  });
  for (int i = 0; i < 30; ++i) {
    plotter_.QueueGraphCommand(kGraphDrawAll);
    std::this_thread::sleep_for(1ms);
  }
  // Once the script thread has ended nothing draws outside the queue, so the picture is final when
  // the plotter is idle.
  script.join();
  ASSERT_TRUE(plotter_.WaitUntilIdle(kPlotterBound));
  EXPECT_EQ(plotter_.BackBuffer().size(), QSize(800, 600));
  // Each range runs from -i to i, so world x = 0 stays in column 400 of 800 whichever drawing came
  // last.
  EXPECT_EQ(plotter_.BackBuffer().pixel(400, 100) | 0xFF000000, kAxisColour);
}

}  // namespace
}  // namespace orbenta::graph
