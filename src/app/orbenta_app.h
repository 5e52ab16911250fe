#pragma once

// The application object: the program's start-up, its life with the main window and its end. It
// stands over the engine's application context, installs the desktop's message boxes and report
// pane into the engine, runs the main window and, after it, releases the library.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/script_run_controller.h"
#include "app/shutdown.h"
#include "platform/message_box.h"
#include "runtime/report_output.h"
#include "runtime/variable_rows.h"
#include "script/builtins/script_windows.h"

namespace orbenta {
class AppContext;
}

namespace orbenta::ui {
class QtMessageBoxes;
}

namespace orbenta::graph {
class GraphWindow;
}

namespace orbenta::app {

class CMainTab1;
class COrbentaDlg;
class QtReportOutput;
class QtScriptWindows;
class QtVariableRows;

// Exit statuses of the program.
enum AppExitStatus : int { kExitNormal = 0, kExitStartUpFailed = 1 };

class COrbentaApp : public QObject {
  Q_OBJECT

 public:
  explicit COrbentaApp(AppContext& context);
  ~COrbentaApp() override;

  // The one application object while it exists; null otherwise.
  static COrbentaApp* Instance();

  // The start-up before the main window: the desktop's message boxes and report pane installed,
  // the engine started (settings, library, registry defaults, languages). False after a failure,
  // which has been shown.
  bool StartUp();

  // Builds the main window and opens `scriptPath` in it when that names a file.
  COrbentaDlg& CreateMainWindow(const QString& scriptPath);

  // After the main window has closed: the window destroyed, the library released, the engine's
  // outputs given back; the new instance started when the language was changed.
  void ExitInstance();

  // The program's whole life; its exit status. `arguments` are the command line without the
  // program: the first one is a script to open.
  int InitInstance(const QStringList& arguments);

  // Commands of the main window that need the application.
  void OnMenuLanguages();
  // The help document of the language; a box when there is none.
  void OnMenuHelp();
  // The news document that main-window text 15 names.
  void OnMenuNews();
  // The options dialog; nothing while a script runs (the library must not change under it).
  void OnMenuSettings();

  AppContext& context;
  COrbentaDlg* mainDialog = nullptr;
  CMainTab1* scriptsPage = nullptr;
  // The graph page's graph window: the built-ins' drawgraph adds to its graphs.
  graph::GraphWindow* mainGraph = nullptr;
  ScriptRunController scriptThread;
  // The windows scripts make; from StartUp to ExitInstance.
  QtScriptWindows* ScriptMadeWindows() const { return scriptWindows_.get(); }
  ShutdownRoutine shutdown;
  // Set when the Languages command has closed the window to start the program again.
  bool restartRequested = false;

 private:
  bool CloseMainWindow();

  std::shared_ptr<ui::QtMessageBoxes> boxes_;
  std::shared_ptr<QtReportOutput> report_;
  std::shared_ptr<platform::MessageBoxHandler> previousBoxes_;
  std::shared_ptr<ReportOutput> previousReport_;
  std::shared_ptr<QtVariableRows> variableRows_;
  std::shared_ptr<VariableRows> previousVariableRows_;
  std::shared_ptr<QtScriptWindows> scriptWindows_;
  std::shared_ptr<ScriptWindows> previousScriptWindows_;
  std::unique_ptr<COrbentaDlg> window_;
  bool released_ = false;
};

}  // namespace orbenta::app
