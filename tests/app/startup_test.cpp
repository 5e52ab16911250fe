/*
 * Starts the application inside the test process and checks what start-up leaves behind: user
 * values, message boxes, the main window and its two pages. A test prepares the registry values or
 * files it needs first and then calls StartUp, which reads them. CreateMainWindow follows a
 * successful StartUp, and ExitInstance ends the started application before its object goes.
 * InitInstance is used for the start that must fail. Message boxes are collected by the fake
 * dialogs, where the checks read them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QStackedWidget>

#include <fstream>
#include <optional>
#include <string>

#include "app/about_dialog.h"
#include "app/graph_page.h"
#include "app/dialog_pages.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/scripts_page.h"
#include "app_test_support.h"
#include "graph/graph_window.h"
#include "platform/folders.h"
#include "settings/app_context.h"
#include "runtime/registry_helper.h"
#include "script/builtins/graph_list.h"

namespace orbenta::app {
namespace {

using test::UserValue;
using test::WriteUser;

// Wraps values in nested registry keys. Only the name WOW6432Node changes the result, by putting
// Orbenta one level deeper, inside a key of that name; any other name gives Orbenta directly under
// SOFTWARE.
std::string MachineKey(const char* key, const std::string& values) {
  std::string xml = "<key name=\"SOFTWARE\">";
  if (std::string(key) == "WOW6432Node") {
    xml += "<key name=\"WOW6432Node\"><key name=\"Orbenta\">" + values + "</key></key>";
  } else {
    xml += "<key name=\"Orbenta\">" + values + "</key>";
  }
  return xml + "</key>";
}

// Name and text go in unescaped, so they must not hold characters that XML reserves, such as an
// ampersand or a quote.
std::string Value(const char* name, const char* text) {
  return std::string("<value name=\"") + name + "\" type=\"string\">" + text + "</value>";
}

// Holds the registry and the dialogs but no application, so that each test can write its values
// before it starts one.
class StartUpTest : public ::testing::Test {
 protected:
  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
};

// The first run seeds the user's values from the machine key that gives "LanguageFile", else from
// the 32-bit view; a key seeded before is left as it is.
TEST_F(StartUpTest, FirstRunSeedingMatrix) {
  struct Case {
    const char* name;
    std::string machine;
    bool seededBefore;
    std::optional<std::string> languageFile, defaultFile, options;
  };
  const std::string fullMachine =
      MachineKey("Orbenta", Value("LanguageFile", "russian.xml") + Value("DefLanguageFile", "russian.xml") +
                                Value("Options", "machine.xml"));
  // LanguageFile does not always follow the other two: with values in the 32-bit view alone it is
  // english.xml, while DefLanguageFile and Options come from that view.
  const Case cases[] = {
      {"fresh store, no machine values", "", false, "english.xml", "english.xml", "options.xml"},
      {"fresh store, machine values taken", fullMachine, false, "russian.xml", "russian.xml", "machine.xml"},
      {"machine values only in the 32-bit view",
       MachineKey("WOW6432Node", Value("LanguageFile", "russian.xml") + Value("DefLanguageFile", "russian.xml") +
                                     Value("Options", "wow.xml")),
       false, "english.xml", "russian.xml", "wow.xml"},
      {"seeded store untouched", fullMachine, true, "english.xml", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without user values; left in place, those of the case before would count as
    // seeded and the machine values would be ignored.
    std::filesystem::remove(test::ScopedRegistry::UserFile());
    registry_.SetMachine(c.machine);
    if (c.seededBefore) {
      // Only these two values are written, so the other names must still be missing after StartUp:
      // a seeded key is not completed either.
      WriteUser("", "/somewhere");
      WriteUser("LanguageFile", "english.xml");
    }
    COrbentaApp app(App());
    EXPECT_TRUE(app.StartUp());
    EXPECT_EQ(UserValue("LanguageFile"), c.languageFile);
    EXPECT_EQ(UserValue("DefLanguageFile"), c.defaultFile);
    EXPECT_EQ(UserValue("Options"), c.options);
    EXPECT_EQ(UserValue(""), c.seededBefore ? "/somewhere" : App().programFolder.string());
    app.ExitInstance();
  }
}

TEST_F(StartUpTest, AMissingLanguageValueEndsTheStartUpWithItsBoxAndAFailureStatus) {
  WriteUser("", "/somewhere");  // seeded before, and "LanguageFile" removed since
  COrbentaApp app(App());
  EXPECT_EQ(app.InitInstance({}), kExitStartUpFailed);
  EXPECT_EQ(app.mainDialog, nullptr);
  ASSERT_FALSE(dialogs_->Boxes().empty());
  EXPECT_EQ(dialogs_->Boxes().back().request.text,
            "Error loading of language file - not exist data!!!\r\n"
            "Ошибка загрузки языкового файла - нет записи!!!");
}

TEST_F(StartUpTest, ALanguageFileThatFailsIsReportedAndTheWindowStillOpens) {
  WriteUser("", "/somewhere");
  WriteUser("LanguageFile", "no-such-language.xml");
  WriteUser("DefLanguageFile", "english.xml");
  COrbentaApp app(App());
  // A language file that is named but cannot be loaded does not fail the start, in contrast to a
  // missing LanguageFile value.
  ASSERT_TRUE(app.StartUp());
  bool reported = false;
  for (const auto& box : dialogs_->Boxes()) {
    reported |= box.request.text == "Error loading of language file!!!\r\nОшибка загрузки языкового файла!!!";
  }
  EXPECT_TRUE(reported);
  COrbentaDlg& window = app.CreateMainWindow(QString());
  // The default language fills in.
  EXPECT_EQ(window.PageButton(kScriptsPage).text(), QStringLiteral("Scripts"));
  app.ExitInstance();
}

TEST_F(StartUpTest, TheWindowOpensWithItsTwoPagesAndTheScriptOfTheCommandLine) {
  test::TempDir folder;
  const std::filesystem::path script = folder.path() / "first.orbscr";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // window opens it. Binary mode keeps the CR LF pairs as written.
  std::ofstream(script, std::ios::binary) << "a = 1;\r\nprint(a);\r\n";

  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  COrbentaDlg& window = app.CreateMainWindow(QString::fromStdString(script.string()));
  EXPECT_EQ(COrbentaApp::Instance(), &app);
  EXPECT_EQ(app.mainDialog, &window);
  EXPECT_EQ(app.scriptsPage, &window.ScriptsPage());
  EXPECT_EQ(window.centralWidget()->findChild<DialogPages*>()->PageCount(), 2);
  EXPECT_EQ(window.CurrentPage(), kScriptsPage);
  EXPECT_TRUE(window.PageButton(kScriptsPage).isChecked());
  EXPECT_FALSE(window.PageButton(kGraphPage).isChecked());
  EXPECT_EQ(window.PageButton(kScriptsPage).text(), QStringLiteral("Scripts"));
  EXPECT_EQ(window.PageButton(kGraphPage).text(), QStringLiteral("Graph"));

  ASSERT_EQ(window.DocumentCount(), 1);
  EXPECT_EQ(window.OpenFiles().Editor(0)->GetText(), u"a = 1;\r\nprint(a);\r\n");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("first.orbscr - Orbenta 1.4"));

  // The graph page's window is the main graph: drawgraph's records go to it.
  ASSERT_EQ(app.mainGraph, &window.GraphPage().Graph());
  EXPECT_EQ(app.mainGraph->Plotter().Mode(), App().options.GraphicDrawMode.get());
  EXPECT_EQ(app.mainGraph->Plotter().Spacing(), App().options.DencityGraph.get());
  auto record = std::make_unique<GraphRecord>();
  record->scriptCreated = 1;
  // The record is given away here and must not be used afterwards; a count of 1 shows that it
  // landed in the graph page's window.
  AppendMainGraph(std::move(record));
  EXPECT_EQ(app.mainGraph->Plotter().Graphs().Count(), 1u);

  window.ShowGraphPage();
  EXPECT_EQ(window.CurrentPage(), kGraphPage);
  EXPECT_TRUE(window.PageButton(kGraphPage).isChecked());
  EXPECT_EQ(window.GraphPage().Tool(), kToolSelect);
  app.ExitInstance();
  // ExitInstance resets this pointer, so the checks made through mainGraph have to come before it.
  EXPECT_EQ(app.mainGraph, nullptr);
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

// The title names the version that the About box shows and compares with the update server's.
TEST_F(StartUpTest, TheTitleAndTheAboutBoxGiveOneVersion) {
  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  COrbentaDlg& window = app.CreateMainWindow(QString());
  const QString title = window.windowTitle();
  ASSERT_TRUE(title.startsWith(QStringLiteral("Orbenta "))) << title.toStdString();
  const QString majorMinor = title.mid(8);
  EXPECT_EQ(majorMinor.count(QLatin1Char('.')), 1) << title.toStdString();
  // The added dot makes whole numbers match: a title of 1.4 fits version 1.4.2 but not 1.40.2.
  EXPECT_TRUE(ProgramVersion().startsWith(majorMinor + QLatin1Char('.')))
      << title.toStdString() << " against " << ProgramVersion().toStdString();
  app.ExitInstance();
}

TEST_F(StartUpTest, ACommandLineThatNamesNoFileOpensNothing) {
  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  // The path carries its own quotes, as a command line may. A file that is not there is passed
  // over silently: no document, no box, and a title without a file name.
  COrbentaDlg& window = app.CreateMainWindow(QStringLiteral("\"/no/such/script.orbscr\""));
  EXPECT_EQ(window.DocumentCount(), 0);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Orbenta 1.4"));
  EXPECT_TRUE(dialogs_->Boxes().empty());
  app.ExitInstance();
}

}  // namespace
}  // namespace orbenta::app
