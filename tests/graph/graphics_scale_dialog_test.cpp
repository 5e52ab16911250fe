// The graph scale dialog: how its edits read numbers, the preview's plane and picture, and OK with
// its refusals of values that make no plane.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/graphic_scale.h"
#include "graph/graphics_scale_dialog.h"
#include "graph/plane_layout.h"
#include "graph/plane_painter.h"
#include "qt_support/fake_dialog_service.h"
#include "runtime/number_text.h"
#include "settings/app_context.h"
#include "support/scoped_languages.h"

namespace orbenta::graph {
namespace {

// What the C library reads a number too large for a double as.
constexpr double kHugeValue = std::numeric_limits<double>::infinity();

TEST(ScaleTexts, RealNumbersAreReadAsTheCLibraryReadsThem) {
  struct Case {
    const char16_t* text;
    double value;
  };
  // Reading stops at the first character that cannot continue a number and keeps what came before:
  // "  -2.5e1xyz" skips the two spaces, takes -2.5e1 and gives -25. An exponent without digits is
  // dropped with its sign, so "1e+" is 1, and a comma ends the number, so "1,5" is 1. Text without
  // a digit gives 0, the same as a typed zero.
  for (const Case c : {Case{u"12.7", 12.7}, Case{u"2.5", 2.5}, Case{u"  -2.5e1xyz", -25.0}, Case{u"+3", 3.0},
                       Case{u".5", 0.5}, Case{u"-.5e-1", -0.05}, Case{u"-0.625", -0.625}, Case{u"1e", 1.0},
                       Case{u"1e+", 1.0}, Case{u"7.", 7.0}, Case{u"abc", 0.0}, Case{u"", 0.0}, Case{u"-", 0.0},
                       Case{u".", 0.0}, Case{u"1,5", 1.0}, Case{u"\t4", 4.0}, Case{u"1e999", kHugeValue},
                       Case{u"-1e999", -kHugeValue}, Case{u"1e-999", 0.0}}) {
    EXPECT_EQ(ReadRealNumber(c.text), c.value) << std::u16string(c.text).size();
  }
}

TEST(ScaleTexts, WholeNumbersAreReadAsTheCLibraryReadsThemIn32Bits) {
  struct Case {
    const char16_t* text;
    int32_t value;
  };
  // A whole number ends at the point or the e, so "12.9" is 12 and "1e3" is 1, not 1000. Values
  // beyond 32 bits stop at the nearest limit instead of wrapping round, which would give an
  // unrelated number.
  for (const Case c : {Case{u"12.9", 12}, Case{u"1e3", 1}, Case{u" -7x", -7}, Case{u"+5", 5}, Case{u"", 0},
                       Case{u"+", 0}, Case{u"x5", 0}, Case{u"99999999999", std::numeric_limits<int32_t>::max()},
                       Case{u"-99999999999", std::numeric_limits<int32_t>::min()}}) {
    EXPECT_EQ(ReadWholeNumber(c.text), c.value) << std::u16string(c.text).size();
  }
}

// A preview of width x height pixels drawn in "GDI" (whole pixels), with the graph window's
// starting plane: centre 0, 0, 5 divisions, x from -40 to 40.
class ScalePreview : public ::testing::Test {
 protected:
  // The drawing mode belongs to the shared application options, so it is saved before it is
  // changed and the destructor puts it back. Otherwise the tests that run later would draw in this
  // fixture's mode.
  ScalePreview() : previousMode_(App().options.GraphicDrawMode.get()) {
    App().options.GraphicDrawMode = kDrawingModeGdi;
    preview_.cells = 5;
    preview_.xMin = -40;
    preview_.xMax = 40;
    // The preview gets its size here without being shown. 80 units across 400 pixels make 5 pixels
    // a unit, and the 300 rows then span 60 units; the rows and columns expected below follow from
    // this.
    preview_.SetClientRect(QRect(0, 0, kWidth, kHeight));
  }
  ~ScalePreview() override { App().options.GraphicDrawMode = previousMode_; }

