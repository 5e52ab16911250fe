#include "app/orbenta_app.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "app/graph_page.h"
#include "app/language_dialog.h"
#include "app/local_documents.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/output_pane.h"
#include "app/qt_script_windows.h"
#include "app/qt_variable_rows.h"
#include "app/screenshot_tour.h"
#include "app/scripts_page.h"
#include "funclib/xfunclib.h"
#include "graph/graph_window.h"
#include "options/options_dialog.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "runtime/trace_log.h"
#include "script/builtins/graph_list.h"
#include "script/interp/engine_startup.h"
#include "settings/app_context.h"
#include "settings/builtin_english.h"
#include "ui/common_dialogs.h"
#include "ui/control_texts.h"
#include "ui/dialog_service.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

COrbentaApp* instance = nullptr;

// Graph windows inside the windows scripts make: drawn as the settings say, ready at once.
QtScriptWindows::GraphHooks ScriptGraphHooks(const ProgramOptions& options) {
  QtScriptWindows::GraphHooks hooks;
  hooks.create = [&options](QWidget* parent, const QRect& frame) -> QWidget* {
    auto* graph = new graph::GraphWindow(parent);
    graph->Plotter().SetMode(options.GraphicDrawMode.get());
    graph->Plotter().SetSpacing(options.DencityGraph.get());
    graph->CreateWithOwnClass(frame, parent);
    graph->Plotter().SetReady(true);
    return graph;
  };
  hooks.plotPoint = [](QWidget* graph, double x, double y, uint32_t colour) {
    static_cast<graph::GraphWindow*>(graph)->PlotPoint(x, y, colour);
  };
  hooks.setScale = [](QWidget* graph, double xFrom, double xTo, double yFrom, double yTo) {
    static_cast<graph::GraphWindow*>(graph)->SetGraphScale(xFrom, xTo, yFrom, yTo);
  };
  return hooks;
}

// A lookup on any thread found the language file lacking a text: the window thread says so.
void PostLanguageLackNotice() {
  if (qApp == nullptr) return;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (COrbentaApp* app = COrbentaApp::Instance()) SayIfLanguageLacksTexts(app->context);
      },
      Qt::QueuedConnection);
}

}  // namespace

StartScripts StartScriptsFromArguments(const QStringList& arguments) {
  StartScripts scripts;
  const QString option = QString::fromLatin1(kCurrentScriptOption);
  for (const QString& argument : arguments) {
    if (argument.startsWith(option)) {
      bool number = false;
      const int index = argument.mid(option.size()).toInt(&number);
      if (number) scripts.current = index;
    } else {
      scripts.files.append(argument);
    }
  }
  return scripts;
}

QStringList StartScriptArguments(const StartScripts& scripts) {
  QStringList arguments = scripts.files;
  if (scripts.current >= 0) arguments.append(QString::fromLatin1(kCurrentScriptOption) + QString::number(scripts.current));
  return arguments;
}

COrbentaApp::COrbentaApp(AppContext& context) : context(context), shutdown(context, scriptThread) {
  instance = this;
}

COrbentaApp::~COrbentaApp() {
  ExitInstance();
  if (instance == this) instance = nullptr;
}

COrbentaApp* COrbentaApp::Instance() { return instance; }

bool COrbentaApp::StartUp() {
  boxes_ = std::make_shared<ui::QtMessageBoxes>();
  previousBoxes_ = platform::InstallMessageBoxHandler(boxes_);
  report_ = std::make_shared<QtReportOutput>();
  previousReport_ = InstallReportOutput(report_);
  variableRows_ = std::make_shared<QtVariableRows>();
  previousVariableRows_ = InstallVariableRows(variableRows_);
  scriptWindows_ = std::make_shared<QtScriptWindows>();
  previousScriptWindows_ = InstallScriptWindows(scriptWindows_);
  released_ = false;
  context.alive.store(true);
  SetLanguageLackWake(&PostLanguageLackNotice);
  return StartEngine(context) == EngineStart::kStarted;
}

COrbentaDlg& COrbentaApp::CreateMainWindow(const QString& scriptPath) {
  StartScripts scripts;
  if (!scriptPath.isEmpty()) scripts.files.append(scriptPath);
  return CreateMainWindow(scripts);
}

