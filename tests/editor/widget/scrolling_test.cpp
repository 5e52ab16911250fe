/*
 * Drives an editor widget with synthetic wheel, key and mouse events and checks the scroll bar
 * values, scroll bar policies and caret position that result. A vertical bar value is a pixel
 * offset, so the expected values are multiples of LineHeight; the horizontal ones are multiples of
 * CharWidth. Each test builds its own editor, but the steps inside a test start from the offset or
 * caret the steps before them left, so they cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>

#include "editor/widget/editor_test_support.h"
#include "editor/widget/ext_edit.h"

namespace orbenta::test {
namespace {

// sendEvent returns after the event has been handled, so the bar can be read on the next line. The
// pixel delta stays empty and delta goes into the angle delta, where 120 is one notch and a
// negative value turns towards the end of the text.
void Wheel(editor::CQuillexWnd& edit, int delta) {
  const QPointF at(50, 50);
  QWheelEvent event(at, edit.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit.viewport(), &event);
}

TEST(EditorScrolling, EveryWheelTurnScrollsFiveLines) {
  auto edit = MakeEditor(NumberedLines(100));
  QScrollBar* bar = edit->verticalScrollBar();
  const int step = editor::CQuillexWnd::kScrollStepLines * edit->LineHeight();
  Wheel(*edit, -120);
  EXPECT_EQ(bar->value(), step);
  Wheel(*edit, -15);  // a small turn scrolls as far as a notch
  EXPECT_EQ(bar->value(), 2 * step);
  // Two notches in one event still move back a single step, from 2 * step to step.
  Wheel(*edit, 240);
  EXPECT_EQ(bar->value(), step);
  // The bar's arrows and page areas take the same step; sideways one character.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 2 * step);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(bar->value(), step);
  // A single line of 200 characters needs the horizontal bar; the assertion below ends the test
  // early if that bar is not on.
  edit->SetText(std::u16string(200, u'x'));
  QScrollBar* hbar = edit->horizontalScrollBar();
  ASSERT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(hbar->value(), edit->CharWidth());
}

TEST(EditorScrolling, BarsAreHiddenAndAtZeroWhenTheTextFits) {
  auto edit = MakeEditor(u"x = 1\r\n");
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  std::u16string wide = NumberedLines(80);
  wide += u"\r\n" + std::u16string(300, u'y');
  edit->SetText(wide);
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Both offsets are made non-zero first, so the zeros checked at the end prove a reset by
  // SetText.
  edit->verticalScrollBar()->setValue(10 * edit->LineHeight());
  edit->horizontalScrollBar()->setValue(5 * edit->CharWidth());

  edit->SetText(u"short\r\n");
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  EXPECT_EQ(edit->horizontalScrollBar()->value(), 0);
}

TEST(EditorScrolling, ACaretBelowTheLastVisibleLineScrollsByOneLine) {
  auto edit = MakeEditor(NumberedLines(100));
  edit->setFocus();
  const int lh = edit->LineHeight();
  // The line at the bottom edge, partly shown or just below it.
  const int last = edit->viewport()->height() / lh;
  // Lines count from 0. With a height of 205 and a line height of 20, last is 10 and its top edge
  // lies at pixel 200. Reaching that line leaves the view alone; the next Down is the first to
  // scroll.
  for (int i = 0; i < last; ++i) QTest::keyClick(edit.get(), Qt::Key_Down);
  ASSERT_EQ(edit->Model().GetCaretLine(), last);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  QTest::keyClick(edit.get(), Qt::Key_Down);
  EXPECT_EQ(edit->verticalScrollBar()->value(), lh);
  QTest::keyClick(edit.get(), Qt::Key_Down);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 2 * lh);
  // Back above the first visible line: it becomes the first.
  for (int i = 0; i < last + 1; ++i) QTest::keyClick(edit.get(), Qt::Key_Up);
  EXPECT_EQ(edit->verticalScrollBar()->value(), lh);
}

TEST(EditorScrolling, ClicksInTheMarginOrBeyondALineEndTakeItsEnds) {
  auto edit = MakeEditor(u"abc\r\ndefgh\r\n");
  const int lh = edit->LineHeight();
  const int cw = edit->CharWidth();
  const int margin = edit->Layout().MarginWidth();
  // Halfway down the second line, two pixels from the left edge: the height picks the line and the
  // margin counts as column 0.
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(2, lh + lh / 2));
  EXPECT_EQ(edit->Model().GetCaretLine(), 1);
  EXPECT_EQ(edit->Model().GetCaretColumn(), 0);
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(margin + 20 * cw, lh / 2));
  EXPECT_EQ(edit->Model().GetCaretLine(), 0);
  EXPECT_EQ(edit->Model().GetCaretColumn(), 3);
  // Any point over a character puts the caret before it.
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(margin + 2 * cw + cw - 1, lh + 1));
  EXPECT_EQ(edit->Model().GetCaretColumn(), 2);
}

}  // namespace
}  // namespace orbenta::test
