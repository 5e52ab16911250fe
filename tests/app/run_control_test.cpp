// The Run, Pause and Stop commands end to end: real runs of scripts opened in the main window, their
// report, variables, error counts and warnings, and the states of the three commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/output_pane.h"
#include "app/scripts_page.h"
#include "app_test_support.h"
#include "editor/widget/ext_edit.h"
#include "funclib/kernel_work.h"
#include "graph/graph_window.h"
#include "graph/graphics_dialog.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "settings/program_options.h"
#include "support/patience.h"
#include "support/temp_dir.h"
#include "support/waits.h"

namespace orbenta::app {
namespace {

using namespace std::chrono_literals;

// How long a test waits for a short run to end.
constexpr int kRunTimeoutMs = 30000 * test::kSlowdown;
// How long a test waits for the plotting thread to draw what it was asked: on a busy machine the
// thread, which yields its processor while it computes, gets little of it.
constexpr std::chrono::milliseconds kDrawingTimeout = test::Patience(std::chrono::milliseconds(120000));

struct CommandStates {
  bool run, pause, stop;
  bool operator==(const CommandStates&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CommandStates& s) {
  return out << "Run " << s.run << ", Pause " << s.pause << ", Stop " << s.stop;
}

constexpr CommandStates kIdle{true, false, false};
constexpr CommandStates kRunning{false, true, true};
constexpr CommandStates kPaused{true, false, true};

class RunControlTest : public test::ProgramTest {
 protected:
  // The states of Run, Pause and Stop; the menu items and the toolbar buttons must agree.
  CommandStates States() const {
    const CommandStates menu{window_->Action(kCmdRun)->isEnabled(), window_->Action(kCmdPause)->isEnabled(),
                             window_->Action(kCmdStop)->isEnabled()};
    const CommandStates toolbar{window_->Action(kCmdRun)->isEnabled(),
                                window_->Action(kCmdPause)->isEnabled(),
                                window_->Action(kCmdStop)->isEnabled()};
    EXPECT_EQ(menu, toolbar);
    return menu;
  }

