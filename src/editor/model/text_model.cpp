/*
 * Holds the document as one string of UTF-16 units and derives from it a table of line starts and
 * lengths, through which lines and columns are turned into offsets and back. Partial edits end in
 * one routine that replaces a span, raises the revision, rebuilds the table, corrects a caret on a
 * vanished line and then tells the observer. Deletions work out their offsets and place the caret
 * before they call it, because both depend on the table as it stood before the change. Lines are
 * split at CR LF.
 */
#include "editor/model/text_model.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace orbenta {
namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr int kMaxTabCells = 8;

struct Position {
  int line;
  int col;
};

// The two ends of a non-empty selection, the earlier first: the smaller line,
// on one line the smaller column.
std::pair<Position, Position> OrderedEnds(const TextSelection& selection) {
  const Position start{selection.startLine, selection.startCol};
  const Position end{selection.endLine, selection.endCol};
  const bool backwards = end.line < start.line || (end.line == start.line && end.col < start.col);
  return backwards ? std::pair{end, start} : std::pair{start, end};
}

}  // namespace

int TabCells(int column, int previousTab, int tabSize) {
  // Keeps the remainder below from dividing by zero for a tab size of 0; negative sizes count as 1
  // too.
  tabSize = std::max(tabSize, 1);
  if (previousTab < 0) return std::min(tabSize, kMaxTabCells);
  // With tab size 4, a tab at column 3 after one at column 0 has distance 3 and takes 4 + 1 - 3 =
  // 2 cells: the first tab fills 4, two characters make 6, and this one reaches 8.
  const int distance = column - previousTab;
  const int excess = distance % tabSize;
  const int cells = (distance == 1 || excess == 0) ? tabSize : tabSize + 1 - excess;
  return std::min(cells, kMaxTabCells);
}

TextModel::TextModel() : text_(kLineBreak) { BuildLineTable(); }

void TextModel::SetText(std::u16string_view text) {
  selection_ = TextSelection{};
  text_ = text.empty() ? std::u16string(kLineBreak) : std::u16string(text);
  ++revision_;
  BuildLineTable();
  if (observer_) observer_({TextChange::kReset, 0, {}});
}

void TextModel::ReplaceUnits(int start, int end, std::u16string_view text) {
  // A change that would leave nothing leaves CR LF, told as CR LF put in
  // front of what goes.
  const bool empties = start == 0 && end == TextLength() && text.empty();
  const std::u16string_view inserted = empties ? kLineBreak : text;
  // Computed and checked before the first change, so a throw leaves the text, the table and the
  // revision as they were.
  const size_t length = text_.size() - static_cast<size_t>(end - start) + inserted.size();
  // Offsets and columns are ints throughout, as in the line table.
  if (length > static_cast<size_t>(INT_MAX)) throw std::length_error("The text is too long for the editor");
  std::u16string removed = text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
  ++revision_;
  BuildLineTable();
  // A caret left on a line that went (the last line of a text ending in CR LF)
  // goes to the end of the line that now ends the text.
  if (caretLine_ >= LineCount()) {
    caretLine_ = LineCount() - 1;
    caretCol_ = LineLength(caretLine_);
  }
  if (!observer_) return;
  // The insertion is told first, so the removal's offset lies behind the new text: "cat" at 5
  // replaced by "horse" gives an insertion at 5 and a removal at 10. The text already holds the
  // final result before either call.
  if (!inserted.empty()) observer_({TextChange::kInsertion, start, std::u16string(inserted)});
  if (!removed.empty()) {
    observer_({TextChange::kRemoval, start + static_cast<int>(inserted.size()), std::move(removed)});
  }
}

void TextModel::RemoveTextAt(int offset, int count) {
  offset = std::clamp(offset, 0, TextLength());
  count = std::clamp(count, 0, TextLength() - offset);
  if (count > 0) ReplaceUnits(offset, offset + count, {});
}

int TextModel::InsertTextAt(std::u16string_view text, int offset) {
  offset = std::clamp(offset, 0, TextLength());
  ReplaceUnits(offset, offset, text);
  return TextLength();
}

