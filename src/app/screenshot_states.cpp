#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSize>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/about_dialog.h"
#include "app/calculator_dialog.h"
#include "app/graph_page.h"
#include "app/language_dialog.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/orbenta_app.h"
#include "app/output_pane.h"
#include "app/screenshot_tour.h"
#include "app/scripts_page.h"
#include "editor/model/syntax_colouring.h"
#include "editor/widget/ext_edit.h"
#include "editor/widget/find_dialogs.h"
#include "funclib/library_threads.h"
#include "funclib/worker_threads.h"
#include "graph/graph_window.h"
#include "graph/graphics_dialog.h"
#include "graph/graphics_scale_dialog.h"
#include "graph/plane_painter.h"
#include "options/options_dialog.h"
#include "settings/app_context.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

ScreenshotState MenuState(const QString& name, int popup) {
  return {name,
          [popup](COrbentaDlg& window) {
            QMenu& menu = window.Popup(popup);
            window.menuBar()->setActiveAction(menu.menuAction());
            if (!menu.isVisible()) {
              menu.popup(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(menu.menuAction()).bottomLeft()));
            }
          },
          [popup](COrbentaDlg& window) {
            window.Popup(popup).hide();
            window.menuBar()->setActiveAction(nullptr);
          }};
}

// A key pressed and released on a widget, as the keyboard would send it.
void PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&widget, &release);
}

// The first open script's editor in the main window, with the keyboard focus.
editor::ExtEdit* FirstScriptEditor(COrbentaDlg& window) {
  window.ShowScriptsPage();
  CListOpenFilesDlg& files = window.OpenFiles();
  if (files.GetTabCount() == 0) return nullptr;
  files.ShowTab(0);
  editor::ExtEdit* edit = files.CurrentEditor();
  window.activateWindow();
  edit->Refresh();
  return edit;
}

// A state of the first script's editor; leaving it undoes what the state typed, so the script is
// unchanged again and the program ends without a question.
ScreenshotState EditorState(const QString& name, std::function<void(editor::ExtEdit&)> enter) {
  return {name,
          [enter](COrbentaDlg& window) {
            if (editor::ExtEdit* edit = FirstScriptEditor(window)) enter(*edit);
          },
          [](COrbentaDlg& window) {
            editor::ExtEdit* edit = window.OpenFiles().Editor(0);
            if (edit == nullptr) return;
            PressKey(*edit, Qt::Key_Escape);
            while (edit->UndoEdit()) {
            }
            edit->Model().ClearSelection();
            edit->Refresh();
          }};
}

template <typename Window>
ScreenshotState WindowState(const QString& name, std::function<Window*(COrbentaDlg&)> open) {
  auto shown = std::make_shared<QPointer<Window>>();
  return {name, [open, shown](COrbentaDlg& window) { *shown = open(window); },
          [shown](COrbentaDlg&) {
            if (!shown->isNull()) (*shown)->deleteLater();
          }};
}

// The options dialog over the main window, open at one of its pages.
ScreenshotState OptionsState(AppContext& app, const QString& name, int page) {
  return WindowState<options::OptionsDlg>(name, [&app, page](COrbentaDlg& window) {
    auto* dialog = new options::OptionsDlg(app.options, options::OptionsEnvironment::FromSystem(), &window);
    dialog->OnInitDialog();
    dialog->Sheet().setCurrentIndex(page);
    dialog->show();
    dialog->move(window.geometry().center() - dialog->rect().center());
    return dialog;
  });
}

// Serves the GUI until the run started by `start` has ended (at most 30 s).
void WaitForRunEnd(COrbentaApp& app, const std::function<void()>& start) {
  QEventLoop wait;
  QObject::connect(&app.scriptThread, &ScriptRunController::finished, &wait, &QEventLoop::quit);
  QTimer::singleShot(30000, &wait, &QEventLoop::quit);
  start();
  if (app.scriptThread.Running()) wait.exec();
}

// The example beside the first open script opened in a second tab and run to its end, with the
// call-stack and threads views followed during the run.
void RunSecondExample(COrbentaDlg& window) {
  COrbentaApp* app = COrbentaApp::Instance();
  CListOpenFilesDlg& files = window.OpenFiles();
  if (app == nullptr || files.GetTabCount() == 0) return;
  const QFileInfo first(files.File(0).path);
  if (files.GetTabCount() == 1) window.OpenScriptFile(first.dir().filePath(QStringLiteral("showvar.orbscr")));
  if (files.CurrentEditor() == nullptr) return;
  // The threads view lists calculation workers: four are started, as the threads options would.
  if (LibraryThreads* threads = LibraryThreadsInstance()) {
    WorkerThreadOptions options;
    options.usingThreads = true;
    options.allThreadsCount = 4;
    options.kinds[0] = WorkerKind{4, app->context.options.StepThreadsMemoryIndex};
    threads->StartThreads(options);
  }
  window.ScriptsPage().ShowView(kThreadsView);
  WaitForRunEnd(*app, [&window] { window.Action(kCmdRun)->trigger(); });
}

