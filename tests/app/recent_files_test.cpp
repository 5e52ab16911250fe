/*
 * Checks the list of recently opened scripts at three levels: the bytes of its file, the list with
 * a file and a menu, and the submenu of the main window across two runs. A path that is added goes
 * into the entries, the menu and the file in one call, and a later list gets it back with Load()
 * and FillMenu(). Entries run from oldest to newest, and a menu item's command number follows from
 * its position. Failures to read or write go to callbacks, and the main window shows a failed save
 * in a message box. The list tests work in temporary folders, but the window tests use the file in
 * the program's data folder and so remove it before and after.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/recent_files.h"
#include "app_test_support.h"
#include "support/file_size_limit.h"

namespace orbenta::app {
namespace {

using test::FileBytes;
using test::PathText;
using test::WriteFileBytes;

// The submenu as the main window makes it: one disabled placeholder with the first command number.
class RecentMenu {
 public:
  // The first entry takes the place of this item instead of being added after it, so a menu with n
  // entries has n items.
  RecentMenu() {
    QAction* placeholder = menu.addAction(QStringLiteral("(empty)"));
    placeholder->setEnabled(false);
    placeholder->setData(kCmdRecentFirst);
  }
  // The texts come back as Qt stores them, with a literal ampersand still doubled.
  QStringList Texts() const {
    QStringList texts;
    for (const QAction* item : menu.actions()) texts.append(item->text());
    return texts;
  }
  // The number travels in the action's data; an item without data would show up here as 0.
  std::vector<int> Commands() const {
    std::vector<int> commands;
    for (const QAction* item : menu.actions()) commands.push_back(item->data().toInt());
    return commands;
  }
  QMenu menu;
};

TEST(RecentFilesList, AnyRunOfLineBreaksSeparatesTwoEntries) {
  struct Case {
    const char* name;
    std::string bytes;
    QStringList entries;
  };
  // A run of breaks, however mixed, ends one entry: "a\rb\nc\n\r\n" holds three runs and gives
  // three entries. The two ends differ: a run at the start closes an empty entry, while a run at
  // the end opens no new one.
  const Case cases[] = {
      {"CR LF CR LF between", "a\r\n\r\nb", {QStringLiteral("a"), QStringLiteral("b")}},
      {"a CR LF at the end adds nothing", "a\r\nb\r\n", {QStringLiteral("a"), QStringLiteral("b")}},
      {"a CR LF at the start gives an empty first entry", "\r\na", {QString(), QStringLiteral("a")}},
      {"lone CR and LF", "a\rb\nc\n\r\n", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {"duplicates stay", "a\r\na", {QStringLiteral("a"), QStringLiteral("a")}},
      {"a long path is kept whole", std::string(400, 'p'), {QString(400, QLatin1Char('p'))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RecentFilesList::ParseEntries(c.bytes), c.entries);
  }
}

TEST(RecentFilesList, EntriesAreSavedWithCrLfBetweenThemAndNoneAfter) {
  EXPECT_EQ(RecentFilesList::EntriesBytes({QStringLiteral("a"), QStringLiteral("b")}), "a\r\nb");
  test::TempDir folder;
  RecentFilesList list;
  list.SetPath(PathText(folder.path() / "recents.lst"));
  RecentMenu menu;
  // Add() also writes the file, which is why the bytes can be compared below without a call of
  // Save().
  list.Add(QStringLiteral("a"), menu.menu);
  list.Add(QStringLiteral("b"), menu.menu);
  EXPECT_EQ(FileBytes(folder.path() / "recents.lst"), "a\r\nb");
  EXPECT_EQ(list.ShownCount(), 2);

  // A second list on the same path stands for the next run of the program: what it knows can come
  // from the file alone.
  RecentFilesList again;
  again.SetPath(list.Path());
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.Entries(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(RecentFilesList, AMissingOrEmptyFileLeavesTheListAndTheEmptyItem) {
  test::TempDir folder;
  RecentFilesList list;
  list.SetPath(PathText(folder.path() / "recents.lst"));
  EXPECT_FALSE(list.Load());
  std::ofstream(folder.path() / "recents.lst").close();
  // A file of no bytes counts as no list, the same as a missing one, and not as a list with one
  // empty entry.
  EXPECT_FALSE(list.Load());
  RecentMenu menu;
  list.FillMenu(menu.menu);
  EXPECT_EQ(menu.Texts(), QStringList{QStringLiteral("(empty)")});
  EXPECT_FALSE(menu.menu.actions()[0]->isEnabled());
  // Saving no entries writes nothing.
  EXPECT_TRUE(list.Save());
  // The empty file was created above, so size 0 shows that Save() left it alone; had it been
  // deleted, file_size() would throw.
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "recents.lst"), 0u);
}

TEST(RecentFilesList, AddingShowsEachNewPathOnceAndCaseCounts) {
  test::TempDir folder;
  RecentFilesList list;
  list.SetPath(PathText(folder.path() / "recents.lst"));
  RecentMenu menu;
  // The result tells whether the path was new: true here, false when the same path comes again
  // below.
  EXPECT_TRUE(list.Add(QStringLiteral("/s/A.orbscr"), menu.menu));
  // The first entry takes the place of the empty item, with its command number.
  EXPECT_EQ(menu.Texts(), QStringList{QStringLiteral("/s/A.orbscr")});
  EXPECT_TRUE(menu.menu.actions()[0]->isEnabled());
  EXPECT_FALSE(list.Add(QStringLiteral("/s/A.orbscr"), menu.menu));
  EXPECT_TRUE(list.Add(QStringLiteral("/s/a.orbscr"), menu.menu));
  // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so the item has
  // to show it doubled.
  EXPECT_TRUE(list.Add(QStringLiteral("/s/R&D.orbscr"), menu.menu));
  // Positions count from 0 in the order of adding, and the comparison is exact: "/s/a.orbscr" is
  // found at 1, behind "/s/A.orbscr" at 0.
  EXPECT_EQ(list.Find(QStringLiteral("/s/a.orbscr")), 1);
  EXPECT_EQ(list.Find(QStringLiteral("/s/b.orbscr")), -1);
  EXPECT_EQ(menu.Texts(), (QStringList{QStringLiteral("/s/A.orbscr"), QStringLiteral("/s/a.orbscr"),
                                       QStringLiteral("/s/R&&D.orbscr")}));
  // The numbers run on without gaps, so the entry's index is the command number less
  // kCmdRecentFirst.
  EXPECT_EQ(menu.Commands(), (std::vector<int>{kCmdRecentFirst, kCmdRecentFirst + 1, kCmdRecentFirst + 2}));

  // A list loaded from its file shows the same items.
  RecentFilesList loaded;
  loaded.SetPath(list.Path());
  ASSERT_TRUE(loaded.Load());
  RecentMenu shown;
  loaded.FillMenu(shown.menu);
  EXPECT_EQ(shown.Texts(), menu.Texts());
  EXPECT_EQ(shown.Commands(), menu.Commands());
}

TEST(RecentFilesList, AFullListGivesUpItsOldestEntry) {
  test::TempDir folder;
  RecentFilesList list;
  list.SetPath(PathText(folder.path() / "recents.lst"));
  QStringList full;
  for (int i = 0; i < RecentFilesList::kMaxEntries; ++i) full.append(QStringLiteral("/s/%1").arg(i));
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before Load() reads them. Binary mode keeps the CR LF pairs as they are.
  std::ofstream(folder.path() / "recents.lst", std::ios::binary) << RecentFilesList::EntriesBytes(full);
  ASSERT_TRUE(list.Load());
  RecentMenu menu;
  list.FillMenu(menu.menu);
  // With a maximum of 10, for example, the file holds /s/0 to /s/9; adding /s/10 drops /s/0 and
  // leaves /s/1 to /s/10.
  list.Add(QStringLiteral("/s/%1").arg(RecentFilesList::kMaxEntries), menu.menu);
  ASSERT_EQ(list.Entries().size(), RecentFilesList::kMaxEntries);
  EXPECT_EQ(list.Entries().front(), QStringLiteral("/s/1"));
  EXPECT_EQ(list.Entries().back(), QStringLiteral("/s/%1").arg(RecentFilesList::kMaxEntries));
  EXPECT_EQ(menu.menu.actions().size(), RecentFilesList::kMaxEntries);
  // The items keep to the command range although the oldest path has gone: the new entry gets the
  // last number, not one beyond it.
  EXPECT_EQ(menu.Commands().back(), kCmdRecentLast);
}

TEST(RecentFilesList, ALongerFileGivesOnlyItsNewestEntriesAndAFileBeyondTheBoundIsNotRead) {
  test::TempDir folder;
  const std::filesystem::path file = folder.path() / "recents.lst";
  RecentFilesList list;
  list.SetPath(PathText(file));
  QStringList told;
  // A report adds two strings, path and reason, so a size of 2 below means exactly one report.
  list.SetLoadFailure([&told](const QString& path, const QString& reason) { told << path << reason; });

  QStringList many;
  for (int i = 0; i < 3 * RecentFilesList::kMaxEntries; ++i) many.append(QStringLiteral("/s/%1").arg(i));
  WriteFileBytes(file, RecentFilesList::EntriesBytes(many));
  ASSERT_TRUE(list.Load());
  // Of 3n entries the last n are kept, those from index 2n on. Cutting the list down is no
  // failure, so nothing is told.
  EXPECT_EQ(list.Entries(), many.mid(many.size() - RecentFilesList::kMaxEntries));
  RecentMenu menu;
  list.FillMenu(menu.menu);
  EXPECT_EQ(menu.menu.actions().size(), RecentFilesList::kMaxEntries);
  EXPECT_TRUE(told.isEmpty());

  // One byte more than the longest list the program writes: refused before it is read, and told.
  WriteFileBytes(file, std::string(RecentFilesList::kFileLimit + 1, 'p'));
  EXPECT_FALSE(list.Load());
  // A refused load leaves the entries of the last good one in place instead of clearing them.
  EXPECT_EQ(list.Entries(), many.mid(many.size() - RecentFilesList::kMaxEntries));
  ASSERT_EQ(told.size(), 2);
  EXPECT_EQ(told[0], PathText(file));
  EXPECT_TRUE(told[1].contains(QString::number(RecentFilesList::kFileLimit))) << told[1].toStdString();

  // A folder in its place is told too.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  // Without this the two strings of the earlier report would still be there and hide a missing
  // one.
  told.clear();
  EXPECT_FALSE(list.Load());
  EXPECT_EQ(told.size(), 2);
}

TEST(RecentFilesList, AFailedSaveIsToldOnceAndTheEntryStays) {
  test::TempDir folder;
  std::ofstream(folder.path() / "file").close();
  RecentFilesList list;
  // The parent of this path is an ordinary file, so the list cannot be created there whatever
  // rights the test runs with; a write-protected folder would not stop root.
  list.SetPath(PathText(folder.path() / "file" / "recents.lst"));
  int told = 0;
  list.SetSaveFailure([&told](const QString&, const QString& reason) {
    EXPECT_FALSE(reason.isEmpty());
    ++told;
  });
  RecentMenu menu;
  // True although the save fails: the result speaks of the entry being new, not of the file being
  // written.
  EXPECT_TRUE(list.Add(QStringLiteral("/s/x"), menu.menu));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(menu.Texts(), QStringList{QStringLiteral("/s/x")});
}

// The list in the main window: opened files are added and their items open them again.
class RecentFilesMenuTest : public ::testing::Test {
 protected:
  // The list must be gone before a test starts the program, which loads it from the data folder.
  // Removing a file that does not exist is no error.
  RecentFilesMenuTest() { std::filesystem::remove(RecentsFile()); }
  ~RecentFilesMenuTest() override { std::filesystem::remove(RecentsFile()); }
  static std::filesystem::path RecentsFile() { return platform::DataFolder() / "recents.lst"; }

  // These members are built before the test body and destroyed after it, so they outlast the
  // COrbentaApp that a test creates as a local.
  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  test::TempDir folder_;
};

TEST_F(RecentFilesMenuTest, OpenedFilesAreRememberedAcrossRunsAndOpenFromTheSubmenu) {
  const std::filesystem::path first = folder_.path() / "first.orbscr";
  const std::filesystem::path second = folder_.path() / "second.orbscr";
  std::ofstream(first) << "1;";
  std::ofstream(second) << "2;";
  {
    COrbentaApp app(App());
    ASSERT_TRUE(app.StartUp());
    // A file named at the start is opened like any other and so enters the list without a dialog.
    COrbentaDlg& window = app.CreateMainWindow(PathText(first));
    // The placeholder was "empty"; the first file took it over.
    ASSERT_EQ(window.RecentFilesMenu().actions().size(), 1);
    EXPECT_EQ(window.RecentFilesMenu().actions()[0]->text(), PathText(first));
    EXPECT_TRUE(window.RecentFilesMenu().actions()[0]->isEnabled());
    dialogs_->QueueFile(PathText(second));
    window.Action(kCmdOpen)->trigger();
    // Opening the first file again neither adds it twice nor moves it to the end: the order stays
    // first, second.
    dialogs_->QueueFile(PathText(first));
    window.Action(kCmdOpen)->trigger();
    EXPECT_EQ(window.RecentFiles().Entries(), (QStringList{PathText(first), PathText(second)}));
    // The first run has to end, and its objects go out of scope, before the second COrbentaApp is
    // made below.
    app.ExitInstance();
  }
  EXPECT_EQ(FileBytes(RecentsFile()), first.string() + "\r\n" + second.string());

  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  // Started without a file, the window has no document, so the one counted below can only come
  // from the submenu.
  COrbentaDlg& window = app.CreateMainWindow(QString());
  ASSERT_EQ(window.RecentFilesMenu().actions().size(), 2);
  EXPECT_EQ(window.RecentFilesMenu().actions()[1]->text(), PathText(second));
  window.RecentFilesMenu().actions()[1]->trigger();
  ASSERT_EQ(window.DocumentCount(), 1);
  EXPECT_EQ(window.OpenFiles().File(0).path, PathText(second));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("second.orbscr - Orbenta 1.4"));
  // A remembered file that is gone opens nothing and says nothing.
  std::filesystem::remove(first);
  window.RecentFilesMenu().actions().at(0)->trigger();
  EXPECT_EQ(window.DocumentCount(), 1);
  // The list holds two entries, so index 5 lies beyond its end; that has to be ignored without a
  // message box.
  window.OpenRecentFile(5);
  EXPECT_EQ(window.DocumentCount(), 1);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  app.ExitInstance();
}

// Opening a script on a full disk: the list on disk keeps its entries (it used to be emptied) and
// the box gives the system's reason.
TEST_F(RecentFilesMenuTest, OpeningAScriptOnAFullDiskKeepsTheListOnDisk) {
  const std::filesystem::path first = folder_.path() / "first.orbscr";
  const std::filesystem::path second = folder_.path() / "second.orbscr";
  std::ofstream(first) << "1;";
  std::ofstream(second) << "2;";
  // The list on disk starts with one path, so there is something to lose when the save fails.
  WriteFileBytes(RecentsFile(), first.string());
  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  COrbentaDlg& window = app.CreateMainWindow(QString());
  {
    // The limit stands in for a full disk: the list with two whole paths is longer than a file may
    // now grow. It ends with this block, so it does not affect what the program writes on exit.
    test::ScopedFileSizeLimit full(4);
    dialogs_->QueueFile(PathText(second));
    window.Action(kCmdOpen)->trigger();
  }
  // The script still opens; the failed save costs just the update of the list.
  EXPECT_EQ(window.DocumentCount(), 1);
  EXPECT_EQ(FileBytes(RecentsFile()), first.string());
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  // Growing past a file size limit fails with EFBIG, so that reason is expected here and not the
  // one for a disk without space.
  EXPECT_EQ(dialogs_->Boxes()[0].request.text, "The list of recent files cannot be saved to " +
                                                   RecentsFile().string() + ": " + std::strerror(EFBIG) + ".");
  app.ExitInstance();
}

// The fixture has removed the list file, so no entries are loaded and the one item left is the
// placeholder, which stays disabled and cannot be triggered.
TEST_F(RecentFilesMenuTest, WithoutAListTheSubmenuShowsItsEmptyItemInTheLanguage) {
  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  COrbentaDlg& window = app.CreateMainWindow(QString());
  ASSERT_EQ(window.RecentFilesMenu().actions().size(), 1);
  EXPECT_EQ(window.RecentFilesMenu().actions()[0]->text(), QStringLiteral("(empty)"));
  EXPECT_FALSE(window.RecentFilesMenu().actions()[0]->isEnabled());
  app.ExitInstance();
}

}  // namespace
}  // namespace orbenta::app
