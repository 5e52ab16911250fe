/*
 * Checks how LayOutPlane turns a view and a window size into grid lines, axes and labels, by
 * comparing numbers without painting. The layout hands back the view it settled on, with its step,
 * centre and y range, and several tests feed that view into a second layout as a redraw would.
 * AfterTool changes such a view the way a mouse tool does, and ExpectLabelsOnTheirLines then maps
 * the lines and labels back to world values to see that they agree. The last tests use sizes, cell
 * counts and ranges that give no ordinary grid and expect the layout to end with a bounded result.
 */
#include "graph/plane_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orbenta::graph {
namespace {

// The layout's order is kept, so comparing the result with a list checks the order of the labels
// as well as their text.
std::vector<std::u16string> Texts(const std::vector<PlaneLabel>& labels) {
  std::vector<std::u16string> texts;
  for (const PlaneLabel& label : labels) texts.push_back(label.text);
  return texts;
}

void ExpectPositions(const std::vector<double>& actual, const std::vector<double>& expected) {
  // The sizes must match before the loop indexes both lists. A failure here leaves this helper
  // alone, and the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "entry " << i;
}

TEST(PlaneLayout, TheDefaultViewOn800By600) {
  const PlaneLayout layout = LayOutPlane(GraphView{}, 800, 600);
  ASSERT_TRUE(layout.drawn);
  // 80 units across 800 pixels make 10 pixels a unit. The step is 40 / 5 = 8 units, so a cell is
  // 80 pixels, and 600 pixels of height span 60 units, from -30 to 30.
  EXPECT_EQ(layout.cellSize, 80.0);
  EXPECT_EQ(layout.view.yMin, -30.0);
  EXPECT_EQ(layout.view.yMax, 30.0);
  EXPECT_EQ(layout.view.gridStep, 8.0);
  EXPECT_EQ(layout.view.centreX, 0.0);
  EXPECT_EQ(layout.view.centreY, 0.0);
  EXPECT_EQ(layout.view.xMin, -40.0);
  EXPECT_EQ(layout.view.xMax, 40.0);
  EXPECT_NEAR(layout.axisY, 300.0, 1e-9);
  EXPECT_NEAR(layout.axisX, 400.0, 1e-9);

  // The multiples of 8 inside the view, edges included; the lines at 0 are the axes.
  ExpectPositions(layout.verticalLines, {0, 80, 160, 240, 320, 480, 560, 640, 720, 800});
  // The lines run from the smallest y upwards while pixels count down from the top, so the first,
  // at y -24, lies at (30 + 24) x 10 = 540. The multiples -32 and 32 are outside the view.
  ExpectPositions(layout.horizontalLines, {540, 460, 380, 220, 140, 60});
  EXPECT_EQ(Texts(layout.horizontalLabels), (std::vector<std::u16string>{u"-40", u"-32", u"-24", u"-16", u"-8", u"8",
                                                                         u"16", u"24", u"32", u"40"}));
  EXPECT_EQ(Texts(layout.verticalLabels),
            (std::vector<std::u16string>{u"-24", u"-16", u"-8", u"8", u"16", u"24"}));
  const PlaneLabel& eight = layout.horizontalLabels[5];
  EXPECT_NEAR(eight.x, 480.0, 1e-9);
  EXPECT_NEAR(eight.y, 320.0, 1e-9);
  EXPECT_EQ(eight.line, 1);
  EXPECT_EQ(layout.horizontalLabels.front().line, -5);
  const PlaneLabel& top = layout.verticalLabels.back();
  EXPECT_NEAR(top.x, 350.0, 1e-9);
  EXPECT_NEAR(top.y, 60.0, 1e-9);
  EXPECT_EQ(top.line, 3);
}

TEST(PlaneLayout, AnOffCentreCentreSetsTheGridStepOnceAndTheAxesGoThroughTheMiddle) {
  GraphView view;
  view.centreX = 10.0;
  view.centreY = 10.0;
  const PlaneLayout first = LayOutPlane(view, 800, 600);
  // The step uses the centre as given, and only afterwards does centreX become the middle of the x
  // range. centreY is kept, because the y range is built around it: 10 - 30 to 10 + 30.
  EXPECT_EQ(first.view.gridStep, 6.0) << "(40 - 10) / 5";
  EXPECT_EQ(first.view.centreX, 0.0);
  EXPECT_EQ(first.view.yMax, 40.0) << "the y range is centred on the old centre";
  EXPECT_EQ(first.view.yMin, -20.0);
  EXPECT_EQ(first.view.centreY, 10.0);
  EXPECT_NEAR(first.axisX, 400.0, 1e-9);
  EXPECT_NEAR(first.axisY, 300.0, 1e-9);
  // The lines lie at the multiples of 6; the horizontal axis at y 10 lies between two of them.
  EXPECT_EQ(Texts(first.horizontalLabels).front(), u"-36");
  const auto six = std::find_if(first.horizontalLabels.begin(), first.horizontalLabels.end(),
                                [](const PlaneLabel& label) { return label.text == u"6"; });
  ASSERT_NE(six, first.horizontalLabels.end());
  EXPECT_NEAR(six->x, 460.0, 1e-9);
  // Here 0 has a label of its own, since the axis runs through y 10 and does not cover that line.
  // Its row is (40 - 0) x 10 = 400.
  EXPECT_EQ(Texts(first.verticalLabels), (std::vector<std::u16string>{u"-18", u"-12", u"-6", u"0", u"6", u"12",
                                                                       u"18", u"24", u"30", u"36"}));
  EXPECT_NEAR(first.verticalLabels[3].y, 400.0, 1e-9) << "y 0, ten units below the axis";

  // Laying out the returned view starts from centre 0, so the step becomes 40 / 5 = 8.
  const PlaneLayout second = LayOutPlane(first.view, 800, 600);
  EXPECT_EQ(second.view.gridStep, 8.0);
  EXPECT_EQ(second.view.centreY, 10.0);
}

TEST(PlaneLayout, AZoomAboutTheMiddleKeepsTheStepAtTheRangeOverTwiceTheCells) {
  GraphView view;
  view.xMin = -5.0;
  view.xMax = 5.0;
  const PlaneLayout layout = LayOutPlane(view, 640, 480);
  // A range of 10 over twice the 5 cells is 1. Half the y range is 5 x 480 / 640 = 3.75.
  EXPECT_EQ(layout.view.gridStep, 1.0);
  EXPECT_EQ(layout.view.yMax, 3.75);
  EXPECT_EQ(Texts(layout.horizontalLabels),
            (std::vector<std::u16string>{u"-5", u"-4", u"-3", u"-2", u"-1", u"1", u"2", u"3", u"4", u"5"}));
}

TEST(PlaneLayout, AfterAPanLabelsShowTheDigitsOfTheStep) {
  // A view moved so its centre is no round number: the lines lie at the multiples of 1.6 and the
  // labels show the one fraction digit that tells them apart, not forty significant digits.
  GraphView view;
  view.centreX = 7.648351650648621;
  view.xMin = view.centreX - 8.0;
  view.xMax = view.centreX + 8.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  // The step is 8 / 5 = 1.6, and at 50 pixels a unit the lines are 80 pixels apart. Adding 8 to
  // the uneven centre and taking the centre away again can round, hence the comparison with a
  // tolerance.
  EXPECT_DOUBLE_EQ(layout.view.gridStep, 1.6);
  EXPECT_NEAR(layout.gridPitch, 80.0, 1e-9);
  EXPECT_EQ(Texts(layout.horizontalLabels), (std::vector<std::u16string>{u"0", u"1.6", u"3.2", u"4.8", u"6.4", u"8",
                                                                         u"9.6", u"11.2", u"12.8", u"14.4"}));
  for (size_t i = 0; i < layout.horizontalLabels.size(); ++i) {
    // The view begins at about -0.35, so its first multiple is 0 and the line numbers happen to
    // equal the indices.
    EXPECT_EQ(layout.horizontalLabels[i].line, static_cast<int64_t>(i));
  }
  EXPECT_EQ(Texts(layout.verticalLabels).back(), u"4.8") << "y from -6 to 6";
}

// The value a label names.
double LabelValue(const PlaneLabel& label) {
  // Narrowing each character is enough because these labels hold plain ASCII digits, signs and
  // points. A text that is no number leaves the NaN in place, and a NaN fails the nearness checks
  // of the caller.
  const std::string text(label.text.begin(), label.text.end());
  double value = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The view after a mouse tool's action on a window of width by height pixels, as the graph
// window's tools change it.
enum class Tool { kPan, kCentre, kZoomIn, kZoomOut };
struct ToolStep {
  Tool tool;
  int x = 0;  // pan: the drag in pixels; centre: the clicked pixel
  int y = 0;
};

// Works on a copy of the drawn view and maps pixels through the view as drawn. The y range is not
// touched, because the next layout derives it from centreY and the x range.
GraphView AfterTool(const GraphView& drawn, int32_t width, int32_t height, const ToolStep& step) {
  const GraphMapping mapping(drawn, width, height);
  GraphView view = drawn;
  switch (step.tool) {
    case Tool::kPan: {
      // The start pixel 100 cancels out in the difference. Since y grows upwards, a drag of 30
      // pixels down at 10 pixels a unit gives dy = -3.
      const double dx = mapping.PixelToX(100 + step.x) - mapping.PixelToX(100);
      const double dy = mapping.PixelToY(100 + step.y) - mapping.PixelToY(100);
      view.xMin += dx;
      view.xMax += dx;
      view.centreX += dx;
      view.centreY += dy;
      break;
    }
    case Tool::kCentre: {
      // Both distances are taken before the centre is overwritten, so the range moves without
      // changing its width. A click at column 500 of the default 800 pixel view sets centre 10 and
      // the range -30 to 50.
      const double left = view.centreX - view.xMin;
      const double right = view.xMax - view.centreX;
      view.centreX = mapping.PixelToX(step.x);
      view.centreY = mapping.PixelToY(step.y);
      view.xMin = view.centreX - left;
      view.xMax = view.centreX + right;
      break;
    }
    case Tool::kZoomIn: {
      // A quarter of the range on each side halves it: -40 to 40 becomes -20 to 20. Zooming out
      // puts the whole range on each side, which doubles it to -80 to 80.
      const double quarter = (view.xMax - view.xMin) / 4.0;
      view.xMax = view.centreX + quarter;
      view.xMin = view.centreX - quarter;
      break;
    }
    case Tool::kZoomOut: {
      const double range = view.xMax - view.xMin;
      view.xMax = view.centreX + range;
      view.xMin = view.centreX - range;
      break;
    }
  }
  return view;
}

// Every grid line lies at a whole multiple of the step, the lines fill the view at each multiple
// (but for those under the axes), and each label names its own line: its value lies within half a
// pixel of the line and is that multiple of the step as its digits show it.
void ExpectLabelsOnTheirLines(const PlaneLayout& layout, const std::string& where) {
  const GraphMapping mapping = layout.Mapping();
  const double step = std::fabs(layout.view.gridStep);
  // The step divides values below, so zero has to stop the check here.
  ASSERT_GT(step, 0.0) << where;
  const auto expectOnMultiple = [&](double value, const char* axis) {
    const double multiple = value / step;
    EXPECT_NEAR(multiple, std::round(multiple), 1e-6) << where << ": a " << axis << " line at " << value;
  };
  for (const double px : layout.verticalLines) expectOnMultiple(mapping.PixelToX(px), "vertical");
  for (const double py : layout.horizontalLines) expectOnMultiple(mapping.PixelToY(py), "horizontal");
  const auto lineCount = [&](double lo, double hi) {
    // Counts the multiples between two values, ends included: for -30 to 30 and step 8 it is 3 -
    // (-3) + 1 = 7. The layout has 6 lines there, and the 1 added to its size below makes up for
    // the one hidden by the axis.
    return static_cast<size_t>(std::floor(hi / step) - std::ceil(lo / step) + 1);
  };
  EXPECT_GE(layout.verticalLines.size() + 1, lineCount(layout.view.xMin, layout.view.xMax)) << where;
  EXPECT_GE(layout.horizontalLines.size() + 1, lineCount(layout.view.yMin, layout.view.yMax)) << where;

  // Labels and lines are matched by index, so there must be one label for each line, in the same
  // order.
  ASSERT_EQ(layout.horizontalLabels.size(), layout.verticalLines.size()) << where;
  for (size_t i = 0; i < layout.horizontalLabels.size(); ++i) {
    const PlaneLabel& label = layout.horizontalLabels[i];
    const double value = LabelValue(label);
    EXPECT_EQ(label.x, layout.verticalLines[i]) << where;
    EXPECT_NEAR(mapping.XToPixel(value), label.x, 0.5) << where << ": label " << std::string(label.text.begin(), label.text.end());
    // The pixel check would accept a label naming a near neighbour when lines are crowded, so the
    // value must also lie within a hundredth of a step of the line's own multiple.
    EXPECT_NEAR(value, static_cast<double>(label.line) * step, step / 100) << where;
  }
  ASSERT_EQ(layout.verticalLabels.size(), layout.horizontalLines.size()) << where;
  for (size_t i = 0; i < layout.verticalLabels.size(); ++i) {
    const PlaneLabel& label = layout.verticalLabels[i];
    const double value = LabelValue(label);
    EXPECT_EQ(label.y, layout.horizontalLines[i]) << where;
    EXPECT_NEAR(mapping.YToPixel(value), label.y, 0.5) << where << ": label " << std::string(label.text.begin(), label.text.end());
    EXPECT_NEAR(value, static_cast<double>(label.line) * step, step / 100) << where;
  }
}

TEST(PlaneLayout, EveryLabelNamesItsOwnGridLineAfterPansCentringAndZooms) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    std::vector<ToolStep> steps;
  };
  // The odd window sizes give scales that do not divide evenly, and the ten zooms shrink the range
  // from 80 to 80 / 1024 = 0.078125, where labels need many more digits.
  const Case cases[] = {
      {"the default view", 800, 600, {}},
      {"a pan 30 pixels down", 800, 600, {{Tool::kPan, 0, 30}}},
      {"a pan 30 pixels down in an odd window", 769, 533, {{Tool::kPan, 0, 30}}},
      {"a pan across and down", 769, 533, {{Tool::kPan, 37, 30}, {Tool::kPan, -11, 4}}},
      {"centred on a point that is not round", 769, 533, {{Tool::kCentre, 418, 200}}},
      {"zoomed in twice and panned", 769, 533, {{Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kPan, 13, -27}}},
      {"zoomed in and centred", 1013, 421, {{Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kCentre, 517, 203}}},
      {"zoomed out and panned", 640, 480, {{Tool::kZoomOut}, {Tool::kPan, -123, 77}}},
      {"deep zoom, then a pan", 800, 600,
       {{Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn},
        {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kZoomIn}, {Tool::kPan, 7, 9}}},
  };
  for (const Case& c : cases) {
    PlaneLayout layout = LayOutPlane(GraphView{}, c.width, c.height);
    ExpectLabelsOnTheirLines(layout, std::string(c.name) + ", at the start");
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Each tool starts from the view the previous layout returned, so rounding adds up over the
      // steps as it would in use.
      layout = LayOutPlane(AfterTool(layout.view, c.width, c.height, c.steps[i]), c.width, c.height);
      ExpectLabelsOnTheirLines(layout, std::string(c.name) + ", after step " + std::to_string(i + 1));
    }
  }
  // Cell counts and steps the scale dialog may set.
  for (const double cells : {3.0, 7.0, 12.0}) {
    // The centre 2.5 is not the middle of -13 to 29, which is 8, so the two layouts differ in
    // step: with 3 cells it is 26.5 / 3 at first and 21 / 3 = 7 when redrawn.
    GraphView view;
    view.cells = cells;
    view.centreX = 2.5;
    view.centreY = -1.75;
    view.xMin = -13.0;
    view.xMax = 29.0;
    const PlaneLayout first = LayOutPlane(view, 700, 500);
    ExpectLabelsOnTheirLines(first, "cells " + std::to_string(cells));
    ExpectLabelsOnTheirLines(LayOutPlane(first.view, 700, 500), "cells " + std::to_string(cells) + ", redrawn");
  }
}