// Serves the GUI for a while.
void Pause(int ms) {
  QEventLoop wait;
  QTimer::singleShot(ms, &wait, &QEventLoop::quit);
  wait.exec();
}

// A state with a script of its own in a new tab; leaving it stops the run, empties the script
// again (so it has no changes to ask about) and closes its tab.
ScreenshotState ScriptState(const QString& name, const QString& text, std::function<void(COrbentaDlg&)> enter,
                            std::function<void()> restore) {
  return {name,
          [text, enter](COrbentaDlg& window) {
            window.ShowScriptsPage();
            window.Action(kCmdNew)->trigger();
            QString crLf = text;
            window.OpenFiles().SetEditorText(ui::ToU16(crLf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"))),
                                             window.OpenFiles().CurrentIndex());
            enter(window);
          },
          [restore](COrbentaDlg& window) {
            if (COrbentaApp* app = COrbentaApp::Instance(); app != nullptr && app->scriptThread.Running()) {
              WaitForRunEnd(*app, [&window] { window.Action(kCmdStop)->trigger(); });
            }
            if (restore) restore();
            window.OpenFiles().SetEditorText(std::u16string_view(), window.OpenFiles().CurrentIndex());
            window.Action(kCmdClose)->trigger();
            window.ScriptsPage().ShowView(kReportView);
          }};
}

// Square roots to 20 000 digits one after another until Stop, stopped when the picture has been
// taken: the run is under way, the call stack shows the roots, Stop is open.
ScreenshotState RunInProgressState(AppContext& app) {
  auto saved = std::make_shared<int32_t>(app.options.RadExact);
  return ScriptState(
      QStringLiteral("run-in-progress"),
      QStringLiteral("// Square roots of 2, 3, 4, ... to 20 000 digits, until Stop (F6).\nn = 1;\nwhile (1) {\n"
                     "  n++;\n  root = rad(toextnumber(n), 2);\n  if (n % 100 == 0) {\n"
                     "    print(\"square roots up to\", n, \"done\");\n  }\n}\n"),
      [&app, saved](COrbentaDlg& window) {
        *saved = app.options.RadExact;
        app.options.RadExact = 20000;
        window.ScriptsPage().ShowView(kStackView);
        window.Action(kCmdRun)->trigger();
        // The stack monitor copies the operation stacks every 2.5 s; the page shows them each second.
        Pause(3200);
      },
      [&app, saved] { app.options.RadExact = *saved; });
}

// The example that prints a thousand digits, run to its end: each long line of the report is
// wrapped on the screen and stays one line.
ScreenshotState ThousandDigitsState() {
  return {QStringLiteral("run-thousand-digits"),
          [](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            CListOpenFilesDlg& files = window.OpenFiles();
            if (app == nullptr || files.GetTabCount() == 0) return;
            const QFileInfo first(files.File(0).path);
            if (!window.OpenScriptFile(first.dir().filePath(QStringLiteral("thousand_digits.orbscr")))) return;
            window.ScriptsPage().ShowView(kReportView);
            WaitForRunEnd(*app, [&window] { window.Action(kCmdRun)->trigger(); });
          },
          [](COrbentaDlg& window) {
            window.Action(kCmdClose)->trigger();
            window.ScriptsPage().ShowView(kReportView);
          }};
}

// A natural logarithm to three million digits: the call stack names the library's operations while
// it computes, with their progress.
ScreenshotState LongLogarithmState() {
  return ScriptState(QStringLiteral("run-call-stack-logarithm"),
                     QStringLiteral("// ln to three million digits: Stop (F6) ends it.\n"
                                    "y = setexact(3, 0, 0, 3000000);\nr = ln(y);\nprint(\"done\");\n"),
                     [](COrbentaDlg& window) {
                       window.ScriptsPage().ShowView(kStackView);
                       window.Action(kCmdRun)->trigger();
                       // The stack monitor copies the operation stacks every 2.5 s; the page shows
                       // them each second.
                       Pause(3200);
                     },
                     nullptr);
}

// The same logarithm paused after five and a half seconds, with the call stack or the threads view
// in sight: the run is paused where it was, its kernel process is halted, and the seconds the call
// stack counts (those seen running, from the monitor's first copy on) stand still for the four
// seconds of the pause.
ScreenshotState PausedLogarithmState(const QString& name, int view) {
  return ScriptState(name,
                     QStringLiteral("// ln to three million digits, paused: Run goes on, Stop (F6) ends it.\n"
                                    "y = setexact(3, 0, 0, 3000000);\nr = ln(y);\nprint(\"done\");\n"),
                     [view](COrbentaDlg& window) {
                       window.ScriptsPage().ShowView(view);
                       window.Action(kCmdRun)->trigger();
                       Pause(5500);
                       window.Action(kCmdPause)->trigger();
                       // The stack monitor copies the operation stacks every 2.5 s.
                       Pause(4000);
                     },
                     nullptr);
}

// The last state: a logarithm to three million digits runs, opened from a file so it has nothing
// unsaved, and the tour then closes the window during the run. The process ends at once; the
// kernel computing the logarithm is not waited for.
ScreenshotState ClosingDuringRunState() {
  return {QStringLiteral("closing-during-run"),
          [](COrbentaDlg& window) {
            const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("orbenta-closing-during-run.orbscr"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
            file.write("// Closing the window while this runs ends the program at once.\r\n"
                       "y = setexact(3, 0, 0, 3000000);\r\nr = ln(y);\r\n");
            file.close();
            if (!window.OpenScriptFile(path)) return;
            window.ScriptsPage().ShowView(kThreadsView);
            window.Action(kCmdRun)->trigger();
            Pause(1500);
            std::printf("screenshots: closing the window during a run\n");
            std::fflush(stdout);
          },
          nullptr};
}

// Nine scripts open, the last one current: its tab is in sight, the strip scrolls with arrows of
// its own, and no second scroll bar lies between the tabs and the editor.
ScreenshotState NineScriptsState() {
  constexpr int kScripts = 9;
  return {QStringLiteral("nine-scripts"),
          [](COrbentaDlg& window) {
            window.ShowScriptsPage();
            for (int i = 0; i < kScripts; ++i) {
              window.Action(kCmdNew)->trigger();
              window.OpenFiles().SetEditorText(
                  ui::ToU16(QStringLiteral("// script %1 of nine\r\nx = %1;\r\n").arg(i + 1)),
                  window.OpenFiles().CurrentIndex());
            }
          },
          [](COrbentaDlg& window) {
            for (int i = 0; i < kScripts; ++i) {
              window.OpenFiles().SetEditorText(std::u16string_view(), window.OpenFiles().CurrentIndex());
              window.Action(kCmdClose)->trigger();
            }
          }};
}

// A run with mistakes in the script: the report names their lines, the status line counts them.
ScreenshotState RunWithErrorsState(AppContext& app) {
  auto saved = std::make_shared<bool>(false);
  return ScriptState(
      QStringLiteral("run-script-error"),
      QStringLiteral("// Two mistakes: a text times a number, and a test of two values at once.\n"
                     "for (i = 1; i <= 3; i++) {\n  print(i, \"squared is\", i ^ 2);\n}\n"
                     "t = \"three\" * 3;\nr = ismatrix(t, 2);\nprint(\"done\");\n"),
      [&app, saved](COrbentaDlg& window) {
        // The warnings are listed in the report; their box would wait for a click.
        *saved = app.options.NoShowWarningMessage;
        app.options.NoShowWarningMessage = true;
        COrbentaApp* orbenta = COrbentaApp::Instance();
        if (orbenta != nullptr) WaitForRunEnd(*orbenta, [&window] { window.Action(kCmdRun)->trigger(); });
      },
      [&app, saved] { app.options.NoShowWarningMessage = *saved; });
}

// A timer that waits for a message box to come up and, once it has been painted and the windows
// behind it served for a few ticks, saves the picture `name` and answers the box. It stops then.
QTimer* PictureOfTheNextBox(const QString& name, QObject* owner) {
  auto* watch = new QTimer(owner);
  auto seen = std::make_shared<int>(0);
  QObject::connect(watch, &QTimer::timeout, watch, [name, watch, seen] {
    QMessageBox* box = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate != nullptr && candidate->isVisible()) {
        box = candidate;
      }
    }
    if (box == nullptr || ++*seen < 4) return;
    watch->stop();
    const QString path = QDir(qEnvironmentVariable("ORBENTA_SCREENSHOTS"))
                             .filePath(qEnvironmentVariable("ORBENTA_SCREENSHOT_PREFIX") + name + QStringLiteral(".png"));
    if (ScreenshotTour::GrabVisibleWindows().save(path)) {
      std::printf("screenshots: %s\n", qPrintable(path));
    } else {
      std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
    }
    std::fflush(stdout);
    box->accept();
  });
  watch->start(100);
  return watch;
}