  // Painting also writes the step, the centre and the y range back into preview_, so a second call
  // starts from what the first one left. The red ground shows whether a paint touched the picture
  // at all.
  QImage Draw() {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainter painter(&picture);
    preview_.DrawScale(painter);
    return picture;
  }

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;
  int32_t previousMode_;
  GraphicScale preview_;
};

// The step is taken from the centre as typed, and then the centre is set to the middle of the x
// range. The second paint therefore finds centre 0 and gets (40 - 0) / 5 = 8.
TEST_F(ScalePreview, ATypedCentreSetsTheStepOfOnePaintThenTheCentreIsTheMiddle) {
  preview_.centreX = 10;
  const QImage first = Draw();
  EXPECT_EQ(preview_.step, 6.0);  // (40 - 10) / 5
  EXPECT_EQ(preview_.centreX, 0.0);
  EXPECT_EQ(preview_.yMin, -30.0);
  EXPECT_EQ(preview_.yMax, 30.0);
  const QImage second = Draw();
  EXPECT_EQ(preview_.step, 8.0);
  // (8 + 40) units from the left edge at 5 pixels each make column 240. Rows count down from yMax,
  // so y -15 lies (30 + 15) x 5 = 225 pixels from the top.
  EXPECT_DOUBLE_EQ(preview_.XToPixel(8.0), 240.0);
  EXPECT_DOUBLE_EQ(preview_.YToPixel(30.0), 0.0);
  EXPECT_DOUBLE_EQ(preview_.YToPixel(-15.0), 225.0);
  // The first grid line right of the centre: x = 6 at column 230, then x = 8 at column 240.
  EXPECT_EQ(first.pixel(230, 5), kGdiGridColour);
  EXPECT_EQ(first.pixel(240, 5), kPlaneBackground);
  EXPECT_EQ(second.pixel(240, 5), kGdiGridColour);
  EXPECT_EQ(second.pixel(230, 5), kPlaneBackground);
  // The axes cross at the middle.
  EXPECT_EQ(second.pixel(kWidth / 2, 5), kAxisColour);
  EXPECT_EQ(second.pixel(5, kHeight / 2), kAxisColour);
}

// The placed label of the vertical axis that reads `text`, or none.
std::optional<PlacedLabel> VerticalLabelReading(const std::vector<PlacedLabel>& labels, const char* text) {
  for (const PlacedLabel& label : labels) {
    // Both axes can carry the same number, so the text alone would not tell which label is meant.
    if (label.vertical && label.text == QString::fromLatin1(text)) return label;
  }
  return std::nullopt;
}

TEST_F(ScalePreview, TheStartingPlaneHasALineAtEveryMultipleOfTheStepAndNumbersBelowAndLeftOfTheAxes) {
  const QImage picture = Draw();
  // The same plane is laid out apart from the preview, so the labels' text and places can be
  // checked as numbers while the picture is checked by its pixels.
  GraphView view;
  view.cells = 5;
  const PlaneLayout layout = LayOutPlane(view, kWidth, kHeight);
  EXPECT_EQ(layout.view.gridStep, 8.0);
  // -40 .. 40 but for the axis at 0.
  EXPECT_EQ(layout.horizontalLabels.size(), 10u);
  // The labels run from the smallest value up. The five from -40 to -8 take the indices 0 to 4 and
  // 0 has none, so 8 is at index 5.
  EXPECT_EQ(layout.horizontalLabels[5].text, u"8");
  EXPECT_EQ(layout.horizontalLabels[6].text, u"16");
  EXPECT_EQ(layout.horizontalLabels[5].x, 240.0);
  EXPECT_EQ(layout.horizontalLabels[5].y, kHeight / 2 + 20.0);
  EXPECT_EQ(layout.verticalLabels[0].x, kWidth / 2 - 50.0);
  // Grid lines every 40 pixels, ticks across the axes; numbers drawn black.
  for (int column = 40; column < kWidth; column += 40) {
    if (column == kWidth / 2) continue;
    EXPECT_EQ(picture.pixel(column, 2), kGdiGridColour) << column;
    EXPECT_EQ(picture.pixel(column, kHeight / 2 - 8), kAxisColour) << column;  // a tick
  }
  // Dark pixels are counted in a box that starts at the label's corner, (240, 170). A threshold
  // and a small minimum leave room for fonts and smoothing that differ between machines.
  int black = 0;
  for (int x = 240; x < 260; ++x) {
    for (int y = kHeight / 2 + 20; y < kHeight / 2 + 30; ++y) black += qGray(picture.pixel(x, y)) < 100;
  }
  EXPECT_GT(black, 3) << "the number 8 under the axis";
}

TEST_F(ScalePreview, ATypedCentreYKeepsTheLinesAtTheMultiplesOfTheStepAndEachNumberOnItsLine) {
  // Centre Y 3: the y range is -27 .. 33 (a fifth of a unit a pixel) and the axis through the
  // middle lies at y 3; the lines stay at 0, 8, 16, ..., the one at 0 fifteen pixels below it.
  preview_.centreY = 3;
  const QImage picture = Draw();
  EXPECT_EQ(preview_.yMin, -27.0);
  EXPECT_EQ(preview_.yMax, 33.0);
  // A row is (33 - y) x 5, so these are the lines at y 32, 8, 0, -8 and -16. Column 3 lies between
  // the vertical lines at columns 0 and 40, which would otherwise colour the pixel. Lines counted
  // from the axis would put one at y 11, which is row 110.
  for (const int row : {5, 125, 165, 205, 245}) EXPECT_EQ(picture.pixel(3, row), kGdiGridColour) << "y line at row " << row;
  EXPECT_EQ(picture.pixel(3, 110), kPlaneBackground) << "no line at 3 + 8";
  GraphView view;
  view.cells = 5;
  view.centreY = 3;
  const PlaneLayout layout = LayOutPlane(view, kWidth, kHeight);
  // The metrics are made for the picture, so that the text is measured at the resolution of the
  // device it would be drawn on.
  const QFontMetricsF metrics(PlaneLabelFont(kDrawingModeGdi), &picture);
  const std::vector<PlacedLabel> labels = PlaceLabels(layout, metrics, true);
  for (const auto& [text, row] : {std::pair{"16", 85}, std::pair{"8", 125}, std::pair{"-8", 205}}) {
    const std::optional<PlacedLabel> label = VerticalLabelReading(labels, text);
    ASSERT_TRUE(label.has_value()) << text;
    // The top of each label's box lies on the row of its own line: 16 is at (33 - 16) x 5 = 85.
    EXPECT_EQ(label->box.top(), row) << text;
  }
}

TEST_F(ScalePreview, NumbersShowTheDigitsOfTheStep) {
  preview_.cells = 10;
  preview_.xMin = -1;
  preview_.xMax = 1;
  Draw();
  GraphView view;
  view.cells = 10;
  view.xMin = -1;
  view.xMax = 1;
  const PlaneLayout layout = LayOutPlane(view, kWidth, kHeight);
  // The multiples of 0.1 from -1 to 1 are 21, and the one at 0 has no label. The ten negative ones
  // come first, so 0.1 is at index 10 and 0.3 at index 12.
  ASSERT_EQ(layout.horizontalLabels.size(), 20u);
  // 3 x 0.1 is 0.30000000000000004; the label shows 0.3.
  EXPECT_EQ(layout.horizontalLabels[12].text, u"0.3");
}

// Only white and the black of the axes: no grid, tick or number.
void ExpectOnlyAxes(const QImage& picture) {
  // The wrong pixels are summed so that a failure gives one message instead of thousands. A blank
  // white picture would pass that count, so the points checked after it make sure both axes are
  // there.
  int other = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      other += pixel != kPlaneBackground && pixel != kAxisColour;
    }
  }
  EXPECT_EQ(other, 0);
  EXPECT_EQ(picture.pixel(picture.width() / 2, 3), kAxisColour);
  EXPECT_EQ(picture.pixel(3, picture.height() / 2), kAxisColour);
  EXPECT_EQ(picture.pixel(3, 3), kPlaneBackground);
}

