/*
 * Paints one frame of the code editor from a snapshot of its state: background, then each visible
 * line with its number, selection and coloured glyphs, and the caret on top. The layout turns
 * scroll pixels into line numbers, and the colouring turns a line into runs of cells. The
 * colouring carries comment and string state from line to line, so it must first be brought up to
 * the first visible line and then be fed the lines in order.
 */
#include "editor/widget/editor_painter.h"

#include <QPainter>
#include <QString>

#include <algorithm>

#include "editor/model/text_layout.h"

namespace orbenta::editor {

std::pair<int, int> SelectedColumns(const TextModel& text, int line) {
  const TextSelection& selection = text.GetSelection();
  if (selection.IsEmpty()) return {-1, -1};
  int upperLine = selection.startLine, upperCol = selection.startCol;
  int lowerLine = selection.endLine, lowerCol = selection.endCol;
  if (lowerLine < upperLine || (lowerLine == upperLine && lowerCol < upperCol)) {
    std::swap(upperLine, lowerLine);
    std::swap(upperCol, lowerCol);
  }
  if (line < upperLine || line > lowerLine) return {-1, -1};
  const int length = static_cast<int>(text.LineText(line).size());
  const int from = line == upperLine ? upperCol : 0;
  // Columns may lie beyond the line's end; the clamp cuts them off, and an empty line inside the
  // selection ends up as none.
  const int to = std::min(line == lowerLine ? lowerCol : length, length);
  if (to <= from) return {-1, -1};
  return {from, to};
}

namespace {

void DrawLineNumber(QPainter& painter, int line, int digits, int left, int top, int charWidth, int lineHeight,
                    int ascent) {
  // The cell leaves a blank strip of its own width at the left. With 3 digits of 8 pixels it spans
  // 24 to 48 from `left`, the rule stands at 48, and line index 6 shows as 007.
  const QRect cell(left + digits * charWidth, top, digits * charWidth, lineHeight);
  painter.fillRect(cell, ToQColor(kLineNumberBackColor));
  const QString number = QString::number(line + 1).rightJustified(digits, QLatin1Char('0'));
  painter.setPen(ToQColor(kLineNumberTextColor));
  for (int i = 0; i < number.size(); ++i) {
    painter.drawText(cell.left() + i * charWidth, top + ascent, QString(number[i]));
  }
  // The rule right of the number, in the default pen.
  painter.setPen(Qt::black);
  const int rule = left + 2 * digits * charWidth;
  painter.drawLine(rule, top, rule, top + lineHeight - 1);
}

}  // namespace

void PaintEditor(QPainter& painter, const EditorPaintState& state) {
  // Filled before the checks below, so an editor without text or font metrics still gets a clean
  // background.
  painter.fillRect(QRect(QPoint(0, 0), state.clientSize), ToQColor(state.backColor));
  if (state.text == nullptr || state.colouring == nullptr || state.lineHeight <= 0 || state.charWidth <= 0) return;
  const TextModel& text = *state.text;
  const TextLayout layout(text, state.charWidth, state.lineHeight);
  const int first = layout.LineFromPoint(state.verticalPosition);
  const int last = layout.LineFromPoint(state.verticalPosition + state.clientSize.height());
  state.colouring->TrackLinesAbove(text, first);

  painter.save();
  painter.setFont(state.font);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  const int ascent = QFontMetrics(state.font).ascent();
  const int digits = layout.LineNumberDigits();
  // The line numbers start here too, so they scroll sideways together with the text.
  const int left = -state.horizontalPosition;
  const int textLeft = left + layout.MarginWidth();
  for (int line = first; line <= last; ++line) {
    const int top = line * state.lineHeight - state.verticalPosition;
    DrawLineNumber(painter, line, digits, left, top, state.charWidth, state.lineHeight, ascent);
    const auto [selFrom, selTo] = SelectedColumns(text, line);
    for (const GlyphRun& run : state.colouring->DrawColouredLine(text.LineText(line), selFrom, selTo, text.TabSize())) {
      const int x = textLeft + run.cell * state.charWidth;
      const int width = static_cast<int>(run.glyphs.size()) * state.charWidth;
      if (run.background) painter.fillRect(QRect(x, top, width, state.lineHeight), ToQColor(*run.background));
      painter.setPen(ToQColor(run.textColor));
      // One glyph per cell, so a font that is not quite fixed-pitch keeps the columns.
      for (size_t i = 0; i < run.glyphs.size(); ++i) {
        // The run's background already covers the blank cell.
        if (run.glyphs[i] == u' ') continue;
        painter.drawText(x + static_cast<int>(i) * state.charWidth, top + ascent,
                         QString(QChar(run.glyphs[i])));
      }
    }
  }
  if (state.caretVisible) {
    const TextPoint caret = layout.PointOf(text.GetCaretLine(), text.GetCaretColumn());
    // XOR with white inverts each pixel, so the caret shows on any colour; it has to come after
    // the text it inverts. The restore below also ends this mode.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(caret.x - state.horizontalPosition, caret.y - state.verticalPosition, kCaretWidth,
                           state.lineHeight),
                     Qt::white);
  }
  painter.restore();
}

}  // namespace orbenta::editor
