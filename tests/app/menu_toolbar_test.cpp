/*
 * Checks that menu items, toolbar buttons and shortcuts of the main window share one action per
 * command, and that the toolbar picture helpers give exact colours. The window tests first load a
 * language, either a generated numbered file or a shipped one, and then build a COrbentaDlg,
 * because the window takes its captions from the loaded language. Several of them walk the tables
 * MainMenuEntries, MainToolbarItems and MainAccelerators, so a new row is checked without a new
 * test. The ToolbarImages tests need no window and work on small images or on the picture strips
 * in the resources.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <fstream>
#include <map>
#include <string>

#include "app/main_menu.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "ui/toolbar_images.h"

namespace orbenta::app {
namespace {

using ui::kToolbarKeyColour;
using ui::LightenTowards;
using ui::MakeDisabledImage;
using ui::ReplaceButtonFace;

// A language file with its own text at every menu and toolbar position: menu text i is "Menu i",
// tool tip i is "Tip i". Text 0 of the menu holds only two captions, the second after an empty
// piece, so the other popups keep their template captions.
std::filesystem::path WriteNumberedLanguage(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "numbered.xml";
  std::ofstream out(file);
  // Menu text 0 is split at semicolons. The doubled backslash writes a backslash and a t into the
  // file, which must come back from the loader as a real tab.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language id=\"numbered\">\n"
      << "<window id=\"main\">\n0=Page one\n1=Page two\n</window>\n<menu id=\"main\">\n0=First;;Se\\tcond\n";
  // The bound has to reach the highest textIndex of MainMenuEntries, or the "Menu i" comparisons
  // fail.
  for (int i = 1; i <= 32; ++i) out << i << "=Menu " << i << "\n";
  out << "</menu>\n<toolbar id=\"main\">\n";
  for (int i = 0; i < kToolbarTipCount; ++i) out << i << "=Tip " << i << "\n";
  out << "</toolbar>\n</language>\n";
  // The stream is still open here; its destructor flushes and closes the file on return, so the
  // caller can load it at once.
  return file;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // A member, so it outlives the windows, which are locals of the test bodies.
  test::ScopedFakeDialogs dialogs_;
};

TEST_F(MainWindowTest, EveryMenuItemTakesItsTextFromTheLanguageFile) {
  // The order of these three matters: at the end the window is destroyed first, then the language
  // scope, then the folder with the file.
  test::TempDir folder;
  const test::ScopedLanguages languages(WriteNumberedLanguage(folder.path()));
  COrbentaDlg window(App());

  for (const MenuEntry& entry : MainMenuEntries()) {
    const QString expected = QStringLiteral("Menu %1").arg(entry.textIndex);
    if (entry.kind == MenuEntryKind::Command) {
      // An assertion, because the next line dereferences the action: a missing one ends the test
      // with its command number.
      ASSERT_NE(window.Action(entry.command), nullptr) << entry.command;
      EXPECT_EQ(window.Action(entry.command)->text(), expected) << entry.command;
    } else if (entry.kind == MenuEntryKind::RecentFiles) {
      EXPECT_EQ(window.RecentFilesMenu().title(), expected);
      // The recent-files menu sits at its place in the File popup.
      EXPECT_EQ(window.Popup(kPopupFile).actions().at(kRecentFilesPosition), window.RecentFilesMenu().menuAction());
    }
  }
  // In a fresh window the first row of the recent-files menu is a disabled item that shows menu
  // text 6.
  EXPECT_EQ(window.RecentFilesMenu().actions().at(0)->text(), QStringLiteral("Menu 6"));
  EXPECT_FALSE(window.RecentFilesMenu().actions().at(0)->isEnabled());

  // Fewer pieces than popups: the pieces go to the first popups, the rest keep their captions.
  EXPECT_EQ(window.Popup(kPopupFile).title(), QStringLiteral("First"));
  // The empty piece between the two semicolons uses up no popup: the second caption lands on Edit,
  // not on View.
  EXPECT_EQ(window.Popup(kPopupEdit).title(), QStringLiteral("Se\tcond"));
  EXPECT_EQ(window.Popup(kPopupView).title(), QString::fromUtf16(u"Вид"));
  EXPECT_EQ(window.Popup(kPopupService).title(), QString::fromUtf16(u"Сервис"));
  EXPECT_EQ(window.Popup(kPopupHelp).title(), QString::fromUtf16(u"Помощь"));
  EXPECT_EQ(window.PageButton(kScriptsPage).text(), QStringLiteral("Page one"));
  EXPECT_EQ(window.PageButton(kGraphPage).text(), QStringLiteral("Page two"));
}

TEST_F(MainWindowTest, TheShippedLanguagesNameEveryItem) {
  for (const char* file : {"english.xml", "russian.xml"}) {
    SCOPED_TRACE(file);
    const test::ScopedLanguages languages(test::ShippedLanguage(file));
    // Built anew in each round, after the language of that round is loaded.
    COrbentaDlg window(App());
    for (const MenuEntry& entry : MainMenuEntries()) {
      if (entry.kind != MenuEntryKind::Command) continue;
      const QString text = window.Action(entry.command)->text();
      // One true condition is enough to fail the item. The dash counts only as the whole text, so
      // a caption may contain one.
      EXPECT_FALSE(text.isEmpty() || text.contains(QStringLiteral("LANGERROR")) || text == QStringLiteral("-"))
          << entry.command;
    }
    // Separators pass as well, since their tip is empty.
    for (int item = 0; item < window.Toolbar().actions().size(); ++item) {
      EXPECT_FALSE(window.ToolbarTip(item).contains(QStringLiteral("LANGERROR")));
    }
    for (int popup = 0; popup < kPopupCount; ++popup) EXPECT_TRUE(window.Popup(popup).title().contains('&'));  // a key to open it
  }
}

TEST_F(MainWindowTest, TheFifteenToolTipsSkipTheSeparators) {
  test::TempDir folder;
  const test::ScopedLanguages languages(WriteNumberedLanguage(folder.path()));
  COrbentaDlg window(App());
  const QList<QAction*> items = window.Toolbar().actions();
  // 15 buttons and 5 separators.
  ASSERT_EQ(items.size(), 20);
  // Counts buttons only, while item counts separators too. With a separator at item 2, item 3
  // would carry tip 2.
  int tip = 0;
  for (int item = 0; item < items.size(); ++item) {
    if (items[item]->isSeparator()) {
      EXPECT_TRUE(window.ToolbarTip(item).isEmpty());
      continue;
    }
    EXPECT_EQ(window.ToolbarTip(item), QStringLiteral("Tip %1").arg(tip)) << item;
    // Compares pointers: the toolbar must hold the very action of the command, not a copy with the
    // same text.
    EXPECT_EQ(items[item], window.Action(ToolbarCommandId(tip))) << item;
    ++tip;
  }
  EXPECT_EQ(tip, kToolbarTipCount);
  EXPECT_EQ(ToolbarCommandId(0), kCmdNew);
  EXPECT_EQ(ToolbarCommandId(14), kCmdSettings);
  // A tip names the button; the action keeps its menu text, and a button without a menu item
  // (Delete) is named by its tip.
  EXPECT_EQ(window.Action(kCmdNew)->text(), QStringLiteral("Menu 1"));
  EXPECT_EQ(window.Action(kCmdDelete)->text(), QStringLiteral("Tip 8"));
  // A position past either end gives 0, the value that also stands for "no command" in
  // MainToolbarItems.
  EXPECT_EQ(ToolbarCommandId(15), 0);
  EXPECT_EQ(ToolbarCommandId(-1), 0);
}

TEST_F(MainWindowTest, ShortcutsReachTheirCommandsOnlyWhileTheMainWindowIsActive) {
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  COrbentaDlg window(App());
  std::map<int, int> runs;
  for (const Accelerator& accelerator : MainAccelerators()) {
    // The command number is copied into the handler, because the loop variable is gone by the time
    // a key is pressed.
    window.Actions().SetHandler(accelerator.command, [&runs, command = accelerator.command] { ++runs[command]; });
    // Some commands, such as Save, start disabled, and Qt does not fire the shortcut of a disabled
    // action.
    window.Actions().SetEnabled(accelerator.command, true);
  }
  window.show();
  QApplication::setActiveWindow(&window);
  // Window shortcuts fire only in the active window, so keys sent earlier could be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const Accelerator& accelerator : MainAccelerators()) {
    const QKeyCombination keys = accelerator.keys[0];
    QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
    // A command whose handler never ran has no entry yet; the index operator then creates one with
    // 0, and the comparison fails as it should.
    EXPECT_EQ(runs[accelerator.command], 1) << accelerator.keys.toString().toStdString();
  }
  // Inside a dialog Ctrl+V and F5 are the dialog's own keys.
  QDialog dialog(&window);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(&dialog, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&dialog, Qt::Key_F5);
  // Still the 1 from the loop above: the keys sent to the dialog added nothing.
  EXPECT_EQ(runs[kCmdPaste], 1);
  EXPECT_EQ(runs[kCmdRun], 1);
}

TEST_F(MainWindowTest, MenuItemToolbarButtonAndShortcutAreOneActionWithOneHandler) {
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  COrbentaDlg window(App());
  // Every command of the toolbar is the action its menu item and shortcut show.
  for (const ToolbarItem& item : MainToolbarItems()) {
    // Command 0 has no action to compare.
    if (item.command == 0) continue;
    QAction* action = window.Action(item.command);
    ASSERT_NE(action, nullptr) << item.command;
    EXPECT_TRUE(window.Toolbar().actions().contains(action)) << item.command;
    // The action carries its command number as data, which gives the way back from an action to
    // its command.
    EXPECT_EQ(action->data().toInt(), item.command);
  }
  for (const MenuEntry& entry : MainMenuEntries()) {
    if (entry.kind == MenuEntryKind::Command) {
      EXPECT_TRUE(window.Popup(entry.popup).actions().contains(window.Action(entry.command))) << entry.command;
    }
  }
  for (const Accelerator& accelerator : MainAccelerators()) {
    EXPECT_EQ(window.Action(accelerator.command)->shortcut(), accelerator.keys) << accelerator.command;
  }
  // The menu shows a picture only where it did before: Find has one on the toolbar alone.
  EXPECT_FALSE(window.Action(kCmdFind)->isIconVisibleInMenu());
  EXPECT_TRUE(window.Action(kCmdSave)->isIconVisibleInMenu());

  int runs = 0;
  window.Actions().SetHandler(kCmdSettings, [&runs] { ++runs; });
  window.Action(kCmdSettings)->trigger();
  test::ClickToolbarButton(window, kCmdSettings);
  // One run from the menu action and one from the button, both through the single handler set
  // above.
  EXPECT_EQ(runs, 2);
  // A command without a handler does nothing.
  window.Action(kCmdCalculator)->trigger();
  EXPECT_EQ(runs, 2);
  // Disabled once, it is disabled everywhere.
  window.Actions().SetEnabled(kCmdSettings, false);
  EXPECT_FALSE(window.Toolbar().widgetForAction(window.Action(kCmdSettings))->isEnabled());
  test::ClickToolbarButton(window, kCmdSettings);
  EXPECT_EQ(runs, 2);
}

TEST_F(MainWindowTest, StartStateOfTheRunAndSaveItems) {
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  COrbentaDlg window(App());
  EXPECT_TRUE(window.Action(kCmdRun)->isEnabled());
  EXPECT_TRUE(window.Action(kCmdRun)->isEnabled());
  EXPECT_FALSE(window.Action(kCmdPause)->isEnabled());
  EXPECT_FALSE(window.Action(kCmdStop)->isEnabled());
  // No script is open yet, so there is nothing to save or close.
  for (int command : {kCmdSave, kCmdSaveAs, kCmdSaveAll, kCmdClose, kCmdCloseAll}) {
    EXPECT_FALSE(window.Action(command)->isEnabled()) << command;
  }
  EXPECT_FALSE(window.Toolbar().widgetForAction(window.Action(kCmdSave))->isEnabled());
  // New opens a script, and the save action and its button become enabled together.
  window.Action(kCmdNew)->trigger();
  EXPECT_TRUE(window.Action(kCmdSave)->isEnabled());
  EXPECT_TRUE(window.Toolbar().widgetForAction(window.Action(kCmdSave))->isEnabled());
}

TEST_F(MainWindowTest, CommandStatesFollowTheRunStateAndAScriptRun) {
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  COrbentaDlg window(App());
  // The three flags are the expected enabled states of Run, Pause and Stop in that run state.
  struct Case {
    COrbentaDlg::RunState state;
    bool run, pause, stop;
  };
  using State = COrbentaDlg::RunState;
  // Run and Pause are opposites while a script is running or paused, and Stop is enabled in both.
  // Idle comes last, so the loop also checks the way back to the start state.
  for (const Case& c : {Case{State::kRunning, false, true, true}, Case{State::kPaused, true, false, true},
                        Case{State::kIdle, true, false, false}}) {
    window.SetRunState(c.state);
    EXPECT_EQ(window.Action(kCmdRun)->isEnabled(), c.run) << static_cast<int>(c.state);
    EXPECT_EQ(window.Action(kCmdPause)->isEnabled(), c.pause) << static_cast<int>(c.state);
    EXPECT_EQ(window.Action(kCmdStop)->isEnabled(), c.stop) << static_cast<int>(c.state);
  }
  // True comes first, so the second round proves that the commands are enabled again after the
  // run.
  for (const bool running : {true, false}) {
    window.SetScriptRunning(running);
    EXPECT_EQ(window.Action(kCmdCalculator)->isEnabled(), !running);
    EXPECT_EQ(window.Action(kCmdSettings)->isEnabled(), !running);
  }
  // Another state's change leaves the save items where they are.
  window.Action(kCmdNew)->trigger();
  window.SetRunState(State::kRunning);
  window.SetScriptRunning(true);
  EXPECT_TRUE(window.Action(kCmdSave)->isEnabled());
}

TEST_F(MainWindowTest, ReturnAndEscapeDoNotCloseTheMainWindow) {
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  COrbentaDlg window(App());
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // In a plain QDialog Escape rejects the dialog and Return can press a default button, either of
  // which may close it.
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&window, key);
  // Lets a close that the keys might have queued take effect before visibility is checked.
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
}

TEST(ToolbarImages, LightenTowardsFollowsItsFormula) {
  struct Case {
    QRgb shadow, pixel, expected;
  };
  // Third case: (100 + 150 + 200) / 3 = 150, and 150 / 255 * 127 + 128 = 202.7, cut to 202. Last
  // case: b = 90 / 255, so red is 95 * b + 160 = 193.5, green 175 * b + 80 = 141.8 and blue 245 *
  // b + 10 = 96.5, each cut down.
  const Case cases[] = {
      // b = floor((r + g + b) / 3) / 255; channel = floor(b * (255 - s) + s).
      {qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(255, 255, 255)},
      {qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(128, 128, 128)},      // black: the shadow itself
      {qRgb(128, 128, 128), qRgb(100, 150, 200), qRgb(202, 202, 202)},  // b = 150 / 255
      {qRgb(128, 128, 128), qRgb(1, 1, 2), qRgb(128, 128, 128)},      // 4 / 3 = 1: b = 1 / 255
      {qRgb(160, 80, 10), qRgb(90, 90, 90), qRgb(193, 141, 96)},
  };
  for (const Case& c : cases) {
    const QRgb result = LightenTowards(c.shadow, c.pixel);
    // Channels are compared one by one, which leaves alpha out of the check.
    EXPECT_EQ(qRed(result), qRed(c.expected)) << std::hex << c.pixel;
    EXPECT_EQ(qGreen(result), qGreen(c.expected)) << std::hex << c.pixel;
    EXPECT_EQ(qBlue(result), qBlue(c.expected)) << std::hex << c.pixel;
  }
}

TEST(ToolbarImages, TheKeyColourShowsAsTheFaceAndBlackAsTheShadowWhenDisabled) {
  // Three pixels: the key colour, black, and a grey one step of red away from the key.
  QImage strip(3, 1, QImage::Format_ARGB32);
  strip.setPixel(0, 0, qRgb(192, 192, 192));
  strip.setPixel(1, 0, qRgb(0, 0, 0));
  strip.setPixel(2, 0, qRgb(193, 192, 192));
  const QColor face(230, 230, 230);
  const QColor shadow(120, 110, 100);
  ReplaceButtonFace(strip, face);
  EXPECT_EQ(strip.pixel(0, 0), face.rgba());
  EXPECT_EQ(strip.pixel(2, 0), qRgb(193, 192, 192));  // only the exact key colour
  // The strip already has its background replaced, so the face colour tells which pixels to keep.
  // Lightened like the others, the background's red would become floor(230 / 255 * 135 + 120) =
  // 241 instead of 230.
  const QImage disabled = MakeDisabledImage(strip, face, shadow);
  EXPECT_EQ(disabled.pixel(0, 0), face.rgba());
  EXPECT_EQ(disabled.pixel(1, 0), shadow.rgba());
  EXPECT_EQ(disabled.pixel(2, 0), LightenTowards(shadow.rgb(), qRgb(193, 192, 192)));
}

TEST(ToolbarImages, TheStripsHoldAnImageForEveryButtonAndMenuImage) {
  const QImage toolbar(QStringLiteral(":/res/toolbar.png"));
  const QImage menu(QStringLiteral(":/res/menu_images.png"));
  // A resource that is not found gives a null image, and the pixel reads below need a real one.
  ASSERT_FALSE(toolbar.isNull());
  ASSERT_FALSE(menu.isNull());
  EXPECT_EQ(toolbar.height(), kToolbarImageSize);
  // The pictures are squares side by side: picture i starts at x = i * kToolbarImageSize.
  EXPECT_EQ(toolbar.width(), kToolbarImageSize * kToolbarTipCount);
  EXPECT_EQ(menu.width(), kToolbarImageSize * static_cast<int>(MenuImageCommands().size()));
  // Each picture has its key-colour background in the corner and something drawn on it.
  for (int i = 0; i < kToolbarTipCount; ++i) {
    // The mask drops the alpha byte, so only red, green and blue have to match the key.
    EXPECT_EQ(toolbar.pixel(i * kToolbarImageSize, 0) & 0xFFFFFF, kToolbarKeyColour & 0xFFFFFF) << i;
    int drawn = 0;
    for (int x = 0; x < kToolbarImageSize; ++x) {
      // Each comparison adds 1 for a pixel that differs from the key colour and 0 for background.
      for (int y = 0; y < kToolbarImageSize; ++y) drawn += (toolbar.pixel(i * kToolbarImageSize + x, y) & 0xFFFFFF) != (kToolbarKeyColour & 0xFFFFFF);
    }
    // More than 20 drawn pixels are required, so a few stray dots do not pass as a picture.
    EXPECT_GT(drawn, 20) << i;
  }
}

}  // namespace
}  // namespace orbenta::app
