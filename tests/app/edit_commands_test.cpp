// The main window's editing commands on the current script: Undo and Redo with their states, the
// clipboard commands, and the searches and replacements of the find and replace dialogs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/output_pane.h"
#include "app/scripts_page.h"
#include "app/orbenta_app.h"
#include "app/text_search.h"
#include "app_test_support.h"
#include "editor/widget/ext_edit.h"
#include "editor/widget/find_dialogs.h"

namespace orbenta::app {
namespace {

TEST(TextSearch, FindsForwardFromTheStartWithOrWithoutCase) {
  struct Case {
    std::u16string_view text, find;
    int start;
    bool matchCase;
    int expected;
  };
  const Case cases[] = {
      {u"ab ab", u"ab", 0, true, 0},   {u"ab ab", u"ab", 1, true, 3},  {u"ab ab", u"ab", 4, true, -1},
      {u"ab ab", u"ab", 5, true, -1},  {u"ab ab", u"ab", 6, true, -1},  // a start beyond the text finds nothing
      {u"xAB", u"ab", 0, true, -1},    {u"xAB", u"ab", 0, false, 1},   {u"ПРИВЕТ", u"привет", 0, false, 0},
      {u"abc", u"", 2, true, 2},       {u"abc", u"", 4, true, -1},     {u"abc", u"abcd", 0, true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInText(c.text, c.find, c.start, c.matchCase), c.expected)
        << std::string(c.text.begin(), c.text.end()) << " from " << c.start;
  }
}

TEST(TextSearch, AWholeWordEndsAtAnyCharacterThatCannotBePartOfAName) {
  struct Case {
    std::u16string_view text;
    int position, length;
    bool whole;
  };
  const Case cases[] = {
      {u"x ab y", 2, 2, true},          // inside a line between blanks
      {u"ab y", 0, 2, true},            // at the start of the text
      {u"x ab", 2, 2, true},            // at the very end
      {u"x\r\nab y", 3, 2, true},       // at the start of a line
      {u"x\tab y", 2, 2, true},         // after a tab
      {u"x ab\r\ny", 2, 2, true},       // before a line break
      {u"cos(x)", 4, 1, true},          // between brackets
      {u"print(\"x\");", 7, 1, true},   // between quotes
      {u"y=x*2;", 2, 1, true},          // between operators
      {u"v[x],", 2, 1, true},           // an index
      {u"x abc y", 2, 2, false},        // the start of a longer word
      {u"x cab y", 3, 2, false},        // the end of a longer word
      {u"a_x", 2, 1, false},            // "_" is part of a name
      {u"x2", 0, 1, false},             // so is a digit
      {u"\u0434x", 1, 1, false},        // and a letter of another alphabet
      {u"x y", 1, 0, false},            // an empty hit is no word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWholeWordHit(c.text, c.position, c.length), c.whole) << std::string(c.text.begin(), c.text.end());
  }
}

class EditCommandsTest : public test::ProgramTest {
 protected:
  // A new script holding `text` exactly (no line end added); its editor.
  editor::ExtEdit& NewScript(std::u16string_view text) {
    window_->Action(kCmdNew)->trigger();
    editor::ExtEdit& edit = *window_->OpenFiles().CurrentEditor();
    edit.SetText(text);
    return edit;
  }

  static std::u16string Text(const editor::ExtEdit& edit) { return edit.GetText(); }
  static std::pair<int, int> Selection(const editor::ExtEdit& edit) {
    int start = -1, end = -1;
    edit.Model().GetSelectionOffsets(start, end);
    return {start, end};
  }

  editor::FindRequest Find(std::u16string text, int wholeWord = 0, int matchCase = 1) {
    return editor::FindRequest{std::move(text), matchCase, wholeWord};
  }
  editor::ReplaceRequest Replace(std::u16string find, std::u16string by, int all, int wholeWord = 0) {
    editor::ReplaceRequest request;
    request.findText = std::move(find);
    request.replaceText = std::move(by);
    request.replaceAll = all;
    request.wholeWord = wholeWord;
    request.matchCase = 1;
    return request;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs_->Boxes()) texts.push_back(box.request.caption + ": " + box.request.text);
    return texts;
  }