void TextModel::InsertAtCaret(std::u16string_view text, int count) {
  count = std::clamp(count, 0, static_cast<int>(text.size()));
  InsertTextAt(text.substr(0, static_cast<size_t>(count)), CaretOffset());
}

// Negative offsets are allowed and give false; BackspaceAtCaret relies on this when it asks about
// at - 2 with the caret at offset 1.
bool TextModel::IsLineBreakAt(int offset) const {
  return offset >= 0 && offset + 1 < TextLength() && text_[offset] == kCarriageReturn &&
         text_[offset + 1] == kLineFeed;
}

void TextModel::DeleteSelection() {
  if (selection_.IsEmpty()) return;
  const auto [first, last] = OrderedEnds(selection_);
  int start = std::clamp(OffsetOf(first.line, first.col), 0, TextLength());
  const int end = std::clamp(OffsetOf(last.line, last.col), 0, TextLength());
  // A selection that starts at a line end leaves that line's CR LF in place.
  if (IsLineBreakAt(start)) start += 2;
  caretLine_ = first.line;
  caretCol_ = first.col;
  selection_ = TextSelection{};
  if (start < end) ReplaceUnits(start, end, {});
}

void TextModel::DeleteRange(int startLine, int startCol, int endLine, int endCol) {
  SetSelection(startLine, startCol, endLine, endCol);
  BackspaceAtCaret();
}

void TextModel::ReplaceSelection(std::u16string_view text) {
  // GetSelectionOffsets leaves both values alone without a selection, so the text then goes in at
  // the caret.
  int start = CaretOffset();
  int end = start;
  GetSelectionOffsets(start, end);
  start = std::clamp(start, 0, TextLength());
  end = std::clamp(end, start, TextLength());
  ReplaceUnits(start, end, text);
}

void TextModel::BackspaceAtCaret() {
  if (!selection_.IsEmpty()) {
    DeleteSelection();
    return;
  }
  const int line = std::clamp(caretLine_, 0, LineCount() - 1);
  const int col = std::clamp(caretCol_, 0, LineLength(line));
  const int at = lines_[line].start + col;
  if (at <= 0) return;
  if (IsLineBreakAt(at - 2)) {
    // Only a line start follows a CR LF, so the caret joins the line above.
    caretLine_ = std::max(line - 1, 0);
    // Taken before the replacement, while the table still has the upper line alone: for "ab\r\ncd"
    // with the caret before "c" this is 2, the seam in "abcd".
    caretCol_ = LineLength(caretLine_);
    ReplaceUnits(at - 2, at, {});
  } else {
    caretLine_ = line;
    caretCol_ = std::max(col - 1, 0);
    ReplaceUnits(at - 1, at, {});
  }
}

void TextModel::DeleteAtCaret() {
  if (!selection_.IsEmpty()) {
    DeleteSelection();
    return;
  }
  const int line = std::clamp(caretLine_, 0, LineCount() - 1);
  const int at = CaretOffset();
  if (at >= TextLength() - 2) return;
  if (IsLineBreakAt(at)) {
    caretLine_ = line;
    caretCol_ = LineLength(line);
    ReplaceUnits(at, at + 2, {});
  } else {
    ReplaceUnits(at, at + 1, {});
  }
}