COrbentaDlg& COrbentaApp::CreateMainWindow(const StartScripts& scripts) {
  window_ = std::make_unique<COrbentaDlg>(context);
  mainDialog = window_.get();
  scriptsPage = &window_->ScriptsPage();
  mainGraph = &window_->GraphPage().Graph();
  mainGraph->Plotter().SetMode(context.options.GraphicDrawMode.get());
  mainGraph->Plotter().SetSpacing(context.options.DencityGraph.get());
  InstallMainGraphList(mainGraph->Plotter().GraphsShared());
  // The position under the mouse over any graph window shows in the graph page's strip.
  graph::GraphWindow::SetMainGraphWindow(mainGraph);
  shutdown.AddThreadStopper([this] {
    if (mainGraph != nullptr) mainGraph->StopUpdateThread();
  });
  // Every new run has a plotting thread of its own, and the graphs the last run's script drew go.
  mainDialog->SetNewRunHook([this] {
    if (!mainGraph->RestartUpdateThread()) {
      GlobalTraceLog().Write("MainDlg: OnMenuStart: plotting thread not started: " + mainGraph->Plotter().StartError());
    }
    mainGraph->DeleteScriptGraphs();
  });
  scriptWindows_->SetGraphHooks(ScriptGraphHooks(context.options));
  boxes_->SetOwner(mainDialog);
  report_->SetPane(&scriptsPage->Report());
  variableRows_->SetPage(scriptsPage);
  // The graphs a run drew (or removed) are drawn when it ends.
  connect(&scriptThread, &ScriptRunController::finished, mainDialog, [this] {
    if (mainGraph != nullptr) mainGraph->Plotter().DrawGraphsIfOutOfDate();
  });
  // The call-stack and threads views follow the library's operations while a run is under way.
  connect(&scriptThread, &ScriptRunController::started, scriptsPage, &CMainTab1::OnRunStarted);
  connect(&scriptThread, &ScriptRunController::finished, scriptsPage, &CMainTab1::OnRunFinished);
  mainDialog->AttachRunController(&scriptThread);

  mainDialog->Actions().SetHandler(kCmdLanguages, [this] { OnMenuLanguages(); });
  mainDialog->Actions().SetHandler(kCmdHelp, [this] { OnMenuHelp(); });
  mainDialog->Actions().SetHandler(kCmdNews, [this] { OnMenuNews(); });
  mainDialog->Actions().SetHandler(kCmdSettings, [this] { OnMenuSettings(); });
  // The window hears whether a script runs: the calculator and the settings wait meanwhile.
  connect(&scriptThread, &ScriptRunController::started, mainDialog, [this] { mainDialog->SetScriptRunning(true); });
  connect(&scriptThread, &ScriptRunController::finished, mainDialog, [this] { mainDialog->SetScriptRunning(false); });
  mainDialog->SetCloseGuard([this] { return CloseMainWindow(); });

  // The command line's scripts are opened in order; a name without a file opens nothing. The tab of
  // the current one is shown (after a restart, the one that was shown before).
  int current = -1;
  for (int i = 0; i < scripts.files.size(); ++i) {
    // A file named twice keeps its first tab.
    if (mainDialog->OpenScriptFile(scripts.files[i]) && i == scripts.current) {
      current = mainDialog->OpenFiles().CurrentIndex();
    }
  }
  if (current >= 0) {
    mainDialog->OpenFiles().ShowTab(current);
    mainDialog->FocusCurrentEditor();
  }

  // From here on until the window closes, the UI thread allocates from its own strategy stack.
  SetAllocMode(AllocRegistry(), kAllocModePerThread);
  PushAllocStrategy(AllocRegistry(), platform::CurrentThreadId(), kStrategyProcessHeap);
  GlobalTraceLog().Write("Init MainDlg: Init");
  return *mainDialog;
}

bool COrbentaApp::CloseMainWindow() {
  // A window closed once stays closed; the routine does not run twice.
  if (shutdown.ThreadsStopped()) return true;
  // The questions about unsaved scripts show each script they ask about; the one shown before them
  // is the current one.
  const int current = mainDialog->OpenFiles().CurrentIndex();
  if (!shutdown.Run(*mainDialog, mainDialog, *mainDialog, mainDialog->GetID())) {
    // The window stays, showing the script it showed.
    if (current >= 0 && current < mainDialog->OpenFiles().GetTabCount()) mainDialog->OpenFiles().ShowTab(current);
    return false;
  }
  // The scripts that have a file (saved ones, or saved at the question just asked) open again
  // after a restart, the current one current.
  restartScripts = StartScripts{};
  const CListOpenFilesDlg& files = mainDialog->OpenFiles();
  for (int index = 0; index < files.GetTabCount(); ++index) {
    if (files.File(index).path.isEmpty()) continue;
    if (index == current) restartScripts.current = static_cast<int>(restartScripts.files.size());
    restartScripts.files.append(files.File(index).path);
  }
  PopAllocStrategy(AllocRegistry(), platform::CurrentThreadId());
  return true;
}