// The same run with the box of its errors: the picture is taken while the box is up, the report
// behind it already filled, and the box is then answered.
ScreenshotState RunErrorsBoxState() {
  const QString name = QStringLiteral("run-script-error-box");
  auto boxWatch = std::make_shared<QPointer<QTimer>>();
  return {name,
          [name, boxWatch](COrbentaDlg& window) {
            COrbentaApp* orbenta = COrbentaApp::Instance();
            if (orbenta == nullptr) return;
            window.ShowScriptsPage();
            window.Action(kCmdNew)->trigger();
            window.OpenFiles().SetEditorText(
                u"// Two mistakes: a text times a number, and a test of two values at once.\r\n"
                u"for (i = 1; i <= 3; i++) {\r\n  print(i, \"squared is\", i ^ 2);\r\n}\r\n"
                u"t = \"three\" * 3;\r\nr = ismatrix(t, 2);\r\nprint(\"done\");\r\n",
                window.OpenFiles().CurrentIndex());
            // The box runs its own event loop; a timer in it takes the picture and closes it.
            *boxWatch = PictureOfTheNextBox(name, &window);
            WaitForRunEnd(*orbenta, [&window] { window.Action(kCmdRun)->trigger(); });
          },
          [boxWatch](COrbentaDlg& window) {
            if (!boxWatch->isNull()) (*boxWatch)->deleteLater();
            window.OpenFiles().SetEditorText(std::u16string_view(), window.OpenFiles().CurrentIndex());
            window.Action(kCmdClose)->trigger();
          },
          false};
}

