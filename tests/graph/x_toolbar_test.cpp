// The dialog toolbar mix-in: the greyed colour of a pixel, the button face in place of the key
// colour in both pictures of a button, and the tips given to the buttons in turn.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QWidget>

#include <filesystem>
#include <string>

#include "graph/graphics_dialog.h"
#include "graph/x_toolbar.h"
#include "support/temp_dir.h"

namespace orbenta::graph {
namespace {

TEST(ToolbarPictures, BlendColorTurnsDarkPixelsIntoTheShadowAndLightOnesIntoTintsUpToWhite) {
  struct Case {
    QRgb shadow;
    QRgb pixel;
    QRgb expected;
  };
  const QRgb grey = qRgb(128, 128, 128);
  for (const Case c : {
           Case{grey, qRgb(0, 0, 0), grey},                       // black: the shadow itself
           Case{grey, qRgb(255, 255, 255), qRgb(255, 255, 255)},  // white stays white
           // grey 150: t = 150 / 255, each channel floor(t * 127 + 128) = 202
           Case{grey, qRgb(100, 150, 200), qRgb(202, 202, 202)},
           // (0 + 0 + 2) div 3 is 0: dark enough to be the shadow
           Case{qRgb(128, 64, 0), qRgb(0, 0, 2), qRgb(128, 64, 0)},
           // (1 + 1 + 2) div 3 is 1: t = 1 / 255 lifts each channel by less than one step but blue
           Case{qRgb(128, 64, 0), qRgb(1, 1, 2), qRgb(128, 64, 1)},
           Case{qRgb(64, 96, 160), qRgb(192, 192, 192), qRgb(207, 215, 231)},
       }) {
    EXPECT_EQ(XToolbar::BlendColor(c.shadow, c.pixel) & 0xFFFFFF, c.expected & 0xFFFFFF)
        << std::hex << c.shadow << " " << c.pixel;
  }
}

// A toolbar of `count` buttons in a dialog, with a separator after the first when asked.
struct ToolbarDialog {
  explicit ToolbarDialog(int count, bool separator = false) : bar(new QToolBar(&dialog)) {
    for (int i = 0; i < count; ++i) {
      bar->addAction(QString::number(i));
      if (separator && i == 0) bar->addSeparator();
    }
    mixIn.SetToolbar(bar);
  }
  QDialog dialog;
  XToolbar mixIn{&dialog};
  QToolBar* bar;
};

TEST(ToolbarPictures, TheKeyColourShowsAsTheButtonFaceInBothPicturesAndBlackGreysToTheShadow) {
  // Two pictures of 4 x 4: key-colour background, one black, one white and one nearly-key pixel.
  QImage strip(8, 4, QImage::Format_RGB32);
  strip.fill(qRgb(192, 192, 192));
  strip.setPixel(1, 1, qRgb(0, 0, 0));
  strip.setPixel(2, 1, qRgb(255, 255, 255));
  strip.setPixel(3, 1, qRgb(192, 192, 193));
  strip.setPixel(5, 2, qRgb(200, 30, 30));
  orbenta::test::TempDir folder("orbenta-toolbar-pictures");
  const QString file = QString::fromStdString((folder.path() / "strip.png").string());
  ASSERT_TRUE(strip.save(file));

  ToolbarDialog tools(2);
  const QRgb face = tools.mixIn.ButtonFace().rgb();
  const QRgb shadow = tools.mixIn.ButtonShadow().rgb();
  ASSERT_TRUE(tools.mixIn.CreateToolbar(tools.bar, file, kToolbarColour24, 4));
  ASSERT_EQ(tools.mixIn.Images().size(), 2u);
  ASSERT_EQ(tools.mixIn.DisabledImages().size(), 2u);
  const QImage& normal = tools.mixIn.Images()[0];
  const QImage& disabled = tools.mixIn.DisabledImages()[0];
  EXPECT_EQ(normal.size(), QSize(4, 4));
  EXPECT_EQ(normal.pixel(0, 0) & 0xFFFFFF, face & 0xFFFFFF);
  EXPECT_EQ(disabled.pixel(0, 0) & 0xFFFFFF, face & 0xFFFFFF);
  EXPECT_EQ(normal.pixel(3, 1) & 0xFFFFFF, qRgb(192, 192, 193) & 0xFFFFFF);  // only the exact key colour
  EXPECT_EQ(normal.pixel(1, 1) & 0xFFFFFF, 0u);                              // the normal picture keeps black
  EXPECT_EQ(disabled.pixel(1, 1) & 0xFFFFFF, shadow & 0xFFFFFF);
  EXPECT_EQ(disabled.pixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(disabled.pixel(3, 1) & 0xFFFFFF, XToolbar::BlendColor(shadow, qRgb(192, 192, 193)) & 0xFFFFFF);
  EXPECT_EQ(tools.mixIn.Images()[1].pixel(1, 2) & 0xFFFFFF, qRgb(200, 30, 30) & 0xFFFFFF);
  // Each button shows its pictures at their size, in a button 7 wider and 6 higher.
  for (QAction* button : tools.bar->actions()) {
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(tools.bar->widgetForAction(button)->size(), QSize(11, 10));
  }
  EXPECT_EQ(tools.bar->iconSize(), QSize(4, 4));

  // A strip that cannot be read: false, and the buttons keep their pictures.
  const qint64 before = tools.bar->actions()[0]->icon().cacheKey();
  EXPECT_FALSE(tools.mixIn.CreateToolbar(tools.bar, QStringLiteral(":/res/no-such-strip.png"), kToolbarColour24, 4));
  EXPECT_EQ(tools.bar->actions()[0]->icon().cacheKey(), before);
}

TEST(ToolbarPictures, TheGraphConstructorsStripHoldsThreePicturesOnTheKeyColour) {
  const QImage strip(QString::fromLatin1(kConstructorToolbarImages));
  ASSERT_FALSE(strip.isNull());
  EXPECT_EQ(strip.size(), QSize(3 * kConstructorToolbarImageSize, kConstructorToolbarImageSize));
  for (int i = 0; i < kConstructorToolbarButtons; ++i) {
    const int left = i * kConstructorToolbarImageSize;
    EXPECT_EQ(strip.pixel(left, 0) & 0xFFFFFF, 0xC0C0C0u) << i;
    int drawn = 0;
    for (int x = left; x < left + kConstructorToolbarImageSize; ++x) {
      for (int y = 0; y < kConstructorToolbarImageSize; ++y) drawn += (strip.pixel(x, y) & 0xFFFFFF) != 0xC0C0C0u;
    }
    EXPECT_GT(drawn, 80) << i;
  }
}

TEST(ToolbarTips, ThreeTipsGoToTheThreeButtonsInTurnWhateverPositionIsPassed) {
  ToolbarDialog tools(3);
  ASSERT_EQ(XToolbar::NextTipButton(), 0);
  tools.mixIn.AddButtonTip(2, QStringLiteral("first"), 1079);
  tools.mixIn.AddButtonTip(2, QStringLiteral("second"), 1080);
  tools.mixIn.AddButtonTip(0, QStringLiteral("third"), 1081);
  const QList<QAction*> buttons = tools.bar->actions();
  EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("first"));
  EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("second"));
  EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("third"));
  EXPECT_EQ(buttons[0]->data().toInt(), 1079);
  EXPECT_EQ(buttons[2]->data().toInt(), 1081);
  // One tip per button leaves the counter where it started.
  EXPECT_EQ(XToolbar::NextTipButton(), 0);
}

TEST(ToolbarTips, SeparatorsAreSkippedAndEveryButtonGetsItsOwnTip) {
  ToolbarDialog tools(2, true);  // button, separator, button
  tools.mixIn.AddButtonTip(0, QStringLiteral("one"), 1);
  tools.mixIn.AddButtonTip(1, QStringLiteral("two"), 2);
  const QList<QAction*> items = tools.bar->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->toolTip(), QStringLiteral("one"));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->toolTip(), QStringLiteral("two"));
  EXPECT_EQ(XToolbar::NextTipButton(), 0);
}

}  // namespace
}  // namespace orbenta::graph
