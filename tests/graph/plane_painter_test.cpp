/*
 * Paints the coordinate plane into an image and reads pixels back, in both the GDI and the GDI+
 * drawing mode. A GraphView goes through LayOutPlane, which turns it into pixel positions, and
 * then to PaintPlane, or to PlaceLabels, which yields label boxes without painting. The expected
 * coordinates rest on the default view: ten pixels per unit on 800 x 600, a grid step of 8, and
 * axes crossing at column 400, row 300. Labels are measured with the font of the mode, since their
 * boxes follow its metrics.
 */
#include "graph/plane_painter.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "graph/plane_layout.h"

namespace orbenta::graph {
namespace {

QImage PaintDefaultPlane(int32_t mode) {
  const PlaneLayout layout = LayOutPlane(GraphView{}, 800, 600);
  QImage picture = NewPlanePicture(800, 600);
  PaintPlane(picture, layout, mode);
  return picture;
}

// Forcing the alpha byte to opaque leaves only the three colour channels to decide a comparison.
QRgb At(const QImage& picture, int x, int y) { return picture.pixel(x, y) | 0xFF000000; }

// The box of the first label right of the vertical axis ("8" at pixel 480, 320).
QRectF FirstLabelBox(const QImage& picture, int32_t mode) {
  const QFontMetricsF metrics(PlaneLabelFont(mode), &picture);
  return QRectF(480.0, 320.0, metrics.horizontalAdvance(QStringLiteral("8")), metrics.height());
}

class PlanePicture : public ::testing::TestWithParam<int32_t> {};

TEST_P(PlanePicture, TheAxesLieOnTheCentreLines) {
  const QImage picture = PaintDefaultPlane(GetParam());
  EXPECT_EQ(At(picture, 100, 300), kAxisColour) << "horizontal axis";
  EXPECT_EQ(At(picture, 700, 300), kAxisColour);
  EXPECT_EQ(At(picture, 400, 100), kAxisColour) << "vertical axis";
  EXPECT_EQ(At(picture, 400, 500), kAxisColour);
  EXPECT_EQ(At(picture, 100, 296), kPlaneBackground) << "the axis is two pixels wide";
  EXPECT_EQ(At(picture, 396, 100), kPlaneBackground);
  // A tick crosses the horizontal axis at every grid line, ten pixels each way.
  EXPECT_EQ(At(picture, 480, 292), kAxisColour);
  // Row 285 is 15 pixels above the axis, past the end of the tick, so the grid line shows in its
  // own colour.
  EXPECT_EQ(At(picture, 480, 285), GetParam() == kDrawingModeGdi ? kGdiGridColour : kGdiPlusGridColour);
}

TEST_P(PlanePicture, GridLinesHaveTheColourOfTheMode) {
  const QImage picture = PaintDefaultPlane(GetParam());
  const QRgb grid = GetParam() == kDrawingModeGdi ? kGdiGridColour : kGdiPlusGridColour;
  // Lines are 8 units or 80 pixels apart. Column 400 and row 300 are left out because the axes
  // cover them, and the probes at row 100 and column 100 fall between lines of the other
  // direction.
  for (const int x : {80, 160, 240, 320, 480, 560, 640, 720}) EXPECT_EQ(At(picture, x, 100), grid) << "x " << x;
  for (const int y : {60, 140, 220, 380, 460, 540}) EXPECT_EQ(At(picture, 100, y), grid) << "y " << y;
  EXPECT_EQ(At(picture, 520, 100), kPlaneBackground) << "between grid lines";
}

TEST_P(PlanePicture, LabelsAreDrawnAtTheirPositions) {
  const QImage picture = PaintDefaultPlane(GetParam());
  // toAlignedRect rounds outwards and one more pixel is added right and below, so glyph edges on
  // fractional positions are counted. The box starts at row 320, beyond the ticks that end near
  // row 310.
  const QRect box = FirstLabelBox(picture, GetParam()).toAlignedRect().adjusted(0, 0, 1, 1);
  int dark = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
  }
  EXPECT_GT(dark, 2) << "the glyph of \"8\"";
}

// The suite also takes in the TEST_P cases defined further down, since googletest expands it when
// the program starts.
INSTANTIATE_TEST_SUITE_P(BothModes, PlanePicture, ::testing::Values(kDrawingModeGdi, kDrawingModeGdiPlus),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kDrawingModeGdi ? std::string("Gdi") : std::string("GdiPlus");
                         });