void COrbentaApp::ExitInstance() {
  if (released_) return;
  released_ = true;
  // Every exit has stopped the threads already; a window that never closed has not.
  if (!shutdown.ThreadsStopped()) shutdown.StopThreads();
  if (shutdown.Abandoned()) {
    // A calculation's threads still compute: nothing they may touch is released. What they say
    // reaches no window any more, and the process ends without waiting for them.
    if (report_) report_->SetPane(nullptr);
    if (variableRows_) variableRows_->SetPage(nullptr);
    if (boxes_) boxes_->SetOwner(nullptr);
    StartRestart();
    return;
  }
  SetAllocMode(AllocRegistry(), kAllocModeOneForAll);
  PushAllocStrategy(AllocRegistry(), platform::CurrentThreadId(), kStrategyRuntimeHeap);
  if (report_) report_->SetPane(nullptr);
  if (variableRows_) variableRows_->SetPage(nullptr);
  if (boxes_) boxes_->SetOwner(nullptr);
  if (mainGraph != nullptr) InstallMainGraphList(nullptr);
  // Windows that scripts left open end with the program.
  if (scriptWindows_) scriptWindows_->CloseAll();
  graph::GraphWindow::SetMainGraphWindow(nullptr);
  window_.reset();
  mainDialog = nullptr;
  scriptsPage = nullptr;
  mainGraph = nullptr;
  SetLanguageLackWake(nullptr);
  try {
    ReleaseCalculationEngine();
  } catch (const std::exception& error) {
    // The program is ending; a failure to release changes nothing the user could act on.
    GlobalTraceLog().Write(std::string("Exit App: release failed: ") + error.what());
  }
  if (report_) InstallReportOutput(std::move(previousReport_));
  if (variableRows_) InstallVariableRows(std::move(previousVariableRows_));
  if (scriptWindows_) InstallScriptWindows(std::move(previousScriptWindows_));
  if (boxes_) platform::InstallMessageBoxHandler(std::move(previousBoxes_));
  StartRestart();
}

void COrbentaApp::StartRestart() {
  if (!restartRequested) return;
  ui::Dialogs().StartProgram(ui::Utf8ToQString(context.modulePath.string()), StartScriptArguments(restartScripts));
}

int COrbentaApp::InitInstance(const QStringList& arguments) {
  if (!StartUp()) return kExitStartUpFailed;
  COrbentaDlg& window = CreateMainWindow(StartScriptsFromArguments(arguments));
  window.show();
  std::unique_ptr<ScreenshotTour> tour = ScreenshotTour::FromEnvironment(window, context);
  if (tour) tour->Start();
  QApplication::exec();
  ExitInstance();
  const int status = tour ? tour->ExitStatus() : kExitNormal;
  if (shutdown.Abandoned()) {
    // The threads of the abandoned calculation end with the process, not before it.
    GlobalTraceLog().Write("Exit App: the process ends with a calculation abandoned");
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

void COrbentaApp::OnMenuLanguages() {
  CLanguageDlg dialog(context, mainDialog);
  if (ui::Dialogs().RunModal(dialog) == QDialog::Accepted && dialog.noNewLanguage == 0) {
    // The new language applies to a new instance; this one ends through the shutdown routine.
    restartRequested = true;
    if (!mainDialog->close()) restartRequested = false;
  }
}

void COrbentaApp::OnMenuSettings() {
  if (scriptThread.Running()) return;
  // The dialog allocates from the run-time heap, as long as it is open.
  const ScopedAllocStrategy strategy(kStrategyRuntimeHeap);
  options::OptionsDlg dialog(context.options, options::OptionsEnvironment::FromSystem(), mainDialog);
  options::LibraryActions library;
  library.reinitialise = [] {
    if (XFuncLib* functions = FuncLibInstance()) functions->Init();
  };
  library.takeSettings = [] {
    // The library's copies of the settings, its digit base and constants, as a run's start takes them.
    if (XFuncLib* functions = FuncLibInstance()) functions->BuildDigitProductTable();
  };
  options::RunOptionsDialog(dialog, library);
  mainDialog->FocusCurrentEditor();
}

void COrbentaApp::ShowDocument(const std::filesystem::path& document, unsigned notShownText,
                               unsigned notShownCaptionText) {
  const QString file = ui::Utf8ToQString(document.string());
  // No browser or document launcher: the user is told where the document is.
  const QPointer<COrbentaDlg> window = mainDialog;
  ui::OpenWithShell(file, [window, file, notShownText, notShownCaptionText] {
    if (window.isNull()) return;
    platform::MessageBoxRequest box;
    box.text = ui::LangText(*window, notShownText, window->GetID()).replace(QStringLiteral("%1"), file).toStdString();
    box.caption = ui::LangText(*window, notShownCaptionText, window->GetID()).toStdString();
    box.icon = platform::MessageIcon::Information;
    ui::Dialogs().MessageBox(window, box);
  });
}

void COrbentaApp::OnMenuHelp() {
  const std::optional<std::filesystem::path> help =
      context.language ? LocalDocument(context.programFolder, std::filesystem::path(context.language->helpfile))
                       : std::nullopt;
  if (help) {
    ShowDocument(*help, kHelpNotShownText, kHelpNotShownCaptionText);
  } else {
    platform::MessageBoxRequest box;
    box.text = "File of help not found: discovery can not help! \n\rФайл справки не найден: открытие справки невозможно!";
    box.caption = "File of help not found, Файл справки не найден!";
    box.icon = platform::MessageIcon::Warning;
    ui::Dialogs().MessageBox(mainDialog, box);
  }
  mainDialog->FocusCurrentEditor();
}

void COrbentaApp::OnMenuNews() {
  // The news are offered, not asked for: a missing document is not told.
  const QString name = ui::LangText(*mainDialog, kNewsFileText, mainDialog->GetID());
  if (const std::optional<std::filesystem::path> news =
          LocalDocument(context.programFolder, std::filesystem::path(name.toStdString()))) {
    ShowDocument(*news, kNewsNotShownText, kNewsNotShownCaptionText);
  }
}

}  // namespace orbenta::app
