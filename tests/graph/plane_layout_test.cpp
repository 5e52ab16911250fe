#include "graph/plane_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbenta::graph {
namespace {

std::vector<std::u16string> Texts(const std::vector<PlaneLabel>& labels) {
  std::vector<std::u16string> texts;
  for (const PlaneLabel& label : labels) texts.push_back(label.text);
  return texts;
}

void ExpectPositions(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "entry " << i;
}

TEST(PlaneLayout, TheDefaultViewOn800By600) {
  const PlaneLayout layout = LayOutPlane(GraphView{}, 800, 600);
  ASSERT_TRUE(layout.drawn);
  EXPECT_EQ(layout.cellSize, 80.0);
  EXPECT_EQ(layout.nx, 10);
  EXPECT_EQ(layout.ny, 7);
  EXPECT_EQ(layout.view.yMin, -30.0);
  EXPECT_EQ(layout.view.yMax, 30.0);
  EXPECT_EQ(layout.view.gridStep, 8.0);
  EXPECT_EQ(layout.view.centreX, 0.0);
  EXPECT_EQ(layout.view.centreY, 0.0);
  EXPECT_EQ(layout.view.xMin, -40.0);
  EXPECT_EQ(layout.view.xMax, 40.0);
  EXPECT_NEAR(layout.axisY, 300.0, 1e-9);
  EXPECT_NEAR(layout.axisX, 400.0, 1e-9);

  // Grid lines beyond the window are laid out too.
  ExpectPositions(layout.verticalLines, {480, 560, 640, 720, 800, 880, 960, 1040, 1120, 1200,  //
                                         320, 240, 160, 80, 0, -80, -160, -240, -320, -400});
  ExpectPositions(layout.horizontalLines, {220, 140, 60, -20, -100, -180, -260,  //
                                           380, 460, 540, 620, 700, 780, 860});

  // To the right all ten labels (those past 40 lie outside); to the left the
  // run ends before -48, whose pixel x is negative.
  EXPECT_EQ(Texts(layout.horizontalLabels),
            (std::vector<std::u16string>{u"8", u"16", u"24", u"32", u"40", u"48", u"56", u"64", u"72", u"80", u"-8",
                                         u"-16", u"-24", u"-32", u"-40"}));
  // Upwards the run ends before 32 (negative pixel y); downwards all seven.
  EXPECT_EQ(Texts(layout.verticalLabels), (std::vector<std::u16string>{u"8", u"16", u"24", u"-8", u"-16", u"-24",
                                                                       u"-32", u"-40", u"-48", u"-56"}));
  const PlaneLabel& right = layout.horizontalLabels.front();
  EXPECT_NEAR(right.x, 480.0, 1e-9);
  EXPECT_NEAR(right.y, 320.0, 1e-9);
  const PlaneLabel& leftmost = layout.horizontalLabels.back();
  EXPECT_NEAR(leftmost.x, 0.0, 1e-9);
  const PlaneLabel& top = layout.verticalLabels[2];
  EXPECT_NEAR(top.x, 350.0, 1e-9);
  EXPECT_NEAR(top.y, 60.0, 1e-9);
  EXPECT_NEAR(layout.verticalLabels.back().y, 860.0, 1e-9);
}

TEST(PlaneLayout, AnOffCentreCentreSetsTheGridStepOnceAndTheAxesGoThroughTheMiddle) {
  GraphView view;
  view.centreX = 10.0;
  view.centreY = 10.0;
  const PlaneLayout first = LayOutPlane(view, 800, 600);
  EXPECT_EQ(first.view.gridStep, 6.0) << "(40 - 10) / 5";
  EXPECT_EQ(first.view.centreX, 0.0);
  EXPECT_EQ(first.view.yMax, 40.0) << "the y range is centred on the old centre";
  EXPECT_EQ(first.view.yMin, -20.0);
  EXPECT_EQ(first.view.centreY, 10.0);
  EXPECT_NEAR(first.axisX, 400.0, 1e-9);
  EXPECT_NEAR(first.horizontalLabels.front().x, 460.0, 1e-9);
  EXPECT_EQ(first.horizontalLabels.front().text, u"6");

  const PlaneLayout second = LayOutPlane(first.view, 800, 600);
  EXPECT_EQ(second.view.gridStep, 8.0);
  EXPECT_EQ(second.view.centreY, 10.0);
}

TEST(PlaneLayout, AZoomAboutTheMiddleKeepsTheStepAtTheRangeOverTwiceTheCells) {
  GraphView view;
  view.xMin = -5.0;
  view.xMax = 5.0;
  const PlaneLayout layout = LayOutPlane(view, 640, 480);
  EXPECT_EQ(layout.view.gridStep, 1.0);
  EXPECT_EQ(layout.view.yMax, 3.75);
  EXPECT_EQ(Texts(layout.horizontalLabels).front(), u"1");
}

TEST(PlaneLayout, AfterAPanLabelsShowTheDigitsOfTheStep) {
  // A view moved so its centre is no round number: the labels show the one fraction digit that
  // tells steps of 1.6 apart, not forty significant digits.
  GraphView view;
  view.centreX = 7.648351650648621;
  view.xMin = view.centreX - 8.0;
  view.xMax = view.centreX + 8.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  EXPECT_DOUBLE_EQ(layout.view.gridStep, 1.6);
  EXPECT_NEAR(layout.gridPitch, 80.0, 1e-9);
  const std::vector<std::u16string> texts = Texts(layout.horizontalLabels);
  ASSERT_GE(texts.size(), 12u);
  EXPECT_EQ(std::vector<std::u16string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::u16string>{u"9.2", u"10.8", u"12.4"}));
  EXPECT_EQ(std::vector<std::u16string>(texts.begin() + 10, texts.begin() + 12),
            (std::vector<std::u16string>{u"6", u"4.4"}));
  EXPECT_EQ(Texts(layout.verticalLabels).front(), u"1.6");
  for (const PlaneLabel& label : layout.horizontalLabels) EXPECT_LE(label.text.size(), 5u);
  // Each label knows its grid line: 1 to 10 on each side.
  EXPECT_EQ(layout.horizontalLabels[0].line, 1);
  EXPECT_EQ(layout.horizontalLabels[9].line, 10);
  EXPECT_EQ(layout.horizontalLabels[10].line, 1);
}