TEST(PlaneLayout, APanThirtyPixelsDownKeepsTheLinesAtTheMultiplesOfEight) {
  // x ^ 2 + 1 in the default view, the plane dragged 30 pixels down: the view moves to y -33 .. 27
  // and the horizontal lines stay at -32, -24, ..., 24, the one at 0 thirty pixels below the axis.
  GraphView view;
  view.centreY = -3.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  EXPECT_EQ(Texts(layout.verticalLabels), (std::vector<std::u16string>{u"-32", u"-24", u"-16", u"-8", u"0", u"8",
                                                                       u"16", u"24"}));
  // The pixel is (27 - y) x 10, from 590 for y -32 to 30 for y 24. The axis lies at y -3, between
  // two lines, so none of the eight is left out.
  ExpectPositions(layout.horizontalLines, {590, 510, 430, 350, 270, 190, 110, 30});
  EXPECT_NEAR(layout.axisY, 300.0, 1e-9);
}

TEST(PlaneLayout, AWindowWithoutSizeDrawsNothingAndKeepsTheView) {
  GraphView view;
  view.centreX = 3.0;
  for (const auto& [width, height] : {std::pair{0, 600}, std::pair{800, 0}, std::pair{0, 0}}) {
    const PlaneLayout layout = LayOutPlane(view, width, height);
    EXPECT_FALSE(layout.drawn);
    // An ordinary layout of this view would move the centre to 0, so 3 shows that it was handed
    // back as it came.
    EXPECT_EQ(layout.view.centreX, 3.0);
    EXPECT_TRUE(layout.verticalLines.empty());
  }
}