  // A new script holding `text` (lines joined with CR LF); its tab index.
  int NewScript(const QString& text) {
    window_->Action(kCmdNew)->trigger();
    const int index = window_->OpenFiles().CurrentIndex();
    QString crLf = text;
    window_->OpenFiles().SetEditorText(ui::ToU16(crLf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"))), index);
    return index;
  }

  // A script file of the test's folder, opened in a new tab.
  void OpenScript(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = folder_.path() / name;
    test::WriteFileBytes(file, bytes);
    ASSERT_TRUE(window_->OpenScriptFile(test::PathText(file)));
  }

  // Waits for the script thread's last call without serving the GUI's events; false after 30 s
  // (more in a sanitized build).
  bool WaitWithoutServingTheGui() {
    const auto deadline = std::chrono::steady_clock::now() + test::Patience(30s);
    while (!app_.scriptThread.ThreadEnded()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  bool WaitForRunEnd() {
    return QTest::qWaitFor([this] { return !app_.scriptThread.Running(); }, kRunTimeoutMs);
  }

  // Runs the current script to its end (through the toolbar's Run button) and lets the queued
  // report lines arrive.
  void RunToEnd() {
    window_->Action(kCmdRun)->trigger();
    ASSERT_TRUE(WaitForRunEnd());
    QCoreApplication::processEvents();
  }

  QString Report() const { return window_->ScriptsPage().Report().toPlainText(); }

  std::vector<QStringList> VariableRows() const {
    const QTreeWidget& list = window_->ScriptsPage().VariablesList();
    std::vector<QStringList> rows;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      rows.push_back({list.topLevelItem(row)->text(0), list.topLevelItem(row)->text(1)});
    }
    return rows;
  }

  std::string Status() const { return window_->RunStatus().text().toStdString(); }

  // The boxes shown with the given caption.
  std::vector<std::string> BoxesCaptioned(const std::string& caption) const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs_->Boxes()) {
      if (box.request.caption == caption) texts.push_back(box.request.text);
    }
    return texts;
  }

  ScriptLibrary& Script() { return *ScriptLibraryInstance(); }

  test::TempDir folder_{"orbenta-run-control"};
};

// An endless loop that a test stops.
const QString kEndless = QStringLiteral("i = 0;\nwhile (1) {\n  i = i + 1;\n}\n");

TEST_F(RunControlTest, AnExampleRunShowsItsReportAndVariablesAndTheCommandsFollowTheRun) {
  ASSERT_TRUE(window_->OpenScriptFile(QStringLiteral(ORBENTA_EXAMPLES_DIR "/showvar.orbscr")));
  EXPECT_EQ(States(), kIdle);
  window_->ScriptsPage().Report().appendPlainText(QStringLiteral("left from before"));

  window_->Action(kCmdRun)->trigger();
  EXPECT_EQ(States(), kRunning);  // until the run's end has arrived
  EXPECT_EQ(Status(), std::string("Running..."));
  EXPECT_FALSE(window_->Action(kCmdSettings)->isEnabled());
  ASSERT_TRUE(WaitForRunEnd());
  QCoreApplication::processEvents();

  EXPECT_EQ(States(), kIdle);
  EXPECT_TRUE(window_->Action(kCmdSettings)->isEnabled());
  EXPECT_EQ(Report(), QStringLiteral("the variables list follows the report "));
  EXPECT_EQ(VariableRows(), (std::vector<QStringList>{
                                {QStringLiteral("x"), QStringLiteral("43")},
                                {QStringLiteral("greeting"), QStringLiteral("hello")},
                                {QStringLiteral("third"),
                                 QStringLiteral("0.33333333333333333333333333333333333333333333333333")},
                                {QStringLiteral("v[0]"), QStringLiteral("10")},
                                {QStringLiteral("v[1]"), QStringLiteral("20")},
                            }));
  EXPECT_EQ(Status(), std::string("The run has ended: 0 errors, 0 warnings."));
  EXPECT_TRUE(dialogs_->Boxes().empty());
  EXPECT_EQ(window_->RunTab(), 0);
}

// Formula calls that fail: each has one report line that says what is wrong, and the status line
// counts one error for each.
TEST_F(RunControlTest, EachFailingFormulaCallIsOneLineAndOneError) {
  NewScript(QStringLiteral("f = 0; setformula(f, x ^ 2 + 1);\n"
                           "g = 5; drawgraph(g, \"x\", color_Red);\n"
                           "h = 3; print(calcfunc(h, 2, \"x\"));\n"
                           "print(k);\n"
                           "print(calcfunc(f, 2, \"y\"));\n"));
  RunToEnd();
  EXPECT_EQ(Report(), QStringLiteral(
                          "In function drawgraph exist errors, Line: 2: g holds no formula: give it one first, as in "
                          "setformula(g, x ^ 2 + 1);\n"
                          "In function calcfunc exist errors, Line: 3: h holds no formula: give it one first, as in "
                          "setformula(h, x ^ 2 + 1);\n"
                          "In function print exist errors, Line: 4: k has no value: give it one first, as in k = 0;\n"
                          "In function calcfunc exist errors, Line: 5: the formula x^2+1 has no variable y"));
  EXPECT_EQ(Status(), std::string("The run has ended: 4 errors, 0 warnings."));
  EXPECT_TRUE(dialogs_->Boxes().empty());
}

TEST_F(RunControlTest, ErrorsAreCountedAndCalculationErrorsShownInTheBoxAndTheReport) {
  // A script error: the report says where; no box, as for every script error.
  NewScript(QStringLiteral("x = 2;\nz = undefinedfunc(3);\n"));
  RunToEnd();
  EXPECT_TRUE(Report().contains(QStringLiteral("Error in line 2 of the script"))) << Report().toStdString();
  EXPECT_EQ(Status(), std::string("The run has ended: 1 error, 0 warnings."));
  EXPECT_TRUE(dialogs_->Boxes().empty());

  // A calculation error: counted and told in the box; the report lists it where it happened, before
  // the line printed after it, and holds it while the box is up.
  NewScript(QStringLiteral("print(\"before\");\nx = 1;\nx = \"a\" * 2;\nprint(\"after\");\n"));
  const QString expected = QStringLiteral(
      "before \nError in line 3 of the script: operator * does not apply to a text and a number.\nafter ");
  QString reportUnderTheBox;
  dialogs_->WatchBoxes([this, &reportUnderTheBox](const test::FakeDialogService::Box&) {
    // The box's own event loop serves the GUI meanwhile.
    QCoreApplication::processEvents();
    reportUnderTheBox = Report();
  });
  RunToEnd();
  dialogs_->WatchBoxes(nullptr);
  EXPECT_EQ(BoxesCaptioned("Errors and warnings"),
            (std::vector<std::string>{"The run ended with errors or warnings (1 error, 0 warnings); they are listed in the report."}));
  EXPECT_EQ(dialogs_->Boxes().back().request.icon, platform::MessageIcon::Warning);
  EXPECT_EQ(dialogs_->Boxes().back().owner, window_);
  EXPECT_EQ(reportUnderTheBox, expected);
  EXPECT_EQ(Report(), expected);
  EXPECT_EQ(Status(), std::string("The run has ended: 1 error, 0 warnings."));
  EXPECT_FALSE(Report().contains(QStringLiteral("Error in line 2")));  // the report was cleared at Run
}

TEST_F(RunControlTest, WarningsWithoutTheirBoxAndNeverTwice) {
  NewScript(QStringLiteral("x = \"a\" * 2;\n"));
  App().options.NoShowWarningMessage = true;
  RunToEnd();
  App().options.NoShowWarningMessage = false;
  // No box, but the lines all the same.
  EXPECT_TRUE(dialogs_->Boxes().empty());
  ASSERT_TRUE(QTest::qWaitFor([this] { return Report().contains(QStringLiteral("does not apply")); },
                              orbenta::test::kPatienceMs));

  // A run whose parse fails does not tell the last run's warnings again.
  NewScript(QStringLiteral("y = foo(;\n"));
  RunToEnd();
  EXPECT_TRUE(dialogs_->Boxes().empty());
  // Every line the run wrote was queued before its end, and has arrived with it.
  EXPECT_FALSE(Report().contains(QStringLiteral("does not apply"))) << Report().toStdString();
  EXPECT_EQ(Status(), std::string("The run has ended: 1 error, 0 warnings."));
}

TEST_F(RunControlTest, PauseThenRunResumesAndPauseThenStopEndsTheRun) {
  // A stop while the script is still being read is an error of its own, so the commands wait for the loop.
  NewScript(QStringLiteral("print(\"looping\");\n") + kEndless);
  window_->Action(kCmdRun)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Report().contains(QStringLiteral("looping")); }, kRunTimeoutMs));

