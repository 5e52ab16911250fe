/*
 * Checks that the open-files dialog keeps three parallel lists in step: the tabs of the strip, the
 * editors of the host and the file records, all addressed by the same index. Adding, closing,
 * pressing a tab, typing and saving go through the dialog or its strip, and the tests then compare
 * the lists and the current index. Further tests cover tab widths, scrolling of a strip wider than
 * the dialog, and the mark of unsaved changes. The last test checks DialogPages, which shows one
 * page at a time, on its own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "app/dialog_pages.h"
#include "app/open_files.h"
#include "app_test_support.h"
#include "editor/widget/ext_edit.h"

namespace orbenta::app {
namespace {

QStringList Captions(const BSTTabs& tabs) {
  QStringList captions;
  for (int i = 0; i < tabs.GetTabCount(); ++i) captions.append(tabs.TabButton(i).text());
  return captions;
}

// Which editors of the host are shown.
std::vector<bool> ShownEditors(const CMainTextDlg& host) {
  std::vector<bool> shown;
  // Asks whether the editor would be seen if the host were, so the answer does not depend on the
  // dialog being on screen.
  for (int i = 0; i < host.EditorCount(); ++i) shown.push_back(host.Editor(i)->isVisibleTo(&host));
  return shown;
}

// The dialog with files "a", "b", "c", each editor holding its name.
class OpenFilesTest : public ::testing::Test {
 protected:
  OpenFilesTest() {
    // A fixed size: the scrolling test needs a dialog narrower than nine tabs.
    dialog_.resize(600, 400);
    dialog_.show();
  }
  void AddFiles(std::initializer_list<const char16_t*> names) {
    // The name serves as caption, as the end of the path and as the editor's text, so ExpectInStep
    // can tell from any of the three which file it belongs to.
    for (const char16_t* name : names) {
      dialog_.AddFile(ui::ToQString(name), ScriptFileRecord{QStringLiteral("/scripts/") + ui::ToQString(name)},
                      name);
    }
  }
  // Tab, editor and file of every index belong together, and the shown editor is the current tab's.
  void ExpectInStep() {
    BSTTabs& tabs = dialog_.Tabs();
    CMainTextDlg& host = dialog_.EditorHost();
    // Guards the indexing below. A failed assertion leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(tabs.GetTabCount(), host.EditorCount());
    for (int i = 0; i < tabs.GetTabCount(); ++i) {
      EXPECT_EQ(tabs.TabButton(i).text(), dialog_.FileName(i));
      EXPECT_EQ(dialog_.File(i).path, QStringLiteral("/scripts/") + dialog_.FileName(i));
      EXPECT_EQ(ui::ToQString(host.Editor(i)->GetText()), dialog_.FileName(i));
      EXPECT_EQ(tabs.TabButton(i).isChecked(), i == tabs.GetCurrentTab()) << i;
      EXPECT_EQ(tabs.TabButton(i).ShadeColour(),
                i == tabs.GetCurrentTab() ? BSTTabs::kCurrentTabColour : BSTTabs::kOtherTabColour);
      EXPECT_EQ(host.Editor(i)->isVisibleTo(&host), i == tabs.GetCurrentTab()) << i;
    }
    // Without tabs the two sides differ on purpose: the strip reports 0 and the dialog -1.
    if (tabs.GetTabCount() > 0) {
      EXPECT_EQ(host.CurrentEditor(), tabs.GetCurrentTab());
      EXPECT_EQ(dialog_.CurrentIndex(), tabs.GetCurrentTab());
    }
  }

  CListOpenFilesDlg dialog_;
};

TEST_F(OpenFilesTest, AnAddedFileIsCurrentInTheStripAndTheHost) {
  AddFiles({u"a"});
  EXPECT_EQ(dialog_.CurrentIndex(), 0);
  AddFiles({u"b"});
  EXPECT_EQ(dialog_.CurrentIndex(), 1);
  EXPECT_EQ(ShownEditors(dialog_.EditorHost()), (std::vector<bool>{false, true}));
  EXPECT_EQ(Captions(dialog_.Tabs()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  ExpectInStep();
  // The editors colour the script language with the library's names.
  EXPECT_EQ(dialog_.Editor(0)->Colouring().GetSyntaxMode(), kSyntaxScript);
}

TEST_F(OpenFilesTest, ClosingKeepsTabsEditorsAndFilesInStep) {
  // closed is the index that is made current and then closed; currentAfter is what the strip and
  // the host report afterwards.
  struct Case {
    const char* name;
    int tabsBefore;
    int closed;
    int currentAfter;
    QStringList left;
  };
  // The tab before the closed one becomes current, but never below 0: closing 2 gives 1, closing 1
  // gives 0 and closing 0 gives 0.
  const Case cases[] = {
      {"the only tab", 1, 0, 0, {}},
      {"tab 0 of three: the former tab 1 is current", 3, 0, 0, {QStringLiteral("b"), QStringLiteral("c")}},
      {"tab 1 of three", 3, 1, 0, {QStringLiteral("a"), QStringLiteral("c")}},
      {"tab 2 of three: tab 1 is current", 3, 2, 1, {QStringLiteral("a"), QStringLiteral("b")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog for each case; the one of the fixture stays empty here.
    CListOpenFilesDlg dialog;
    dialog.show();
    const char16_t* names[] = {u"a", u"b", u"c"};
    for (int i = 0; i < c.tabsBefore; ++i) {
      dialog.AddFile(ui::ToQString(names[i]), ScriptFileRecord{}, names[i]);
    }
    // Closing acts on the current file only, so the tab has to be shown first.
    dialog.ShowTab(c.closed);
    dialog.CloseCurrentFile();
    EXPECT_EQ(dialog.Tabs().GetCurrentTab(), c.currentAfter);
    EXPECT_EQ(dialog.EditorHost().CurrentEditor(), c.currentAfter);
    EXPECT_EQ(Captions(dialog.Tabs()), c.left);
    // The loop below indexes editors by the expected list, so the counts must agree first.
    ASSERT_EQ(dialog.EditorHost().EditorCount(), c.left.size());
    for (int i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(ui::ToQString(dialog.Editor(i)->GetText()), c.left[i]);
      EXPECT_EQ(dialog.FileName(i), c.left[i]);
      EXPECT_EQ(dialog.Editor(i)->isVisibleTo(&dialog), i == c.currentAfter);
      EXPECT_EQ(dialog.Tabs().TabButton(i).ShadeColour(),
                i == c.currentAfter ? BSTTabs::kCurrentTabColour : BSTTabs::kOtherTabColour);
    }
  }
}

TEST_F(OpenFilesTest, ClosingTheOnlyTabLeavesNothingAndClosingAgainDoesNothing) {
  AddFiles({u"a"});
  dialog_.CloseCurrentFile();
  EXPECT_EQ(dialog_.GetTabCount(), 0);
  EXPECT_EQ(dialog_.EditorHost().EditorCount(), 0);
  // An empty strip still reports tab 0, so this value alone does not prove that a tab exists;
  // CurrentIndex gives -1 instead.
  EXPECT_EQ(dialog_.Tabs().GetCurrentTab(), 0);
  EXPECT_EQ(dialog_.CurrentIndex(), -1);
  EXPECT_EQ(dialog_.CurrentEditor(), nullptr);
  dialog_.CloseCurrentFile();
  EXPECT_EQ(dialog_.GetTabCount(), 0);
}

TEST_F(OpenFilesTest, ControlNumbersKeepGrowingAfterCloses) {
  AddFiles({u"a", u"b", u"c"});
  // The last file added is current, so this closes "c" and the next call closes "b".
  dialog_.CloseCurrentFile();
  dialog_.CloseCurrentFile();
  AddFiles({u"d"});
  // The fourth tab ever made, with only two open.
  ASSERT_EQ(dialog_.GetTabCount(), 2);
  // Numbers are not reused: "a", "b" and "c" took offsets 0 to 2, so "d" gets 3 although it sits
  // at index 1.
  EXPECT_EQ(dialog_.Tabs().TabButton(1).Id(), BSTTabs::kFirstTabId + 3);
  EXPECT_EQ(dialog_.Tabs().NextTabId(), BSTTabs::kFirstTabId + 4);
  EXPECT_EQ(dialog_.EditorHost().EditorId(1), CMainTextDlg::kFirstEditorId + 3);
  ExpectInStep();
}

TEST_F(OpenFilesTest, PressingATabShowsItsEditor) {
  AddFiles({u"a", u"b", u"c"});
  QTest::mouseClick(&dialog_.Tabs().TabButton(0), Qt::LeftButton);
  EXPECT_EQ(dialog_.CurrentIndex(), 0);
  ExpectInStep();
  // Pressing the current tab again keeps it current and checked.
  QTest::mouseClick(&dialog_.Tabs().TabButton(0), Qt::LeftButton);
  EXPECT_EQ(dialog_.CurrentIndex(), 0);
  ExpectInStep();
  // An index outside the tabs changes nothing.
  dialog_.Tabs().SelectTab(5);
  EXPECT_EQ(dialog_.Tabs().GetCurrentTab(), 0);
}

TEST_F(OpenFilesTest, TabsLieSideBySideAsWideAsTheirCaptions) {
  AddFiles({u"a", u"long_script_name.orbscr"});
  const BSTTabs& tabs = dialog_.Tabs();
  // Measured with the strip's own font, so the expected widths hold whatever font the platform
  // supplies.
  const QFontMetrics metrics(tabs.font());
  const ShadeTabButton& first = tabs.TabButton(0);
  const ShadeTabButton& second = tabs.TabButton(1);
  EXPECT_EQ(first.width(), metrics.horizontalAdvance(QStringLiteral("a")) + BSTTabs::kTabExtraWidth);
  EXPECT_EQ(first.height(), metrics.height() + BSTTabs::kTabExtraHeight);
  EXPECT_EQ(first.pos(), QPoint(0, 0));
  EXPECT_EQ(second.pos(), QPoint(first.width() + BSTTabs::kTabSpacing, 0));
  // A new caption is never cut: the tab takes its width.
  dialog_.Tabs().SetTabText(0, QStringLiteral("renamed_to_something_longer.orbscr"));
  dialog_.Tabs().RecalcLayout();
  EXPECT_EQ(first.width(),
            metrics.horizontalAdvance(QStringLiteral("renamed_to_something_longer.orbscr")) + BSTTabs::kTabExtraWidth);
  // The neighbour has to move along with the wider tab, or the two would overlap.
  EXPECT_EQ(second.x(), first.width() + BSTTabs::kTabSpacing);
}

TEST_F(OpenFilesTest, WithNineScriptsTheCurrentTabIsAlwaysInSightAndNoSecondScrollBarAppears) {
  AddFiles({u"first_script.orbscr", u"second_script.orbscr", u"third_script.orbscr", u"fourth_script.orbscr",
            u"fifth_script.orbscr", u"sixth_script.orbscr", u"seventh_script.orbscr", u"eighth_script.orbscr",
            u"ninth_script.orbscr"});
  // Lets pending layout work finish before anything is measured.
  QCoreApplication::processEvents();
  // The precondition of this test: the strip must be wider than the dialog, or no arrows would be
  // needed.
  ASSERT_GT(dialog_.Tabs().width(), dialog_.width());
  // The last one added is current and in sight; the strip has arrows instead of a scroll bar, so
  // the editor starts right below the tabs.
  EXPECT_EQ(dialog_.CurrentIndex(), 8);
  EXPECT_TRUE(dialog_.CurrentTabInSight());
  EXPECT_TRUE(dialog_.StripArrowsShown());
  // A scroll bar under the tabs would push the editor down; only 4 pixels of slack are allowed.
  EXPECT_LE(dialog_.EditorHost().y(), BSTTabs::kStripHeight + 4);
  // Whichever tab becomes current comes into sight.
  for (const int index : {0, 5, 8, 3, 0}) {
    dialog_.ShowTab(index);
    EXPECT_TRUE(dialog_.CurrentTabInSight()) << index;
  }
  // The arrows bring the other tabs in, one at a time, as far as the last one and back.
  for (int step = 0; step < 12; ++step) dialog_.ScrollStripRight();
  const ShadeTabButton& last = dialog_.Tabs().TabButton(8);
  dialog_.ShowTab(8);
  EXPECT_TRUE(dialog_.CurrentTabInSight());
  // The last tab ends exactly where the strip does, so no empty space follows it.
  EXPECT_EQ(last.x() + last.width(), dialog_.Tabs().width());
  for (int step = 0; step < 12; ++step) dialog_.ScrollStripLeft();
  dialog_.ShowTab(0);
  EXPECT_TRUE(dialog_.CurrentTabInSight());
  // A wider dialog holds every tab: the arrows go.
  dialog_.resize(dialog_.Tabs().width() + 50, 400);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog_.StripArrowsShown());
}

TEST_F(OpenFilesTest, ACaptionCarriesTheMarkOfUnsavedChangesUntilSavedOrUndone) {
  AddFiles({u"a"});
  editor::ExtEdit& edit = *dialog_.Editor(0);
  EXPECT_FALSE(dialog_.IsModified(0));
  test::TypeText(edit, QStringLiteral("x = 1;"));
  EXPECT_TRUE(dialog_.IsModified(0));
  // The mark belongs to the caption alone; FileName keeps returning the bare name.
  EXPECT_EQ(dialog_.Tabs().TabButton(0).text(), QStringLiteral("a *"));
  EXPECT_EQ(dialog_.FileName(0), QStringLiteral("a"));
  // Undoing every change gives the opened text back.
  while (edit.UndoEdit()) {
  }
  EXPECT_FALSE(dialog_.IsModified(0));
  EXPECT_EQ(dialog_.Tabs().TabButton(0).text(), QStringLiteral("a"));
  // Saved under another name: the name changes and the mark goes.
  test::TypeText(edit, QStringLiteral("y"));
  EXPECT_EQ(dialog_.Tabs().TabButton(0).text(), QStringLiteral("a *"));
  // The caption is taken from the last part of the new path, while the record keeps the whole
  // path.
  dialog_.MarkSaved(0, QStringLiteral("/elsewhere/b.orbscr"));
  EXPECT_FALSE(dialog_.IsModified(0));
  EXPECT_EQ(dialog_.Tabs().TabButton(0).text(), QStringLiteral("b.orbscr"));
  EXPECT_EQ(dialog_.File(0).path, QStringLiteral("/elsewhere/b.orbscr"));
}

TEST(DialogPages, OnePageAtATimeAndUnknownIndexesChangeNothing) {
  QWidget parent;
  auto* pages = new DialogPages(&parent);
  auto* first = new QLabel(QStringLiteral("first"));
  auto* second = new QLabel(QStringLiteral("second"));
  pages->AddPage(first);
  pages->AddPage(second);
  parent.show();
  // Adding pages shows none of them: the index stays -1 until the first valid ShowPage.
  EXPECT_EQ(pages->GetCurrentPage(), -1);
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  // With two pages these are the nearest indexes outside the valid 0 and 1.
  for (int index : {-1, 2}) {
    pages->ShowPage(index);
    EXPECT_EQ(pages->GetCurrentPage(), -1) << index;
  }
  pages->ShowPage(1);
  EXPECT_TRUE(second->isVisible());
  pages->ShowPage(0);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  // Showing the current page again must not hide it as if it were the page being left.
  pages->ShowPage(0);
  EXPECT_TRUE(first->isVisible());
  // Unlike in the loop above, a page is now shown, and a bad index must leave it in place.
  pages->ShowPage(-1);
  EXPECT_EQ(pages->GetCurrentPage(), 0);
  EXPECT_TRUE(first->isVisible());
}

}  // namespace
}  // namespace orbenta::app