ScreenshotState ScriptsView(const QString& name, int view, bool run) {
  return {name,
          [view, run](COrbentaDlg& window) {
            window.ShowScriptsPage();
            if (run) RunSecondExample(window);
            window.ScriptsPage().ShowView(view);
          },
          [](COrbentaDlg& window) { window.ScriptsPage().ShowView(kReportView); }};
}

// Help on a desktop that has an opener but no program for web pages (xdg-open without a browser):
// the box that says where the help file is.
ScreenshotState HelpNotShownState() {
  const QString name = QStringLiteral("help-not-shown");
  auto boxWatch = std::make_shared<QPointer<QTimer>>();
  return {name,
          [name, boxWatch](COrbentaDlg& window) {
            *boxWatch = PictureOfTheNextBox(name, &window);
            window.Action(kCmdHelp)->trigger();
            // The opener's report brings the box up meanwhile; the watch answers it.
            for (int tick = 0; tick < 100 && !boxWatch->isNull() && (*boxWatch)->isActive(); ++tick) Pause(100);
          },
          [boxWatch](COrbentaDlg&) {
            if (!boxWatch->isNull()) (*boxWatch)->deleteLater();
          },
          false};
}

// The main window made as small as it goes, on the scripts page after a run or on the graph
// page: every pane keeps room to work in.
ScreenshotState SmallWindowState(const QString& name, bool graphPage) {
  auto saved = std::make_shared<QSize>();
  return {name,
          [saved, graphPage](COrbentaDlg& window) {
            *saved = window.size();
            if (graphPage) {
              window.ShowGraphPage();
            } else {
              window.ShowScriptsPage();
              RunSecondExample(window);
            }
            window.resize(window.minimumSize().expandedTo(window.minimumSizeHint()));
            Pause(300);
          },
          [saved](COrbentaDlg& window) {
            window.resize(*saved);
            window.ShowScriptsPage();
          }};
}

// Three graphs a script hands to the main graph window: a wave, a parabola and 1/x with its pole.
constexpr const char16_t* kGraphScript =
    u"f = 0; setformula(f, sin(x) * 3); drawgraph(f, \"x\", color_Red);\r\n"
    u"g = 0; setformula(g, x ^ 2 / 4 - 5); drawgraph(g, \"x\", color_DarkPastelGreen);\r\n"
    u"h = 0; setformula(h, 1 / x); drawgraph(h, \"x\", color_Blue);\r\n";
// The view of the graph states: x from -10 to 10 around the origin.
constexpr double kGraphViewHalfWidth = 10.0;
constexpr int kGraphDrawingWaitMs = 120000;

// Runs the graph script unless the main graph window has graphs already.
void DrawScriptGraphs(COrbentaApp& app) {
  if (app.mainGraph == nullptr || app.mainGraph->Plotter().Graphs().Count() != 0) return;
  QEventLoop wait;
  QObject::connect(&app.scriptThread, &ScriptRunController::finished, &wait, &QEventLoop::quit);
  QTimer::singleShot(30000, &wait, &QEventLoop::quit);
  if (app.scriptThread.Start(kGraphScript, QDir::currentPath().toStdString()) && app.scriptThread.Running()) {
    wait.exec();
  }
}

// The graph page with the script's three graphs drawn in one drawing mode, and the position of a
// point of the plane under the mouse in the strip below.
ScreenshotState GraphsState(const QString& name, int32_t mode) {
  return {name,
          [mode](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            if (app == nullptr || app->mainGraph == nullptr) return;
            graph::GraphWindow& graph = *app->mainGraph;
            DrawScriptGraphs(*app);
            window.ShowGraphPage();
            window.GraphPage().OnModeButton(graph::kToolZoomIn);
            graph.Plotter().SetMode(mode);
            graph.Plotter().ChangeView([](graph::GraphView& view) {
              view.centreX = 0.0;
              view.centreY = 0.0;
              view.xMin = -kGraphViewHalfWidth;
              view.xMax = kGraphViewHalfWidth;
            });
            graph.RequestRedraw();
            graph.Plotter().WaitUntilIdle(std::chrono::milliseconds(kGraphDrawingWaitMs));
            QApplication::processEvents();
            // The mouse over the wave's crest at x = pi / 2.
            graph.OnMouseMove(Qt::NoButton, QPoint(graph.width() * 1257 / 2000, graph.height() * 3 / 10));
          },
          [](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            if (app == nullptr || app->mainGraph == nullptr) return;
            app->mainGraph->Plotter().SetMode(app->context.options.GraphicDrawMode.get());
            window.GraphPage().OnModeButton(graph::kToolSelect);
          }};
}

