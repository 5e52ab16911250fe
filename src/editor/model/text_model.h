#pragma once

// The code editor's document: one UTF-16 text with CR LF line ends, its line
// table, the caret and the selection. No window, no drawing: the editor widget
// routes input to these operations and paints what they leave.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

inline constexpr char16_t kCarriageReturn = u'\r';
inline constexpr char16_t kLineFeed = u'\n';
inline constexpr int kDefaultTabSize = 4;

// One line of the text: the offset of its first unit and the number of units
// before its line end.
struct LineEntry {
  int start = 0;
  int length = 0;
};

// A selection runs from its anchor (start) to its moving end; the ends may
// stand in either order. All four -1 is the state "none".
struct TextSelection {
  int startLine = -1;
  int startCol = -1;
  int endLine = -1;
  int endCol = -1;

  bool IsEmpty() const { return startLine == endLine && startCol == endCol; }
};

// One step of a change of the text: units inserted at, or removed from, an
// offset. A change that puts one text in place of another is told as the
// insertion first and then the removal behind it, so replaying the steps in
// either direction never passes through an empty text.
struct TextChange {
  // kReset: a new document (SetText); what came before no longer fits it.
  enum Kind { kInsertion, kRemoval, kReset };
  Kind kind = kInsertion;
  int offset = 0;
  std::u16string text;
};

// Character cells taken by the tab at `column` of a line whose previous tab
// stands at `previousTab` (-1 when it is the line's first). The width depends
// on the distance to that tab, not on the column: with tab size 4, tabs after
// 0, 1, 2, 3, 4, 5, 6, 7 other characters take 4, 3, 2, 4, 4, 3, 2, 4 cells.
int TabCells(int column, int previousTab, int tabSize = kDefaultTabSize);

class TextModel {
 public:
  // The empty document: CR LF, one line of length 0, caret (0, 0), no selection.
  TextModel();

  // Text. Lines are split only by the pair CR LF; a lone CR or LF is an
  // ordinary character of its line. A text that would become empty becomes
  // CR LF. Every change rebuilds the line table; none repaints.
  void SetText(std::u16string_view text);
  std::u16string GetText() const { return text_; }
  std::u16string_view GetBuffer() const { return text_; }
  int TextLength() const { return static_cast<int>(text_.size()); }

  // Inserts `text` at `offset` (clamped into the text); returns the new length.
  // Caret and selection stay where they are.
  int InsertTextAt(std::u16string_view text, int offset);
  // Inserts the first `count` units of `text` at the caret; the caret stays.
  void InsertAtCaret(std::u16string_view text, int count);
  // Removes the selected units and puts the caret at the earlier end. A
  // selection that starts at the end of a line keeps that line's CR LF.
  void DeleteSelection();
  // Selects the range (with the clamps of SetSelection) and deletes it as
  // Backspace does; an empty range therefore removes the unit before the caret.
  void DeleteRange(int startLine, int startCol, int endLine, int endCol);
  // Puts `text` in place of the selection, or inserts it at the caret when the
  // selection is empty. Caret and selection keep their values.
  void ReplaceSelection(std::u16string_view text);
  // Removes exactly `count` units at `offset` (clamped into the text), a CR LF
  // at the start included. Caret and selection stay where they are.
  void RemoveTextAt(int offset, int count);

  // Told of every change of the text after it is made, step by step; SetText
  // is told as a reset.
  using ChangeObserver = std::function<void(const TextChange&)>;
  void SetChangeObserver(ChangeObserver observer) { observer_ = std::move(observer); }
  // Counts every change of the text, SetText included.
  unsigned Revision() const { return revision_; }

  // What the Backspace key does to the text: the selection when there is one,
  // else the unit before the caret, or the whole CR LF when the caret stands
  // at the start of a line (the lines join, the caret goes to the join).
  void BackspaceAtCaret();
  // What the Delete key does to the text: the selection when there is one,
  // else the unit at the caret, or the whole CR LF at a line end. The last two
  // units of the text are never removed this way.
  void DeleteAtCaret();

  // The selected text as Copy takes it: without the CR LF of a line end
  // where the selection starts. Empty without a selection.
  std::u16string SelectedText() const;

  // Selection and caret.
  void SetSelection(int startLine, int startCol, int endLine, int endCol);
  const TextSelection& GetSelection() const { return selection_; }
  void ClearSelection() { selection_ = TextSelection{}; }
  void SelectRange(int start, int end);
  // Offsets of the earlier and the later end; left untouched when the
  // selection is empty.
  void GetSelectionOffsets(int& start, int& end) const;
  void OrderSelection();
  void SetCaretLine(int line);
  void SetCaretColumn(int col);
  int GetCaretLine() const { return caretLine_; }
  int GetCaretColumn() const { return caretCol_; }
  void MoveCaretToOffset(int offset);
  // The caret's offset in the text; a column beyond the line's end counts as
  // the line's end, where the caret is drawn.
  int CaretOffset() const;

  // Conversions and lines.
  int OffsetOf(int line, int col) const;
  void LineColOf(int offset, int& line, int& col) const;
  // The start of the line at `offset` and `offset` moved behind its CR LF (or
  // to the end of the text); null once `offset` has reached the end.
  const char16_t* NextLine(int& offset) const;
  void BuildLineTable();
  const std::vector<LineEntry>& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The units of a line without its line end; empty for a line that does not exist.
  std::u16string_view LineText(int line) const;
  int TabSize() const { return tabSize_; }

 private:
  void ReplaceUnits(int start, int end, std::u16string_view text);
  int LineLength(int line) const;
  bool IsLineBreakAt(int offset) const;

  std::u16string text_;
  std::vector<LineEntry> lines_;
  TextSelection selection_;
  int caretLine_ = 0;
  int caretCol_ = 0;
  int tabSize_ = kDefaultTabSize;
  ChangeObserver observer_;
  unsigned revision_ = 0;
};

}  // namespace orbenta
