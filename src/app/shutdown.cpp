#include "app/shutdown.h"

#include <algorithm>
#include <string>

#include "app/script_documents.h"
#include "app/script_run_controller.h"
#include "funclib/library_threads.h"
#include "kernel/stoppable_call.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"
#include "ui/control_texts.h"
#include "ui/dialog_service.h"

namespace orbenta::app {

ShutdownRoutine::ShutdownRoutine(AppContext& app, ScriptRunController& runs) : app_(app), runs_(runs) {}

void ShutdownRoutine::AddThreadStopper(std::function<void()> stop) { stoppers_.push_back(std::move(stop)); }

bool AskToSaveDocument(ScriptDocuments& documents, int index, QWidget* owner, const LangWindow& texts, int entry) {
  if (!documents.IsModified(index)) return true;
  QString question = ui::LangText(texts, kUnsavedQuestionText, entry);
  question.replace(QStringLiteral("%1"), documents.DocumentName(index));
  platform::MessageBoxRequest box;
  box.text = question.toStdString();
  box.caption = ui::LangText(texts, kUnsavedCaptionText, entry).toStdString();
  box.buttons = platform::MessageButtons::YesNoCancel;
  box.icon = platform::MessageIcon::Warning;
  switch (ui::Dialogs().MessageBox(owner, box)) {
    case platform::MessageAnswer::Yes:
      // A script that is not saved after all stays, so its text is not lost.
      return documents.SaveDocument(index);
    case platform::MessageAnswer::No: return true;
    default: return false;
  }
}

bool ShutdownRoutine::AskAboutUnsaved(ScriptDocuments& documents, QWidget* owner, const LangWindow& texts,
                                      int entry) {
  for (int index = 0; index < documents.DocumentCount(); ++index) {
    if (!AskToSaveDocument(documents, index, owner, texts, entry)) return false;
  }
  return true;
}

void ShutdownRoutine::StopThreads(std::chrono::milliseconds patience) {
  GlobalTraceLog().Write("MainDlg: OnClose: stop threads");
  const auto deadline = std::chrono::steady_clock::now() + patience;
  threadsStopped_ = true;
  // The stack monitor ends when it finds the application gone.
  app_.alive.store(false);
  if (!runs_.StopAndWaitUntil(deadline)) {
    GlobalTraceLog().Write("MainDlg: OnClose: the run's thread is still busy: abandoned");
    abandoned_ = true;
    return;
  }
  for (const std::function<void()>& stop : stoppers_) stop();
  // The library joins the stack monitor and its workers.
  if (LibraryThreads* threads = LibraryThreadsInstance()) threads->StopThreads();
  // Kernel work a stopped operation left behind gives up at its next step; one that does not
  // within the patience is left to the end of the process.
  const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  if (!kernel::WaitForHelperCalls(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
    GlobalTraceLog().Write("MainDlg: OnClose: kernel helpers are still busy: abandoned");
    abandoned_ = true;
  }
}

bool ShutdownRoutine::Run(ScriptDocuments& documents, QWidget* owner, const LangWindow& texts, int entry) {
  if (!AskAboutUnsaved(documents, owner, texts, entry)) return false;
  StopThreads();
  return true;
}

}  // namespace orbenta::app