  window_->Action(kCmdPause)->trigger();
  EXPECT_EQ(States(), kPaused);
  EXPECT_EQ(Status(), std::string("Paused"));
  EXPECT_EQ(Script().paused.load(), 1);
  // Run on a paused run resumes it and starts nothing new.
  window_->Action(kCmdRun)->trigger();
  EXPECT_EQ(States(), kRunning);
  EXPECT_EQ(Script().paused.load(), 0);
  EXPECT_TRUE(app_.scriptThread.Running());

  window_->Action(kCmdPause)->trigger();
  window_->Action(kCmdStop)->trigger();
  EXPECT_EQ(States(), kPaused) << "the states change when the run has ended";
  EXPECT_EQ(Status(), std::string("Stopping..."));
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(States(), kIdle);
  EXPECT_EQ(Status(), std::string("The run was stopped: 0 errors, 0 warnings."));
  EXPECT_EQ(Script().paused.load(), 0);
  EXPECT_EQ(Script().stop.load(), 0);
}

TEST_F(RunControlTest, RunDuringARunStartsNothingAndAnotherTabCannotResume) {
  const int first = NewScript(kEndless);
  window_->Action(kCmdRun)->trigger();
  ASSERT_TRUE(app_.scriptThread.Running());
  int started = 0;
  QObject::connect(&app_.scriptThread, &ScriptRunController::started, window_, [&started] { ++started; });
  window_->Action(kCmdRun)->trigger();
  window_->Action(kCmdRun)->trigger();
  EXPECT_EQ(started, 0);
  EXPECT_EQ(States(), kRunning);

  // From another tab Run does nothing at all, not even resume the paused run.
  window_->Action(kCmdPause)->trigger();
  NewScript(QStringLiteral("x = 1;\n"));
  window_->Action(kCmdRun)->trigger();
  EXPECT_EQ(States(), kPaused);
  EXPECT_EQ(Script().paused.load(), 1);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(window_->RunTab(), first);

  window_->Action(kCmdStop)->trigger();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(States(), kIdle);
}

// A stop that reaches the run's flags after the run cleared them (pressed again as it ends, or
// asked for on the way out) belongs to no run: the window's own formulas still parse.
TEST_F(RunControlTest, AStopThatComesAsTheRunEndsIsNotLeftBehind) {
  NewScript(kEndless);
  window_->Action(kCmdRun)->trigger();
  ASSERT_TRUE(app_.scriptThread.Running());
  window_->Action(kCmdStop)->trigger();
  // The run thread ends; the window has not handled its end yet.
  ASSERT_TRUE(WaitWithoutServingTheGui());
  Script().stop.store(1);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Script().stop.load(), 0);
  // Stop with no run in progress stops nothing.
  app_.scriptThread.Stop();
  EXPECT_EQ(Script().stop.load(), 0);
  EquationItem formula;
  formula.text = "x^2";
  EXPECT_TRUE(graph::ParseFormulaAgain(formula));
}