// Waits until the main graph window has drawn everything asked of it, and lets its picture reach
// the screen.
void WaitForGraphs(graph::GraphWindow& graph) {
  QApplication::processEvents();
  graph.Plotter().WaitUntilIdle(std::chrono::milliseconds(kGraphDrawingWaitMs));
  QApplication::processEvents();
}

// A script run with the Run command from the scripts page while the graph page, shown once before,
// is hidden; then the graph page is shown. Nothing else asks for a drawing: the run's graphs must
// appear by themselves.
ScreenshotState GraphsAfterRunState() {
  return ScriptState(
      QStringLiteral("graph-after-run"),
      QStringLiteral("f = 0; setformula(f, sin(x) * 3); drawgraph(f, \"x\", color_Red);\n"
                     "g = 0; setformula(g, x ^ 2 / 4 - 5); drawgraph(g, \"x\", color_Blue);\n"),
      [](COrbentaDlg& window) {
        COrbentaApp* app = COrbentaApp::Instance();
        if (app == nullptr || app->mainGraph == nullptr) return;
        window.ShowGraphPage();
        WaitForGraphs(*app->mainGraph);
        window.ShowScriptsPage();
        WaitForRunEnd(*app, [&window] { window.Action(kCmdRun)->trigger(); });
        window.ShowGraphPage();
        WaitForGraphs(*app->mainGraph);
      },
      [] {});
}

// Graphs over a view that was panned and zoomed about a point that is not round: the labels show
// the digits of the grid step and never run into each other, the strip the digits a pixel
// resolves.
ScreenshotState GraphLabelsState(const QString& name, double centre, double width, double cells) {
  return {name,
          [centre, width, cells](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            if (app == nullptr || app->mainGraph == nullptr) return;
            graph::GraphWindow& graph = *app->mainGraph;
            DrawScriptGraphs(*app);
            window.ShowGraphPage();
            graph.Plotter().ChangeView([=](graph::GraphView& view) {
              view.cells = cells;
              view.centreX = centre;
              view.centreY = -centre / 3;
              view.xMin = centre - width / 2;
              view.xMax = centre + width / 2;
            });
            graph.RequestRedraw();
            WaitForGraphs(graph);
            graph.OnMouseMove(Qt::NoButton, QPoint(graph.width() / 3, graph.height() / 4));
          },
          [](COrbentaDlg&) {
            COrbentaApp* app = COrbentaApp::Instance();
            if (app == nullptr || app->mainGraph == nullptr) return;
            app->mainGraph->Plotter().SetView(graph::GraphView{});
            app->mainGraph->RequestRedraw();
          }};
}

// The script's graphs in the starting view moved with the mouse tools as a user moves it (a pan
// of 30 pixels down, or the centre put on a point that is no round number), the mouse then on
// the crossing of the grid lines x = 8 and y = 8: the strip reads 8 and 8 where those labels are.
ScreenshotState GraphToolsState(const QString& name, int32_t tool, QPoint from, QPoint to) {
  return {name,
          [tool, from, to](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            if (app == nullptr || app->mainGraph == nullptr) return;
            graph::GraphWindow& graph = *app->mainGraph;
            DrawScriptGraphs(*app);
            window.ShowGraphPage();
            graph.Plotter().SetView(graph::GraphView{});
            graph.RequestRedraw();
            WaitForGraphs(graph);
            window.GraphPage().OnModeButton(tool);
            graph.OnLButtonDown(from);
            if (tool == graph::kToolPan) graph.OnMouseMove(Qt::LeftButton, to);
            graph.OnLButtonUp();
            WaitForGraphs(graph);
            const graph::GraphMapping mapping = graph.Plotter().Mapping();
            graph.OnMouseMove(Qt::NoButton, QPoint(static_cast<int>(std::lround(mapping.XToPixel(8.0))),
                                                   static_cast<int>(std::lround(mapping.YToPixel(8.0)))));
          },
          [](COrbentaDlg& window) {
            COrbentaApp* app = COrbentaApp::Instance();
            window.GraphPage().OnModeButton(graph::kToolSelect);
            if (app == nullptr || app->mainGraph == nullptr) return;
            app->mainGraph->Plotter().SetView(graph::GraphView{});
            app->mainGraph->RequestRedraw();
          }};
}

