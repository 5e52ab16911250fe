#pragma once

// The application object: the program's start-up, its life with the main window and its end. It
// stands over the engine's application context, installs the desktop's message boxes and report
// pane into the engine, runs the main window and, after it, releases the library.

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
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

// The scripts the program opens at its start, in tab order, and the index of the one shown (-1:
// the last opened).
struct StartScripts {
  QStringList files;
  int current = -1;
};

// The command-line option that names the index of the script shown among the files.
inline constexpr const char* kCurrentScriptOption = "--current-script=";

// The command line (without the program): script files to open, in order, and
// "--current-script=N", the index among them of the one to show.
StartScripts StartScriptsFromArguments(const QStringList& arguments);
// The command line that opens `scripts` again, `current` shown.
QStringList StartScriptArguments(const StartScripts& scripts);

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
  // Builds the main window and opens the scripts that name files, in order, showing the current
  // one.
  COrbentaDlg& CreateMainWindow(const StartScripts& scripts);

  // After the main window has closed: the window destroyed, the library released, the engine's
  // outputs given back; the new instance started when the language was changed.
  void ExitInstance();

  // The program's whole life; its exit status. `arguments` are the command line without the
  // program: scripts to open (StartScriptsFromArguments).
  int InitInstance(const QStringList& arguments);

  // Commands of the main window that need the application.
  void OnMenuLanguages();
  // The help document of the language; a box when there is none.
  void OnMenuHelp();
  // The news document that main-window text 15 names; nothing when there is none.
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
  // The saved scripts that were open when the window closed for a restart, which the new instance
  // opens again.
  StartScripts restartScripts;

 private:
  bool CloseMainWindow();
  // Hands a document to the desktop; without a program to show it, a box says where it is (texts
  // of the main window, "%1" the document).
  void ShowDocument(const std::filesystem::path& document, unsigned notShownText, unsigned notShownCaptionText);
  // Starts the program again when the Languages command asked for it.
  void StartRestart();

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