TEST_F(RunControlTest, StopDuringALongRootOfTheDigitLoopsEndsTheRun) {
  // The digit loops: on the kernels this root is over in milliseconds.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  const int32_t saved = App().options.RadExact;
  App().options.RadExact = 300000;
  NewScript(QStringLiteral("x = rad(toextnumber(2), 2);\nprint(\"never\");\n"));
  window_->Action(kCmdRun)->trigger();
  const auto patience = std::chrono::milliseconds(test::Patience(10s));
  ASSERT_TRUE(QTest::qWaitFor([] { return test::ScriptThreadInsideLoopOf(kOperationRadical); }, patience.count()))
      << "the run never reached the root";
  ASSERT_TRUE(app_.scriptThread.Running()) << "the root ended before it could be stopped";
  window_->Action(kCmdStop)->trigger();
  // How soon is measured by run_stop_test.cpp and tools/stop_latency.py, not asserted here.
  const bool ended = WaitForRunEnd();
  App().options.RadExact = saved;
  ASSERT_TRUE(ended);
  EXPECT_EQ(States(), kIdle);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Report().contains(QStringLiteral("never")));
}

TEST_F(RunControlTest, TwoRunsInARowEachStartFromAClearReportAndVariablesList) {
  NewScript(QStringLiteral("a = 1;\nshowvar(a);\nprint(\"one\");\n"));
  RunToEnd();
  EXPECT_EQ(Report(), QStringLiteral("one "));
  EXPECT_EQ(VariableRows(), (std::vector<QStringList>{{QStringLiteral("a"), QStringLiteral("1")}}));

  window_->OpenFiles().SetEditorText(u"b = 2;\r\nshowvar(b);\r\nprint(\"two\");\r\n", 0);
  RunToEnd();
  EXPECT_EQ(Report(), QStringLiteral("two "));
  EXPECT_EQ(VariableRows(), (std::vector<QStringList>{{QStringLiteral("b"), QStringLiteral("2")}}));
  EXPECT_EQ(States(), kIdle);
}

