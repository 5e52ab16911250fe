/*
 * Drives an EditorInput with key-downs, characters, mouse drags and pastes, then reads the result
 * back from the TextModel it edits. The Editor fixture owns the text, the colouring and the input
 * handler, which works on the other two in place, so a check sees an edit as soon as the call
 * returns. The colouring supplies the words for the completion list. A modifier key counts as held
 * from its KeyDown until its KeyUp or a ReleaseModifiers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/editor_input.h"
#include "editor/model/syntax_colouring.h"
#include "editor/model/text_model.h"

namespace orbenta::test {
namespace {

struct Editor {
  TextModel text;
  SyntaxColouring colouring;
  EditorInput input{text, colouring};

  explicit Editor(std::u16string_view initial, int line = 0, int col = 0) {
    text.SetText(initial);
    // The text comes first, then the line, then the column, since the setters clamp to what is
    // there: column 2 on an empty line becomes 0.
    text.SetCaretLine(line);
    text.SetCaretColumn(col);
    // Together with the script keywords these names give "wh" three completions: while, white and
    // whitesmoke.
    colouring.SetColourNamesText(u"red;white;whitesmoke;");
    colouring.SetSyntaxMode(kSyntaxScript);
  }
  // A key as the keyboard delivers it: its key-down, then the character it makes.
  void Press(int key, char16_t ch = 0) {
    input.KeyDown(key);
    if (ch != 0) input.Char(ch);
  }
  void Type(std::u16string_view letters) {
    // A small letter travels as the code of its capital, 'c' (99) as 67. Other characters get a
    // code from 0x10000 up, beyond the range of a char16_t, so they cannot be taken for a letter
    // key.
    for (const char16_t ch : letters) Press(ch >= u'a' && ch <= u'z' ? ch - 32 : 0x10000 + ch, ch);
  }
  void CtrlSpace() {
    input.KeyDown(kKeyCtrl);
    Press(0x10000 + u' ', u' ');
    input.KeyUp(kKeyCtrl);
  }
  std::pair<int, int> Caret() const { return {text.GetCaretLine(), text.GetCaretColumn()}; }
  std::u16string Selected() const { return text.SelectedText(); }
};

TEST(EditorInput, TypingReplacesTheSelectionAndEnterKeepsIt) {
  Editor typing(u"abc def", 0, 7);
  typing.text.SetSelection(0, 7, 0, 4);  // made backwards
  typing.Type(u"x");
  EXPECT_EQ(typing.text.GetText(), u"abc x");
  EXPECT_EQ(typing.Caret(), (std::pair{0, 5}));

  Editor enter(u"abc def", 0, 4);
  enter.text.SetSelection(0, 4, 0, 7);
  // Enter breaks the line at column 4 and drops the selection without deleting "def".
  enter.Press(kKeyEnter);
  EXPECT_EQ(enter.text.GetText(), u"abc \r\ndef");
  EXPECT_EQ(enter.Caret(), (std::pair{1, 0}));
  EXPECT_TRUE(enter.text.GetSelection().IsEmpty());
}

// Keys with no meaning of their own leave the text and the selection alone;
// the letters c and v type like any other.
TEST(EditorInput, KeysWithoutAMeaningKeepTheSelection) {
  struct Case {
    const char* name;
    int key;
    char16_t ch;
  };
  // A ch of 0 makes Press send the key-down alone. The last case sends the copy character with no
  // Ctrl held; it must neither be inserted nor replace the selection.
  const std::vector<Case> cases = {{"Escape", kKeyEscape, kCharEscape}, {"Page Up", kKeyPageUp, 0},
                                   {"Page Down", kKeyPageDown, 0},      {"Insert", 0x10000 + 0x06, 0},
                                   {"F2", 0x10000 + 0x31, 0},           {"Caps Lock", 0x10000 + 0x24, 0},
                                   {"Ctrl+C's character", kKeyC, kCharCopy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(u"one two", 0, 3);
    e.text.SetSelection(0, 0, 0, 3);
    e.Press(c.key, c.ch);
    EXPECT_EQ(e.text.GetText(), u"one two");
    EXPECT_EQ(e.Selected(), u"one");
  }
  Editor letters(u"one two", 0, 3);
  letters.text.SetSelection(0, 0, 0, 3);
  letters.Type(u"cv");
  EXPECT_EQ(letters.text.GetText(), u"cv two");
}

TEST(EditorInput, TabInsertsATabAtTheCaretAndReplacesASelection) {
  Editor atEnd(u"ab\r\ncd", 0, 2);
  // No character follows the key-down, so the tab must come from KeyDown itself. It counts as one
  // column: the caret goes from 2 to 3.
  atEnd.Press(kKeyTab);
  EXPECT_EQ(atEnd.text.GetText(), u"ab\t\r\ncd");
  EXPECT_EQ(atEnd.Caret(), (std::pair{0, 3}));

  Editor overSelection(u"a  b", 0, 1);
  overSelection.text.SetSelection(0, 1, 0, 3);
  overSelection.Press(kKeyTab);
  EXPECT_EQ(overSelection.text.GetText(), u"a\tb");
}

TEST(EditorInput, ShiftStartsASelectionAtTheCaretThatArrowsExtend) {
  Editor e(u"abcdef", 0, 2);
  e.input.ButtonDown(0, 4);
  // Dragging from column 4 back to 1 leaves the caret at 1, which is where Shift anchors the next
  // selection.
  e.input.Drag(0, 1);
  e.input.ButtonUp();
  ASSERT_EQ(e.Selected(), u"bcd");
  e.Press(kKeyShift);
  EXPECT_TRUE(e.text.GetSelection().IsEmpty());
  e.Press(kKeyRight);
  EXPECT_EQ(e.Selected(), u"b");
  e.input.KeyUp(kKeyShift);
  e.Press(kKeyRight);
  EXPECT_TRUE(e.text.GetSelection().IsEmpty());
  EXPECT_EQ(e.Caret(), (std::pair{0, 3}));
}

// Left and Right cross a line break, and Up and Down clamp the column to the new line: from column
// 4 of "fghij" Up lands at column 2 of "de". Where no line is left, Up goes to the start of the
// first line and Down to the end of the last.
TEST(EditorInput, ArrowsHomeAndEndMoveWithinAndAcrossLines) {
  struct Case {
    int line, col, key;
    std::pair<int, int> caret;
  };
  // Lines "abc", "de", "fghij".
  const std::vector<Case> cases = {
      {1, 0, kKeyLeft, {0, 3}},  {0, 0, kKeyLeft, {0, 0}},  {0, 3, kKeyRight, {1, 0}}, {2, 5, kKeyRight, {2, 5}},
      {2, 4, kKeyUp, {1, 2}},    {0, 2, kKeyUp, {0, 0}},    {0, 3, kKeyDown, {1, 2}},  {2, 1, kKeyDown, {2, 5}},
      {2, 3, kKeyHome, {2, 0}},  {1, 0, kKeyEnd, {1, 2}},
  };
  for (const Case& c : cases) {
    Editor e(u"abc\r\nde\r\nfghij", c.line, c.col);
    e.Press(c.key);
    EXPECT_EQ(e.Caret(), c.caret) << "key " << c.key << " from " << c.line << "," << c.col;
  }
}

// With Ctrl, Home and End go to the start and the end of the script; with Shift too they select
// from the caret to there; without Shift they drop a selection.
TEST(EditorInput, CtrlHomeAndCtrlEndGoToTheEndsOfTheScript) {
  struct Case {
    int line, col, key;
    bool shift;
    std::pair<int, int> caret;
    std::u16string selected;
  };
  // Lines "abc", "de", "fghij".
  const std::vector<Case> cases = {
      {1, 1, kKeyHome, false, {0, 0}, u""},     {1, 1, kKeyEnd, false, {2, 5}, u""},
      {1, 1, kKeyHome, true, {0, 0}, u"abc\r\nd"}, {1, 1, kKeyEnd, true, {2, 5}, u"e\r\nfghij"},
      {0, 0, kKeyHome, false, {0, 0}, u""},     {2, 5, kKeyEnd, true, {2, 5}, u""},
  };
  for (const Case& c : cases) {
    Editor e(u"abc\r\nde\r\nfghij", c.line, c.col);
    e.text.SetSelection(0, 1, 0, 2);  // an older selection elsewhere
    // Shift goes down before the caret moves, so the selection is anchored at the old caret: from
    // (1, 1) Ctrl+Home takes offsets 0 to 6, that is "abc", CR LF and "d".
    if (c.shift) e.Press(kKeyShift);
    e.Press(kKeyCtrl);
    e.Press(c.key);
    e.input.KeyUp(kKeyCtrl);
    if (c.shift) e.input.KeyUp(kKeyShift);
    EXPECT_EQ(e.Caret(), c.caret) << "key " << c.key << " from " << c.line << "," << c.col << " shift " << c.shift;
    EXPECT_EQ(e.Selected(), c.selected) << "key " << c.key << " from " << c.line << "," << c.col;
  }
}

TEST(EditorInput, BackspaceAndDeleteJoinLines) {
  Editor back(u"ab\r\ncd\r\nef", 2, 0);
  // Backspace arrives as a key-down and a character, yet must delete once; here that one step
  // takes CR and LF together.
  back.Press(kKeyBackspace, kCharBackspace);
  EXPECT_EQ(back.text.GetText(), u"ab\r\ncdef");
  EXPECT_EQ(back.Caret(), (std::pair{1, 2}));

  // Emptying the last line of a text that ends with CR LF leaves the caret at
  // the end of the line above, where the next Backspace goes on.
  Editor last(u"ab\r\ncd", 1, 2);
  last.Press(kKeyBackspace, kCharBackspace);
  last.Press(kKeyBackspace, kCharBackspace);
  EXPECT_EQ(last.text.GetText(), u"ab\r\n");
  EXPECT_EQ(last.Caret(), (std::pair{0, 2}));
  last.Press(kKeyBackspace, kCharBackspace);
  EXPECT_EQ(last.text.GetText(), u"a\r\n");

  Editor all(u"ab\r\ncd", 1, 1);
  all.input.Char(kCharSelectAll);
  EXPECT_EQ(all.Caret(), (std::pair{1, 1}));
  EXPECT_EQ(all.Selected(), u"ab\r\ncd");
  all.Press(kKeyDelete);
  EXPECT_EQ(all.text.GetText(), u"\r\n");
}

TEST(EditorInput, CompletionReplacesTheWordByTheChosenEntry) {
  Editor e(u"x = 1\r\n\r\n", 1, 0);
  e.Type(u"wh");
  e.CtrlSpace();
  ASSERT_TRUE(e.input.Completion().open);
  EXPECT_EQ(e.input.Completion().entries, std::vector<std::u16string>({u"while", u"white", u"whitesmoke"}));
  EXPECT_EQ(e.Selected(), u"wh");
  // While the list is open, Down and Up move through it and leave the caret alone. The pair
  // returns to "while", which Enter then puts in place of the selected "wh" instead of breaking
  // the line.
  e.Press(kKeyDown);
  e.Press(kKeyUp);
  e.Press(kKeyEnter);
  EXPECT_FALSE(e.input.Completion().open);
  EXPECT_EQ(e.text.GetText(), u"x = 1\r\nwhile\r\n");
  EXPECT_EQ(e.Caret(), (std::pair{1, 5}));
  EXPECT_TRUE(e.text.GetSelection().IsEmpty());
}

TEST(EditorInput, TypingWithTheListOpenNarrowsIt) {
  Editor e(u"\r\n");
  e.Type(u"wh");
  e.CtrlSpace();
  e.Type(u"it");
  ASSERT_TRUE(e.input.Completion().open);
  EXPECT_EQ(e.text.GetText(), u"whit\r\n");
  EXPECT_EQ(e.input.Completion().entries, std::vector<std::u16string>({u"white", u"whitesmoke"}));
  // Shortening the word to "whi" widens the list again and brings "while" back.
  e.Press(kKeyBackspace, kCharBackspace);
  EXPECT_EQ(e.text.GetText(), u"whi\r\n");
  EXPECT_EQ(e.input.Completion().entries.size(), 3u);
  // A word nothing completes closes the list and leaves the word unselected.
  e.Type(u"x");
  EXPECT_FALSE(e.input.Completion().open);
  EXPECT_TRUE(e.text.GetSelection().IsEmpty());
  // Were "whix" still selected, the y would replace it.
  e.Type(u"y");
  EXPECT_EQ(e.text.GetText(), u"whixy\r\n");
  e.Press(kKeyEscape, kCharEscape);
  EXPECT_FALSE(e.input.Completion().open);
}

TEST(EditorInput, CompletionOffersNothingAfterABlankOrPunctuation) {
  for (const char16_t* text : {u"a ", u"f(", u"\r\n"}) {
    Editor e(text, 0, 2);
    e.CtrlSpace();
    EXPECT_FALSE(e.input.Completion().open);
    // The blank that comes with Ctrl+Space must not reach the text, even when no list opens.
    EXPECT_EQ(e.text.GetText(), text);
    EXPECT_EQ(e.Caret(), (std::pair{0, std::min(2, static_cast<int>(e.text.LineText(0).size()))}));
  }
}

TEST(EditorInput, SelectWordAtTakesWordsAndSingleMarks) {
  struct Case {
    int col;
    const char16_t* selected;
    int caretCol;
  };
  // "abc (de_f) " with the word characters of the script language.
  const std::vector<Case> cases = {{1, u"abc", 3}, {0, u"abc", 3}, {3, u"", 1}, {4, u"(", 4},
                                   {6, u"de_f", 9}, {9, u")", 9},   {20, u"", 1}};
  // A word is taken whole and leaves the caret behind its end: column 6 gives "de_f", columns 5 to
  // 9. A mark leaves the caret at its own column, 4 for "(". A blank, or a column past the line,
  // selects nothing and keeps the caret at 1.
  for (const Case& c : cases) {
    Editor e(u"abc (de_f) \r\n", 0, 1);
    e.input.SelectWordAt(0, c.col);
    EXPECT_EQ(e.Selected(), c.selected) << "column " << c.col;
    EXPECT_EQ(e.text.GetCaretColumn(), c.caretCol) << "column " << c.col;
  }
}

// After a paste without a line break the caret moves by the pasted length, 5 + 2 = 7. After one
// with CR LF it stands on the new line, at the length of the last pasted piece. A lone LF is an
// ordinary character, so x, LF, y counts as three columns: 1 + 3 = 4.
TEST(EditorInput, PasteLeavesTheCaretBehindThePastedText) {
  Editor oneLine(u"alpha beta", 0, 5);
  oneLine.input.Paste(u"XY");
  EXPECT_EQ(oneLine.text.GetText(), u"alphaXY beta");
  EXPECT_EQ(oneLine.Caret(), (std::pair{0, 7}));

  Editor twoLines(u"alpha beta", 0, 5);
  twoLines.input.Paste(u"1\r\nxyz");
  EXPECT_EQ(twoLines.text.GetText(), u"alpha1\r\nxyz beta");
  EXPECT_EQ(twoLines.Caret(), (std::pair{1, 3}));

  Editor loneLf(u"ab", 0, 1);
  loneLf.input.Paste(u"x\ny");
  EXPECT_EQ(loneLf.Caret(), (std::pair{0, 4}));
}

TEST(EditorInput, CopyFromALineEndLeavesItsLineBreakOut) {
  Editor e(u"ab\r\ncd\r\n");
  e.text.SetSelection(0, 2, 1, 2);
  EXPECT_EQ(e.input.CopySelection(), u"cd");
  e.text.SetSelection(1, 2, 0, 1);
  EXPECT_EQ(e.input.CopySelection(), u"b\r\ncd");
}

TEST(EditorInput, ModifiersReleasedElsewhereNoLongerHoldCharacters) {
  Editor e(u"\r\n");
  // No KeyUp for Ctrl follows: ReleaseModifiers has to clear the held key, or the letters typed
  // next would still count as Ctrl combinations.
  e.input.KeyDown(kKeyCtrl);
  e.input.ReleaseModifiers();
  e.Type(u"ab");
  EXPECT_EQ(e.text.GetText(), u"ab\r\n");
}

}  // namespace
}  // namespace orbenta::test