TEST_F(ScalePreview, ZeroDivisionsOrAnEmptyRangeShowOnlyTheAxes) {
  for (const double cells : {0.0, -3.0}) {
    preview_.cells = cells;
    ExpectOnlyAxes(Draw());
  }
  // The divisions go back to a valid number first, so that the empty range alone is what keeps the
  // grid away.
  preview_.cells = 5;
  preview_.xMin = 5;
  preview_.xMax = 5;
  ExpectOnlyAxes(Draw());
}

TEST_F(ScalePreview, APreviewWithoutWidthOrHeightPaintsNothingAndChangesNoField) {
  for (const QRect client : {QRect(0, 0, 0, 100), QRect(0, 0, 100, 0)}) {
    preview_.SetClientRect(client);
    // A paint that went ahead would move this centre to the middle of the range and set the step
    // and the y range. Finding 10 and the zeros of a new preview shows that it returned before any
    // of that.
    preview_.centreX = 10;
    const QImage picture = Draw();
    EXPECT_EQ(picture.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(preview_.centreX, 10.0);
    EXPECT_EQ(preview_.step, 0.0);
    EXPECT_EQ(preview_.yMin, 0.0);
  }
}

// The dialog as the main window fills it for the starting plane.
class ScaleDialog : public ::testing::Test {
 protected:
  // The values must be set before OnInitDialog, which fills the edits and the preview from them.
  ScaleDialog() {
    dialog_.centreX = 0;
    dialog_.centreY = 0;
    dialog_.cells = 5;
    dialog_.xMin = -40;
    dialog_.xMax = 40;
    dialog_.OnInitDialog();
  }

  void Type(int32_t control, const QString& text) { dialog_.Edit(control).setText(text); }

  // Members are built in this order and destroyed in reverse, so the language and the fake dialog
  // service are in place before the dialog exists and outlast it.
  orbenta::test::ScopedLanguages languages_{orbenta::test::ShippedLanguage("english.xml")};
  orbenta::test::ScopedFakeDialogs dialogs_;
  CGraphicsScaleDlg dialog_;
};

TEST_F(ScaleDialog, OpensWithTheValuesAndTheLanguageTexts) {
  EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Graph scale"));
  EXPECT_EQ(dialog_.Edit(kScaleCentreXEdit).text(), QStringLiteral("0"));
  EXPECT_EQ(dialog_.Edit(kScaleCellsEdit).text(), QStringLiteral("5"));
  EXPECT_EQ(dialog_.Edit(kScaleXMinEdit).text(), QStringLiteral("-40"));
  EXPECT_EQ(dialog_.Edit(kScaleXMaxEdit).text(), QStringLiteral("40"));
  EXPECT_EQ(dialog_.Preview().cells, 5.0);
  EXPECT_EQ(dialog_.Preview().xMin, -40.0);
  EXPECT_EQ(dialog_.OkButton().text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog_.CancelButton().text(), QStringLiteral("Cancel"));
}

// After a pan the plane's values are no round numbers: the edits show them to the digits the
// window tells apart (80 units over 910 pixels: hundredths), and OK without an edit hands them
// back exactly as they were.
TEST(ScaleDialogTexts, APannedPlaneShowsTheDigitsTheWindowTellsApartAndKeepsItsValues) {
  orbenta::test::ScopedLanguages languages{orbenta::test::ShippedLanguage("english.xml")};
  orbenta::test::ScopedFakeDialogs dialogs;
  GraphView view;
  view.centreX = 2.934065934065936;
  view.centreY = -1.0000000000000009;
  view.cells = 5;
  view.xMin = view.centreX - 40.0;
  view.xMax = view.centreX + 40.0;
  CGraphicsScaleDlg dialog;
  // The plane and the window's width must be handed over before OnInitDialog writes the edits. One
  // pixel is 80 / 910, about 0.088 units, so -37.0659... is shown as -37.07.
  dialog.TakePlane(view, 910);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.Edit(kScaleCentreXEdit).text(), QStringLiteral("2.93"));
  EXPECT_EQ(dialog.Edit(kScaleCentreYEdit).text(), QStringLiteral("-1"));
  EXPECT_EQ(dialog.Edit(kScaleXMinEdit).text(), QStringLiteral("-37.07"));
  EXPECT_EQ(dialog.Edit(kScaleXMaxEdit).text(), QStringLiteral("42.93"));
  EXPECT_EQ(dialog.Edit(kScaleCellsEdit).text(), QStringLiteral("5"));
  // An edit that was left alone must give back the stored value, not its shortened text: reading
  // "2.93" again would shift the plane by about 0.004. The comparisons below are therefore exact.
  dialog.Edit(kScaleCellsEdit).setText(QStringLiteral("4"));
  dialog.OkButton().click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.centreX, view.centreX);
  EXPECT_EQ(dialog.centreY, view.centreY);
  EXPECT_EQ(dialog.xMin, view.xMin);
  EXPECT_EQ(dialog.xMax, view.xMax);
  EXPECT_EQ(dialog.cells, 4.0);
  // Without the window's width every digit shows.
  CGraphicsScaleDlg unknown;
  // A width of 0 stands for an unknown one, so there is no pixel size to round to.
  unknown.TakePlane(view, 0);
  unknown.OnInitDialog();
  EXPECT_EQ(unknown.Edit(kScaleCentreXEdit).text(), QStringLiteral("2.934065934065936"));
}

