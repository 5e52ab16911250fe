/*
 * Answers dialog calls from first-in, first-out queues, using each reply once and falling back to
 * a fixed rule when a queue is empty. Open and save requests share one queue and one record, so
 * files must be queued in the order the calls come. Colour and font requests leave no record; the
 * other calls note theirs before replying.
 */
#include "qt_support/fake_dialog_service.h"

namespace orbenta::test {

platform::MessageAnswer FakeDialogService::MessageBox(QWidget* owner, const platform::MessageBoxRequest& request) {
  boxes_.push_back({owner, request});
  // The watcher runs before the queue is looked at, so an answer it queues can serve this same
  // box.
  if (boxWatch_) boxWatch_(boxes_.back());
  if (!answers_.empty()) {
    const platform::MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return platform::DefaultAnswer(request.buttons, request.defaultButton);
}

ui::FileDialogAnswer FakeDialogService::NextFile(const ui::FileDialogRequest& request) {
  fileRequests_.push_back(request);
  if (files_.empty()) return {};
  ui::FileDialogAnswer answer = files_.front();
  files_.pop_front();
  return answer;
}

ui::FileDialogAnswer FakeDialogService::OpenFile(const ui::FileDialogRequest& request) { return NextFile(request); }

ui::FileDialogAnswer FakeDialogService::SaveFile(const ui::FileDialogRequest& request) { return NextFile(request); }

std::optional<QColor> FakeDialogService::ChooseColor(QWidget*, const QColor&) {
  if (colours_.empty()) return std::nullopt;
  const QColor colour = colours_.front();
  colours_.pop_front();
  return colour;
}

std::optional<QFont> FakeDialogService::ChooseFont(QWidget*, const QFont&) {
  if (fonts_.empty()) return std::nullopt;
  QFont font = fonts_.front();
  fonts_.pop_front();
  return font;
}

bool FakeDialogService::PrintDialog(QWidget*, QPrinter& printer) {
  ++printDialogs_;
  if (prints_.empty()) return false;
  const PrintHand hand = std::move(prints_.front());
  prints_.pop_front();
  return hand(printer);
}

int FakeDialogService::RunModal(QDialog& dialog) {
  modalDialogs_.push_back(QString::fromLatin1(dialog.metaObject()->className()));
  if (modals_.empty()) return QDialog::Rejected;
  // Taken off the queue before it runs, so a modal dialog opened from inside the hand gets the
  // next one.
  const ModalHand hand = std::move(modals_.front());
  modals_.pop_front();
  return hand(dialog);
}

void FakeDialogService::OpenUrl(const QUrl& url, std::function<void(bool opened)> reported) {
  urls_.push_back(url);
  // The report arrives before this call returns, not later.
  if (reported) reported(urlsOpen_);
}

bool FakeDialogService::StartProgram(const QString& program, const QStringList& arguments) {
  programs_.push_back(program);
  programArguments_.push_back(arguments);
  return true;
}

}  // namespace orbenta::test
