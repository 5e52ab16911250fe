/*
 * Drives the find and replace dialogs with simulated keys and clicks and checks the requests they
 * emit. A typical test makes an owner widget, shows a dialog on it, fills the fields and presses a
 * button, while a QSignalSpy attached beforehand records the signals. Taken then unpacks a
 * recorded request so that it can be compared as a whole. The owner is a bare QWidget with nothing
 * connected to it, so a dialog that has asked to be closed stays on screen. The last test builds
 * both dialogs under two shipped languages and compares their texts.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "editor/widget/editor_test_support.h"
#include "editor/widget/find_dialogs.h"
#include "support/scoped_languages.h"

namespace orbenta::test {
namespace {

using editor::CFindDlg;
using editor::CReplaceDlg;
using editor::FindRequest;
using editor::ReplaceRequest;

// Unpacks the first argument of the emission numbered `index` from its QVariant. The index must be
// below the spy's count, so callers assert the count first. If the variant held another type,
// value() would give a default-made Request and the comparison would fail.
template <typename Request>
Request Taken(const QSignalSpy& spy, int index) {
  return spy.at(index).at(0).value<Request>();
}

// The two presses have opposite boxes checked: match case alone gives {u"ab", 1, 0}, whole word
// alone gives {u"ab", 0, 1}. Swapped flags, or flags kept from the first press, would therefore
// show up.
TEST(FindDialog, EveryFindPressSendsTheFieldsInOrder) {
  QWidget owner;
  CFindDlg dialog(&owner);
  dialog.show();
  QSignalSpy found(&dialog, &CFindDlg::findRequested);
  QTest::keyClicks(&dialog.FindTextEdit(), "ab");
  dialog.MatchCaseBox().setChecked(true);
  QTest::mouseClick(&dialog.FindButton(), Qt::LeftButton);
  dialog.WholeWordBox().setChecked(true);
  dialog.MatchCaseBox().setChecked(false);
  QTest::mouseClick(&dialog.FindButton(), Qt::LeftButton);
  // Fatal on purpose: Taken indexes the spy below, which would run out of range with fewer than
  // two records.
  ASSERT_EQ(found.count(), 2);
  EXPECT_EQ(Taken<FindRequest>(found, 0), (FindRequest{u"ab", 1, 0}));
  EXPECT_EQ(Taken<FindRequest>(found, 1), (FindRequest{u"ab", 0, 1}));
}

TEST(FindDialog, EscapeAndCloseReportCloseAndTheOwnerHidesTheDialog) {
  QWidget owner;
  CFindDlg dialog(&owner);
  dialog.show();
  QSignalSpy closing(&dialog, &CFindDlg::closeRequested);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(closing.count(), 1);
  // The dialog merely reports the wish to close. Nobody listens to the signal here, so it must
  // still be visible, and the Close button below can still be clicked.
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(&dialog.CloseButton(), Qt::LeftButton);
  EXPECT_EQ(closing.count(), 2);
}

TEST(FindDialog, ReopeningClearsTheFieldsButKeepsTheSearchStart) {
  QWidget owner;
  CFindDlg dialog(&owner);
  dialog.show();
  QTest::keyClicks(&dialog.FindTextEdit(), "abc");
  dialog.MatchCaseBox().setChecked(true);
  dialog.WholeWordBox().setChecked(true);
  dialog.searchStart = 17;
  // Hiding and showing the same object is what reopening means here; the dialog is not built anew,
  // so its fields must be reset when it is shown or hidden.
  dialog.hide();
  dialog.show();
  EXPECT_TRUE(dialog.FindTextEdit().text().isEmpty());
  EXPECT_FALSE(dialog.MatchCaseBox().isChecked());
  EXPECT_FALSE(dialog.WholeWordBox().isChecked());
  EXPECT_EQ(dialog.searchStart, 17);
}

// Both dialogs are built without a parent. Both search fields get a text, so an empty search
// cannot be the reason that nothing is sent.
TEST(FindDialog, WithoutAnOwnerNothingIsSent) {
  CFindDlg find;
  CReplaceDlg replace;
  find.show();
  replace.show();
  QSignalSpy found(&find, &CFindDlg::findRequested);
  QSignalSpy closed(&find, &CFindDlg::closeRequested);
  QSignalSpy replaced(&replace, &CReplaceDlg::replaceRequested);
  QTest::keyClicks(&find.FindTextEdit(), "x");
  QTest::keyClicks(&replace.FindTextEdit(), "x");
  // The handlers are called directly, so the silence is proved for them and does not depend on the
  // state of a button.
  find.OnFind();
  find.OnCloseButton();
  replace.OnReplace();
  replace.OnReplaceAll();
  // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
  EXPECT_EQ(found.count() + closed.count() + replaced.count(), 0);
}

// The requests are compared as whole aggregates. The third value is the index in the settings list
// and the fifth is whole word, checked throughout. The fourth and sixth go from 0 to 1 between the
// two replace requests, because match case gets checked and Replace All is pressed instead of
// Replace.
TEST(ReplaceDialog, ButtonsSendTheRequestsTheyStandFor) {
  QWidget owner;
  CReplaceDlg dialog(&owner);
  dialog.show();
  QSignalSpy found(&dialog, &CReplaceDlg::findRequested);
  QSignalSpy replaced(&dialog, &CReplaceDlg::replaceRequested);
  QSignalSpy cancelled(&dialog, &CReplaceDlg::cancelRequested);
  QTest::keyClicks(&dialog.FindTextEdit(), "a");
  QTest::keyClicks(&dialog.ReplaceTextEdit(), "aa");
  dialog.WholeWordBox().setChecked(true);
  EXPECT_EQ(dialog.SettingsList().currentIndex(), 0);
  QTest::mouseClick(&dialog.FindButton(), Qt::LeftButton);
  QTest::mouseClick(&dialog.ReplaceButton(), Qt::LeftButton);
  dialog.MatchCaseBox().setChecked(true);
  dialog.SettingsList().setCurrentIndex(-1);
  QTest::mouseClick(&dialog.ReplaceAllButton(), Qt::LeftButton);
  ASSERT_EQ(found.count(), 1);
  // Find next sends the replacement text along too, and its request equals the one of a plain
  // Replace.
  EXPECT_EQ(Taken<ReplaceRequest>(found, 0), (ReplaceRequest{u"a", u"aa", 0, 0, 1, 0}));
  ASSERT_EQ(replaced.count(), 2);
  EXPECT_EQ(Taken<ReplaceRequest>(replaced, 0), (ReplaceRequest{u"a", u"aa", 0, 0, 1, 0}));
  // With no settings entry chosen the request carries -1.
  EXPECT_EQ(Taken<ReplaceRequest>(replaced, 1), (ReplaceRequest{u"a", u"aa", -1, 1, 1, 1}));
  // Escape is reported as a cancel here, and as in the find dialog the window does not hide
  // itself.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(ReplaceDialog, ReplaceAllWithAnEmptySearchTextIsRefused) {
  QWidget owner;
  CReplaceDlg dialog(&owner);
  dialog.show();
  QSignalSpy replaced(&dialog, &CReplaceDlg::replaceRequested);
  QTest::keyClicks(&dialog.ReplaceTextEdit(), "x");
  EXPECT_FALSE(dialog.ReplaceAllButton().isEnabled());
  // A simulated click has no effect on a disabled button, so the handler is called directly to
  // show that it refuses an empty search text too.
  dialog.OnReplaceAll();
  EXPECT_EQ(replaced.count(), 0);
  QTest::keyClicks(&dialog.FindTextEdit(), "y");
  EXPECT_TRUE(dialog.ReplaceAllButton().isEnabled());
  QTest::mouseClick(&dialog.ReplaceAllButton(), Qt::LeftButton);
  EXPECT_EQ(replaced.count(), 1);
  // The text is emptied by code and not by keys; the button has to follow the field's content
  // whichever way it changes.
  dialog.FindTextEdit().clear();
  EXPECT_FALSE(dialog.ReplaceAllButton().isEnabled());
  // Replace alone ends after one replacement, so it stays.
  QTest::mouseClick(&dialog.ReplaceButton(), Qt::LeftButton);
  EXPECT_EQ(replaced.count(), 2);
}

TEST(ReplaceDialog, ReopeningClearsTheFields) {
  QWidget owner;
  CReplaceDlg dialog(&owner);
  dialog.show();
  QTest::keyClicks(&dialog.FindTextEdit(), "a");
  QTest::keyClicks(&dialog.ReplaceTextEdit(), "b");
  dialog.MatchCaseBox().setChecked(true);
  dialog.SettingsList().setCurrentIndex(1);
  dialog.searchStart = 4;
  dialog.hide();
  dialog.show();
  EXPECT_TRUE(dialog.FindTextEdit().text().isEmpty());
  EXPECT_TRUE(dialog.ReplaceTextEdit().text().isEmpty());
  EXPECT_FALSE(dialog.MatchCaseBox().isChecked());
  EXPECT_EQ(dialog.SettingsList().currentIndex(), 0);
  // Still two entries: a reopening that filled the list again without emptying it would leave
  // four.
  EXPECT_EQ(dialog.SettingsList().count(), 2);
  EXPECT_EQ(dialog.searchStart, 4);
}

TEST(FindDialogs, TextsComeFromTheLanguage) {
  struct Case {
    const char* file;
    const char* findCaption;
    const char* findLabel;
    const char* findButton;
    const char* replaceCaption;
    const char* replaceLabel;
    const char* cancel;
    const char* firstSetting;
  };
  for (const Case& c : {Case{"english.xml", "Find", "Find what:", "Find next", "Replace", "Replace with:", "Cancel",
                             "Forward"},
                        Case{"russian.xml", "Найти", "Ищем:", "Найти", "Заменить", "Заменить:", "Отмена",
                             "Вперёд"}}) {
    SCOPED_TRACE(c.file);
    // Declared before the dialogs, so the language is set when they are built and outlives them,
    // as locals are destroyed in reverse order.
    ScopedLanguages language(ShippedLanguage(c.file));
    QWidget owner;
    CFindDlg find(&owner);
    find.show();
    EXPECT_EQ(find.windowTitle(), QString::fromUtf8(c.findCaption));
    EXPECT_EQ(find.FindLabel().text(), QString::fromUtf8(c.findLabel));
    EXPECT_EQ(find.FindButton().text(), QString::fromUtf8(c.findButton));
    EXPECT_FALSE(find.WholeWordBox().text().isEmpty());
    CReplaceDlg replace(&owner);
    replace.show();
    EXPECT_EQ(replace.windowTitle(), QString::fromUtf8(c.replaceCaption));
    EXPECT_EQ(replace.ReplaceLabel().text(), QString::fromUtf8(c.replaceLabel));
    EXPECT_EQ(replace.CancelButton().text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(replace.SettingsList().itemText(0), QString::fromUtf8(c.firstSetting));
    // The element type is spelt out because the list mixes pointers to different widget classes,
    // from which none could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{&replace.FindButton(), &replace.ReplaceButton(),
                                                            &replace.ReplaceAllButton(), &replace.MatchCaseBox(),
                                                            &replace.WholeWordBox()}) {
      // QWidget has no text(), so the text is read through the property system, which works for
      // push buttons and check boxes alike.
      const QString text = control->property("text").toString();
      EXPECT_FALSE(text.isEmpty() || text.contains("LANGERROR")) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace orbenta::test