TEST_F(ScaleDialog, TypedValuesGoToThePreviewAsTheyAreRead) {
  Type(kScaleCentreYEdit, QStringLiteral("2.5"));
  Type(kScaleXMinEdit, QStringLiteral("12.7"));
  Type(kScaleCellsEdit, QStringLiteral("12.9"));
  EXPECT_EQ(dialog_.Preview().centreY, 2.5);
  EXPECT_EQ(dialog_.Preview().xMin, 12.7);  // a real number, not cut to 12
  EXPECT_EQ(dialog_.Preview().cells, 12.0);
  // The dialog's own values change only in OK.
  EXPECT_EQ(dialog_.xMin, -40.0);
}

TEST_F(ScaleDialog, RealNumberRangesSurviveOk) {
  // Both numbers are exact in binary, so they can be compared for equality. Read as whole numbers
  // they would both be 0, and OK would refuse the empty range.
  Type(kScaleXMinEdit, QStringLiteral("-0.625"));
  Type(kScaleXMaxEdit, QStringLiteral("0.625"));
  dialog_.OkButton().click();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  EXPECT_EQ(dialog_.xMin, -0.625);
  EXPECT_EQ(dialog_.xMax, 0.625);
  EXPECT_EQ(dialog_.cells, 5.0);
}

