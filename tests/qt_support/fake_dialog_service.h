#pragma once

// A DialogService for tests: records every question and answers it from prepared replies, so no
// test ever waits for a person. Installed for a scope with ScopedFakeDialogs.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/dialog_service.h"

namespace orbenta::test {

class FakeDialogService : public ui::DialogService {
 public:
  struct Box {
    QWidget* owner = nullptr;
    platform::MessageBoxRequest request;
  };
  // How a modal run of a dialog goes: the test's hand on the dialog; its answer is the result.
  using ModalHand = std::function<int(QDialog&)>;
  // How the print dialog goes: the test's hand sets the printer up; true means "print".
  using PrintHand = std::function<bool(QPrinter&)>;

  // Replies, used in order; without one a box answers its default button, a file dialog is
  // cancelled, a colour or font dialog is cancelled, a modal dialog is rejected and the print dialog
  // is cancelled.
  void QueueAnswer(platform::MessageAnswer answer) { answers_.push_back(answer); }
  void QueueFile(QString path, int filterIndex = 0) { files_.push_back({std::move(path), filterIndex}); }
  void QueueColour(QColor colour) { colours_.push_back(colour); }
  void QueueFont(QFont font) { fonts_.push_back(std::move(font)); }
  void QueueModal(ModalHand hand) { modals_.push_back(std::move(hand)); }
  void QueuePrint(PrintHand hand) { prints_.push_back(std::move(hand)); }
  // Called with each box while it is up, as a person would look at it.
  void WatchBoxes(std::function<void(const Box&)> watch) { boxWatch_ = std::move(watch); }

  const std::vector<Box>& Boxes() const { return boxes_; }
  const std::vector<ui::FileDialogRequest>& FileRequests() const { return fileRequests_; }
  const std::vector<QString>& ModalDialogs() const { return modalDialogs_; }  // class names
  const std::vector<QUrl>& OpenedUrls() const { return urls_; }
  const std::vector<QString>& StartedPrograms() const { return programs_; }
  const std::vector<QStringList>& StartedArguments() const { return programArguments_; }
  // Whether the desktop finds a program to open documents and addresses with (it does at first).
  void SetUrlsOpen(bool open) { urlsOpen_ = open; }
  int PrintDialogs() const { return printDialogs_; }

  platform::MessageAnswer MessageBox(QWidget* owner, const platform::MessageBoxRequest& request) override;
  ui::FileDialogAnswer OpenFile(const ui::FileDialogRequest& request) override;
  ui::FileDialogAnswer SaveFile(const ui::FileDialogRequest& request) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
  std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) override;
  bool PrintDialog(QWidget* owner, QPrinter& printer) override;
  int RunModal(QDialog& dialog) override;
  void OpenUrl(const QUrl& url, std::function<void(bool opened)> reported) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;

 private:
  ui::FileDialogAnswer NextFile(const ui::FileDialogRequest& request);

  std::deque<platform::MessageAnswer> answers_;
  std::deque<ui::FileDialogAnswer> files_;
  std::deque<QColor> colours_;
  std::deque<QFont> fonts_;
  std::deque<ModalHand> modals_;
  std::deque<PrintHand> prints_;
  int printDialogs_ = 0;
  std::vector<Box> boxes_;
  std::vector<ui::FileDialogRequest> fileRequests_;
  std::vector<QString> modalDialogs_;
  std::vector<QUrl> urls_;
  std::vector<QString> programs_;
  std::vector<QStringList> programArguments_;
  bool urlsOpen_ = true;
  std::function<void(const Box&)> boxWatch_;
};

// Installs a FakeDialogService for the life of the object.
class ScopedFakeDialogs {
 public:
  ScopedFakeDialogs() : fake_(std::make_shared<FakeDialogService>()), scope_(fake_) {}
  FakeDialogService& operator*() const { return *fake_; }
  FakeDialogService* operator->() const { return fake_.get(); }

 private:
  std::shared_ptr<FakeDialogService> fake_;
  ui::ScopedDialogService scope_;
};

}  // namespace orbenta::test