TEST_P(PlanePicture, AfterAPanTheLinesStayAtTheMultiplesOfTheStepWithTheirLabelsOnThem) {
  // The default view dragged 30 pixels down: y from -33 to 27, the axis through y -3 at row 300.
  GraphView view;
  // A row is 300 - (y + 3) * 10 here: y 0 gives 270, y 8 gives 190 and y -8 gives 350.
  view.centreY = -3.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  QImage picture = NewPlanePicture(800, 600);
  PaintPlane(picture, layout, GetParam());
  const QRgb grid = GetParam() == kDrawingModeGdi ? kGdiGridColour : kGdiPlusGridColour;
  // y 0, 8 and -8 at rows 270, 190 and 350; nothing at 220 and 380, where -3 + 8 and -3 - 8 lie.
  for (const int row : {270, 190, 350}) EXPECT_EQ(At(picture, 100, row), grid) << "row " << row;
  for (const int row : {220, 380}) EXPECT_EQ(At(picture, 100, row), kPlaneBackground) << "row " << row;
  EXPECT_EQ(At(picture, 100, 300), kAxisColour);
  // The labels 0, 8 and -8 are drawn at the rows of their lines, left of the axis.
  const QFontMetricsF metrics(PlaneLabelFont(GetParam()), &picture);
  const std::vector<PlacedLabel> labels = PlaceLabels(layout, metrics, GetParam() == kDrawingModeGdi);
  for (const auto& [text, row] : {std::pair{"0", 270}, std::pair{"8", 190}, std::pair{"-8", 350}}) {
    // The x axis carries labels "8" and "-8" too, so the text alone would not pick out the one
    // beside the row.
    const auto label = std::find_if(labels.begin(), labels.end(), [&](const PlacedLabel& placed) {
      return placed.vertical && placed.text == QString::fromLatin1(text);
    });
    // Must be an ASSERT: the lines below dereference the iterator.
    ASSERT_NE(label, labels.end()) << text;
    EXPECT_NEAR(label->box.top(), row, 1.0) << text;
    const QRect box = label->box.toAlignedRect();
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
    }
    EXPECT_GT(dark, 2) << "the glyphs of " << text;
  }
}

// Plain tests run as "PlanePicture.*", the parameterised ones as "BothModes/PlanePicture.*", so a
// filter for one does not select the other.
TEST(PlanePicture, OnlyTheGdiModePutsABoxBehindLabels) {
  // The vertical grid line at x 480 runs through the label box of "8".
  for (const int32_t mode : {kDrawingModeGdi, kDrawingModeGdiPlus}) {
    const QImage picture = PaintDefaultPlane(mode);
    const QRectF box = FirstLabelBox(picture, mode);
    const QRgb grid = mode == kDrawingModeGdi ? kGdiGridColour : kGdiPlusGridColour;
    int gridPixels = 0;
    // The first and last rows are left out, as a box with a fractional height may cover its edge
    // only in part.
    for (int y = static_cast<int>(box.top()) + 1; y < static_cast<int>(box.bottom()); ++y) {
      gridPixels += At(picture, 480, y) == grid ? 1 : 0;
    }
    if (mode == kDrawingModeGdi) {
      EXPECT_EQ(gridPixels, 0) << "the white box covers the grid line";
    } else {
      EXPECT_GT(gridPixels, 0) << "the grid line shows around the glyph";
    }
  }
}

TEST(PlanePicture, AnEmptyRangeDrawsOnlyWhatHasAPosition) {
  GraphView view;
  view.xMin = 3.0;
  view.xMax = 3.0;
  const PlaneLayout layout = LayOutPlane(view, 200, 100);
  QImage picture = NewPlanePicture(200, 100);
  // Black beforehand, so that finding the background colour afterwards proves PaintPlane fills the
  // picture itself even when the x range has width 0 and gives no scale.
  picture.fill(Qt::black);
  PaintPlane(picture, layout, kDrawingModeGdiPlus);
  EXPECT_EQ(At(picture, 10, 10), kPlaneBackground);
}

