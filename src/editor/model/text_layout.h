#pragma once

// Where the editor's text stands in pixels, for a font in which every
// character is one cell wide: the line-number margin, the pixel position of a
// text position, and the text position under a pixel. Text coordinates have
// line l at y = l * lineHeight and its first character at x = the margin's
// width; the view adds its scroll positions.

#include <string_view>

#include "editor/model/text_model.h"

namespace orbenta {

struct TextPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TextPoint&) const = default;
};

class TextLayout {
 public:
  TextLayout(const TextModel& text, int charWidth, int lineHeight)
      : text_(text), charWidth_(charWidth), lineHeight_(lineHeight) {}

  int CharWidth() const { return charWidth_; }
  int LineHeight() const { return lineHeight_; }

  // Decimal digits of the largest line number.
  int LineNumberDigits() const;
  // charWidth * (2d + 2) for d digits: a blank strip, the number cell, a blank strip.
  int MarginWidth() const;

  // Cells taken by units 0 to count - 1 of a line: one each, a tab its tab-rule cells.
  int CellsBefore(std::u16string_view line, int count) const;
  // Width of a line in pixels, the margin included.
  int MeasureLine(int line) const;
  // The widest line: the horizontal extent of the document.
  int MaxLineWidth() const;
  int TotalHeight() const { return text_.LineCount() * lineHeight_; }

  // Text point of a position; a column beyond the line's end lands at its end.
  TextPoint PointOf(int line, int col) const;
  // The column of the first unit whose right edge reaches x: a point in the
  // margin gives 0, a point over a character that character's column, a point
  // beyond the line its length. -1 for a line that does not exist.
  int ColumnFromX(int line, int x) const;
  // The line at y, at most the last line; -1 without a line height.
  int LineFromPoint(int y) const;

 private:
  const TextModel& text_;
  int charWidth_;
  int lineHeight_;
};

}  // namespace orbenta