// 1/x and tan x with their poles: each branch runs off its edge, nothing joins them across.
ScreenshotState GraphPolesState() {
  return ScriptState(
      QStringLiteral("graph-poles"),
      QStringLiteral("f = 0; setformula(f, 1 / x); drawgraph(f, \"x\", color_Blue);\n"
                     "t = 0; setformula(t, tan(x)); drawgraph(t, \"x\", color_Red);\n"),
      [](COrbentaDlg& window) {
        COrbentaApp* app = COrbentaApp::Instance();
        if (app == nullptr || app->mainGraph == nullptr) return;
        graph::GraphWindow& graph = *app->mainGraph;
        graph.Plotter().ChangeView([](graph::GraphView& view) {
          view = graph::GraphView{};
          view.xMin = -kGraphViewHalfWidth;
          view.xMax = kGraphViewHalfWidth;
        });
        WaitForRunEnd(*app, [&window] { window.Action(kCmdRun)->trigger(); });
        window.ShowGraphPage();
        WaitForGraphs(graph);
      },
      [] {
        COrbentaApp* app = COrbentaApp::Instance();
        if (app == nullptr || app->mainGraph == nullptr) return;
        // The poles' graphs go with their state: the states after it show the graph script's graphs.
        graph::GraphWindow& graph = *app->mainGraph;
        graph.DeleteScriptGraphs();
        graph.Plotter().SetView(graph::GraphView{});
        WaitForGraphs(graph);
      });
}

// Shows a dialog over the middle of the main window.
template <typename Dialog>
Dialog* ShowOver(Dialog* dialog, COrbentaDlg& window) {
  dialog->show();
  dialog->move(window.geometry().center() - dialog->rect().center());
  return dialog;
}

// The graph constructor over the script's graphs; with `add`, a graph added and its formula typed
// at once, as the keyboard gives it: the new graph's colour stands apart from the script's.
ScreenshotState ConstructorState(const QString& name, bool add) {
  return WindowState<graph::GraphicsDialog>(name, [add](COrbentaDlg& window) -> graph::GraphicsDialog* {
    COrbentaApp* app = COrbentaApp::Instance();
    if (app == nullptr || app->mainGraph == nullptr) return nullptr;
    DrawScriptGraphs(*app);
    window.ShowGraphPage();
    auto* dialog = new graph::GraphicsDialog(app->mainGraph->Plotter().Graphs(), &window);
    dialog->OnInitDialog();
    ShowOver(dialog, window);
    if (add) {
      dialog->activateWindow();
      Pause(200);
      dialog->ToolbarButton(graph::kAddGraphCommand)->trigger();
      for (const QChar ch : QStringLiteral("x^3/20")) {
        QWidget* typing = QApplication::focusWidget();
        if (typing != nullptr) PressKey(*typing, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
      }
    }
    return dialog;
  });
}

// The graph scale dialog with the plane of the graph page, 4 divisions asked for; after a pan the
// fields hold values that are no round numbers, each to the digits the window tells apart.
ScreenshotState ScaleDialogState(const QString& name, bool panned) {
  return WindowState<graph::CGraphicsScaleDlg>(name, [panned](COrbentaDlg& window) -> graph::CGraphicsScaleDlg* {
    COrbentaApp* app = COrbentaApp::Instance();
    if (app == nullptr || app->mainGraph == nullptr) return nullptr;
    window.ShowGraphPage();
    auto* dialog = new graph::CGraphicsScaleDlg(&window);
    graph::GraphView view = app->mainGraph->Plotter().View();
    if (panned) {
      view.centreX = 7.648351650648621;
      view.centreY = -2.549450550216207;
      view.xMin = view.centreX - 8.0;
      view.xMax = view.centreX + 8.0;
    }
    dialog->TakePlane(view, app->mainGraph->width());
    dialog->OnInitDialog();
    if (!panned) dialog->Edit(graph::kScaleCellsEdit).setText(QStringLiteral("4"));
    return ShowOver(dialog, window);
  });
}

// Waits in an event loop of its own until `sender` signals `ended` or `bound` milliseconds have passed.
template <typename Sender, typename Signal>
void WaitFor(Sender* sender, Signal ended, int bound) {
  QEventLoop wait;
  QObject::connect(sender, ended, &wait, &QEventLoop::quit);
  QTimer::singleShot(bound, &wait, &QEventLoop::quit);
  wait.exec();
}

// The print dialog answered with a PDF file, so the Print command prints the script there.
class PrintToFile : public ui::QtDialogService {
 public:
  explicit PrintToFile(QString path) : path_(std::move(path)) {}
  bool PrintDialog(QWidget*, QPrinter& printer) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path_);
    return true;
  }

 private:
  QString path_;
};

