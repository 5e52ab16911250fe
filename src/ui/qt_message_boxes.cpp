/*
 * Brings message boxes from whichever thread asks to the GUI thread and hands the answer back. The
 * owner window is the state the threads share.
 */
#include "ui/qt_message_boxes.h"

#include <QCoreApplication>
#include <QThread>

#include "ui/dialog_service.h"
#include "ui/thread_handoff.h"

namespace orbenta::ui {

void QtMessageBoxes::SetOwner(QWidget* owner) {
  std::lock_guard lock(ownerMutex_);
  owner_ = owner;
}

platform::MessageAnswer QtMessageBoxes::ShowOnGuiThread(const platform::MessageBoxRequest& request) {
  QWidget* owner = nullptr;
  {
    // The lock ends before the box opens; held for the whole modal run, it would block SetOwner
    // until the user answered.
    std::lock_guard lock(ownerMutex_);
    owner = owner_.data();
  }
  return Dialogs().MessageBox(owner, request);
}

platform::MessageAnswer QtMessageBoxes::Show(const platform::MessageBoxRequest& request) {
  QCoreApplication* application = QCoreApplication::instance();
  // Without an application there is no GUI thread to ask: the box's default answer.
  if (application == nullptr) return platform::DefaultAnswer(request.buttons, request.defaultButton);
  if (QThread::currentThread() == application->thread()) return ShowOnGuiThread(request);

  // This answer stands when the application goes before the queued call has run. The references
  // stay valid because RunOnThreadOf returns only after the call has run or was dropped.
  platform::MessageAnswer answer = platform::DefaultAnswer(request.buttons, request.defaultButton);
  RunOnThreadOf(application, [this, &request, &answer] { answer = ShowOnGuiThread(request); });
  return answer;
}

}  // namespace orbenta::ui
