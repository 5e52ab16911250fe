// The main window's side of a script run: Run, Pause and Stop with their three states, the end of
// a run with its warnings, the run's line in the status bar, and the copy commands of the
// variables list. Everything here runs on the GUI thread; the script thread tells its end through
// the run controller's queued finished signal and never waits for these handlers.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "app/count_words.h"
#include "app/main_window.h"
#include "app/open_files.h"
#include "app/output_pane.h"
#include "app/script_run_controller.h"
#include "app/scripts_page.h"
#include "editor/widget/ext_edit.h"
#include "runtime/trace_log.h"
#include "script/interp/script_library.h"
#include "script/interp/script_run_thread.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"
#include "ui/control_texts.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

void TraceRun(const char* text) { GlobalTraceLog().Write(text); }

// The text of the marked row of the variables list in `column`; empty without a marked row.
QString MarkedRowText(const CMainTab1& page, int column) {
  const QTreeWidgetItem* row = page.VariablesList().currentItem();
  return row != nullptr ? row->text(column) : QString();
}

}  // namespace

void COrbentaDlg::SetRunCommandHandlers() {
  actions_.SetHandler(kCmdRun, [this] { OnMenuStart(); });
  actions_.SetHandler(kCmdPause, [this] { OnMenuPause(); });
  actions_.SetHandler(kCmdStop, [this] { OnMenuStop(); });
  actions_.SetHandler(kCmdCopyVariableName, [this] { OnCopyVariableName(); });
  actions_.SetHandler(kCmdCopyVariableValue, [this] { OnCopyVariableValue(); });
  actions_.SetHandler(kCmdCopyVariableBlock, [this] { OnCopyVariableBlock(); });
}

void COrbentaDlg::AttachRunController(ScriptRunController* runs) {
  if (runs_ != nullptr) disconnect(runs_, nullptr, this, nullptr);
  runs_ = runs;
  if (runs_ == nullptr) return;
  // Whoever starts a run, the window shows it as running from then on.
  connect(runs_, &ScriptRunController::started, this, [this] {
    stopAsked_ = false;
    SetRunState(RunState::kRunning);
    ShowRunStatus(kRunningStatusText);
  });
  connect(runs_, &ScriptRunController::finished, this, &COrbentaDlg::OnScriptFinished);
}

void COrbentaDlg::OnMenuStart() {
  CListOpenFilesDlg& files = OpenFiles();
  if (files.GetTabCount() == 0 || runs_ == nullptr) return;
  const int index = files.CurrentIndex();
  editor::ExtEdit* edit = files.Editor(index);
  if (edit == nullptr) return;
  std::u16string text = edit->GetText();
  if (text.empty()) return;
  if (runTab_ < 0) runTab_ = index;
  // A run under way belongs to its own tab; Run from another tab does nothing.
  if (runs_->Running() && index != runTab_) return;
  runTab_ = index;
  TraceRun("MainDlg: OnMenuStart: init");

  if (!runs_->Running()) {
    if (newRunHook_) newRunHook_();
    TraceRun("MainDlg: OnMenuStart: process");
    ScriptsPage().Report().clear();
    ScriptsPage().VariablesList().clear();
    // The last run's warnings were counted at its end; a run whose parse fails must not count them
    // again.
    ApplicationErrorReporter().ClearErrorRecords();
    const QString path = files.File(index).path;
    std::string error;
    if (!runs_->StartFile(std::move(text), path.isEmpty() ? std::filesystem::path() : std::filesystem::path(path.toStdString()),
                          &error)) {
      QString message = ui::LangText(*this, kRunNotStartedText, GetID());
      message.replace(QStringLiteral("%1"), ui::Utf8ToQString(error));
      platform::MessageBoxRequest box;
      box.text = message.toStdString();
      box.caption = kRunErrorCaption;
      box.icon = platform::MessageIcon::Error;
      ui::Dialogs().MessageBox(this, box);
    }
  } else if (ScriptLibrary* script = ScriptLibraryInstance(); script != nullptr && script->PauseRequested() &&
                                                              !stopAsked_) {
    script->Resume();
    SetRunState(RunState::kRunning);
    ShowRunStatus(kRunningStatusText);
  }
  edit->Refresh();
}

void COrbentaDlg::OnMenuPause() {
  if (runs_ == nullptr || !runs_->Running() || stopAsked_) return;
  ScriptLibrary* script = ScriptLibraryInstance();
  if (script == nullptr) return;
  // The interpreter and the library's long loops park at their next poll.
  script->Pause();
  SetRunState(RunState::kPaused);
  ShowRunStatus(kPausedStatusText);
}

void COrbentaDlg::OnMenuStop() {
  if (runs_ == nullptr || !runs_->Running()) return;
  stopAsked_ = true;
  // Also ends a paused run; the states change when its end arrives.
  runs_->Stop();
  ShowRunStatus(kStoppingStatusText);
}

void COrbentaDlg::OnScriptFinished() {
  SetRunState(RunState::kIdle);
  ScriptErrorReporter& reporter = ApplicationErrorReporter();
  int calculationErrors = 0;
  int warnings = 0;
  reporter.VisitErrorRecords([&](const ErrorRecord& record) {
    if (record.type == kErrorRecordCalculationError) {
      ++calculationErrors;
    } else {
      warnings += static_cast<int>(std::min<uint64_t>(record.count, std::numeric_limits<int>::max() - warnings));
    }
  });
  const int scriptErrors =
      runs_ != nullptr ? static_cast<int>(reporter.ScriptErrorLines() - runs_->ErrorLinesAtStart()) : 0;
  ShowRunStatus(stopAsked_ ? kStoppedStatusText : kFinishedStatusText, scriptErrors + calculationErrors, warnings);
  stopAsked_ = false;

  const std::size_t count = reporter.ErrorRecordCount();
  if (count == 0) return;
  if (!app_.options.NoShowWarningMessage) {
    QString message = ui::LangText(*this, kWarningsText, GetID());
    message.replace(QStringLiteral("%1"), CountPhrase(*this, GetID(), kPluralRuleText, kErrorCountText, calculationErrors))
        .replace(QStringLiteral("%2"), CountPhrase(*this, GetID(), kPluralRuleText, kWarningCountText, warnings));
    platform::MessageBoxRequest box;
    box.text = message.toStdString();
    box.caption = ui::LangText(*this, kWarningsCaptionText, GetID()).toStdString();
    box.icon = platform::MessageIcon::Warning;
    ui::Dialogs().MessageBox(this, box);
  }
}

void COrbentaDlg::ShowRunStatus(unsigned text, int errors, int warnings) {
  QString status = ui::LangText(*this, text, GetID());
  status.replace(QStringLiteral("%1"), CountPhrase(*this, GetID(), kPluralRuleText, kErrorCountText, errors))
      .replace(QStringLiteral("%2"), CountPhrase(*this, GetID(), kPluralRuleText, kWarningCountText, warnings));
  runStatus_->setText(status);
}

void COrbentaDlg::OnCopyVariableName() { CopyTextToClipboard(MarkedRowText(ScriptsPage(), 0)); }

void COrbentaDlg::OnCopyVariableValue() { CopyTextToClipboard(MarkedRowText(ScriptsPage(), 1)); }

void COrbentaDlg::OnCopyVariableBlock() {
  CopyTextToClipboard(MarkedRowText(ScriptsPage(), 0) + QLatin1Char('=') + MarkedRowText(ScriptsPage(), 1));
}

void COrbentaDlg::CopyTextToClipboard(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace orbenta::app