// Whether two placed labels share a pixel.
bool AnyOverlap(const std::vector<PlacedLabel>& labels) {
  // Compares each pair once. QRectF::intersects is false for boxes that merely share an edge, so
  // labels may lie flush against each other.
  for (size_t i = 0; i < labels.size(); ++i) {
    for (size_t j = i + 1; j < labels.size(); ++j) {
      if (labels[i].box.intersects(labels[j].box)) return true;
    }
  }
  return false;
}

TEST(PlaneLabels, TheDefaultViewHasRoomForEveryLabel) {
  QImage picture = NewPlanePicture(800, 600);
  for (const int32_t mode : {kDrawingModeGdi, kDrawingModeGdiPlus}) {
    const QFontMetricsF metrics(PlaneLabelFont(mode), &picture);
    const std::vector<PlacedLabel> labels = PlaceLabels(LayOutPlane(GraphView{}, 800, 600), metrics, mode == 0);
    // Multiples of 8 within -40 to 40 are 11, within -30 to 30 they are 7; the zero of each axis
    // gets no label in this view, which leaves 10 + 6.
    EXPECT_EQ(labels.size(), 16u) << "10 along x and 6 along y";
    EXPECT_FALSE(AnyOverlap(labels));
    // The labels of the edges' lines are on the picture, the right one as the left one.
    int edges = 0;
    for (const PlacedLabel& label : labels) {
      // The line of 40 is at pixel 800, where a label starting at its line would lie wholly
      // outside, so this holds only if that label is moved inwards.
      EXPECT_TRUE(QRectF(0, 0, 800, 600).contains(label.box)) << label.text.toStdString();
      edges += !label.vertical && (label.text == QStringLiteral("-40") || label.text == QStringLiteral("40")) ? 1 : 0;
    }
    EXPECT_EQ(edges, 2);
  }
}

TEST(PlaneLabels, LabelsNeverRunIntoEachOther) {
  // Views after pans and zooms about points that are not round, with dense grids: long labels
  // are thinned to every second, fifth, ... grid line, and none touches another.
  QImage picture = NewPlanePicture(800, 600);
  int thinned = 0;
  for (const int32_t mode : {kDrawingModeGdi, kDrawingModeGdiPlus}) {
    const QFontMetricsF metrics(PlaneLabelFont(mode), &picture);
    for (const double centre : {0.0, 7.648351650648621, -31415.926535, 1e17 / 3}) {
      // Views a double can still tell apart from their centre.
      for (double width = std::max(1e-6, std::abs(centre) * 1e-10); width < 1e7; width *= 7.3) {
        for (const double cells : {2.0, 5.0, 20.0, 60.0}) {
          GraphView view;
          view.cells = cells;
          view.centreX = centre;
          view.centreY = -centre / 2;
          view.xMin = centre - width / 2;
          view.xMax = centre + width / 2;
          const PlaneLayout layout = LayOutPlane(view, 800, 600);
          const std::vector<PlacedLabel> labels = PlaceLabels(layout, metrics, mode == 0);
          ASSERT_FALSE(AnyOverlap(labels)) << centre << " " << width << " " << cells;
          // Thinning may drop labels but has to leave at least two, otherwise the scale could not
          // be read.
          EXPECT_GE(labels.size(), 2u) << centre << " " << width << " " << cells;
          thinned += labels.size() < layout.horizontalLabels.size() + layout.verticalLabels.size() ? 1 : 0;
          // No label of the vertical axis crosses it.
          for (const PlacedLabel& label : labels) {
            if (label.vertical) {
              ASSERT_LE(label.box.right(), layout.axisX) << label.text.toStdString();
            }
          }
        }
      }
    }
  }
  // Shows that the sweep reached views where labels had to be dropped; without one, the overlap
  // check would say nothing about thinning.
  EXPECT_GT(thinned, 0);
}

TEST(PlanePicture, ColourWordsHoldRedInTheLowByte) {
  EXPECT_EQ(ColourFromWord(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(ColourFromWord(0x0000FF), QColor(255, 0, 0));
  // Three different bytes pin the whole order: 0x56, the lowest, is red, 0x34 green and 0x12 blue.
  EXPECT_EQ(ColourFromWord(0x123456), QColor(0x56, 0x34, 0x12));
}

}  // namespace
}  // namespace orbenta::graph
