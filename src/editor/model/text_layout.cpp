/*
 * Converts between text positions and pixels by counting cells from the line's start under the
 * same tab rule as drawing, then scaling by the character width and adding the margin; nothing is
 * cached, so results follow the text model as it changes.
 */
#include "editor/model/text_layout.h"

#include <algorithm>

namespace orbenta {

int TextLayout::LineNumberDigits() const {
  int digits = 1;
  for (int n = text_.LineCount(); n >= 10; n /= 10) ++digits;
  return digits;
}

int TextLayout::MarginWidth() const { return charWidth_ * (2 * LineNumberDigits() + 2); }

int TextLayout::CellsBefore(std::u16string_view line, int count) const {
  count = std::clamp(count, 0, static_cast<int>(line.size()));
  int cells = 0;
  int previousTab = -1;
  for (int i = 0; i < count; ++i) {
    if (line[i] == u'\t') {
      cells += TabCells(i, previousTab, text_.TabSize());
      previousTab = i;
    } else {
      ++cells;
    }
  }
  return cells;
}

int TextLayout::MeasureLine(int line) const {
  const std::u16string_view units = text_.LineText(line);
  return CellsBefore(units, static_cast<int>(units.size())) * charWidth_ + MarginWidth();
}

int TextLayout::MaxLineWidth() const {
  int widest = 0;
  for (int line = 0; line < text_.LineCount(); ++line) widest = std::max(widest, MeasureLine(line));
  return widest;
}

TextPoint TextLayout::PointOf(int line, int col) const {
  // LineCount() is at least 1, as the model keeps an entry even for an empty text, so the clamp
  // has a valid range.
  line = std::clamp(line, 0, text_.LineCount() - 1);
  return {MarginWidth() + CellsBefore(text_.LineText(line), col) * charWidth_, line * lineHeight_};
}

int TextLayout::ColumnFromX(int line, int x) const {
  if (line < 0 || line >= text_.LineCount()) return -1;
  const std::u16string_view units = text_.LineText(line);
  int right = MarginWidth();
  int previousTab = -1;
  for (int i = 0; i < static_cast<int>(units.size()); ++i) {
    if (units[i] == u'\t') {
      right += TabCells(i, previousTab, text_.TabSize()) * charWidth_;
      previousTab = i;
    } else {
      right += charWidth_;
    }
    // With a 40-pixel margin and 10-pixel cells, x 50 gives column 0 and x 51 column 1, since a
    // right edge that just touches x counts.
    if (right >= x) return i;
  }
  return static_cast<int>(units.size());
}

int TextLayout::LineFromPoint(int y) const {
  if (lineHeight_ <= 0) return -1;
  return std::clamp(y / lineHeight_, 0, text_.LineCount() - 1);
}

}  // namespace orbenta
