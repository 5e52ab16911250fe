// The main window's other commands: Font, Help and What's new with the documents they may open, and
// the restart of Languages during a run.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "app/language_dialog.h"
#include "app/local_documents.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app_test_support.h"
#include "editor/widget/ext_edit.h"
#include "script/interp/script_library.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "ui/event_wait.h"

namespace orbenta::app {
namespace {

class OtherCommandsTest : public test::ProgramTest {};

TEST_F(OtherCommandsTest, FontChangesTheCurrentScriptOnlyAndDoesNothingWithoutOne) {
  QFont chosen(QStringLiteral("DejaVu Sans Mono"), 15);
  dialogs_->QueueFont(chosen);
  // No script: no dialog, so the prepared answer is still there afterwards.
  window_->Action(kCmdFont)->trigger();
  window_->Action(kCmdNew)->trigger();
  editor::ExtEdit& first = *window_->OpenFiles().CurrentEditor();
  const QFont original = first.GetEditorFont();
  window_->Action(kCmdNew)->trigger();
  editor::ExtEdit& second = *window_->OpenFiles().CurrentEditor();
  window_->Action(kCmdFont)->trigger();
  EXPECT_EQ(second.GetEditorFont().pointSize(), 15);
  EXPECT_EQ(second.GetEditorFont().family(), chosen.family());
  EXPECT_EQ(first.GetEditorFont(), original);
  // Cancelled: nothing changes.
  window_->Action(kCmdFont)->trigger();
  EXPECT_EQ(second.GetEditorFont().pointSize(), 15);
}

TEST_F(OtherCommandsTest, HelpAndNewsOpenTheDocumentsOfTheLanguage) {
  window_->Action(kCmdHelp)->trigger();
  window_->Action(kCmdNews)->trigger();
  ASSERT_EQ(dialogs_->OpenedUrls().size(), 2u);
  const std::filesystem::path help = dialogs_->OpenedUrls()[0].toLocalFile().toStdString();
  const std::filesystem::path news = dialogs_->OpenedUrls()[1].toLocalFile().toStdString();
  EXPECT_EQ(help.filename(), "english.html");
  EXPECT_EQ(news.filename(), "news-english.html");
  EXPECT_TRUE(std::filesystem::is_regular_file(help));
  EXPECT_TRUE(std::filesystem::is_regular_file(news));
  EXPECT_TRUE(dialogs_->Boxes().empty());

  // A language whose help names nothing that may be opened: the bilingual box, nothing opened.
  const std::u16string saved = App().language->helpfile;
  App().language->helpfile = u"../../etc/passwd";
  window_->Action(kCmdHelp)->trigger();
  App().language->helpfile = saved;
  EXPECT_EQ(dialogs_->OpenedUrls().size(), 2u);
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "File of help not found, Файл справки не найден!");
  EXPECT_EQ(dialogs_->Boxes()[0].request.icon, platform::MessageIcon::Warning);
}

TEST_F(OtherCommandsTest, HelpAndNewsWithoutAProgramToShowThemSayWhereTheyAre) {
  dialogs_->SetUrlsOpen(false);
  window_->Action(kCmdHelp)->trigger();
  window_->Action(kCmdNews)->trigger();
  ASSERT_EQ(dialogs_->OpenedUrls().size(), 2u);
  ASSERT_EQ(dialogs_->Boxes().size(), 2u);
  const std::string help = dialogs_->OpenedUrls()[0].toLocalFile().toStdString();
  const std::string news = dialogs_->OpenedUrls()[1].toLocalFile().toStdString();
  EXPECT_EQ(dialogs_->Boxes()[0].request.text,
            "No program to show the help was found. The help is the file " + help + ": open it in a web browser.");
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "Help");
  EXPECT_EQ(dialogs_->Boxes()[1].request.text,
            "No program to show what's new was found. What's new is the file " + news + ": open it in a web browser.");
  EXPECT_EQ(dialogs_->Boxes()[1].request.caption, "What's new");
  for (const auto& box : dialogs_->Boxes()) {
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.request.icon, platform::MessageIcon::Information);
  }
}

