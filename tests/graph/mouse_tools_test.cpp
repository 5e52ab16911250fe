// The mouse tools of a graph window and its coordinate strip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <vector>

#include "graph/coord_info.h"
#include "graph/graph_window.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = 10s;

// A shown 800 by 600 window with the default view drawn once: x from -40 to
// 40, y from -30 to 30, ten pixels to a unit.
class MouseTools : public ::testing::Test {
 protected:
  MouseTools() {
    window_.resize(800, 600);
    window_.show();
    QApplication::processEvents();
    window_.Plotter().SetReady(true);
    EXPECT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
  }
  ~MouseTools() override { GraphWindow::SetMainGraphWindow(nullptr); }

  struct Range {
    double xMin;
    double xMax;
    double centreX;
  };
  Range Current() const {
    const GraphView view = window_.Plotter().View();
    return Range{view.xMin, view.xMax, view.centreX};
  }
  void Click(int32_t tool, QPoint point) {
    window_.SetTool(tool);
    window_.OnLButtonDown(point);
    window_.OnLButtonUp();
    EXPECT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
  }

  GraphWindow window_;
};

TEST_F(MouseTools, ZoomingDoublesOrHalvesTheRangeAroundTheCentre) {
  Click(kToolZoomOut, QPoint(123, 45));
  Range range = Current();
  EXPECT_EQ(range.xMin, -80.0);
  EXPECT_EQ(range.xMax, 80.0);
  EXPECT_EQ(range.centreX, 0.0);
  Click(kToolZoomIn, QPoint(700, 500));
  Click(kToolZoomIn, QPoint(10, 10));
  range = Current();
  EXPECT_EQ(range.xMin, -20.0);
  EXPECT_EQ(range.xMax, 20.0);
  EXPECT_EQ(range.centreX, 0.0);
  // The select tool and unknown tools change nothing.
  for (const int32_t tool : {int32_t{kToolSelect}, 7, -1}) {
    Click(tool, QPoint(10, 10));
    EXPECT_EQ(Current().xMin, -20.0) << tool;
  }
}

TEST_F(MouseTools, CentringPutsTheClickedPointInTheMiddle) {
  // Pixel x 500 is world x 10 and pixel y 200 world y 10.
  Click(kToolCentre, QPoint(500, 200));
  const GraphView view = window_.Plotter().View();
  EXPECT_EQ(view.xMin, -30.0);
  EXPECT_EQ(view.xMax, 50.0);
  EXPECT_EQ(view.centreX, 10.0);
  EXPECT_EQ(view.centreY, 10.0);
  EXPECT_EQ(view.yMin, -20.0) << "the next plane drew the y range around the new centre";
}

TEST_F(MouseTools, APanMovesTheViewAgainstTheMouseUntilTheButtonGoes) {
  window_.SetTool(kToolPan);
  window_.OnLButtonDown(QPoint(100, 100));
  EXPECT_TRUE(window_.Dragging());
  window_.OnMouseMove(Qt::LeftButton, QPoint(110, 100));
  EXPECT_EQ(Current().xMin, -39.0);
  EXPECT_EQ(Current().xMax, 41.0);
  ASSERT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
  window_.OnMouseMove(Qt::LeftButton, QPoint(100, 100));
  EXPECT_EQ(Current().xMin, -40.0);
  EXPECT_EQ(Current().xMax, 40.0);
  // Down by 20 pixels: the view moves towards smaller y by 2.
  window_.OnMouseMove(Qt::LeftButton, QPoint(100, 120));
  EXPECT_EQ(window_.Plotter().View().centreY, -2.0);
  // A move without the button ends the pan; moves after it change nothing.
  window_.OnMouseMove(Qt::NoButton, QPoint(150, 150));
  EXPECT_FALSE(window_.Dragging());
  window_.OnMouseMove(Qt::LeftButton, QPoint(300, 300));
  EXPECT_EQ(Current().xMin, -40.0);
  // Releasing the button ends it too.
  window_.OnLButtonDown(QPoint(100, 100));
  window_.OnLButtonUp();
  EXPECT_FALSE(window_.Dragging());
  ASSERT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
}

