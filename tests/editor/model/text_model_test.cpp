/*
 * Pins down the TextModel: UTF-16 text in one buffer, a table of lines with their start and
 * length, a caret and a selection. Places are given either as offsets into the text or as line and
 * column, and the line table links the two, so an edit must leave it rebuilt for the next call. CR
 * LF is the one line break and is removed as a pair, while a lone CR or LF is an ordinary
 * character. A text emptied by an edit becomes a bare CR LF again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/text_model.h"

namespace orbenta::test {
namespace {

// Pairs compare and print by themselves. The length leaves the CR LF out: "ab", CR LF, "cd" gives
// {0, 2} and {4, 2}.
std::vector<std::pair<int, int>> LinesOf(const TextModel& model) {
  std::vector<std::pair<int, int>> lines;
  for (const LineEntry& entry : model.Lines()) lines.emplace_back(entry.start, entry.length);
  return lines;
}

// The text as a reader sees it: every unit the model holds, and nothing else.
void ExpectConsistent(const TextModel& model) {
  EXPECT_EQ(model.TextLength(), static_cast<int>(model.GetText().size()));
  // A zero unit inside the text would show that an edit left a gap or counted a unit too many.
  EXPECT_EQ(model.GetText().find(u'\0'), std::u16string::npos);
  for (int line = 0; line < model.LineCount(); ++line) {
    const LineEntry& entry = model.Lines()[line];
    EXPECT_LE(entry.start + entry.length, model.TextLength()) << "line " << line;
  }
}

// A model holding `text` with the caret at (line, col).
TextModel ModelWithCaret(std::u16string_view text, int line, int col) {
  TextModel model;
  model.SetText(text);
  // The line has to be set before the column, which is clamped to the length of the caret's line.
  model.SetCaretLine(line);
  model.SetCaretColumn(col);
  return model;
}

// Typing a character as the keyboard does: insert at the caret, step right.
void Type(TextModel& model, std::u16string_view text) {
  for (const char16_t ch : text) {
    // InsertAtCaret leaves the caret where it was, so the step right is made here. Its second
    // argument is the number of units to take from the text.
    model.InsertAtCaret(std::u16string_view(&ch, 1), 1);
    model.SetCaretColumn(model.GetCaretColumn() + 1);
  }
}

TEST(TextModel, NewEditorHoldsOneEmptyLineEndedByCrLf) {
  TextModel model;
  EXPECT_EQ(model.GetText(), u"\r\n");
  EXPECT_EQ(model.TextLength(), 2);
  EXPECT_EQ(LinesOf(model), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(model.GetCaretLine(), 0);
  EXPECT_EQ(model.GetCaretColumn(), 0);
  const TextSelection& selection = model.GetSelection();
  EXPECT_EQ(selection.startLine, -1);
  EXPECT_EQ(selection.startCol, -1);
  EXPECT_EQ(selection.endLine, -1);
  EXPECT_EQ(selection.endCol, -1);
  EXPECT_TRUE(selection.IsEmpty());
}

TEST(TextModel, OnlyCrLfSplitsLines) {
  struct Case {
    std::u16string text;
    std::u16string stored;
    std::vector<std::pair<int, int>> lines;
  };
  const std::vector<Case> cases = {
      {u"", u"\r\n", {{0, 0}}},
      {u"abc", u"abc", {{0, 3}}},
      {u"abc\r\n", u"abc\r\n", {{0, 3}}},
      {u"\r\n", u"\r\n", {{0, 0}}},
      {u"abc\r\n\r\n", u"abc\r\n\r\n", {{0, 3}, {5, 0}}},
      {u"a\nb\r\n", u"a\nb\r\n", {{0, 3}}},
      {u"a\rb\r\ncd", u"a\rb\r\ncd", {{0, 3}, {5, 2}}},
      {u"x\r\n\ny", u"x\r\n\ny", {{0, 1}, {3, 2}}},
      {u"ab\n", u"ab\n", {{0, 2}}},  // a lone LF at the very end is no character of the line
      {u"ab\r", u"ab\r", {{0, 3}}},
  };
  for (const Case& c : cases) {
    TextModel model;
    model.SetText(c.text);
    EXPECT_EQ(model.GetText(), c.stored);
    EXPECT_EQ(model.TextLength(), static_cast<int>(c.stored.size()));
    EXPECT_EQ(LinesOf(model), c.lines) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(TextModel, NextLineWalksTheLinesToTheEnd) {
  TextModel model;
  model.SetText(u"ab\r\n\r\ncd");
  std::vector<int> offsets;
  int offset = 0;
  // NextLine returns the line that starts at offset and moves offset to the start of the next one,
  // or, behind the last line, to the text length, here 8. From there on it returns null, which
  // ends the loop.
  while (const char16_t* line = model.NextLine(offset)) {
    EXPECT_EQ(line, model.GetBuffer().data() + (offsets.empty() ? 0 : offsets.back()));
    offsets.push_back(offset);
  }
  EXPECT_EQ(offsets, (std::vector<int>{4, 6, 8}));
  offset = 100;
  EXPECT_EQ(model.NextLine(offset), nullptr);
}

TEST(TextModel, OffsetsAndPositionsConvert) {
  TextModel model;
  model.SetText(u"ab\r\ncd");
  struct Case {
    int offset, line, col;
  };
  // Offset 3 lies between CR and LF: still line 0, one past its end.
  for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 2}, Case{3, 0, 3}, Case{4, 1, 0}, Case{6, 1, 2}}) {
    int line = -1, col = -1;
    model.LineColOf(c.offset, line, col);
    EXPECT_EQ(line, c.line) << c.offset;
    EXPECT_EQ(col, c.col) << c.offset;
    // The way back holds for column 3 of the two-unit line as well, so OffsetOf does not clamp the
    // column.
    EXPECT_EQ(model.OffsetOf(line, col), c.offset);
  }
}

TEST(TextModel, SelectRangeTakesOffsets) {
  TextModel model;
  model.SetText(u"ab\r\ncd");
  model.SelectRange(4, 5);
  TextSelection s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{1, 0, 1, 1}));
  model.SelectRange(0, 2);
  s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 0, 0, 2}));
  EXPECT_EQ(model.SelectedText(), u"ab");
}

TEST(TextModel, BackwardSelectionActsLikeTheForwardOne) {
  const std::u16string text = u"one\r\ntwo\r\nthree";
  struct Range {
    int startLine, startCol, endLine, endCol;
  };
  // The last range runs from the end of "two" to the start of "three", offsets 8 and 10.
  // GetSelectionOffsets still tells the two ends apart, though just a line break lies between
  // them.
  for (const Range r : {Range{0, 1, 0, 3}, Range{0, 3, 1, 2}, Range{0, 0, 2, 5}, Range{1, 3, 2, 0}}) {
    TextModel forward, backward;
    forward.SetText(text);
    backward.SetText(text);
    forward.SetSelection(r.startLine, r.startCol, r.endLine, r.endCol);
    backward.SetSelection(r.endLine, r.endCol, r.startLine, r.startCol);

    int forwardStart = -1, forwardEnd = -1, backwardStart = -1, backwardEnd = -1;
    forward.GetSelectionOffsets(forwardStart, forwardEnd);
    backward.GetSelectionOffsets(backwardStart, backwardEnd);
    EXPECT_EQ(forwardStart, backwardStart);
    EXPECT_EQ(forwardEnd, backwardEnd);
    EXPECT_LT(forwardStart, forwardEnd);
    EXPECT_EQ(forward.SelectedText(), backward.SelectedText());

    forward.DeleteSelection();
    backward.DeleteSelection();
    EXPECT_EQ(forward.GetText(), backward.GetText());
    EXPECT_EQ(forward.GetCaretLine(), backward.GetCaretLine());
    EXPECT_EQ(forward.GetCaretColumn(), backward.GetCaretColumn());
    // Whichever way the selection was made, deleting it puts the caret at its earlier end.
    EXPECT_EQ(forward.GetCaretLine(), r.startLine);
    EXPECT_EQ(forward.GetCaretColumn(), r.startCol);
  }
}

TEST(TextModel, OrderSelectionPutsTheEarlierEndFirst) {
  TextModel model;
  model.SetText(u"abc\r\ndef");
  model.SetSelection(1, 2, 0, 1);
  model.OrderSelection();
  TextSelection s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 1, 1, 2}));
  model.SetSelection(0, 3, 0, 1);
  model.OrderSelection();
  s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 1, 0, 3}));
}

TEST(TextModel, SelectionFromALineEndKeepsItsCrLf) {
  TextModel model;
  model.SetText(u"ab\r\ncd");
  model.SetSelection(0, 2, 1, 0);
  // A selection that starts behind the last character of a line leaves that line's CR LF out, so
  // up to (1, 0) it holds nothing. Deleting it changes no text but still drops the selection and
  // moves the caret to its start.
  EXPECT_EQ(model.SelectedText(), u"");
  model.DeleteSelection();
  EXPECT_EQ(model.GetText(), u"ab\r\ncd");
  EXPECT_EQ(model.LineCount(), 2);
  EXPECT_EQ(model.GetCaretLine(), 0);
  EXPECT_EQ(model.GetCaretColumn(), 2);
  EXPECT_TRUE(model.GetSelection().IsEmpty());

  model.SetSelection(0, 2, 1, 1);
  EXPECT_EQ(model.SelectedText(), u"c");
  model.DeleteSelection();
  EXPECT_EQ(model.GetText(), u"ab\r\nd");
}

TEST(TextModel, DeletingEverythingLeavesTheEmptyDocument) {
  TextModel model;
  model.SetText(u"abc\r\ndef");
  // An end of -1, -1 means the end of the text. Deleting it all puts a CR LF back, so there is
  // still a line for the caret to stand on.
  model.SetSelection(0, 0, -1, -1);
  EXPECT_EQ(model.SelectedText(), u"abc\r\ndef");
  model.DeleteSelection();
  EXPECT_EQ(model.GetText(), u"\r\n");
  EXPECT_EQ(model.TextLength(), 2);
  EXPECT_EQ(LinesOf(model), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(TextModel, DeleteSelectionRebuildsTheLines) {
  TextModel model;
  model.SetText(u"ab\r\ncd\r\nef");
  // This takes offsets 1 to 5, the b, the line break and the c. So "a" and "d" meet on one line,
  // and "ef" moves up from offset 8 to 4, where SelectRange must find it.
  model.SetSelection(0, 1, 1, 1);
  model.DeleteSelection();
  EXPECT_EQ(model.GetText(), u"ad\r\nef");
  EXPECT_EQ(LinesOf(model), (std::vector<std::pair<int, int>>{{0, 2}, {4, 2}}));
  model.SelectRange(4, 6);
  EXPECT_EQ(model.SelectedText(), u"ef");
}

TEST(TextModel, ReplaceSelectionPutsTheTextInPlaceOfTheSelection) {
  TextModel model;
  model.SetText(u"x = a");
  model.SetSelection(0, 4, 0, 5);
  model.ReplaceSelection(u"bb");
  EXPECT_EQ(model.GetText(), u"x = bb");
  EXPECT_EQ(model.TextLength(), 6);
  EXPECT_EQ(model.LineText(0), u"x = bb");
  // The selection keeps its old coordinates and does not grow to cover the second b.
  const TextSelection& s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 4, 0, 5}));
}

TEST(TextModel, ReplaceSelectionRebuildsTheLinesForTheNextSearch) {
  // Replace all selects each hit by offsets right after the previous replacement.
  TextModel model;
  model.SetText(u"abc\r\nd abc");
  model.SelectRange(0, 3);
  model.ReplaceSelection(u"x");
  EXPECT_EQ(model.GetText(), u"x\r\nd abc");
  // The second "abc" stood at offset 7 in the old text and stands at 5 now that three units became
  // one. Offsets become lines and columns through the line table, so a stale table would select
  // the wrong text.
  model.SelectRange(5, 8);
  EXPECT_EQ(model.SelectedText(), u"abc");
  model.ReplaceSelection(u"x");
  EXPECT_EQ(model.GetText(), u"x\r\nd x");
  model.SelectRange(0, 100);
  model.ReplaceSelection(u"");
  EXPECT_EQ(model.GetText(), u"\r\n");
  EXPECT_EQ(model.TextLength(), 2);
}

TEST(TextModel, ReplaceWithoutSelectionInsertsAtTheCaret) {
  TextModel model = ModelWithCaret(u"abc\r\ndef", 1, 2);
  model.ReplaceSelection(u"XY");
  EXPECT_EQ(model.GetText(), u"abc\r\ndeXYf");
  EXPECT_EQ(model.GetCaretLine(), 1);
  EXPECT_EQ(model.GetCaretColumn(), 2);
}

TEST(TextModel, SelectionAndCaretAreClamped) {
  TextModel model;
  model.SetText(u"hello\r\nab");
  model.SetSelection(0, 0, -1, -1);
  TextSelection s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 0, 1, 2}));
  model.SetSelection(-2, -5, 7, 50);
  s = model.GetSelection();
  EXPECT_EQ((std::vector<int>{s.startLine, s.startCol, s.endLine, s.endCol}), (std::vector<int>{0, 0, 1, 2}));
  // With the line given, a negative column is clamped to 0 and not read as the end of the text.
  model.SetSelection(0, 1, 0, -7);
  EXPECT_EQ(model.GetSelection().endCol, 0);

  model.SetCaretColumn(100);
  EXPECT_EQ(model.GetCaretColumn(), 5);
  model.SetCaretLine(-3);
  EXPECT_EQ(model.GetCaretLine(), 0);
  model.SetCaretLine(9);
  EXPECT_EQ(model.GetCaretLine(), 1);
  model.SetCaretColumn(-1);
  EXPECT_EQ(model.GetCaretColumn(), 0);
}

TEST(TextModel, InsertTextAtKeepsCaretAndSelection) {
  TextModel model = ModelWithCaret(u"ab\r\ncd", 1, 1);
  model.SetSelection(0, 0, 0, 1);
  // The return value is the new text length, 6 + 4 = 10, and an offset outside the text is clamped
  // to its start or end. Caret and selection keep their line and column numbers, even though other
  // characters now stand there.
  EXPECT_EQ(model.InsertTextAt(u"12\r\n", 1), 10);
  EXPECT_EQ(model.GetText(), u"a12\r\nb\r\ncd");
  EXPECT_EQ(model.LineCount(), 3);
  EXPECT_EQ(model.InsertTextAt(u"<", -4), 11);
  EXPECT_EQ(model.InsertTextAt(u">", 99), 12);
  EXPECT_EQ(model.GetText(), u"<a12\r\nb\r\ncd>");
  EXPECT_EQ(model.GetCaretLine(), 1);
  EXPECT_EQ(model.GetCaretColumn(), 1);
  EXPECT_EQ(model.GetSelection().endCol, 1);

  model.InsertAtCaret(u"xyz", 2);
  EXPECT_EQ(model.LineText(1), u"bxy");
  EXPECT_EQ(model.GetCaretColumn(), 1);
}

TEST(TextModel, CaretPastTheLineEndEditsAtTheLineEnd) {
  // Offset 3 stands between CR and LF; text typed there must not split the pair.
  TextModel model;
  model.SetText(u"ab\r\ncd");
  model.MoveCaretToOffset(3);
  EXPECT_EQ(model.GetCaretColumn(), 3);
  // The column stays 3, but CaretOffset reads it as the end of the line, offset 2, and that is
  // where the X goes in.
  EXPECT_EQ(model.CaretOffset(), 2);
  model.InsertAtCaret(u"X", 1);
  EXPECT_EQ(model.GetText(), u"abX\r\ncd");
  EXPECT_EQ(model.LineCount(), 2);
}

TEST(TextModel, BackspaceRemovesTheUnitOrLineBreakBeforeTheCaret) {
  TextModel model = ModelWithCaret(u"ab\r\ncd\r\nef", 2, 0);
  // At column 0 Backspace takes both units of the line break, and the caret goes to column 2, the
  // old length of the line above. At the start of the text, tested last, there is nothing to take.
  model.BackspaceAtCaret();
  EXPECT_EQ(model.GetText(), u"ab\r\ncdef");
  EXPECT_EQ(model.GetCaretLine(), 1);
  EXPECT_EQ(model.GetCaretColumn(), 2);
  model.BackspaceAtCaret();
  EXPECT_EQ(model.GetText(), u"ab\r\ncef");
  EXPECT_EQ(model.GetCaretColumn(), 1);

  model.SetCaretLine(0);
  model.SetCaretColumn(0);
  model.BackspaceAtCaret();
  EXPECT_EQ(model.GetText(), u"ab\r\ncef");
}

TEST(TextModel, DeleteRemovesTheUnitOrLineBreakAtTheCaret) {
  TextModel model;
  model.SetText(u"ab\r\ncd\r\n");
  // Behind the last character of its line the caret stands before the CR LF, which Delete removes
  // as a pair; the caret stays at column 2.
  model.SetCaretColumn(2);
  model.DeleteAtCaret();
  EXPECT_EQ(model.GetText(), u"abcd\r\n");
  EXPECT_EQ(model.GetCaretLine(), 0);
  EXPECT_EQ(model.GetCaretColumn(), 2);
  model.DeleteAtCaret();
  EXPECT_EQ(model.GetText(), u"abd\r\n");
  // The last two units of the text stay.
  model.SetCaretColumn(3);
  model.DeleteAtCaret();
  EXPECT_EQ(model.GetText(), u"abd\r\n");
  TextModel empty;
  empty.DeleteAtCaret();
  EXPECT_EQ(empty.GetText(), u"\r\n");
}

TEST(TextModel, LoneCrAndLfAreOrdinaryCharactersWhenDeleting) {
  struct Case {
    const char* what;
    std::u16string text;
    int caretCol;
    std::vector<int> selection;  // empty: none
    enum { kBackspace, kDelete, kDeleteSelection } action;
    std::u16string expected;
  };
  // One step takes one unit here: at column 1 of x, a, LF, b Delete takes the a and leaves the LF,
  // and at column 2 it takes the LF alone. A selection that starts at a lone CR includes it,
  // unlike one that starts at a line's end, which leaves the CR LF out.
  const std::vector<Case> cases = {
      {"selection from a lone CR", u"a\rbc", 0, {0, 1, 0, 2}, Case::kDeleteSelection, u"abc"},
      {"Backspace after a lone LF", u"a\nb", 2, {}, Case::kBackspace, u"ab"},
      {"Backspace after a lone CR", u"a\rb", 2, {}, Case::kBackspace, u"ab"},
      {"Delete before a lone LF", u"xa\nb\r\n", 1, {}, Case::kDelete, u"x\nb\r\n"},
      {"Delete on a lone LF", u"xa\nb\r\n", 2, {}, Case::kDelete, u"xab\r\n"},
      {"Delete on a lone CR", u"a\rb\r\n", 1, {}, Case::kDelete, u"ab\r\n"},
  };
  for (const Case& c : cases) {
    TextModel model;
    model.SetText(c.text);
    model.SetCaretColumn(c.caretCol);
    if (!c.selection.empty()) model.SetSelection(c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
    switch (c.action) {
      case Case::kBackspace:
        model.BackspaceAtCaret();
        break;
      case Case::kDelete:
        model.DeleteAtCaret();
        break;
      case Case::kDeleteSelection:
        model.DeleteSelection();
        break;
    }
    EXPECT_EQ(model.GetText(), c.expected) << c.what;
    ExpectConsistent(model);
  }
  TextModel model;
  model.SetText(u"a\rbc");
  model.SetSelection(0, 1, 0, 3);
  EXPECT_EQ(model.SelectedText(), u"\rb");
}

TEST(TextModel, DeleteRangeDeletesLikeBackspace) {
  TextModel model;
  model.SetText(u"abc\r\ndef");
  // Offsets 1 to 6 go in one step, "bc", the line break and the d, and the caret lands at the
  // start of the range.
  model.DeleteRange(0, 1, 1, 1);
  EXPECT_EQ(model.GetText(), u"aef");
  EXPECT_EQ(model.GetCaretLine(), 0);
  EXPECT_EQ(model.GetCaretColumn(), 1);

  // An empty range leaves nothing selected, so the unit before the caret goes.
  model.SetText(u"abc\r\ndef");
  model.SetCaretLine(1);
  model.SetCaretColumn(1);
  // The d before the caret goes and not the b before (0, 2), so an empty range does not move the
  // caret to itself first.
  model.DeleteRange(0, 2, 0, 2);
  EXPECT_EQ(model.GetText(), u"abc\r\nef");
  EXPECT_EQ(model.GetCaretLine(), 1);
  EXPECT_EQ(model.GetCaretColumn(), 0);
}

TEST(TextModel, SelectAllDeleteThenTypingKeepsEveryTypedCharacter) {
  TextModel model;
  model.SetText(u"old\r\ntext\r\n");
  // Ctrl+A, Delete, and Delete once more on what is left.
  model.SetSelection(0, 0, -1, -1);
  model.DeleteAtCaret();
  EXPECT_EQ(model.GetText(), u"\r\n");
  // This Delete must not eat the bare CR LF, which still ends the text once everything below is
  // typed.
  model.DeleteAtCaret();
  EXPECT_EQ(model.GetText(), u"\r\n");
  ExpectConsistent(model);

  Type(model, u"abc");
  model.SetCaretColumn(100);  // End
  Type(model, u"d");
  ExpectConsistent(model);
  model.InsertAtCaret(u"\r\n", 2);  // Enter
  model.SetCaretLine(model.GetCaretLine() + 1);
  model.SetCaretColumn(0);
  Type(model, u"e");
  model.SetCaretColumn(100);
  Type(model, u"f");

  EXPECT_EQ(model.GetText(), u"abcd\r\nef\r\n");
  EXPECT_EQ(model.TextLength(), 10);
  EXPECT_EQ(LinesOf(model), (std::vector<std::pair<int, int>>{{0, 4}, {6, 2}}));
  ExpectConsistent(model);
}

TEST(TextModel, TabWidthDependsOnTheDistanceToThePreviousTab) {
  // Tabs after 0 to 7 other characters behind the previous tab at column 0.
  const std::vector<int> expected = {4, 3, 2, 4, 4, 3, 2, 4};
  // The second argument is the column of the previous tab, so others + 1 is the column of this
  // one. The width is 4 less others modulo 4, except that a single cell left over becomes a full
  // 4: 2 others give 2, 3 give 4, and 4 start the cycle again with 4.
  for (int others = 0; others < 8; ++others) {
    EXPECT_EQ(TabCells(others + 1, 0), expected[others]) << others;
  }
  // A previous tab of -1 means there was none; the width is then the full tab size wherever the
  // tab stands.
  for (const int column : {0, 3, 10}) EXPECT_EQ(TabCells(column, -1), 4) << column;
  // One character lies between the tabs at 5 and 7, so 8 - 1 = 7 cells remain.
  EXPECT_EQ(TabCells(7, 5, 8), 7);
  EXPECT_EQ(TabCells(9, 2, 1), 1);
  EXPECT_EQ(TabCells(4, 2, 0), 1);  // a tab size below 1 counts as 1
}

}  // namespace
}  // namespace orbenta::test