  bool UndoEnabled() const { return window_->Action(kCmdUndo)->isEnabled(); }
  bool RedoEnabled() const { return window_->Action(kCmdRedo)->isEnabled(); }

};

TEST_F(EditCommandsTest, FindSelectsEachHitInTurnAndThenReportsNoHitForEver) {
  editor::ExtEdit& edit = NewScript(u"ab ab");
  window_->FindDialog().searchStart = 0;
  window_->OnFindData(Find(u"ab"));
  EXPECT_EQ(Selection(edit), std::make_pair(0, 2));
  EXPECT_EQ(window_->FindDialog().searchStart, 2);
  window_->OnFindData(Find(u"ab"));
  EXPECT_EQ(Selection(edit), std::make_pair(3, 5));
  EXPECT_EQ(window_->FindDialog().searchStart, 5);
  EXPECT_EQ(edit.Model().CaretOffset(), 5);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  window_->OnFindData(Find(u"ab"));
  window_->OnFindData(Find(u"ab"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Orbenta: The text was not found.", "Orbenta: The text was not found."}));
  EXPECT_EQ(window_->FindDialog().searchStart, 5);
  EXPECT_EQ(dialogs_->Boxes().front().request.icon, platform::MessageIcon::Information);
}

TEST_F(EditCommandsTest, WholeWordFindsTheWordWhereverNoNameGoesOnAndPassesTheOtherHits) {
  editor::ExtEdit& edit = NewScript(u"x = cos(x) + xy + \"x\";\r\nx");
  window_->FindDialog().searchStart = 0;
  // At the text's start, in brackets, in quotes, at a line start; "xy" is passed.
  for (const int at : {0, 8, 19, 24}) {
    window_->OnFindData(Find(u"x", 1));
    EXPECT_EQ(Selection(edit), std::make_pair(at, at + 1));
    EXPECT_EQ(window_->FindDialog().searchStart, at + 1);
  }
  EXPECT_TRUE(dialogs_->Boxes().empty());
  window_->OnFindData(Find(u"x", 1));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Orbenta: The text was not found."}));
  // The replace dialog's Find passes a rejected first hit too.
  window_->OnRPFindData(Replace(u"cos", u"", 0, 1));
  EXPECT_EQ(Selection(edit), std::make_pair(4, 7));
  NewScript(u"xy x");
  window_->OnRPFindData(Replace(u"x", u"", 0, 1));
  EXPECT_EQ(Selection(*window_->OpenFiles().CurrentEditor()), std::make_pair(3, 4));
}

TEST_F(EditCommandsTest, MatchCaseOffFindsEitherCase) {
  editor::ExtEdit& edit = NewScript(u"x = ABS(y);");
  window_->OnFindData(Find(u"abs", 0, 0));
  EXPECT_EQ(Selection(edit), std::make_pair(4, 7));
  window_->FindDialog().searchStart = 0;
  window_->OnFindData(Find(u"abs", 0, 1));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Orbenta: The text was not found."}));
}

TEST_F(EditCommandsTest, ReplaceAllGoesOnBehindEachReplacementAndIsOneUndoStep) {
  editor::ExtEdit& edit = NewScript(u"a a");
  window_->ReplaceDialog().searchStart = 0;
  window_->OnRPReplaceData(Replace(u"a", u"aa", 1));
  EXPECT_EQ(Text(edit), u"aa aa");
  // One box says what was done.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace: Replaced 2 times."}));
  EXPECT_EQ(window_->ReplaceDialog().searchStart, 5);
  EXPECT_TRUE(UndoEnabled());

  window_->Action(kCmdUndo)->trigger();
  EXPECT_EQ(Text(edit), u"a a");
  EXPECT_TRUE(RedoEnabled());
  window_->Action(kCmdRedo)->trigger();
  EXPECT_EQ(Text(edit), u"aa aa");
  window_->Action(kCmdUndo)->trigger();
  EXPECT_FALSE(UndoEnabled()) << "the whole replacement was one step";
}

TEST_F(EditCommandsTest, ReplaceTakesTheFirstAcceptableHitAfterTheKeptStart) {
  editor::ExtEdit& edit = NewScript(u"ab x ab ab y");
  // The replace dialog's Find starts at the beginning and keeps the place behind its hit.
  window_->ReplaceDialog().searchStart = 9;
  window_->OnRPFindData(Replace(u"ab", u"", 0));
  EXPECT_EQ(Selection(edit), std::make_pair(0, 2));
  EXPECT_EQ(window_->ReplaceDialog().searchStart, 2);
  // Whole word: the hits at 5 and 8 lie between blanks; the first of them is replaced.
  window_->OnRPReplaceData(Replace(u"ab", u"cd", 0, 1));
  EXPECT_EQ(Text(edit), u"ab x cd ab y");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace: Replaced 1 times."}));
  EXPECT_EQ(window_->ReplaceDialog().searchStart, 2) << "Replace keeps the start";
  window_->Action(kCmdUndo)->trigger();
  EXPECT_EQ(Text(edit), u"ab x ab ab y");

  // Nothing acceptable after the kept start: the no-hit box alone.
  window_->ReplaceDialog().searchStart = 11;
  window_->OnRPReplaceData(Replace(u"ab", u"cd", 0));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace: Replaced 1 times.", "Orbenta: No further match was found."}));
  EXPECT_EQ(Text(edit), u"ab x ab ab y");
}

TEST_F(EditCommandsTest, ReplaceAllOfAWholeWordReplacesItWhereverNoNameGoesOn) {
  editor::ExtEdit& edit = NewScript(u"x = cos(x) + xy + \"x\";\r\nx");
  window_->ReplaceDialog().searchStart = 0;
  window_->OnRPReplaceData(Replace(u"x", u"t", 1, 1));
  EXPECT_EQ(Text(edit), u"t = cos(t) + xy + \"t\";\r\nt");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace: Replaced 4 times."}));
  // Nothing left to replace: one box says so.
  window_->ReplaceDialog().searchStart = 0;
  window_->OnRPReplaceData(Replace(u"x", u"t", 1, 1));
  EXPECT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts().back(), "Orbenta: No further match was found.");
}

TEST_F(EditCommandsTest, ReplaceAllWithAnEmptySearchTextIsRefused) {
  editor::ExtEdit& edit = NewScript(u"abc");
  window_->OnRPReplaceData(Replace(u"", u"x", 1));
  EXPECT_EQ(Text(edit), u"abc");
  EXPECT_TRUE(dialogs_->Boxes().empty());
  // A single Replace of nothing with whole word passes each rejected place and ends.
  window_->OnRPReplaceData(Replace(u"", u"x", 0, 1));
  EXPECT_EQ(Text(edit), u"abc");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Orbenta: No further match was found."}));
}

TEST_F(EditCommandsTest, TheDialogsButtonsReachTheHandlersAndCloseHidesThem) {
  editor::ExtEdit& edit = NewScript(u"one two one");
  window_->Action(kCmdFind)->trigger();
  editor::CFindDlg& find = window_->FindDialog();
  ASSERT_TRUE(find.isVisible());
  find.FindTextEdit().setText(QStringLiteral("one"));
  find.FindButton().click();
  EXPECT_EQ(Selection(edit), std::make_pair(-1, -1)) << "the request is handled after the button returns";
  QCoreApplication::processEvents();
  EXPECT_EQ(Selection(edit), std::make_pair(0, 3));
  find.CloseButton().click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(find.isVisible());
  // Opened again: empty fields, the same start.
  test::ClickToolbarButton(*window_, kCmdFind);
  EXPECT_TRUE(find.isVisible());
  EXPECT_TRUE(find.FindTextEdit().text().isEmpty());
  EXPECT_EQ(find.searchStart, 3);
  find.FindTextEdit().setText(QStringLiteral("one"));
  find.FindButton().click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Selection(edit), std::make_pair(8, 11));

  // The replace dialog opens with what Find was asked for.
  window_->Action(kCmdReplace)->trigger();
  editor::CReplaceDlg& replace = window_->ReplaceDialog();
  ASSERT_TRUE(replace.isVisible());
  EXPECT_EQ(replace.FindTextEdit().text(), QStringLiteral("one"));
  replace.ReplaceTextEdit().setText(QStringLiteral("1"));
  replace.ReplaceAllButton().click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Text(edit), u"1 two 1");
  replace.CancelButton().click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(replace.isVisible());
}