// Digits of the root the calculator is shown with.
constexpr int32_t kCalculatorRootDigits = 1000;
constexpr int kCalculatorWaitMs = 60000;

}  // namespace

std::vector<ScreenshotState> ScreenshotStates(AppContext& app) {
  auto languages = std::make_shared<QPointer<CLanguageDlg>>();
  std::vector<ScreenshotState> states = {
      {QStringLiteral("main-window"), [](COrbentaDlg& window) { window.ShowScriptsPage(); }, nullptr},
      // Two scripts open, the second run to its end: its report, variables and threads.
      ScriptsView(QStringLiteral("scripts-run-report"), kReportView, true),
      ScriptsView(QStringLiteral("scripts-run-variables"), kVariablesView, false),
      ScriptsView(QStringLiteral("scripts-run-threads"), kThreadsView, false),
      RunInProgressState(app),
      LongLogarithmState(),
      PausedLogarithmState(QStringLiteral("run-paused-call-stack"), kStackView),
      PausedLogarithmState(QStringLiteral("run-paused-threads"), kThreadsView),
      RunWithErrorsState(app),
      RunErrorsBoxState(),
      ThousandDigitsState(),
      SmallWindowState(QStringLiteral("small-window"), false),
      SmallWindowState(QStringLiteral("small-window-graph"), true),
      HelpNotShownState(),
      NineScriptsState(),
      {QStringLiteral("graph-page"), [](COrbentaDlg& window) { window.ShowGraphPage(); },
       [](COrbentaDlg& window) { window.ShowScriptsPage(); }},
      GraphsState(QStringLiteral("graph-page-graphs"), graph::kDrawingModeGdiPlus),
      GraphsState(QStringLiteral("graph-page-graphs-gdi"), graph::kDrawingModeGdi),
      GraphsAfterRunState(),
      GraphPolesState(),
      // After a pan: the centre at no round number, grid steps of 1.6 and of 0.000016.
      GraphLabelsState(QStringLiteral("graph-labels-after-pan"), 7.648351650648621, 16.0, 5.0),
      GraphLabelsState(QStringLiteral("graph-labels-dense"), 7.648351650648621, 0.0016, 50.0),
      // The pan tool dragged 30 pixels down, and the centre tool clicked off the grid: the lines
      // stay at the multiples of the step, each label on its own line.
      GraphToolsState(QStringLiteral("graph-labels-pan-down"), graph::kToolPan, QPoint(300, 200), QPoint(300, 230)),
      GraphToolsState(QStringLiteral("graph-labels-centred"), graph::kToolCentre, QPoint(437, 211), QPoint()),
      // The graph constructor over the graph page with the script's graphs, the wave shown.
      ConstructorState(QStringLiteral("graph-constructor"), false),
      ConstructorState(QStringLiteral("graph-constructor-new"), true),
      // The graph scale dialog with the plane of the graph page, 4 divisions asked for.
      ScaleDialogState(QStringLiteral("graph-scale"), false),
      ScaleDialogState(QStringLiteral("graph-scale-after-pan"), true),
      MenuState(QStringLiteral("menu-file"), kPopupFile),
      // The recent files: the two scripts opened before.
      {QStringLiteral("menu-recent-files"),
       [](COrbentaDlg& window) {
         QMenu& file = window.Popup(kPopupFile);
         window.menuBar()->setActiveAction(file.menuAction());
         file.popup(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(file.menuAction()).bottomLeft()));
         file.setActiveAction(window.RecentFilesMenu().menuAction());
         QMenu& recent = window.RecentFilesMenu();
         recent.popup(file.mapToGlobal(file.actionGeometry(recent.menuAction()).topRight()));
       },
       [](COrbentaDlg& window) {
         window.RecentFilesMenu().hide();
         window.Popup(kPopupFile).hide();
         window.menuBar()->setActiveAction(nullptr);
       }},
      MenuState(QStringLiteral("menu-edit"), kPopupEdit),
      MenuState(QStringLiteral("menu-view"), kPopupView),
      MenuState(QStringLiteral("menu-service"), kPopupService),
      MenuState(QStringLiteral("menu-help"), kPopupHelp),
      {QStringLiteral("languages"),
       [&app, languages](COrbentaDlg& window) {
         auto* dialog = new CLanguageDlg(app, &window);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->show();
         dialog->move(window.geometry().center() - dialog->rect().center());
         *languages = dialog;
       },
       [languages](COrbentaDlg&) {
         if (!languages->isNull()) (*languages)->close();
       }},
      // The script editor with a selection over several lines.
      EditorState(QStringLiteral("editor"),
                  [](editor::ExtEdit& edit) {
                    edit.Model().SetSelection(3, 4, 6, 10);
                    edit.Model().SetCaretLine(6);
                    edit.Model().SetCaretColumn(10);
                    edit.Refresh();
                  }),
      // A new line begun with "wh" and the completion list asked for with Ctrl+Space.
      EditorState(QStringLiteral("editor-completion"),
                  [](editor::ExtEdit& edit) {
                    edit.Model().SetCaretLine(2);
                    edit.Refresh();
                    PressKey(edit, Qt::Key_End);
                    PressKey(edit, Qt::Key_Return);
                    PressKey(edit, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
                    PressKey(edit, Qt::Key_H, Qt::NoModifier, QStringLiteral("h"));
                    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
                    QApplication::sendEvent(&edit, &ctrl);
                    PressKey(edit, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
                    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                    QApplication::sendEvent(&edit, &ctrlUp);
                  }),
      // The Open dialog in the examples folder, as large as its columns need.
      WindowState<QFileDialog>(QStringLiteral("open-dialog"),
                               [](COrbentaDlg& window) {
                                 const QString folder =
                                     window.OpenFiles().GetTabCount() > 0
                                         ? QFileInfo(window.OpenFiles().File(0).path).absolutePath()
                                         : QDir::currentPath();
                                 auto* dialog = new QFileDialog(&window, QStringLiteral("Open script"), folder,
                                                                QStringLiteral("Orbenta scripts (*.orbscr);;All files (*)"));
                                 dialog->setFileMode(QFileDialog::ExistingFile);
                                 dialog->setOption(QFileDialog::DontUseNativeDialog);
                                 ui::SizeFileDialog(*dialog);
                                 return ShowOver(dialog, window);
                               }),
      WindowState<editor::CFindDlg>(QStringLiteral("find"),
                                    [](COrbentaDlg& window) {
                                      auto* dialog = new editor::CFindDlg(&window);
                                      dialog->show();
                                      dialog->move(window.geometry().center() - dialog->rect().center());
                                      return dialog;
                                    }),
      WindowState<editor::CReplaceDlg>(QStringLiteral("replace"),
                                       [](COrbentaDlg& window) {
                                         auto* dialog = new editor::CReplaceDlg(&window);
                                         dialog->show();
                                         dialog->move(window.geometry().center() - dialog->rect().center());
                                         return dialog;
                                       }),
      OptionsState(app, QStringLiteral("options-general"), 0),
      OptionsState(app, QStringLiteral("options-precision"), 1),
      OptionsState(app, QStringLiteral("options-numeral-systems"), 2),
      OptionsState(app, QStringLiteral("options-mathematics"), 3),
      OptionsState(app, QStringLiteral("options-calculations"), 4),
      OptionsState(app, QStringLiteral("options-other"), 5),
      OptionsState(app, QStringLiteral("options-threads"), 6),
      // The About box once its update check has ended.
      WindowState<CAboutDlg>(QStringLiteral("about"),
                             [&app](COrbentaDlg& window) {
                               CAboutDlg* dialog = ShowOver(new CAboutDlg(app, &window), window);
                               if (dialog->UpdateCheckRunning()) {
                                 WaitFor(dialog, &CAboutDlg::updateCheckEnded, UpdateCheck::kDefaultTimeoutMs);
                               }
                               return dialog;
                             }),
      // The calculator after the square root of 2 to a thousand digits.
      WindowState<CFuncLibTesterDlg>(QStringLiteral("calculator"),
                                     [&app](COrbentaDlg& window) {
                                       auto* dialog = new CFuncLibTesterDlg(app, &window);
                                       dialog->resize(640, 520);
                                       ShowOver(dialog, window);
                                       dialog->FirstOperand().setText(QStringLiteral("2"));
                                       dialog->SecondOperand().setText(QStringLiteral("2"));
                                       dialog->Operation().setCurrentIndex(kCalcRadical);
                                       // The precision is read at the click.
                                       const int32_t digits = app.options.RadExact;
                                       app.options.RadExact = kCalculatorRootDigits;
                                       dialog->CalculateButton().click();
                                       app.options.RadExact = digits;
                                       if (dialog->Calculating()) {
                                         WaitFor(dialog, &CFuncLibTesterDlg::calculationEnded, kCalculatorWaitMs);
                                       }
                                       return dialog;
                                     }),
      // The script of the main window printed into a PDF file beside the pictures.
      {QStringLiteral("print"),
       [](COrbentaDlg& window) {
         const QString path = QDir(qEnvironmentVariable("ORBENTA_SCREENSHOTS"))
                                  .filePath(qEnvironmentVariable("ORBENTA_SCREENSHOT_PREFIX") +
                                            QStringLiteral("print.pdf"));
         const ui::ScopedDialogService printToFile(std::make_shared<PrintToFile>(path));
         window.Action(kCmdPrint)->trigger();
         std::printf("screenshots: %s\n", qPrintable(path));
         std::fflush(stdout);
       },
       nullptr, false},
      // Last: the tour's end closes the window while this state's run computes.
      ClosingDuringRunState(),
  };
  return states;
}

}  // namespace orbenta::app