TEST_F(MouseTools, TheStripShowsThePositionUnderTheMouseAndTheProgressLines) {
  CoordInfo& strip = window_.Coordinates();
  // World (1.5, 2) is pixel (415, 280).
  window_.OnMouseMove(Qt::NoButton, QPoint(415, 280));
  EXPECT_EQ(strip.Text(), QStringLiteral("X = 1.5, Y =  2"));
  EXPECT_EQ(strip.TextX(), 10);
  EXPECT_EQ(strip.TextY(), 10);

  // Progress lines move down by 10 pixels each, from the last position.
  window_.OnResetTextPosition();
  for (const int y : {10, 20, 30}) {
    window_.OnSampleProgress(QStringLiteral("-12.5"), 0.34375);
    EXPECT_EQ(strip.Text(), QStringLiteral("X = -12.5"));
    EXPECT_EQ(strip.TextX(), 10);
    EXPECT_EQ(strip.TextY(), y);
    EXPECT_EQ(strip.Progress(), 0.34375);
  }
  // The mouse puts the position text back at (10, 10); the next progress line
  // comes 10 pixels below it.
  window_.OnMouseMove(Qt::NoButton, QPoint(0, 0));
  EXPECT_EQ(strip.Text(), QStringLiteral("X = -40, Y =  30"));
  EXPECT_EQ(strip.TextY(), 10);
  window_.OnSampleProgress(QStringLiteral("7"), 0.5);
  EXPECT_EQ(strip.TextY(), 20);
  EXPECT_EQ(GraphWindow::StripTextPosition(), QPoint(10, 20));

  // The plotting thread's progress arrives through the window's queue.
  window_.OnDrawingProgress(0.25);
  EXPECT_EQ(strip.Progress(), 0.25);

  // The end of the drawing takes the bar and the progress line away; the next drawing's progress
  // starts at the top again.
  window_.OnProgressEnded();
  EXPECT_EQ(strip.Progress(), 0.0);
  EXPECT_TRUE(strip.Text().isEmpty()) << strip.Text().toStdString();
  window_.OnSampleProgress(QStringLiteral("3"), 0.5);
  EXPECT_EQ(strip.TextY(), 10);
  // A position the mouse showed after the progress stays when the drawing ends.
  window_.OnMouseMove(Qt::NoButton, QPoint(415, 280));
  window_.OnProgressEnded();
  EXPECT_EQ(strip.Text(), QStringLiteral("X = 1.5, Y =  2"));
  EXPECT_EQ(strip.Progress(), 0.0);
}

TEST_F(MouseTools, ThePositionOverAnyGraphWindowShowsInTheMainWindowsStrip) {
  GraphWindow other;
  other.resize(400, 300);
  other.show();
  QApplication::processEvents();
  other.Plotter().SetReady(true);
  ASSERT_TRUE(other.Plotter().WaitUntilIdle(kBound));
  GraphWindow::SetMainGraphWindow(&window_);
  // Pixel (200, 150) is the middle of the other window's view: world (0, 0).
  other.OnMouseMove(Qt::NoButton, QPoint(200, 150));
  EXPECT_EQ(window_.Coordinates().Text(), QStringLiteral("X = 0, Y =  0"));
  EXPECT_TRUE(other.Coordinates().Text().isEmpty());
}

TEST_F(MouseTools, TheCursorIsTheToolsUnlessGraphsAreBeingDrawn) {
  window_.SetTool(kToolZoomIn);
  EXPECT_EQ(window_.cursor().shape(), Qt::BitmapCursor);
  // A drawing of graphs that cannot finish (no client size) leaves the flag set.
  window_.Plotter().SetClientSize(0, 0);
  window_.QueueGraphCommand(kGraphDrawAll);
  ASSERT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
  ASSERT_TRUE(window_.Plotter().DrawingGraphs());
  window_.OnSetCursor();
  EXPECT_EQ(window_.cursor().shape(), Qt::ArrowCursor) << "the standard cursor";
  window_.SetTool(kToolPan);
  EXPECT_EQ(window_.cursor().shape(), Qt::ArrowCursor);
  // A drawing that ends gives the tool's cursor back.
  window_.UpdateClientRect();
  window_.QueueGraphCommand(kGraphDrawAll);
  ASSERT_TRUE(window_.Plotter().WaitUntilIdle(kBound));
  QApplication::processEvents();
  EXPECT_EQ(window_.cursor().shape(), Qt::BitmapCursor);
  // A tool number of no tool shows the standard arrow.
  window_.SetTool(9);
  EXPECT_EQ(window_.cursor().shape(), Qt::ArrowCursor);
}

TEST(CoordinateStrip, PaintsTheProgressBarAndTheOrangeLines) {
  CoordInfo strip;
  strip.resize(400, 60);
  const auto paint = [&strip] {
    QImage picture(400, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    strip.Paint(painter, picture.rect());
    return picture;
  };
  strip.SetProgress(0.25);
  QImage picture = paint();
  EXPECT_EQ(picture.pixelColor(2, 55), QColor(0, 0, 255)) << "the bar covers a quarter of the width";
  EXPECT_EQ(picture.pixelColor(98, 55), QColor(0, 0, 255));
  EXPECT_NE(picture.pixelColor(102, 55), QColor(0, 0, 255));
  strip.SetProgress(1.5);
  EXPECT_EQ(paint().pixelColor(399, 30), QColor(0, 0, 255)) << "never beyond the strip";

  // Orange text: its first line starts at (10, 5), the second lies lower.
  strip.SetProgress(0.0);
  strip.SetText(QStringLiteral("X = 1\r\nsecond line"), 10, 5);
  picture = paint();
  std::vector<int> rows;
  int leftmost = 400;
  for (int y = 0; y < 60; ++y) {
    bool orange = false;
    for (int x = 0; x < 400; ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (pixel.red() > 200 && pixel.green() > 100 && pixel.green() < 210 && pixel.blue() < 100) {
        orange = true;
        leftmost = std::min(leftmost, x);
      }
    }
    if (orange) rows.push_back(y);
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 5);
  EXPECT_GE(leftmost, 10);
  EXPECT_LT(leftmost, 14);
  EXPECT_GT(rows.back(), rows.front() + 15) << "a second line below the first";
}

}  // namespace
}  // namespace orbenta::graph
