/*
 * Tests the language dialog, the two settings it stores and the restart that a new language
 * brings, using a temporary program folder, a scoped registry and fake dialogs that record boxes
 * and give queued answers. The dialog tests build CLanguageDlg directly, choose a row with
 * Select(), call OnOK() and read the stored values back with UserValue(). The restart tests run a
 * COrbentaApp, trigger its languages command and look at the program and arguments it would start.
 * Answers are used in the order they were queued, so each has to be queued before the call that
 * asks for it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/language_dialog.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/scripts_page.h"
#include "app_test_support.h"
#include "runtime/registry_helper.h"
#include "settings/builtin_english.h"
#include "settings/language_item.h"
#include "ui/qt_message_boxes.h"

namespace orbenta::app {
namespace {

using test::UserValue;
using test::WriteUser;

// A program folder of the test's own whose Data/Languages holds the shipped languages and what a
// test adds; App() looks there while the object lives.
class LanguageFolder {
 public:
  // App() is pointed at the new folder last. If a copy threw before that, the destructor would not
  // run, and App() would still hold its old path.
  LanguageFolder() : previous_(App().programFolder) {
    std::filesystem::create_directories(Languages());
    for (const char* file : {"english.xml", "russian.xml"}) {
      std::filesystem::copy_file(test::ShippedLanguage(file), Languages() / file);
    }
    App().programFolder = folder_.path();
  }
  // The body runs before the members are destroyed, so App() stops naming the folder before
  // folder_ goes.
  ~LanguageFolder() { App().programFolder = previous_; }

  std::filesystem::path Languages() const { return folder_.path() / "Data" / "Languages"; }
  // The stream is a temporary that closes at the end of the statement, so the whole content is in
  // the file when Write() returns. An existing file of that name is replaced.
  void Write(const char* file, const char* content) const { std::ofstream(Languages() / file) << content; }

 private:
  test::TempDir folder_{"orbenta-program"};
  std::filesystem::path previous_;
};

// Each test starts with Russian as the current language and English as the default, stored before
// the dialog under test is made.
class LanguageDialogTest : public ::testing::Test {
 protected:
  LanguageDialogTest() {
    WriteUser("LanguageFile", "russian.xml");
    WriteUser("DefLanguageFile", "english.xml");
  }
  // The restart opens scripts, which the recent files list keeps.
  ~LanguageDialogTest() override { std::filesystem::remove(platform::DataFolder() / RecentFilesList::kFileName); }

  // Declared first, so it is in place before the constructor body writes its values, and destroyed
  // last, after the other members have put back what they changed.
  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  // The language holders' own boxes go the desktop's way too.
  platform::ScopedMessageBoxHandler boxes_{std::make_shared<ui::QtMessageBoxes>()};
  // The texts in use are English although the stored language is Russian. That is why the tests
  // expect captions such as "Languages" while the dialog selects russian.xml.
  test::ScopedLanguages languages_{test::ShippedLanguage("english.xml")};
  LanguageFolder folder_;
};

// A file's index in ListedFiles() is also its row in the list; a file that is not listed gives -1
// and fails the assertion. That failure returns from this helper alone, so the caller goes on.
void Select(CLanguageDlg& dialog, const QString& file) {
  const QStringList files = dialog.ListedFiles();
  const int row = static_cast<int>(files.indexOf(file));
  ASSERT_GE(row, 0);
  dialog.LanguageList().setCurrentRow(row);
}

TEST_F(LanguageDialogTest, ListsTheLanguagesSortedWithTheCurrentOneSelected) {
  CLanguageDlg dialog(App());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Languages"));
  ASSERT_EQ(dialog.LanguageList().count(), 2);
  EXPECT_EQ(dialog.LanguageList().item(0)->text(), QStringLiteral("English"));
  EXPECT_EQ(dialog.LanguageList().item(1)->text(), QStringLiteral("Russian"));
  // The selected row follows LanguageFile and the default choice follows DefLanguageFile, so here
  // they name different languages.
  EXPECT_EQ(dialog.SelectedFile(), QStringLiteral("russian.xml"));
  EXPECT_TRUE(dialog.Information().toPlainText().startsWith(QString::fromUtf16(u"Русский")));
  EXPECT_EQ(dialog.DefaultChoice().count(), 2);
  EXPECT_EQ(dialog.DefaultChoice().currentText(), QStringLiteral("English"));
  EXPECT_EQ(dialog.OkButton().text(), QStringLiteral("OK"));
  // The flag starts at 0 and turns 1 when OK leaves the current language as it was. After an
  // accepted change it is still 0, so result() is needed to tell that case from a dialog not yet
  // answered.
  EXPECT_EQ(dialog.noNewLanguage, 0);
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

TEST_F(LanguageDialogTest, OkWithoutAChangeStoresNothingAndAsksNothing) {
  WriteUser("LanguageFile", "russian.xml");
  // Reading the values back could not reveal a needless rewrite of the same values; the file's
  // write time can.
  const auto before = std::filesystem::last_write_time(test::ScopedRegistry::UserFile());
  CLanguageDlg dialog(App());
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.noNewLanguage, 1);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  EXPECT_EQ(std::filesystem::last_write_time(test::ScopedRegistry::UserFile()), before);
}

TEST_F(LanguageDialogTest, AChangeAsksAndIsStoredOnlyOnYes) {
  CLanguageDlg dialog(App());
  Select(dialog, QStringLiteral("english.xml"));
  EXPECT_TRUE(dialog.Information().toPlainText().startsWith(QStringLiteral("English")));

  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  dialog.OnOK();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(dialogs_->Boxes()[0].request.buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "Change of language");
  EXPECT_NE(dialog.result(), QDialog::Accepted);  // still open
  EXPECT_EQ(UserValue("LanguageFile"), "russian.xml");

  // The same dialog is used again: No left it open with English still selected, so a second OK
  // asks the question anew.
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.noNewLanguage, 0);
  EXPECT_EQ(UserValue("LanguageFile"), "english.xml");
  EXPECT_EQ(UserValue("DefLanguageFile"), "english.xml");
}

TEST_F(LanguageDialogTest, AChangeOfTheDefaultLanguageAloneIsStoredWithoutAQuestion) {
  CLanguageDlg dialog(App());
  // The choices are sorted like the list, so index 1 is Russian.
  dialog.DefaultChoice().setCurrentIndex(1);
  dialog.OnOK();
  EXPECT_TRUE(dialogs_->Boxes().empty());
  // Only a new current language clears the way for a restart: DefLanguageFile goes from
  // english.xml to russian.xml, yet the flag is 1 because LanguageFile did not change.
  EXPECT_EQ(dialog.noNewLanguage, 1);
  EXPECT_EQ(UserValue("DefLanguageFile"), "russian.xml");
  EXPECT_EQ(UserValue("LanguageFile"), "russian.xml");
}

TEST_F(LanguageDialogTest, ACorruptFileIsReportedAndSkippedAndTheCurrentLanguageStaysSelected) {
  // Found before the current language's file, and a file whose extension is in capitals.
  folder_.Write("broken.xml", "<?xml version=\"1.0\"?>\n<language id=\"x\"><window id=\"main\">\n");
  // This one is well formed, yet it is left out of the list without a box. Both boxes counted
  // below come from broken.xml, whose elements are never closed.
  folder_.Write("CAPITALS.XML", "<?xml version=\"1.0\"?>\n<language id=\"y\"><buttons>0=OK</buttons></language>\n");
  CLanguageDlg dialog(App());
  EXPECT_EQ(dialog.ListedFiles(), (QStringList{QStringLiteral("english.xml"), QStringLiteral("russian.xml")}));
  EXPECT_EQ(dialog.SelectedFile(), QStringLiteral("russian.xml"));
  // The holder's parse box, then the dialog's own with the path in place of "%1".
  ASSERT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "Error loading XML: loading error");
  const std::string& text = dialogs_->Boxes()[1].request.text;
  EXPECT_NE(text.find((folder_.Languages() / "broken.xml").string()), std::string::npos) << text;
  EXPECT_EQ(text.find("%1"), std::string::npos);
  EXPECT_EQ(dialogs_->Boxes()[1].request.caption, "Information");
  EXPECT_EQ(dialogs_->Boxes()[1].request.icon, platform::MessageIcon::Warning);
  dialog.OnOK();
  EXPECT_EQ(dialog.noNewLanguage, 1);
}

// A language that lacks texts is said once when it is chosen, as the start says it.
TEST_F(LanguageDialogTest, ChoosingALanguageFileThatLacksTextsSaysSoOnce) {
  std::ifstream shipped(test::ShippedLanguage("english.xml"), std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  // Whole lines are cut out, indentation and line break included, so the XML stays well formed and
  // lacks exactly two texts. The assertion stops the test if the shipped file no longer has them
  // in this form.
  for (const char* line : {"    20=In function\n", "    21=exist errors, Line:\n"}) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    text.erase(at, std::string(line).size());
  }
  folder_.Write("partial.xml", text.c_str());
  CLanguageDlg dialog(App());
  ASSERT_TRUE(dialog.ListedFiles().contains(QStringLiteral("partial.xml")));
  EXPECT_TRUE(dialogs_->Boxes().empty()) << "listing says nothing";
  Select(dialog, QStringLiteral("partial.xml"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialog.OnOK();
  EXPECT_EQ(dialog.noNewLanguage, 0);
  // Box 0 asks whether to change the language; box 1 is the note about the lacking texts. A find()
  // result of 0 means that the note begins with the given words.
  ASSERT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_EQ(dialogs_->Boxes()[1].request.text.find("The language file partial.xml lacks 2 of the program's texts"), 0u)
      << dialogs_->Boxes()[1].request.text;
  EXPECT_EQ(dialogs_->Boxes()[1].request.icon, platform::MessageIcon::Warning);
  // A complete one is chosen without a word more.
  CLanguageDlg again(App());
  Select(again, QStringLiteral("russian.xml"));
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  again.OnOK();
  // Two boxes from the first dialog and one question from this one make three; a note about
  // russian.xml would make four.
  EXPECT_EQ(dialogs_->Boxes().size(), 3u);
}

// A file that lacks a text of the main window is said once, on the window thread, when the window
// looks the text up; a complete file says nothing. (The start reads the program's own folder: the
// file is put in place of the current language after it.)
TEST_F(LanguageDialogTest, AFileThatLacksAWindowTextIsSaidOnceWhenTheWindowShowsIt) {
  std::ifstream shipped(test::ShippedLanguage("russian.xml"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  const size_t main = text.find("<window id=\"main\"");
  ASSERT_NE(main, std::string::npos);
  // The search starts at the main window's element, so a "3=" in an earlier element is not taken.
  const size_t line = text.find("3=", main);
  ASSERT_NE(line, std::string::npos);
  // The length runs through the line break: with "3=" at 100 and the break at 106, 106 + 1 - 100 =
  // 7 characters go. The indentation before them stays, which does the XML no harm.
  text.erase(line, text.find('\n', line) + 1 - line);
  folder_.Write("partial.xml", text.c_str());
  for (const char* file : {"russian.xml", "partial.xml"}) {
    SCOPED_TRACE(file);
    // The fixture's record of boxes goes on through both rounds, so only those from this index on
    // belong to the current file.
    const size_t boxesBefore = dialogs_->Boxes().size();
    COrbentaApp app(App());
    ASSERT_TRUE(app.StartUp());
    auto language = std::make_unique<CLanguageItem>();
    ASSERT_EQ(language->Load(folder_.Languages() / file), 1);
    App().language = std::move(language);
    // The note is given once and remembered outside the app object. It is reset after the language
    // is swapped and before the window is made, so that neither the start nor the previous round
    // can silence it.
    ResetLanguageLackNote();
    COrbentaDlg& window = app.CreateMainWindow(QString());
    window.show();
    QCoreApplication::processEvents();
    // A second pass handles what the first may have posted.
    QCoreApplication::processEvents();
    std::vector<std::string> said;
    std::string texts;
    for (size_t i = boxesBefore; i < dialogs_->Boxes().size(); ++i) {
      said.push_back(dialogs_->Boxes()[i].request.text);
      texts += said.back() + "\n";
    }
    if (std::string(file) == "russian.xml") {
      EXPECT_TRUE(said.empty()) << texts;
    } else {
      ASSERT_EQ(said.size(), 1u) << texts;
      EXPECT_EQ(said[0].find("The language file partial.xml lacks 1 of the program's texts"), 0u) << said[0];
      EXPECT_EQ(dialogs_->Boxes().back().request.icon, platform::MessageIcon::Warning);
    }
    app.ExitInstance();
  }
}

// The restart goes through the shutdown routine: its question about an unsaved script decides
// whether the program ends and starts again (Discard) or goes on (Cancel).
TEST_F(LanguageDialogTest, AChangedLanguageRestartsTheProgramThroughTheShutdownRoutine) {
  for (const platform::MessageAnswer unsaved : {platform::MessageAnswer::No, platform::MessageAnswer::Cancel}) {
    const bool restarts = unsaved == platform::MessageAnswer::No;
    SCOPED_TRACE(restarts ? "discard" : "cancel");
    // Made anew for each round so that boxes, answers and started programs are counted from zero.
    test::ScopedFakeDialogs dialogs;
    COrbentaApp app(App());
    ASSERT_TRUE(app.StartUp());
    COrbentaDlg& window = app.CreateMainWindow(QString());
    window.show();
    window.Action(kCmdNew)->trigger();
    // The typed text leaves the new script unsaved, which is what makes the shutdown routine ask
    // its question.
    test::TypeText(*window.OpenFiles().Editor(0), QStringLiteral("x = 1;"));

    dialogs->QueueModal([](QDialog& dialog) {
      auto& languages = static_cast<CLanguageDlg&>(dialog);
      Select(languages, QStringLiteral("english.xml"));
      languages.OnOK();
      return languages.result();
    });
    dialogs->QueueAnswer(platform::MessageAnswer::Yes);  // change the language
    // Taken by the second box, the shutdown routine's own, whose buttons are Yes, No and Cancel.
    dialogs->QueueAnswer(unsaved);
    window.Action(kCmdLanguages)->trigger();
    EXPECT_EQ(dialogs->ModalDialogs(), std::vector<QString>{QStringLiteral("orbenta::app::CLanguageDlg")});
    ASSERT_EQ(dialogs->Boxes().size(), 2u);
    EXPECT_EQ(dialogs->Boxes()[1].request.buttons, platform::MessageButtons::YesNoCancel);
    EXPECT_EQ(window.isVisible(), !restarts);
    EXPECT_EQ(app.restartRequested, restarts);
    EXPECT_EQ(app.shutdown.ThreadsStopped(), restarts);
    app.ExitInstance();
    if (restarts) {
      // The start is looked for after ExitInstance(). A cancelled shutdown leaves restartRequested
      // false, and then the same call starts nothing.
      ASSERT_EQ(dialogs->StartedPrograms().size(), 1u);
      EXPECT_EQ(dialogs->StartedPrograms()[0], QString::fromStdString(App().modulePath.string()));
    } else {
      EXPECT_TRUE(dialogs->StartedPrograms().empty());
    }
    // OK has stored english.xml. Unless Russian is put back, choosing English in the next round
    // would be no change and would ask nothing.
    WriteUser("LanguageFile", "russian.xml");
  }
}

// After the restart the saved scripts are open again in their order, the one shown before shown
// again; a script never saved has no file to open.
TEST_F(LanguageDialogTest, TheRestartOpensTheSavedScriptsAgainWithTheCurrentOneCurrent) {
  test::TempDir scripts("orbenta-restart-scripts");
  const std::filesystem::path first = scripts.path() / "first.orbscr";
  const std::filesystem::path second = scripts.path() / "second.orbscr";
  test::WriteFileBytes(first, "x = 1;\r\n");
  test::WriteFileBytes(second, "y = 2;\r\n");
  // Kept outside the block, whose end destroys the first app before the second one is made from
  // these arguments.
  QStringList arguments;
  {
    COrbentaApp app(App());
    ASSERT_TRUE(app.StartUp());
    COrbentaDlg& window = app.CreateMainWindow(QString());
    window.show();
    ASSERT_TRUE(window.OpenScriptFile(test::PathText(first)));
    window.Action(kCmdNew)->trigger();  // never saved, unchanged
    ASSERT_TRUE(window.OpenScriptFile(test::PathText(second)));
    // The tabs now stand as first, the new script, second. Going back to tab 0 makes the current
    // script differ from the one opened last, so the stored index is really put to use.
    window.OpenFiles().ShowTab(0);

    dialogs_->QueueModal([](QDialog& dialog) {
      auto& languages = static_cast<CLanguageDlg&>(dialog);
      Select(languages, QStringLiteral("english.xml"));
      languages.OnOK();
      return languages.result();
    });
    // One answer is enough: the new script is unchanged, so the shutdown routine has nothing to
    // ask about.
    dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
    window.Action(kCmdLanguages)->trigger();
    ASSERT_TRUE(app.restartRequested);
    app.ExitInstance();
    ASSERT_EQ(dialogs_->StartedArguments().size(), 1u);
    arguments = dialogs_->StartedArguments()[0];
  }
  // Three tabs give two paths, since the new script has no file. The index of the script shown
  // follows them as a switch.
  EXPECT_EQ(arguments, (QStringList{test::PathText(first), test::PathText(second), QStringLiteral("--current-script=0")}));

  // The new instance, from that command line.
  COrbentaApp restarted(App());
  ASSERT_TRUE(restarted.StartUp());
  COrbentaDlg& window = restarted.CreateMainWindow(StartScriptsFromArguments(arguments));
  ASSERT_EQ(window.OpenFiles().GetTabCount(), 2);
  EXPECT_EQ(window.OpenFiles().File(0).path, test::PathText(first));
  EXPECT_EQ(window.OpenFiles().File(1).path, test::PathText(second));
  EXPECT_EQ(window.OpenFiles().CurrentIndex(), 0);
  EXPECT_EQ(window.OpenFiles().CurrentEditor()->GetText(), u"x = 1;\r\n");
  restarted.ExitInstance();
  WriteUser("LanguageFile", "russian.xml");
}

// Reading accepts the switch between the names and does not count it as a file, so index 1 is "b";
// writing puts it last. With no scripts the index is -1 and no switch is written, so an empty
// command line stays empty both ways.
TEST(StartScripts, TheCommandLineNamesScriptsAndTheOneShown) {
  const StartScripts none = StartScriptsFromArguments({});
  EXPECT_TRUE(none.files.isEmpty());
  EXPECT_EQ(none.current, -1);
  const StartScripts some =
      StartScriptsFromArguments({QStringLiteral("a.orbscr"), QStringLiteral("--current-script=1"), QStringLiteral("b")});
  EXPECT_EQ(some.files, (QStringList{QStringLiteral("a.orbscr"), QStringLiteral("b")}));
  EXPECT_EQ(some.current, 1);
  EXPECT_EQ(StartScriptArguments(some), (QStringList{QStringLiteral("a.orbscr"), QStringLiteral("b"),
                                                     QStringLiteral("--current-script=1")}));
  EXPECT_EQ(StartScriptArguments(none), QStringList{});
}

}  // namespace
}  // namespace orbenta::app