TEST(PlaneLayout, WholeCellCountsPutALineAtEveryCellAcross) {
  // Widths of at least a pixel a cell.
  for (int32_t width = 60; width <= 2000; width += 7) {
    for (int cells = 1; cells <= 30; ++cells) {
      GraphView view;
      view.cells = cells;
      // Steps such as 40 / 7 have no exact double, so a multiple meant for the edge can land just
      // past it. Losing that line would make the count one short, which is what the many cell
      // counts look for.
      const PlaneLayout layout = LayOutPlane(view, width, 300);
      // 2 cells + 1 multiples from edge to edge, the one at the centre under the axis.
      ASSERT_EQ(layout.verticalLines.size(), 2u * cells) << width << " pixels, " << cells << " cells";
    }
  }
}

TEST(PlaneLayout, CellCountsWithoutAGridDrawNoEndlessGrid) {
  // With 1e12 cells the step would be 4e-11 and the grid would need 2e12 lines. The limit holds
  // for each side of the axis, hence the factor 2, and having no lines at all passes too.
  const double cellCounts[] = {0.0, -5.0, 1e12, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  for (const double cells : cellCounts) {
    GraphView view;
    view.cells = cells;
    const PlaneLayout layout = LayOutPlane(view, 800, 600);
    EXPECT_LE(layout.verticalLines.size(), 2u * kMaxGridLinesPerSide) << cells;
    EXPECT_LE(layout.horizontalLines.size(), 2u * kMaxGridLinesPerSide) << cells;
  }
}

TEST(PlaneLayout, AnEmptyXRangeGivesNoPositionsButNoHang) {
  GraphView view;
  view.xMin = 2.0;
  view.xMax = 2.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  // The window has a size, so the plane still counts as drawn, but the y range is scaled from the
  // x range and is empty with it.
  EXPECT_TRUE(layout.drawn);
  EXPECT_EQ(layout.view.yMin, layout.view.yMax);
}

}  // namespace
}  // namespace orbenta::graph