std::u16string TextModel::SelectedText() const {
  if (selection_.IsEmpty()) return {};
  const auto [first, last] = OrderedEnds(selection_);
  int start = std::clamp(OffsetOf(first.line, first.col), 0, TextLength());
  const int end = std::clamp(OffsetOf(last.line, last.col), 0, TextLength());
  if (IsLineBreakAt(start)) start += 2;
  if (start >= end) return {};
  return text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// The ends are stored in the order given, and a backward selection stays backward until
// OrderSelection; the offset and text readers sort a copy with OrderedEnds.
void TextModel::SetSelection(int startLine, int startCol, int endLine, int endCol) {
  selection_.startLine = std::max(0, startLine);
  selection_.startCol = std::max(0, startCol);
  // -1 stands for the last line and for the end of the line.
  selection_.endLine = endLine == -1 ? LineCount() - 1 : std::clamp(endLine, 0, LineCount() - 1);
  const int length = LineLength(selection_.endLine);
  selection_.endCol = endCol == -1 ? length : std::clamp(endCol, 0, length);
}

void TextModel::SelectRange(int start, int end) {
  int startLine = 0, startCol = 0, endLine = 0, endCol = 0;
  LineColOf(start, startLine, startCol);
  LineColOf(end, endLine, endCol);
  SetSelection(startLine, startCol, endLine, endCol);
}

void TextModel::GetSelectionOffsets(int& start, int& end) const {
  if (selection_.IsEmpty()) return;
  const auto [first, last] = OrderedEnds(selection_);
  start = OffsetOf(first.line, first.col);
  end = OffsetOf(last.line, last.col);
}

void TextModel::OrderSelection() {
  TextSelection& s = selection_;
  if (s.endLine < s.startLine) {
    std::swap(s.startLine, s.endLine);
    std::swap(s.startCol, s.endCol);
  } else if (s.endLine == s.startLine && s.endCol < s.startCol) {
    std::swap(s.startCol, s.endCol);
  }
}

void TextModel::SetCaretLine(int line) { caretLine_ = std::clamp(line, 0, LineCount() - 1); }

// Clamps to the current caret line, so the line has to be set before the column.
void TextModel::SetCaretColumn(int col) { caretCol_ = std::clamp(col, 0, LineLength(caretLine_)); }

void TextModel::MoveCaretToOffset(int offset) { LineColOf(offset, caretLine_, caretCol_); }

int TextModel::CaretOffset() const {
  const int line = std::clamp(caretLine_, 0, LineCount() - 1);
  return lines_[line].start + std::clamp(caretCol_, 0, LineLength(line));
}

int TextModel::OffsetOf(int line, int col) const {
  // A line past either end of the table stands for the nearest line.
  return lines_[std::clamp(line, 0, LineCount() - 1)].start + col;
}

void TextModel::LineColOf(int offset, int& line, int& col) const {
  // The last line that starts at or before the offset; the last line when none does.
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                      [](int value, const LineEntry& entry) { return value < entry.start; });
  line = after == lines_.begin() ? LineCount() - 1 : static_cast<int>(after - lines_.begin()) - 1;
  col = offset - lines_[line].start;
}

// Steps `offset` to the start of the next line and returns the line it stood on, or null at the
// end. For "ab\r\ncd" it goes 0, 4, 6. The pointer runs on past the line break and holds until the
// text changes.
const char16_t* TextModel::NextLine(int& offset) const {
  if (offset < 0 || offset >= TextLength()) return nullptr;
  const char16_t* line = text_.data() + offset;
  const size_t lineBreak = text_.find(kLineBreak, static_cast<size_t>(offset));
  offset = lineBreak == std::u16string::npos ? TextLength() : static_cast<int>(lineBreak) + 2;
  return line;
}

// For "ab\r\ncd" the entries are start 0, length 2 and start 4, length 2. A text that ends in CR
// LF gets no empty line after it.
void TextModel::BuildLineTable() {
  lines_.clear();
  int offset = 0;
  for (int start = offset; NextLine(offset) != nullptr; start = offset) {
    int length = offset - start;
    if (length >= 2 && text_[offset - 2] == kCarriageReturn && text_[offset - 1] == kLineFeed) {
      length -= 2;
    } else if (length >= 1 && text_[offset - 1] == kLineFeed) {
      length -= 1;  // a lone LF at the very end of the text
    }
    lines_.push_back({start, length});
  }
  if (lines_.empty()) lines_.push_back({0, 0});
}

int TextModel::LineLength(int line) const { return lines_[std::clamp(line, 0, LineCount() - 1)].length; }

std::u16string_view TextModel::LineText(int line) const {
  if (line < 0 || line >= LineCount()) return {};
  // The view points into text_, so it must not be kept across a change.
  const LineEntry& entry = lines_[line];
  return std::u16string_view(text_).substr(static_cast<size_t>(entry.start), static_cast<size_t>(entry.length));
}

}  // namespace orbenta