TEST_F(EditCommandsTest, CutPasteAndDeleteAreUndoneAndTheItemsFollowTheHistory) {
  EXPECT_FALSE(UndoEnabled());  // no script open
  editor::ExtEdit& edit = NewScript(u"alpha beta");
  EXPECT_FALSE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());

  edit.Model().SelectRange(0, 6);
  window_->Action(kCmdCut)->trigger();
  EXPECT_EQ(Text(edit), u"beta");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha "));
  EXPECT_TRUE(UndoEnabled());
  window_->Action(kCmdUndo)->trigger();
  EXPECT_EQ(Text(edit), u"alpha beta");
  EXPECT_FALSE(UndoEnabled());
  EXPECT_TRUE(RedoEnabled());

  // Paste over a selection is one step.
  edit.Model().SelectRange(6, 10);
  window_->Action(kCmdCopy)->trigger();
  edit.Model().SelectRange(0, 5);
  window_->Action(kCmdPaste)->trigger();
  EXPECT_EQ(Text(edit), u"beta beta");
  EXPECT_FALSE(RedoEnabled());
  window_->Action(kCmdUndo)->trigger();
  EXPECT_EQ(Text(edit), u"alpha beta");

  // The toolbar's Delete removes the selection.
  edit.Model().SelectRange(5, 10);
  window_->Action(kCmdDelete)->trigger();
  EXPECT_EQ(Text(edit), u"alpha");
  window_->Action(kCmdUndo)->trigger();
  EXPECT_EQ(Text(edit), u"alpha beta");

  // Another script has its own history; the items follow the one shown.
  NewScript(u"x");
  EXPECT_FALSE(UndoEnabled());
  window_->OpenFiles().ShowTab(0);
  EXPECT_TRUE(RedoEnabled());
  for (int i = 0; i < 2; ++i) {
    dialogs_->QueueAnswer(platform::MessageAnswer::No);  // the changes are not kept
    window_->Action(kCmdClose)->trigger();
  }
  ASSERT_EQ(window_->OpenFiles().GetTabCount(), 0);
  EXPECT_FALSE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());
}

