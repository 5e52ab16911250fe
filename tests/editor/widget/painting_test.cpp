/*
 * Renders editors into images and checks single pixels and whole character cells for margin, line
 * numbers, word colours, selection and caret. Render's argument decides whether the caret is
 * drawn, so two images of one editor show exactly what the caret changes. CellRect turns a row and
 * a cell into pixels from the view's corner; text cells are therefore reached by adding the
 * margin's width in cells. Tests look for one exact colour in a cell or compare cells with each
 * other, which works because the test font is not smoothed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include <string>
#include <vector>

#include "editor/widget/editor_painter.h"
#include "editor/widget/editor_test_support.h"
#include "editor/widget/ext_edit.h"

namespace orbenta::test {
namespace {

using editor::ToQColor;

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Cell `cell` of view row `row`, counted in character cells from the view's left edge.
QRect CellRect(const editor::CQuillexWnd& edit, int row, int cell) {
  return QRect(cell * edit.CharWidth(), row * edit.LineHeight(), edit.CharWidth(), edit.LineHeight());
}

// For d digits the margin is d blank cells, d number cells and two cells that hold the rule and a
// gap, 2d + 2 in all: 4 cells for 9 lines, 6 for 10 and 99, 10 for 1000.
TEST(EditorPainting, TheMarginGrowsWithTheDigitsOfTheLineCount) {
  struct Case {
    int lines;
    int digits;
  };
  for (const Case c : {Case{9, 1}, Case{10, 2}, Case{99, 2}, Case{1000, 4}}) {
    SCOPED_TRACE(c.lines);
    auto edit = MakeEditor(NumberedLines(c.lines));
    const int cw = edit->CharWidth();
    EXPECT_EQ(edit->Layout().MarginWidth(), (2 * c.digits + 2) * cw);
    const QImage image = edit->Render(false);
    const QColor magenta = ToQColor(editor::kLineNumberBackColor);
    const QColor blue = ToQColor(editor::kLineNumberTextColor);
    for (int cell = 0; cell < c.digits; ++cell) {
      const QRect blank = CellRect(*edit, 0, cell);
      EXPECT_FALSE(HasColour(image, blank, magenta)) << "blank strip, cell " << cell;
      const QRect number = CellRect(*edit, 0, c.digits + cell);
      // The corner pixel of a number cell is not touched by the digit, so it shows the background
      // colour.
      EXPECT_EQ(PixelAt(image, number.left(), number.top()), magenta) << "number cell " << cell;
      EXPECT_TRUE(HasColour(image, number, blue)) << "digit " << cell;
    }
    // The rule right of the numbers, one pixel wide and one line high, then blank to the text.
    const int rule = 2 * c.digits * cw;
    for (int y = 0; y < edit->LineHeight(); ++y) EXPECT_EQ(PixelAt(image, rule, y), kBlack) << y;
    // Two cells less the rule's own pixel, hence the width 2 * cw - 1.
    EXPECT_FALSE(HasColour(image, QRect(rule + 1, 0, 2 * cw - 1, edit->LineHeight()), kBlack));
    // The text "1" starts at the margin.
    EXPECT_TRUE(HasColour(image, CellRect(*edit, 0, 2 * c.digits + 2), kBlack));
  }
}

TEST(EditorPainting, LineNumbersAreZeroPadded) {
  // Glyphs are compared with glyphs: "01" and "10" share their two digits crosswise.
  auto twoDigits = MakeEditor(NumberedLines(12), 400, 300);
  const QImage two = twoDigits->Render(false);
  const auto digit = [&](const QImage& image, const editor::CQuillexWnd& edit, int row, int cell) {
    return image.copy(CellRect(edit, row, cell));
  };
  // With two digits the numbers occupy cells 2 and 3, behind the blank strip. Row 0 is "01" and
  // row 9 is "10".
  EXPECT_EQ(digit(two, *twoDigits, 0, 2), digit(two, *twoDigits, 9, 3));  // "0"
  EXPECT_EQ(digit(two, *twoDigits, 0, 3), digit(two, *twoDigits, 9, 2));  // "1"
  // Without this check the two equalities would also hold if no digits were drawn at all.
  EXPECT_NE(digit(two, *twoDigits, 0, 2), digit(two, *twoDigits, 0, 3));

  auto fourDigits = MakeEditor(NumberedLines(1000), 400, 300);
  const QImage four = fourDigits->Render(false);
  const QImage zero = digit(four, *fourDigits, 9, 4);  // the first digit of "0010"
  // Four digits put the numbers in cells 4 to 7. Row 6 is "0007": cells 4 to 6 must equal the
  // zero, and cell 7, checked next, must not.
  for (int cell = 4; cell < 7; ++cell) EXPECT_EQ(digit(four, *fourDigits, 6, cell), zero) << cell;  // "0007"
  EXPECT_NE(digit(four, *fourDigits, 6, 7), zero);
}

TEST(EditorPainting, WordsAreDrawnInTheColoursOfTheirKind) {
  struct Case {
    const char16_t* text;
    int cells;
    ColorRef colour;
  };
  const std::vector<Case> cases = {{u"while", 5, kKeywordColor},     {u"red", 3, kColourNameColor},
                                   {u"sin", 3, kBuiltinNameColor},   {u"//note", 6, kCommentColor},
                                   {u"\"text\"", 6, kStringColor},   {u"x12", 3, kDefaultTextColor}};
  for (const Case& c : cases) {
    // An ordinary word follows the tested one, to show that the colour stops where the word ends.
    auto edit = MakeEditor(std::u16string(c.text) + u" x\r\n");
    const QImage image = edit->Render(false);
    // The margin is a whole number of cells, so this division leaves no remainder.
    const int margin = edit->Layout().MarginWidth() / edit->CharWidth();
    for (int cell = 0; cell < c.cells; ++cell) {
      EXPECT_TRUE(HasColour(image, CellRect(*edit, 0, margin + cell), ToQColor(c.colour)))
          << QString::fromStdU16String(c.text).toStdString() << " cell " << cell;
    }
    // Two kinds are left out: behind "//" the x belongs to the comment, and for default text the
    // colour to be absent is the one the x is drawn in.
    if (c.colour != kDefaultTextColor && c.colour != kCommentColor) {
      // The x after it is ordinary text.
      const QRect x = CellRect(*edit, 0, margin + c.cells + 1);
      EXPECT_TRUE(HasColour(image, x, kBlack));
      EXPECT_FALSE(HasColour(image, x, ToQColor(c.colour)));
    }
  }
}

TEST(EditorPainting, TheSelectionIsWhiteOnBlackAndTheCaretInvertsTwoPixels) {
  auto edit = MakeEditor(u"ab cd\r\nef\r\n");
  const int margin = edit->Layout().MarginWidth() / edit->CharWidth();
  edit->Model().SetSelection(0, 3, 1, 1);
  edit->Model().SetCaretLine(1);
  edit->Model().SetCaretColumn(1);
  const QImage image = edit->Render(true);
  for (const auto& [row, cell] : {std::pair{0, 3}, {0, 4}, {1, 0}}) {
    const QRect rect = CellRect(*edit, row, margin + cell);
    EXPECT_EQ(PixelAt(image, rect.left() + 1, rect.top()), kBlack) << row << "," << cell;
    EXPECT_TRUE(HasColour(image, rect, kWhite)) << row << "," << cell;
  }
  for (const auto& [row, cell] : {std::pair{0, 1}, {0, 2}, {1, 1}}) {
    // Sampled three pixels into the cell because the caret covers the first two pixel columns of
    // cell 1 in row 1.
    EXPECT_EQ(PixelAt(image, CellRect(*edit, row, margin + cell).left() + 3, CellRect(*edit, row, 0).top()), kWhite)
        << row << "," << cell;
  }
  // The caret stands before column 1 of line 1: two pixel columns, one line high, inverted.
  const QImage without = edit->Render(false);
  const QRect caretCell = CellRect(*edit, 1, margin + 1);
  const auto inverted = [](QColor c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); };
  for (int y = caretCell.top(); y <= caretCell.bottom(); ++y) {
    // Covers one pixel more on either side of the caret, so a caret that is too wide or shifted
    // fails as well.
    for (int x = caretCell.left() - 1; x <= caretCell.left() + 2; ++x) {
      const bool caret = x == caretCell.left() || x == caretCell.left() + 1;
      EXPECT_EQ(PixelAt(image, x, y), caret ? inverted(PixelAt(without, x, y)) : PixelAt(without, x, y))
          << x << "," << y;
    }
  }
}

TEST(EditorPainting, ASelectionScrolledIntoViewFromTheRightIsDrawnSelected) {
  auto edit = MakeEditor(std::u16string(300, u'x') + u"\r\n");
  edit->Model().SetSelection(0, 0, 0, 300);
  edit->horizontalScrollBar()->setValue(edit->horizontalScrollBar()->maximum());
  // The start of the selection must be far out of view on the left; otherwise the loop below would
  // show nothing about scrolling.
  ASSERT_GT(edit->horizontalScrollBar()->value(), edit->viewport()->width());
  const QImage image = edit->Render(false);
  // Begins at x = 0, where selected text must stand because the margin has scrolled away too. It
  // takes one pixel per cell and stops a cell short of the right edge.
  for (int x = 0; x < image.width() - edit->CharWidth(); x += edit->CharWidth()) {
    EXPECT_EQ(PixelAt(image, x, 0), kBlack) << x;
  }
}

TEST(EditorPainting, TheCaretIsDrawnAtTheEndOfALineItGoesBeyond) {
  auto edit = MakeEditor(u"ab\r\ncd\r\n");
  edit->Model().MoveCaretToOffset(3);  // between CR and LF
  ASSERT_EQ(edit->Model().GetCaretColumn(), 3);
  const QImage with = edit->Render(true);
  const QImage without = edit->Render(false);
  // The caret's column is 3, but "ab" shows two characters, so it is expected two cells behind the
  // margin and not three.
  const int x = edit->Layout().MarginWidth() + 2 * edit->CharWidth();
  for (int y = 0; y < edit->LineHeight(); ++y) {
    EXPECT_EQ(PixelAt(with, x, y), kBlack) << y;
    EXPECT_EQ(PixelAt(with, x + 1, y), kBlack) << y;
    EXPECT_EQ(PixelAt(without, x, y), kWhite) << y;
    // The third pixel is still white, so the caret is exactly two pixels wide here as well.
    EXPECT_EQ(PixelAt(with, x + 2, y), kWhite) << y;
  }
}

}  // namespace
}  // namespace orbenta::test