TEST_F(RunControlTest, TheGraphsTheLastRunDrewGoWhenTheNextRunStarts) {
  window_->ShowGraphPage();  // the main graph serves its requests once its page has been shown
  window_->ShowScriptsPage();
  graph::GraphPlotter& plotter = app_.mainGraph->Plotter();
  NewScript(QStringLiteral("f = 0;\nsetformula(f, x ^ 2);\ndrawgraph(f, \"x\", color_Red);\n"));
  RunToEnd();
  EXPECT_EQ(plotter.GraphsShared()->Count(), 1u);
  window_->OpenFiles().SetEditorText(u"y = 1;\r\n", 0);
  RunToEnd();
  EXPECT_TRUE(QTest::qWaitFor([&plotter] { return plotter.GraphsShared()->Count() == 0; }, orbenta::test::kPatienceMs));
  EXPECT_TRUE(plotter.Running()) << "the plotting thread was started again";
}

// Pixels of the main graph's picture tinted red (a smoothed line covers its pixels in part).
int RedPixels(const graph::GraphPlotter& plotter) {
  const QImage picture = plotter.BackBuffer();
  int red = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      red += pixel.red() - std::max(pixel.green(), pixel.blue()) > 60 ? 1 : 0;
    }
  }
  return red;
}

TEST_F(RunControlTest, TheGraphsARunDrewAreDrawnWhenItEndsAndWhenTheirPageIsShown) {
  graph::GraphPlotter& plotter = app_.mainGraph->Plotter();
  window_->ShowGraphPage();
  ASSERT_TRUE(QTest::qWaitFor([&plotter] { return !plotter.BackBuffer().isNull(); },
                              static_cast<int>(kDrawingTimeout.count())));
  ASSERT_TRUE(plotter.WaitUntilIdle(kDrawingTimeout));
  EXPECT_EQ(RedPixels(plotter), 0);
  const QString wave = QStringLiteral("f = 0;\nsetformula(f, sin(x) * 3);\ndrawgraph(f, \"x\", color_Red);\n");

  // A run made while the scripts page is shown: its graph is there when the graph page comes up.
  window_->ShowScriptsPage();
  NewScript(wave);
  RunToEnd();
  window_->ShowGraphPage();
  QCoreApplication::processEvents();
  ASSERT_TRUE(plotter.WaitUntilIdle(kDrawingTimeout));
  EXPECT_GT(RedPixels(plotter), 50);

  // A run made with the graph page in front: the last run's wave goes at its start, its own is
  // drawn at its end, without a click on the page.
  window_->OpenFiles().SetEditorText(u"y = 1;\r\n", window_->OpenFiles().CurrentIndex());
  RunToEnd();
  ASSERT_TRUE(plotter.WaitUntilIdle(kDrawingTimeout));
  EXPECT_EQ(RedPixels(plotter), 0) << "the removed graph is no longer shown";
  window_->OpenFiles().SetEditorText(ui::ToU16(QString(wave).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))),
                                     window_->OpenFiles().CurrentIndex());
  RunToEnd();
  ASSERT_TRUE(plotter.WaitUntilIdle(kDrawingTimeout));
  EXPECT_GT(RedPixels(plotter), 50);
}

TEST_F(RunControlTest, TheEndOfARunIsQueuedSoTheScriptThreadNeverWaitsForTheGui) {
  NewScript(QStringLiteral("x = 5;\nshowvar(x);\n"));
  window_->Action(kCmdRun)->trigger();
  // The thread finishes its run while the GUI serves nothing: it waits for no handler.
  ASSERT_TRUE(WaitWithoutServingTheGui());
  EXPECT_EQ(Script().running.load(), 0);
  EXPECT_EQ(States(), kRunning) << "the end is handled only when the GUI comes to it";
  EXPECT_TRUE(VariableRows().empty());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(States(), kIdle);
  EXPECT_EQ(VariableRows(), (std::vector<QStringList>{{QStringLiteral("x"), QStringLiteral("5")}}));
}

