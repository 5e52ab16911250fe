#include "app/shutdown.h"

#include <string>

#include "app/script_documents.h"
#include "app/script_run_controller.h"
#include "app/ui/control_texts.h"
#include "app/ui/dialog_service.h"
#include "funclib/xfunclib.h"
#include "settings/app_context.h"
#include "runtime/trace_log.h"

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

void ShutdownRoutine::StopThreads() {
  GlobalTraceLog().Write("MainDlg: OnClose: stop threads");
  runs_.StopAndWait();
  for (const std::function<void()>& stop : stoppers_) stop();
  // The stack monitor ends when it finds the application gone; the library joins it and its workers.
  app_.alive.store(false);
  if (XFuncLib* library = FuncLibInstance()) library->StopThreads();
  threadsStopped_ = true;
}

bool ShutdownRoutine::Run(ScriptDocuments& documents, QWidget* owner, const LangWindow& texts, int entry) {
  if (!AskAboutUnsaved(documents, owner, texts, entry)) return false;
  StopThreads();
  return true;
}

}  // namespace orbenta::app
