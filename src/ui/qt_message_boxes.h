#pragma once

#include <QPointer>
#include <QWidget>

#include <mutex>

#include "platform/message_box.h"

namespace orbenta::ui {

// The engine's message boxes as the desktop shows them: through the installed DialogService, on
// the GUI thread, owned by the main window. A box asked for on another thread is carried to the
// GUI thread and only the asking thread waits for the answer; the GUI thread never waits for it.
class QtMessageBoxes : public platform::MessageBoxHandler {
 public:
  platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override;

  // The window that owns the boxes from now on; null: no owner.
  void SetOwner(QWidget* owner);

 private:
  platform::MessageAnswer ShowOnGuiThread(const platform::MessageBoxRequest& request);

  std::mutex ownerMutex_;  // guards owner_
  QPointer<QWidget> owner_;
};

}  // namespace orbenta::ui