TEST_F(ScaleDialog, OkHandsBackTheCentreOfTheLastPaint) {
  dialog_.show();
  // The window has to be on screen, because the steps below come from real paints. The paint after
  // the edit has already run when Type returns: the step is (40 - 10) / 5 = 6 and the centre is
  // back at 0, which is what OK hands over instead of the typed 10.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  Type(kScaleCentreXEdit, QStringLiteral("10"));
  EXPECT_EQ(dialog_.Preview().step, 6.0);
  dialog_.Preview().repaint();
  EXPECT_EQ(dialog_.Preview().step, 8.0);
  dialog_.OkButton().click();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.centreX, 0.0);
  dialog_.hide();
}

TEST_F(ScaleDialog, ValuesThatMakeNoPlaneAreRefusedWithTheirReason) {
  struct Case {
    int32_t control;
    const char* text;
    const char* message;
  };
  const char* range = "The smallest X must be less than the largest X.";
  const char* cells = "The number of divisions must be a whole number of at least 1.";
  const char* number = "Enter a number of ordinary size here: the plane cannot be drawn with it.";
  // The limits are strict, so a smallest X equal to the largest is refused too. "0.5" and
  // "divisions" both read as 0 divisions, and "1e999" reads as infinity, which fails as a number
  // before the range matters.
  for (const Case c : {Case{kScaleXMinEdit, "40", range}, Case{kScaleXMinEdit, "41.5", range},
                       Case{kScaleXMaxEdit, "-40", range}, Case{kScaleCellsEdit, "0", cells},
                       Case{kScaleCellsEdit, "-3", cells}, Case{kScaleCellsEdit, "0.5", cells},
                       Case{kScaleCellsEdit, "divisions", cells}, Case{kScaleXMaxEdit, "1e999", number},
                       Case{kScaleCentreYEdit, "-1e400", number}, Case{kScaleXMinEdit, "-1.7e308", number}}) {
    CGraphicsScaleDlg dialog;
    dialog.centreX = 0;
    dialog.cells = 5;
    dialog.xMin = -40;
    dialog.xMax = 40;
    dialog.OnInitDialog();
    // Each end is a finite double here, but their distance of 3.4e308 is beyond the largest one,
    // about 1.8e308. This case shows that the range is checked as well as its ends.
    if (std::string(c.text) == "-1.7e308") dialog.Edit(kScaleXMaxEdit).setText(QStringLiteral("1.7e308"));
    dialog.Edit(c.control).setText(QString::fromLatin1(c.text));
    // The fake service keeps the boxes of the earlier cases, so one refusal is seen as one more
    // box than before the click.
    const size_t boxes = dialogs_->Boxes().size();
    dialog.OkButton().click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << c.text;
    ASSERT_EQ(dialogs_->Boxes().size(), boxes + 1) << c.text;
    EXPECT_EQ(dialogs_->Boxes().back().request.text, c.message) << c.text;
    EXPECT_EQ(dialogs_->Boxes().back().request.caption, "Graph scale");
    EXPECT_EQ(dialogs_->Boxes().back().request.icon, platform::MessageIcon::Warning);
    // A refused OK must leave the dialog's own values as they were, including those whose edits
    // were fine.
    EXPECT_EQ(dialog.xMin, -40.0) << c.text;
    EXPECT_EQ(dialog.xMax, 40.0) << c.text;
    EXPECT_EQ(dialog.cells, 5.0) << c.text;
  }
}

}  // namespace
}  // namespace orbenta::graph