TEST(PlaneLayout, AWindowWithoutSizeDrawsNothingAndKeepsTheView) {
  GraphView view;
  view.centreX = 3.0;
  for (const auto& [width, height] : {std::pair{0, 600}, std::pair{800, 0}, std::pair{0, 0}}) {
    const PlaneLayout layout = LayOutPlane(view, width, height);
    EXPECT_FALSE(layout.drawn);
    EXPECT_EQ(layout.view.centreX, 3.0);
    EXPECT_TRUE(layout.verticalLines.empty());
  }
}

TEST(PlaneLayout, WholeCellCountsGiveTwiceAsManyLinesAcross) {
  for (int32_t width = 1; width <= 2000; width += 7) {
    for (int cells = 1; cells <= 30; ++cells) {
      GraphView view;
      view.cells = cells;
      const PlaneLayout layout = LayOutPlane(view, width, 300);
      ASSERT_EQ(layout.nx, 2 * cells) << width << " pixels, " << cells << " cells";
    }
  }
}

TEST(PlaneLayout, CellCountsWithoutAGridDrawNoEndlessGrid) {
  const double cellCounts[] = {0.0, -5.0, 1e12, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
  for (const double cells : cellCounts) {
    GraphView view;
    view.cells = cells;
    const PlaneLayout layout = LayOutPlane(view, 800, 600);
    EXPECT_LE(layout.nx, kMaxGridLinesPerSide) << cells;
    EXPECT_LE(layout.verticalLines.size(), 2u * kMaxGridLinesPerSide) << cells;
  }
}

TEST(PlaneLayout, AnEmptyXRangeGivesNoPositionsButNoHang) {
  GraphView view;
  view.xMin = 2.0;
  view.xMax = 2.0;
  const PlaneLayout layout = LayOutPlane(view, 800, 600);
  EXPECT_TRUE(layout.drawn);
  EXPECT_EQ(layout.view.yMin, layout.view.yMax);
}

}  // namespace
}  // namespace orbenta::graph
