/*
 * Checks how scripts are read from disk, edited in tabs and written back, first on the plain
 * conversion and write functions and then through the commands of a whole main window. The fixture
 * starts the program, answers its file dialogs and message boxes from queues, and gives each test
 * a temporary folder. A typical test queues an answer, triggers the command that uses it, then
 * compares the file's bytes, the tab's text and path, the window title or the recorded requests.
 * Answers are queued before the trigger; a file dialog with none queued counts as cancelled.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/script_file.h"
#include "app_test_support.h"
#include "editor/widget/ext_edit.h"
#include "support/failing_file_operations.h"
#include "support/file_size_limit.h"

namespace orbenta::app {
namespace {

using test::FileBytes;
using test::PathText;
using test::WriteFileBytes;

TEST(ScriptFileFormat, ReadingKeepsTheTextUpToTheFirstZeroByteWithCrLfLines) {
  struct Case {
    const char* name;
    // A std::string with its own length, so that a case can hold a zero byte in the middle.
    std::string bytes;
    std::u16string text;
    LineEnds lineEnds;
  };
  // One CR LF pair is enough for kCrLf, and so is a text without any LF; only a text whose LFs all
  // stand alone gives kLf. The zero-byte case passes its length because a plain literal would end
  // at the zero: 6 characters, CR LF, the zero and 6 more make 15.
  const Case cases[] = {
      {"CR LF lines", "a = 1;\r\nprint(a);\r\n", u"a = 1;\r\nprint(a);\r\n", LineEnds::kCrLf},
      {"LF lines", "a = 1;\nprint(a);\n", u"a = 1;\r\nprint(a);\r\n", LineEnds::kLf},
      {"mixed lines", "a;\r\nb;\nc;", u"a;\r\nb;\r\nc;", LineEnds::kCrLf},
      {"a lone CR stays", "a;\rb;", u"a;\rb;", LineEnds::kCrLf},
      {"a zero byte ends the text", std::string("a = 1;\r\n\0b = 2;", 15), u"a = 1;\r\n", LineEnds::kCrLf},
      {"a byte-order mark is an ordinary character", "\xEF\xBB\xBF" "a;", u"\xFEFF" "a;", LineEnds::kCrLf},
      {"empty", "", u"", LineEnds::kCrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptText text = ScriptTextOfBytes(c.bytes);
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(text.lineEnds, c.lineEnds);
  }
}

// Reading turns line ends into CR LF and writing turns them back by the remembered LineEnds, so
// the two undo each other as long as a file uses one kind. A file that mixes CR LF with single LFs
// is left out here: it is read as kCrLf, so its single LFs would come back as CR LF.
TEST(ScriptFileFormat, AFileThatWasNotChangedIsWrittenBackByteForByte) {
  for (const std::string bytes : {"a = 1;\r\nprint(a);\r\n", "a = 1;\nprint(a);", "\n\nx;\n", "x;\ry;\r\n", "\xC3\xA9t\xC3\xA9;"}) {
    const ScriptText text = ScriptTextOfBytes(bytes);
    EXPECT_EQ(ScriptFileBytes(text.text, text.lineEnds), bytes);
  }
  // No byte-order mark, no terminating zero: exactly the text's bytes.
  EXPECT_EQ(ScriptFileBytes(u"\u00e9\r\n", LineEnds::kCrLf), "\xC3\xA9\r\n");
}

TEST(ScriptFileFormat, AFailedAtomicWriteLeavesTheOldFileWhole) {
  test::TempDir folder;
  const std::filesystem::path kept = folder.path() / "kept.orbscr";
  WriteFileBytes(kept, "old");
  QString reason;
  ASSERT_TRUE(WriteFileAtomically(PathText(kept), "new text", &reason));
  EXPECT_EQ(FileBytes(kept), "new text");
  // A folder that is a file cannot hold the new one.
  EXPECT_FALSE(WriteFileAtomically(PathText(kept / "inside.orbscr"), "x", &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(FileBytes(kept), "new text");
  // Counts the entries of the folder after one write that worked and one that failed; the one
  // entry is kept.orbscr itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file left";
}

// Runs the program with its main window shown and no script open. The helpers go through the same
// actions and editor a user would, so the tests cover the commands and not only the functions
// behind them.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() {
    // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(app_.StartUp());
    window_ = &app_.CreateMainWindow(QString());
    window_->show();
    // The list of recent files lies in the data folder and not in folder_, so it does not go away
    // with the temporary folder. It is removed before and after each test, or the entries of one
    // test would be counted in the next.
    std::filesystem::remove(RecentsFile());
  }
  ~FileCommandsTest() override {
    // Nothing asks at the end of a test.
    for (int i = 0; i < window_->DocumentCount(); ++i) window_->OpenFiles().MarkSaved(i, window_->OpenFiles().File(i).path);
    // The tabs are marked as saved before this call, each under the path it already has, so that
    // leaving finds no changes to ask about. The list of recent files is removed after it, so that
    // nothing written on the way out stays behind.
    app_.ExitInstance();
    std::filesystem::remove(RecentsFile());
  }

  static std::filesystem::path RecentsFile() { return platform::DataFolder() / "recents.lst"; }
  CListOpenFilesDlg& Files() { return window_->OpenFiles(); }
  std::u16string TextOf(int index) { return Files().Editor(index)->GetText(); }
  // Opens a file through the Open command's dialog.
  void OpenThroughDialog(const std::filesystem::path& file) {
    // The trigger runs the whole command before it returns, so the answer has to be waiting by
    // then.
    dialogs_->QueueFile(PathText(file));
    window_->Action(kCmdOpen)->trigger();
  }
  // Shows the tab first, which also makes it the current one for the commands that follow. The
  // expected texts below have the typed text in front of what the editor held, also when the same
  // tab is typed into a second time.
  void Type(int index, const QString& text) {
    Files().ShowTab(index);
    test::TypeText(*Files().Editor(index), text);
  }

  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  test::TempDir folder_;
  COrbentaApp app_{App()};
  // Points to the window app_ made; the fixture does not delete it.
  COrbentaDlg* window_ = nullptr;
};

TEST_F(FileCommandsTest, NewScriptsAreNamedByTheTabsOpenBeforeThem) {
  window_->Action(kCmdNew)->trigger();
  test::ClickToolbarButton(*window_, kCmdNew);
  ASSERT_EQ(window_->DocumentCount(), 2);
  EXPECT_EQ(Files().FileName(0), QStringLiteral("file0.orbscr"));
  EXPECT_EQ(Files().FileName(1), QStringLiteral("file1.orbscr"));
  // A new script is not empty but holds one line end, which is why scripts typed into new tabs are
  // saved with a CR LF after the typed text.
  EXPECT_EQ(TextOf(1), u"\r\n");
  EXPECT_TRUE(Files().File(1).path.isEmpty()) << "no file before it is saved";
  EXPECT_FALSE(window_->IsModified(1));
  // Named by the count, even when a tab of that name is open.
  Files().ShowTab(0);
  // Closing file0 leaves one tab, file1. The next new script is numbered by that count of one, so
  // two tabs are then called file1.orbscr.
  window_->Action(kCmdClose)->trigger();
  window_->Action(kCmdNew)->trigger();
  EXPECT_EQ(Files().FileName(1), QStringLiteral("file1.orbscr"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("file1.orbscr - Orbenta 1.4"));
  EXPECT_TRUE(window_->Action(kCmdSave)->isEnabled());
}

TEST_F(FileCommandsTest, ANewScriptIsSavedOnlyWhereTheUserChooses) {
  window_->Action(kCmdNew)->trigger();
  Type(0, QStringLiteral("a = 1;\nprint(a);"));
  // Save of a script without a file asks where, starting in the documents folder.
  window_->Action(kCmdSave)->trigger();
  ASSERT_EQ(dialogs_->FileRequests().size(), 1u);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The request carries a whole path and not only a folder: the tab's name is added to it as the
  // suggested file name. The expected folder is worked out as the program should do it, since a
  // machine may have no documents folder.
  EXPECT_EQ(dialogs_->FileRequests()[0].folder, (QFileInfo(documents).isDir() ? documents : QDir::homePath()) +
                                                    QStringLiteral("/file0.orbscr"));
  EXPECT_EQ(dialogs_->FileRequests()[0].title, QStringLiteral("Save script as"));
  EXPECT_TRUE(window_->IsModified(0)) << "cancelled: nothing written";
  EXPECT_TRUE(Files().File(0).path.isEmpty());

  // Chosen without an extension; the save adds .orbscr, so the bytes are looked for in
  // first.orbscr.
  const std::filesystem::path chosen = folder_.path() / "first";
  dialogs_->QueueFile(PathText(chosen));
  window_->Action(kCmdSave)->trigger();
  const std::filesystem::path file = folder_.path() / "first.orbscr";
  // The typed line feed became CR LF, and the last CR LF is the line end the new script began
  // with.
  EXPECT_EQ(FileBytes(file), "a = 1;\r\nprint(a);\r\n");
  EXPECT_EQ(Files().File(0).path, PathText(file));
  EXPECT_EQ(Files().Tabs().TabButton(0).text(), QStringLiteral("first.orbscr"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("first.orbscr - Orbenta 1.4"));
  EXPECT_FALSE(window_->IsModified(0));

  // From now on Save writes to that file without asking.
  Type(0, QStringLiteral("b = 2;\n"));
  test::ClickToolbarButton(*window_, kCmdSave);
  // Still two requests, the cancelled one and the one that chose the file: the save from the
  // toolbar asked nothing.
  EXPECT_EQ(dialogs_->FileRequests().size(), 2u);
  EXPECT_EQ(FileBytes(file), "b = 2;\r\na = 1;\r\nprint(a);\r\n");
  // The file the script was first saved in is a recent one, kept on disk, and Save as adds the
  // next; a plain Save adds nothing.
  EXPECT_EQ(window_->RecentFiles().Entries(), QStringList{PathText(file)});
  const std::filesystem::path second = folder_.path() / "second.orbscr";
  dialogs_->QueueFile(PathText(second));
  window_->Action(kCmdSaveAs)->trigger();
  EXPECT_EQ(FileBytes(second), FileBytes(file));
  EXPECT_EQ(window_->RecentFiles().Entries(), (QStringList{PathText(file), PathText(second)}));
  // Looks into the file on disk, since the entries compared above could be right in memory alone.
  EXPECT_NE(FileBytes(RecentsFile()).find(second.string()), std::string::npos);
  window_->Action(kCmdClose)->trigger();
  QStringList items;
  // Read after the tab is closed, so the two items come from the list of recent files and do not
  // depend on a script being open.
  for (const QAction* item : window_->RecentFilesMenu().actions()) items.append(item->text());
  EXPECT_EQ(items.size(), 2) << items.join(QLatin1Char('|')).toStdString();
}

// The file dialogs start in the documents folder, or in the home folder where there is none;
// never in the working folder.
TEST_F(FileCommandsTest, TheFileDialogsStartInTheDocumentsOrTheHomeFolder) {
  // HOME and the working folder belong to the whole process. Both are put back before the first
  // ASSERT below, because a failed ASSERT leaves the test at once and later tests would run with
  // the changed values.
  const QByteArray home = qgetenv("HOME");
  const QString working = QDir::currentPath();
  qputenv("HOME", folder_.path().string().c_str());
  // Makes the working folder differ from the home folder; otherwise a dialog that started in the
  // working folder could pass unnoticed.
  QDir::setCurrent(QDir::tempPath());
  window_->Action(kCmdOpen)->trigger();
  window_->Action(kCmdNew)->trigger();
  window_->Action(kCmdSaveAs)->trigger();
  const QString documents = PathText(folder_.path() / "Documents");
  // Created only now: the Open and Save as before this line find no documents folder and fall back
  // to the home folder, the two after it find one. New asks for no file, which makes four requests
  // in all.
  QDir().mkpath(documents);
  window_->Action(kCmdOpen)->trigger();
  window_->Action(kCmdSaveAs)->trigger();
  qputenv("HOME", home);
  QDir::setCurrent(working);
  ASSERT_EQ(dialogs_->FileRequests().size(), 4u);
  EXPECT_EQ(dialogs_->FileRequests()[0].folder, PathText(folder_.path()));
  EXPECT_EQ(dialogs_->FileRequests()[1].folder, PathText(folder_.path() / "file0.orbscr"));
  EXPECT_EQ(dialogs_->FileRequests()[2].folder, documents);
  EXPECT_EQ(dialogs_->FileRequests()[3].folder, documents + QStringLiteral("/file0.orbscr"));
}

TEST_F(FileCommandsTest, FilesOpenWithTheirLineEndsAndAreSavedInThem) {
  const std::filesystem::path lf = folder_.path() / "lf.orbscr";
  const std::filesystem::path crlf = folder_.path() / "crlf.orbscr";
  const std::filesystem::path zero = folder_.path() / "zero.orbscr";
  WriteFileBytes(lf, "a = 1;\nprint(a);\n");
  WriteFileBytes(crlf, "a = 1;\r\nprint(a);");
  // The length is given so that the bytes after the zero reach the file: 6 characters, the zero
  // and the 7 of "garbage" make 14.
  WriteFileBytes(zero, std::string("a = 1;\0garbage", 14));
  OpenThroughDialog(lf);
  OpenThroughDialog(crlf);
  OpenThroughDialog(zero);
  ASSERT_EQ(window_->DocumentCount(), 3);
  EXPECT_EQ(dialogs_->FileRequests()[0].title, QStringLiteral("Open script"));
  EXPECT_EQ(TextOf(0), u"a = 1;\r\nprint(a);\r\n");
  // Two lines, not three: the line end after the last statement does not start another counted
  // line.
  EXPECT_EQ(Files().Editor(0)->Model().LineCount(), 2) << "LF ends lines as CR LF does";
  EXPECT_EQ(TextOf(1), u"a = 1;\r\nprint(a);");
  EXPECT_EQ(TextOf(2), u"a = 1;");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("zero.orbscr - Orbenta 1.4"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(window_->IsModified(i)) << i;

  Type(0, QStringLiteral("b = 2;\n"));
  Type(1, QStringLiteral("b = 2;\n"));
  // The third tab was not typed into and is written all the same, which is how zero.orbscr loses
  // its tail below.
  window_->Action(kCmdSaveAll)->trigger();
  EXPECT_EQ(FileBytes(lf), "b = 2;\na = 1;\nprint(a);\n");
  EXPECT_EQ(FileBytes(crlf), "b = 2;\r\na = 1;\r\nprint(a);");
  // The whole text of the editor is written: what followed the zero byte is gone.
  EXPECT_EQ(FileBytes(zero), "a = 1;");
  EXPECT_TRUE(dialogs_->FileRequests().size() == 3u) << "every tab had its file";
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

// Tries a path that does not exist, a folder and a cancelled dialog. Save stays disabled here
// because no script has been open yet; after the last of some open scripts is closed it stays
// enabled, as ClosingAScriptWithChangesAsks shows.
TEST_F(FileCommandsTest, APathThatNamesNoFileOpensNothingSilently) {
  OpenThroughDialog(folder_.path() / "missing.orbscr");
  OpenThroughDialog(folder_.path());
  window_->Action(kCmdOpen)->trigger();  // cancelled
  EXPECT_EQ(window_->DocumentCount(), 0);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  EXPECT_FALSE(window_->Action(kCmdSave)->isEnabled());
}

TEST_F(FileCommandsTest, ARelativePathIsKeptAsTheFullPath) {
  WriteFileBytes(folder_.path() / "here.orbscr", "x;");
  const QString working = QDir::currentPath();
  QDir::setCurrent(PathText(folder_.path()));
  const bool opened = window_->OpenScriptFile(QStringLiteral("here.orbscr"));
  // The working folder is put back before the checks, both so that a failed ASSERT cannot leave it
  // changed and so that the path is compared when it no longer depends on that folder.
  QDir::setCurrent(working);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Files().File(0).path, PathText(folder_.path() / "here.orbscr"));
  EXPECT_EQ(window_->RecentFiles().Entries(), QStringList{PathText(folder_.path() / "here.orbscr")});
}

TEST_F(FileCommandsTest, SaveAllWritesEveryTabAndAsksForTheNewOnes) {
  const std::filesystem::path one = folder_.path() / "one.orbscr";
  const std::filesystem::path two = folder_.path() / "two.orbscr";
  WriteFileBytes(one, "1;");
  WriteFileBytes(two, "2;");
  OpenThroughDialog(one);
  window_->Action(kCmdNew)->trigger();
  OpenThroughDialog(two);
  Type(1, QStringLiteral("3;"));
  // One answer for three tabs: the tabs at 0 and 2 have files and must not take it, so it goes to
  // the new script between them.
  dialogs_->QueueFile(PathText(folder_.path() / "three.orbscr"));
  window_->Action(kCmdSaveAll)->trigger();
  EXPECT_EQ(FileBytes(one), "1;");
  EXPECT_EQ(FileBytes(folder_.path() / "three.orbscr"), "3;\r\n");
  EXPECT_EQ(FileBytes(two), "2;");
  EXPECT_EQ(Files().FileName(1), QStringLiteral("three.orbscr"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(window_->IsModified(i)) << i;
}

TEST_F(FileCommandsTest, AFailedWriteKeepsTheTextAndSaysWhy) {
  window_->Action(kCmdNew)->trigger();
  Type(0, QStringLiteral("keep me;"));
  // An ordinary file used as if it were a folder, so that no file can be created below it,
  // whatever rights the test runs with.
  const std::filesystem::path blocker = folder_.path() / "not-a-folder";
  WriteFileBytes(blocker, "");
  dialogs_->QueueFile(PathText(blocker / "script.orbscr"));
  window_->Action(kCmdSaveAs)->trigger();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  const platform::MessageBoxRequest& box = dialogs_->Boxes()[0].request;
  EXPECT_NE(box.text.find((blocker / "script.orbscr").string()), std::string::npos) << box.text;
  EXPECT_EQ(box.caption, "File error");
  EXPECT_EQ(box.icon, platform::MessageIcon::Error);
  EXPECT_EQ(TextOf(0), u"keep me;\r\n");
  EXPECT_TRUE(window_->IsModified(0));
  // The chosen path must not be taken over when the write fails, or the next plain Save would go
  // there without asking.
  EXPECT_TRUE(Files().File(0).path.isEmpty());
  EXPECT_EQ(Files().FileName(0), QStringLiteral("file0.orbscr"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("file0.orbscr - Orbenta 1.4"));
}

// Ctrl+S of a small script on a full disk: the file keeps its old bytes, the editor its text and
// the tab its " *", and the box gives the system's reason. Once with every step of the write
// failing as a full disk fails it, once with a real limit on the size of files.
TEST_F(FileCommandsTest, ASaveOnAFullDiskKeepsTheFileTheTextAndTheMarkAndSaysWhy) {
  const std::filesystem::path file = folder_.path() / "small.orbscr";
  WriteFileBytes(file, "x;");
  OpenThroughDialog(file);
  Type(0, QStringLiteral("y = 1;"));
  const std::u16string text = TextOf(0);
  // Boxes expected so far. expectKept raises it by one on each call, so it has to be called
  // exactly once after each save that fails: five steps and one size limit make six boxes.
  size_t boxes = 0;
  auto expectKept = [&](const std::string& reason) {
    EXPECT_EQ(FileBytes(file), "x;");
    EXPECT_EQ(TextOf(0), text);
    EXPECT_TRUE(window_->IsModified(0));
    EXPECT_EQ(Files().Tabs().TabButton(0).text(), QStringLiteral("small.orbscr *"));
    // In a lambda, ASSERT leaves only the lambda. It still keeps back() from being called on an
    // empty list.
    ASSERT_EQ(dialogs_->Boxes().size(), ++boxes);
    const platform::MessageBoxRequest& box = dialogs_->Boxes().back().request;
    EXPECT_EQ(box.text,
              "The script cannot be saved to " + file.string() + ": " + reason + ". Its text stays in the editor.");
    EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no temporary file";
  };
  for (const platform::WriteStep step : {platform::WriteStep::kOpen, platform::WriteStep::kWrite,
                                         platform::WriteStep::kSync, platform::WriteStep::kClose,
                                         platform::WriteStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    // Lives for one turn of the loop, so each turn fails at its own step only and the last save of
    // the test meets no fault.
    test::FailingFileOperations full(step, ENOSPC);
    window_->Action(kCmdSave)->trigger();
    expectKept(std::strerror(ENOSPC));
  }
  {
    // Smaller than any buffer: the bytes would fail only when flushed.
    test::ScopedFileSizeLimit limit(4);
    // The script is "y = 1;x;", 8 bytes against a limit of 4. The limit ends with the block,
    // before the checks are made.
    window_->Action(kCmdSave)->trigger();
  }
  expectKept(std::strerror(EFBIG));

  // The same text is saved once nothing stands in the way, which shows that the failed saves left
  // the tab usable and its file known.
  window_->Action(kCmdSave)->trigger();
  EXPECT_EQ(FileBytes(file), "y = 1;x;");
  EXPECT_FALSE(window_->IsModified(0));
  EXPECT_EQ(Files().Tabs().TabButton(0).text(), QStringLiteral("small.orbscr"));
}

// The path the tab had is offered again as the starting point. Nothing is queued for the second
// dialog, so it is cancelled, and the deleted file must not come back.
TEST_F(FileCommandsTest, SavingAFileThatWasDeletedAsksWhereToSave) {
  const std::filesystem::path file = folder_.path() / "gone.orbscr";
  WriteFileBytes(file, "x;");
  OpenThroughDialog(file);
  std::filesystem::remove(file);
  window_->Action(kCmdSave)->trigger();
  EXPECT_EQ(dialogs_->FileRequests().size(), 2u);
  EXPECT_EQ(dialogs_->FileRequests()[1].folder, PathText(file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FileCommandsTest, AFileThatIsOpenAlreadyIsShownNotOpenedAgain) {
  const std::filesystem::path file = folder_.path() / "twice.orbscr";
  const std::filesystem::path other = folder_.path() / "other.orbscr";
  WriteFileBytes(file, "x;");
  WriteFileBytes(other, "y;");
  // The folder has to exist for the spelling through "sub/.." below to lead to the file.
  std::filesystem::create_directory(folder_.path() / "sub");
  std::filesystem::create_symlink(file, folder_.path() / "link.orbscr");
  OpenThroughDialog(file);
  // This change is not saved, so a tab that was read again from disk would show "x;" and be found
  // out.
  Type(0, QStringLiteral("changed "));
  OpenThroughDialog(other);
  ASSERT_EQ(Files().CurrentIndex(), 1);
  // The same file by its path, by another spelling of it and through a link: its tab is shown,
  // with the changes it has.
  for (const std::filesystem::path& again :
       {file, folder_.path() / "sub" / ".." / "twice.orbscr", folder_.path() / "link.orbscr"}) {
    SCOPED_TRACE(again.string());
    // Moves away from the tab first, or finding it current after the open would prove nothing.
    Files().ShowTab(1);
    OpenThroughDialog(again);
    ASSERT_EQ(window_->DocumentCount(), 2);
    EXPECT_EQ(Files().CurrentIndex(), 0);
    EXPECT_EQ(TextOf(0), u"changed x;");
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("twice.orbscr - Orbenta 1.4"));
  }
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

TEST_F(FileCommandsTest, SaveAsOntoAFileOpenInAnotherTabKeepsOneTabAndLosesNoChanges) {
  const std::filesystem::path taken = folder_.path() / "taken.orbscr";
  const std::filesystem::path mine = folder_.path() / "mine.orbscr";
  WriteFileBytes(taken, "old;");
  WriteFileBytes(mine, "new;");
  OpenThroughDialog(taken);
  OpenThroughDialog(mine);
  Type(0, QStringLiteral("edited "));
  // The other tab has changes that are not saved: nothing is written over them, and the box says
  // why.
  Files().ShowTab(1);
  dialogs_->QueueFile(PathText(taken));
  // The tab over mine.orbscr is current, and its target is open in the other tab with "edited "
  // not saved there.
  window_->Action(kCmdSaveAs)->trigger();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_NE(dialogs_->Boxes()[0].request.text.find("taken.orbscr"), std::string::npos);
  EXPECT_EQ(FileBytes(taken), "old;");
  ASSERT_EQ(window_->DocumentCount(), 2);
  EXPECT_EQ(TextOf(0), u"edited old;");
  EXPECT_EQ(Files().File(1).path, PathText(mine));
  // Once that tab is saved, the file is replaced and its old tab goes: one tab over the file,
  // the one saved as, current.
  window_->Action(kCmdNew)->trigger();
  Files().ShowTab(0);
  window_->Action(kCmdSave)->trigger();
  Files().ShowTab(1);
  dialogs_->QueueFile(PathText(taken));
  // The tab over taken.orbscr at index 0 has no changes now, so it goes, and the one saved as
  // moves from index 1 to 0.
  window_->Action(kCmdSaveAs)->trigger();
  // Still the one box from the refused attempt.
  EXPECT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(FileBytes(taken), "new;");
  ASSERT_EQ(window_->DocumentCount(), 2);
  EXPECT_EQ(Files().CurrentIndex(), 0);
  EXPECT_EQ(TextOf(0), u"new;");
  // Compared in canonical form, so that another spelling of the same path passes too.
  EXPECT_EQ(QFileInfo(Files().File(0).path).canonicalFilePath(), QFileInfo(PathText(taken)).canonicalFilePath());
  EXPECT_EQ(Files().FileName(1), QStringLiteral("file2.orbscr"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("taken.orbscr - Orbenta 1.4"));
  // Saved as its own file, a tab stays as it is.
  dialogs_->QueueFile(PathText(taken));
  window_->Action(kCmdSaveAs)->trigger();
  EXPECT_EQ(window_->DocumentCount(), 2);
  EXPECT_EQ(FileBytes(taken), "new;");
}

TEST_F(FileCommandsTest, TheTitleNamesTheShownScript) {
  const std::filesystem::path first = folder_.path() / "first.orbscr";
  const std::filesystem::path second = folder_.path() / "second.orbscr";
  WriteFileBytes(first, "1;");
  WriteFileBytes(second, "2;");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Orbenta 1.4"));
  OpenThroughDialog(first);
  OpenThroughDialog(second);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("second.orbscr - Orbenta 1.4"));
  Files().ShowTab(0);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("first.orbscr - Orbenta 1.4"));
  window_->Action(kCmdNew)->trigger();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("file2.orbscr - Orbenta 1.4"));
  // Saved under a name of its own, the new script's title follows.
  dialogs_->QueueFile(PathText(folder_.path() / "third.orbscr"));
  window_->Action(kCmdSaveAs)->trigger();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("third.orbscr - Orbenta 1.4"));
  // Closing a script shows the one before it; with none left the caption stands alone.
  window_->Action(kCmdClose)->trigger();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("second.orbscr - Orbenta 1.4"));
  window_->Action(kCmdCloseAll)->trigger();
  ASSERT_EQ(window_->DocumentCount(), 0);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Orbenta 1.4"));
}

TEST_F(FileCommandsTest, ClosingAScriptWithChangesAsks) {
  const std::filesystem::path file = folder_.path() / "asked.orbscr";
  WriteFileBytes(file, "x;");
  OpenThroughDialog(file);
  window_->Action(kCmdNew)->trigger();
  // Typing also shows tab 0, so the Close commands below act on asked.orbscr and not on the new
  // script.
  Type(0, QStringLiteral("y;"));

  // Cancel keeps it; the question names the script.
  dialogs_->QueueAnswer(platform::MessageAnswer::Cancel);
  window_->Action(kCmdClose)->trigger();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_NE(dialogs_->Boxes()[0].request.text.find("asked.orbscr"), std::string::npos);
  EXPECT_EQ(dialogs_->Boxes()[0].request.buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_EQ(window_->DocumentCount(), 2);

  // Yes saves it first, then closes it.
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  window_->Action(kCmdClose)->trigger();
  EXPECT_EQ(FileBytes(file), "y;x;");
  ASSERT_EQ(window_->DocumentCount(), 1);
  EXPECT_EQ(Files().FileName(0), QStringLiteral("file1.orbscr"));

  // An unchanged script closes without a question; the last close leaves Save enabled, doing nothing.
  window_->Action(kCmdClose)->trigger();
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_EQ(window_->DocumentCount(), 0);
  EXPECT_TRUE(window_->Action(kCmdSave)->isEnabled());
  // With no script left, these three must neither fail nor ask. The one request counted below is
  // from opening the file at the start.
  window_->Action(kCmdSave)->trigger();
  window_->Action(kCmdSaveAs)->trigger();
  window_->Action(kCmdClose)->trigger();
  EXPECT_EQ(dialogs_->FileRequests().size(), 1u);
}

// The tabs are file0, file1 and file2, and the last two are changed. One Cancel is queued for the
// first round and two No for the second, so three boxes show that no script was asked about after
// the Cancel.
TEST_F(FileCommandsTest, CloseAllAsksForEachChangedScriptAndStopsWhereTheUserKeepsOne) {
  for (int i = 0; i < 3; ++i) window_->Action(kCmdNew)->trigger();
  Type(1, QStringLiteral("keep;"));
  Type(2, QStringLiteral("drop;"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Cancel);
  window_->Action(kCmdCloseAll)->trigger();
  // The first closed without a question; the second was kept, and the third with it.
  ASSERT_EQ(window_->DocumentCount(), 2);
  EXPECT_EQ(Files().FileName(0), QStringLiteral("file1.orbscr"));
  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  window_->Action(kCmdCloseAll)->trigger();
  EXPECT_EQ(window_->DocumentCount(), 0);
  EXPECT_EQ(dialogs_->Boxes().size(), 3u);
}

}  // namespace
}  // namespace orbenta::app