// The report holds what the run wrote: typing, deleting and pasting change nothing, its menu offers
// no edit, and Select All with Copy, from the keys or the menu, take the report's text, not the
// script's selection.
TEST_F(EditCommandsTest, TheReportIsSelectedAndCopiedButNeverEdited) {
  editor::ExtEdit& edit = NewScript(u"alpha beta");
  edit.Model().SelectRange(0, 5);
  OutputPane& report = window_->ScriptsPage().Report();
  const QString lines = QStringLiteral("0.142857142857142\nsecond line");
  report.AppendReportLine(QStringLiteral("0.142857142857142"));
  report.AppendReportLine(QStringLiteral("second line"));
  window_->activateWindow();
  report.setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(report.hasFocus());
  QTextCursor cursor = report.textCursor();
  cursor.setPosition(12);
  report.setTextCursor(cursor);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  QWindow* handle = window_->windowHandle();
  QTest::keyClick(handle, Qt::Key_Z, Qt::NoModifier);
  QTest::keyClick(handle, Qt::Key_Z, Qt::ShiftModifier);
  QTest::keyClick(handle, Qt::Key_Backspace);
  QTest::keyClick(handle, Qt::Key_Delete);
  QTest::keyClick(handle, Qt::Key_Return);
  QTest::keyClick(handle, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(handle, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(report.toPlainText(), lines);
  EXPECT_EQ(Text(edit), u"alpha beta");

  const std::unique_ptr<QMenu> menu(report.createStandardContextMenu());
  QStringList offered;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) offered.append(action->objectName());
  }
  EXPECT_EQ(offered, (QStringList{QStringLiteral("edit-copy"), QStringLiteral("select-all")}));

  QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(handle, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), lines);
  EXPECT_EQ(Text(edit), u"alpha beta");
}

TEST_F(EditCommandsTest, WithoutAnOpenScriptTheCommandsDoNothing) {
  for (int command : {kCmdUndo, kCmdRedo, kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete}) {
    window_->Action(command)->trigger();
  }
  window_->OnFindData(Find(u"x"));
  window_->OnRPFindData(Replace(u"x", u"y", 0));
  window_->OnRPReplaceData(Replace(u"x", u"y", 1));
  EXPECT_TRUE(dialogs_->Boxes().empty());
  EXPECT_EQ(window_->OpenFiles().GetTabCount(), 0);
}

}  // namespace
}  // namespace orbenta::app