TEST_F(RunControlTest, AStopThatComesAfterTheRunHasEndedDoesNotStopTheNextRun) {
  NewScript(QStringLiteral("x = 5;\n"));
  window_->Action(kCmdRun)->trigger();
  ASSERT_TRUE(WaitWithoutServingTheGui());
  // The thread is done, its end not yet handled: Stop and Pause are still offered.
  window_->Action(kCmdPause)->trigger();
  window_->Action(kCmdStop)->trigger();
  ASSERT_TRUE(WaitForRunEnd());

  window_->OpenFiles().SetEditorText(u"y = 6;\r\nshowvar(y);\r\nprint(\"ran\");\r\n", 0);
  RunToEnd();
  EXPECT_EQ(Report(), QStringLiteral("ran "));
  EXPECT_EQ(VariableRows(), (std::vector<QStringList>{{QStringLiteral("y"), QStringLiteral("6")}}));
}

TEST_F(RunControlTest, IncludesAreFoundBesideTheScriptFileAndMayNotLeadBackToIt) {
  test::WriteFileBytes(folder_.path() / "part.orbscr", "function twice(number n) { return n * 2; }\r\n");
  OpenScript("main.orbscr", "include \"part.orbscr\";\r\nprint(twice(21));\r\n");
  RunToEnd();
  EXPECT_EQ(Report(), QStringLiteral("42 "));

  OpenScript("self.orbscr", "include \"self.orbscr\";\r\nprint(1);\r\n");
  RunToEnd();
  EXPECT_TRUE(Report().contains(QStringLiteral("self.orbscr"))) << Report().toStdString();
  EXPECT_FALSE(Report().startsWith(QStringLiteral("1 ")));
  EXPECT_EQ(Status(), std::string("The run has ended: 1 error, 0 warnings.")) << Report().toStdString();
}

TEST_F(RunControlTest, RunWithoutAScriptDoesNothing) {
  window_->Action(kCmdRun)->trigger();
  EXPECT_FALSE(app_.scriptThread.Running());
  EXPECT_EQ(States(), kIdle);
  EXPECT_EQ(window_->RunTab(), -1);
  // Pause and Stop without a run do nothing either.
  window_->Action(kCmdPause)->trigger();
  window_->Action(kCmdStop)->trigger();
  EXPECT_EQ(States(), kIdle);
  EXPECT_EQ(Script().paused.load(), 0);
  EXPECT_EQ(Script().stop.load(), 0);
}

TEST_F(RunControlTest, TheCopyCommandsTakeTheMarkedRowOfTheVariablesList) {
  CMainTab1& page = window_->ScriptsPage();
  page.ShowVariable(QStringLiteral("x"), QStringLiteral("43"));
  page.ShowVariable(QStringLiteral("name"), QStringLiteral("Orbenta"));
  QClipboard& clipboard = *QGuiApplication::clipboard();
  // No marked row: empty texts.
  window_->Action(kCmdCopyVariableBlock)->trigger();
  EXPECT_EQ(clipboard.text(), QStringLiteral("="));
  page.VariablesList().setCurrentItem(page.VariablesList().topLevelItem(1));
  struct Case {
    int command;
    const char* text;
  };
  for (const Case c : {Case{kCmdCopyVariableName, "name"}, Case{kCmdCopyVariableValue, "Orbenta"},
                       Case{kCmdCopyVariableBlock, "name=Orbenta"}}) {
    page.VariablesMenu().actions().at(c.command - kCmdCopyVariableName)->trigger();
    EXPECT_EQ(clipboard.text(), QString::fromLatin1(c.text)) << c.command;
  }
}

}  // namespace
}  // namespace orbenta::app
