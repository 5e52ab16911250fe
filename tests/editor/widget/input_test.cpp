/*
 * Tests how the script editor reacts to the keyboard, the mouse, the clipboard, its context menu
 * and calls from another thread. The fixture's Open makes a shown and focused editor; a test then
 * sends events to it and compares the text, the caret and the selection held by its model. Keys go
 * to the editor itself, whereas mouse events go to its viewport. Some tests place the caret or the
 * selection straight in the model to skip the mouse work. Undo is checked through the number of
 * editRecorded signals and through the text after each step.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "editor/widget/editor_test_support.h"
#include "editor/widget/ext_edit.h"
#include "support/scoped_languages.h"

namespace orbenta::test {
namespace {

// Line and column as the model counts them, both from 0: {1, 0} is the start of the second line.
std::pair<int, int> Caret(const editor::CQuillexWnd& edit) {
  return {edit.Model().GetCaretLine(), edit.Model().GetCaretColumn()};
}

// Half a cell is added in both directions so that a click lands well inside the character and not
// on the border between two columns or lines.
QPoint CellCentre(const editor::CQuillexWnd& edit, int line, int col) {
  const TextPoint point = edit.Layout().PointOf(line, col);
  return QPoint(point.x + edit.CharWidth() / 2, point.y + edit.LineHeight() / 2);
}

// Sends Ctrl down, Space with the Ctrl modifier and Ctrl up. The final release matters: the tests
// go on with plain keys, which must not be taken for Ctrl combinations.
void CtrlSpace(editor::CQuillexWnd& edit) {
  QTest::keyPress(&edit, Qt::Key_Control);
  QTest::keyClick(&edit, Qt::Key_Space, Qt::ControlModifier);
  QTest::keyRelease(&edit, Qt::Key_Control);
}

// GoogleTest makes a new fixture object for each test, so no text, selection or undo record passes
// from one test to the next. The clipboard, however, is shared by the whole application.
class EditorInputWidget : public ::testing::Test {
 protected:
  // Must come first in a test, since `edit` is null until then. Pending events are handled after
  // setFocus so that the editor has its focus before the first key arrives.
  void Open(std::u16string_view text) {
    edit = MakeEditor(text);
    edit->setFocus();
    QApplication::processEvents();
  }
  std::unique_ptr<editor::ExtEdit> edit;
};

TEST_F(EditorInputWidget, TypingReplacesASelectionAndEnterKeepsOne) {
  Open(u"abc def\r\n");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 4));
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 5));
  ASSERT_EQ(edit->Model().SelectedText(), u"def");
  QTest::keyClicks(edit.get(), "xy");
  EXPECT_EQ(edit->GetText(), u"abc xy\r\n");

  // Enter leaves the selected "abc" in place. The line break goes where typing left the caret,
  // behind "xy"; at the selection's end the text would have become "abc" and " xy".
  edit->Model().SetSelection(0, 0, 0, 3);
  QTest::keyClick(edit.get(), Qt::Key_Return);
  EXPECT_EQ(edit->GetText(), u"abc xy\r\n\r\n");
  EXPECT_EQ(Caret(*edit), (std::pair{1, 0}));
  EXPECT_TRUE(edit->Model().GetSelection().IsEmpty());
}

TEST_F(EditorInputWidget, KeysWithoutAMeaningLeaveTheSelectionAndTabInsertsATab) {
  Open(u"one two\r\n");
  edit->Model().SetSelection(0, 4, 0, 7);
  // The selection is set once before the loop, so a key that disturbed it would also fail the
  // rounds after it.
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Insert, Qt::Key_F1, Qt::Key_F5,
                            Qt::Key_CapsLock}) {
    QTest::keyClick(edit.get(), key);
    EXPECT_EQ(edit->GetText(), u"one two\r\n") << key;
    EXPECT_EQ(edit->Model().SelectedText(), u"two") << key;
  }
  QTest::keyClick(edit.get(), Qt::Key_Tab);
  EXPECT_EQ(edit->GetText(), u"one \t\r\n");
  // Qt normally uses Tab to move the focus to another widget; the editor has to keep the key for
  // itself.
  EXPECT_TRUE(edit->hasFocus());
}

// The drag runs backwards from column 4 to column 1, so the caret ends before "b". Shift+Right
// then starts a new selection there, columns 1 to 2. Extending the old one from its anchor at
// column 4 would have given "cd".
TEST_F(EditorInputWidget, ShiftThenShiftRightSelectsOneCharacter) {
  Open(u"abcdef\r\n");
  QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 4));
  QTest::mouseMove(edit->viewport(), CellCentre(*edit, 0, 1));
  QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 1));
  ASSERT_EQ(edit->Model().SelectedText(), u"bcd");
  QTest::keyPress(edit.get(), Qt::Key_Shift);
  QTest::keyClick(edit.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyRelease(edit.get(), Qt::Key_Shift);
  EXPECT_EQ(edit->Model().SelectedText(), u"b");
}

TEST_F(EditorInputWidget, BackspaceAtALineStartJoinsTheLines) {
  Open(u"ab\r\ncd\r\nef\r\n");
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(1, 2 * edit->LineHeight() + 2));
  QTest::keyClick(edit.get(), Qt::Key_Backspace);
  EXPECT_EQ(edit->GetText(), u"ab\r\ncdef\r\n");
  // CR and LF go together with one Backspace, and the caret stands at the seam, behind the two
  // characters of "cd".
  EXPECT_EQ(Caret(*edit), (std::pair{1, 2}));
}

// The two offers have different sources: "white" is among the colour names given by MakeEditor,
// while "while" is a word of the script mode itself.
TEST_F(EditorInputWidget, CompletionListOffersWordsAndEnterTakesOne) {
  Open(u"\r\n");
  QTest::keyClicks(edit.get(), "wh");
  CtrlSpace(*edit);
  QListWidget* list = edit->CompletionListWidget();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("while"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("white"));
  EXPECT_EQ(list->currentRow(), 0);
  // The list must not take the focus, because typing and Enter still go through the editor.
  EXPECT_TRUE(edit->hasFocus());
  // No empty box around the two words: two rows high, as wide as the longer word needs.
  const int rows = list->sizeHintForRow(0);
  EXPECT_LE(list->height(), 2 * rows + 2 * list->frameWidth());
  EXPECT_GE(list->height(), 2 * rows);
  EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance(QStringLiteral("while")));
  QTest::keyClick(edit.get(), Qt::Key_Return);
  EXPECT_EQ(edit->CompletionListWidget(), nullptr);
  // Enter is used up by the list: "wh" is completed and no line break is added.
  EXPECT_EQ(edit->GetText(), u"while\r\n");
  EXPECT_EQ(Caret(*edit), (std::pair{0, 5}));
}

TEST_F(EditorInputWidget, TheListClosesWhenTheViewScrollsOrIsClicked) {
  Open(NumberedLines(60) + u"\r\nwh");
  QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);  // Ctrl+End moves like End
  edit->Model().SetCaretLine(60);
  edit->Model().SetCaretColumn(2);
  edit->Refresh();
  CtrlSpace(*edit);
  ASSERT_NE(edit->CompletionListWidget(), nullptr);
  edit->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(edit->CompletionListWidget(), nullptr);
  CtrlSpace(*edit);
  ASSERT_NE(edit->CompletionListWidget(), nullptr);
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(edit->CompletionListWidget(), nullptr);
}

TEST_F(EditorInputWidget, PasteOfSeveralLinesPlacesTheCaretBehindThem) {
  Open(u"alpha beta\r\n");
  edit->Model().SetCaretColumn(5);
  QApplication::clipboard()->setText(QStringLiteral("1\r\n2\r\nxyz"));
  edit->Paste();
  EXPECT_EQ(edit->GetText(), u"alpha1\r\n2\r\nxyz beta\r\n");
  EXPECT_EQ(Caret(*edit), (std::pair{2, 3}));
}

// Column 6 is the "r" of "sqrt", column 8 the bracket and column 1 the blank after "x". A mark is
// selected on its own, without the word next to it.
TEST_F(EditorInputWidget, DoubleClickSelectsAWordOrAMarkAndBlankClears) {
  Open(u"x = sqrt(y2)\r\n");
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 6));
  EXPECT_EQ(edit->Model().SelectedText(), u"sqrt");
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 8));
  EXPECT_EQ(edit->Model().SelectedText(), u"(");
  QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, CellCentre(*edit, 0, 1));
  EXPECT_TRUE(edit->Model().GetSelection().IsEmpty());
}

TEST_F(EditorInputWidget, CopyFromALineEndLeavesTheLineBreakOut) {
  Open(u"ab\r\ncd\r\n");
  // From behind "ab" to behind "cd", so the selection begins with the CR LF that the copy drops.
  edit->Model().SetSelection(0, 2, 1, 2);
  edit->CopySelection();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cd"));
}

TEST_F(EditorInputWidget, CtrlReleasedWhileAnotherWindowHadTheFocusDoesNotStick) {
  Open(u"\r\n");
  // Ctrl goes down here and its release is never sent. An editor that still believed it held after
  // the focus came back would not insert "ab" as text.
  QTest::keyPress(edit.get(), Qt::Key_Control);
  QWidget other;
  other.show();
  other.activateWindow();
  other.setFocus();
  edit->clearFocus();
  QApplication::processEvents();
  edit->setFocus();
  QTest::keyClicks(edit.get(), "ab");
  EXPECT_EQ(edit->GetText(), u"ab\r\n");
}

// Every key's record is told; Undo and Redo step over a run of typing at once.
TEST_F(EditorInputWidget, EveryRecordIsToldAndUndoRedoStepsThroughThem) {
  Open(u"\r\n");
  QSignalSpy told(edit.get(), &editor::ExtEdit::editRecorded);
  QTest::keyClicks(edit.get(), "ab cd");
  EXPECT_EQ(told.count(), 5);
  // The first undo removes "cd", the second "ab " with its blank, and the third finds nothing left
  // and returns false.
  EXPECT_TRUE(edit->UndoEdit());
  EXPECT_EQ(edit->GetText(), u"ab \r\n");
  EXPECT_TRUE(edit->UndoEdit());
  EXPECT_EQ(edit->GetText(), u"\r\n");
  EXPECT_FALSE(edit->UndoEdit());
  EXPECT_TRUE(edit->RedoEdit());
  EXPECT_EQ(edit->GetText(), u"ab \r\n");
  // Five keys, two undos and one redo make 8; the undo that returned false is not told.
  EXPECT_EQ(told.count(), 8);
}

// Cut, Paste and Delete of the context menu (and of the main window) are
// undone like typing, so later records still fit the text.
TEST_F(EditorInputWidget, ContextMenuEditsAreUndoneInTurn) {
  // The text goes from "one three" after the cut to " twoone three" after the paste, then "twoone
  // three" after the delete, and "!" is typed in front.
  Open(u"one two three\r\n");
  edit->Model().SetSelection(0, 3, 0, 7);
  edit->OnCommand(editor::kMenuCut);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" two"));
  edit->Model().SetCaretColumn(0);
  edit->OnCommand(editor::kMenuPaste);
  edit->Model().SetSelection(0, 0, 0, 1);
  edit->OnCommand(editor::kMenuDelete);
  QTest::keyClicks(edit.get(), "!");
  EXPECT_EQ(edit->GetText(), u"!twoone three\r\n");
  // Undoes until UndoEdit returns false, so the check does not depend on how many records the four
  // edits made.
  while (edit->UndoEdit()) {
  }
  EXPECT_EQ(edit->GetText(), u"one two three\r\n");
  while (edit->RedoEdit()) {
  }
  EXPECT_EQ(edit->GetText(), u"!twoone three\r\n");
}

TEST_F(EditorInputWidget, TheContextMenuOpensOnARightClickInsideTheWindow) {
  // Sets the language before the editor is made, since the menu captions are compared with English
  // words below.
  ScopedLanguages english(ShippedLanguage("english.xml"));
  Open(u"abc\r\n");
  edit->Model().SetSelection(0, 0, 0, 2);
  QTest::mouseRelease(edit->viewport(), Qt::RightButton, {}, QPoint(30, 5));
  EXPECT_EQ(edit->ContextMenu(), nullptr);  // released without a press here
  // The test goes on while the menu is open, so opening it must not block until an entry is
  // chosen.
  QTest::mouseClick(edit->viewport(), Qt::RightButton, {}, QPoint(30, 5));
  QMenu* menu = edit->ContextMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, QStringList({"Cut", "Copy", "Paste", "Delete"}));
  EXPECT_EQ(edit->Model().SelectedText(), u"ab");  // the right button keeps the selection
  // Entry 1 is Copy, by the order just checked.
  menu->actions()[1]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
  menu->hide();
}

TEST_F(EditorInputWidget, AnotherThreadCannotTouchTheText) {
  Open(u"abc\r\n");
  bool refused = false;
  std::thread other([&] {
    // The exception has to be caught inside the thread, because one leaving the thread function
    // would end the program. `refused` is read after join(), so the two threads do not race for
    // it.
    try {
      edit->SetText(u"changed");
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  other.join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(edit->GetText(), u"abc\r\n");
  // Posted to the editor, the same change is made on its own thread.
  std::thread poster([&] {
    QMetaObject::invokeMethod(edit.get(), [&] { edit->SetText(u"posted"); }, Qt::QueuedConnection);
  });
  // Joined first, so the call is certainly queued before processEvents runs it on this thread.
  poster.join();
  QApplication::processEvents();
  EXPECT_EQ(edit->GetText(), u"posted");
}

}  // namespace
}  // namespace orbenta::test