TEST(LocalDocuments, OnlyDocumentsBelowTheProgramFolder) {
  test::TempDir root("orbenta-local-documents");
  const std::filesystem::path program = root.path() / "program";
  std::filesystem::create_directories(program / "Data" / "Help");
  for (const char* name : {"Data/Help/help.html", "Data/Help/HELP.HTM", "Data/Help/notes.txt", "Data/Help/run.sh",
                           "Data/Help/tool.desktop"}) {
    test::WriteFileBytes(program / name, "x");
  }
  test::WriteFileBytes(root.path() / "outside.html", "x");
  std::filesystem::create_symlink(root.path() / "outside.html", program / "Data" / "Help" / "link.html");
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case c : {Case{"Data/Help/help.html", true}, Case{"Data/Help/HELP.HTM", true},
                       Case{"Data/Help/notes.txt", true}, Case{"Data/Help/./help.html", true},
                       Case{"Data/Help/run.sh", false},          // a program, not a document
                       Case{"Data/Help/tool.desktop", false},    // a launcher
                       Case{"Data/Help/missing.html", false},    // no such file
                       Case{"../outside.html", false},           // out of the folder
                       Case{"Data/Help/link.html", false},       // a link that leads out of it
                       Case{"Data/Help", false},                 // a folder
                       Case{"", false}}) {
    const std::optional<std::filesystem::path> document = LocalDocument(program, c.name);
    EXPECT_EQ(document.has_value(), c.opens) << c.name;
  }
  EXPECT_FALSE(LocalDocument(program, program / "Data/Help/help.html").has_value()) << "an absolute name";
}

TEST_F(OtherCommandsTest, TheLanguageRestartDuringARunStopsItThroughTheShutdownRoutine) {
  window_->Action(kCmdNew)->trigger();
  window_->OpenFiles().SetEditorText(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n}\r\n", 0);
  window_->Action(kCmdRun)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return ScriptLibraryInstance()->running.load() == 1; }, orbenta::test::kPatienceMs));
  dialogs_->QueueModal([](QDialog& dialog) {
    // Another language chosen and confirmed.
    auto& languages = static_cast<CLanguageDlg&>(dialog);
    languages.noNewLanguage = 0;
    languages.accept();
    return static_cast<int>(QDialog::Accepted);
  });
  dialogs_->QueueAnswer(platform::MessageAnswer::No);  // the unsaved script is let go
  window_->Action(kCmdLanguages)->trigger();
  EXPECT_TRUE(app_.restartRequested);
  EXPECT_TRUE(app_.shutdown.ThreadsStopped());
  EXPECT_FALSE(app_.scriptThread.Running());
  EXPECT_EQ(ScriptLibraryInstance()->running.load(), 0);
  EXPECT_FALSE(window_->isVisible());
  app_.ExitInstance();
  EXPECT_EQ(dialogs_->StartedPrograms().size(), 1u);
}

// A save question asked on the way to the restart shows the script it saves; the script shown
// before is the current one after the restart.
TEST_F(OtherCommandsTest, TheLanguageRestartKeepsTheScriptThatWasCurrent) {
  test::TempDir folder("orbenta-restart-current");
  const std::filesystem::path shown = folder.path() / "shown.orbscr";
  test::WriteFileBytes(shown, "x = 1;\r\n");
  window_->Action(kCmdNew)->trigger();  // a new script with changes: Save as asks where
  window_->OpenFiles().SetEditorText(u"y = 2;\r\n", 0);
  ASSERT_TRUE(window_->OpenScriptFile(test::PathText(shown)));
  ASSERT_EQ(window_->OpenFiles().CurrentIndex(), 1);
  dialogs_->QueueModal([](QDialog& dialog) {
    auto& languages = static_cast<CLanguageDlg&>(dialog);
    languages.noNewLanguage = 0;
    languages.accept();
    return static_cast<int>(QDialog::Accepted);
  });
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialogs_->QueueFile(test::PathText(folder.path() / "saved.orbscr"));
  window_->Action(kCmdLanguages)->trigger();
  ASSERT_TRUE(app_.restartRequested);
  ASSERT_EQ(dialogs_->FileRequests().size(), 1u);
  EXPECT_EQ(app_.restartScripts.files,
            (QStringList{test::PathText(folder.path() / "saved.orbscr"), test::PathText(shown)}));
  EXPECT_EQ(app_.restartScripts.current, 1);
  app_.ExitInstance();
  ASSERT_EQ(dialogs_->StartedArguments().size(), 1u);
}

// While the GUI thread waits (for a run's or a calculation's end) it serves events: a command or a
// close that came in then would run inside the wait; they are refused, and work again afterwards.
TEST_F(OtherCommandsTest, InsideAWaitCommandsAndClosingAreRefused) {
  QSignalSpy closing(window_, &COrbentaDlg::closing);
  bool tried = false;
  QTimer::singleShot(0, [&] {
    window_->Action(kCmdNew)->trigger();
    window_->Action(kCmdExit)->trigger();
    window_->close();
    tried = true;
    ui::WakeGuiWaits();
  });
  ASSERT_TRUE(ui::ServeEventsUntil([&] { return tried; }, std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(window_->DocumentCount(), 0);
  EXPECT_EQ(closing.count(), 0);
  window_->Action(kCmdNew)->trigger();
  EXPECT_EQ(window_->DocumentCount(), 1);
}

}  // namespace
}  // namespace orbenta::app
