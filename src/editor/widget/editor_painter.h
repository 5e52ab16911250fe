#pragma once

// How the code editor draws: the visible lines with their numbers, colours and
// selection, and the caret, for one scroll position. The editor's paint event
// and the tests both draw through PaintEditor.

#include <QColor>
#include <QFont>
#include <QSize>

#include "editor/model/syntax_colouring.h"
#include "editor/model/text_model.h"

class QPainter;

namespace orbenta::editor {

inline constexpr ColorRef kLineNumberTextColor = 0xFF0000;
inline constexpr ColorRef kLineNumberBackColor = 0xFF00FF;
inline constexpr ColorRef kDefaultBackColor = 0xFFFFFF;
// The caret: 2 pixels wide, one line high, drawn inverting what it covers.
inline constexpr int kCaretWidth = 2;

inline QColor ToQColor(ColorRef color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

struct EditorPaintState {
  const TextModel* text = nullptr;
  // Its comment and string state is rebuilt from the first line on.
  SyntaxColouring* colouring = nullptr;
  QFont font;
  int charWidth = 0;
  int lineHeight = 0;
  int horizontalPosition = 0;  // scroll positions in pixels
  int verticalPosition = 0;
  QSize clientSize;
  ColorRef backColor = kDefaultBackColor;
  bool caretVisible = false;
};

// The columns of a line drawn as selected, from and to (exclusive); -1, -1
// when none. Line ends are never drawn as selected.
std::pair<int, int> SelectedColumns(const TextModel& text, int line);

void PaintEditor(QPainter& painter, const EditorPaintState& state);

}  // namespace orbenta::editor
