#pragma once

// Every modal question and every hand-over to the desktop goes through one DialogService: message
// boxes, the file and colour dialogs, modal runs of the program's own dialogs, opening documents
// and links, starting a program. The desktop program installs the Qt service; tests install a fake
// that answers from prepared replies, so no test ever waits for a person.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "platform/message_box.h"

class QDialog;
class QFileDialog;
class QPrinter;
class QWidget;

namespace orbenta::ui {

// What a file dialog is asked for.
struct FileDialogRequest {
  QWidget* owner = nullptr;
  QString title;
  QString folder;      // initial folder; empty: the dialog's own choice
  QStringList filters;  // "Description (*.ext)" entries; the first is selected
};

// What a file dialog answers: the chosen path (empty when cancelled) and the filter in use then.
struct FileDialogAnswer {
  QString path;
  int filterIndex = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // Runs on the GUI thread only; QtMessageBoxes carries the boxes of other threads here.
  virtual platform::MessageAnswer MessageBox(QWidget* owner, const platform::MessageBoxRequest& request) = 0;

  // An existing file to open; the answer's path is empty when the user cancelled.
  virtual FileDialogAnswer OpenFile(const FileDialogRequest& request) = 0;
  // A file to save to, which need not exist yet; the dialog asks before an existing file is replaced.
  virtual FileDialogAnswer SaveFile(const FileDialogRequest& request) = 0;

  // A colour chosen from `initial`; none when the user cancelled.
  virtual std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) = 0;

  // A font chosen from `initial`; none when the user cancelled.
  virtual std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) = 0;
  // The print dialog for `printer`: true when the user chose to print, the printer then set up as
  // chosen (device or file, copies); false when the user cancelled.
  virtual bool PrintDialog(QWidget* owner, QPrinter& printer) = 0;

  // Runs one of the program's own dialogs modally and answers its result (QDialog::Accepted or
  // QDialog::Rejected). The dialog has been built and filled by the caller.
  virtual int RunModal(QDialog& dialog) = 0;

  // Opens a document or a link with the program the desktop has for it. `reported` (when set) is
  // called on the GUI thread once the desktop has said whether it could: at once, or when the
  // desktop's opener has ended.
  virtual void OpenUrl(const QUrl& url, std::function<void(bool opened)> reported) = 0;

  // Starts a program of its own, detached from this one.
  virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

// The service of the real desktop: Qt's dialogs, QDesktopServices and QProcess.
// Qt's own file dialog is opened at least this large, its name column taking what the others leave
// and the others as wide as their texts.
inline constexpr int kFileDialogWidth = 780;
inline constexpr int kFileDialogHeight = 480;
void SizeFileDialog(QFileDialog& dialog);

class QtDialogService : public DialogService {
 public:
  platform::MessageAnswer MessageBox(QWidget* owner, const platform::MessageBoxRequest& request) override;
  FileDialogAnswer OpenFile(const FileDialogRequest& request) override;
  FileDialogAnswer SaveFile(const FileDialogRequest& request) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
  std::optional<QFont> ChooseFont(QWidget* owner, const QFont& initial) override;
  bool PrintDialog(QWidget* owner, QPrinter& printer) override;
  int RunModal(QDialog& dialog) override;
  void OpenUrl(const QUrl& url, std::function<void(bool opened)> reported) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
};

// The installed service (the Qt one when none was installed). GUI thread only.
DialogService& Dialogs();
// Installs a service and returns the previous one; null restores the Qt service.
std::shared_ptr<DialogService> InstallDialogService(std::shared_ptr<DialogService> service);

class ScopedDialogService {
 public:
  explicit ScopedDialogService(std::shared_ptr<DialogService> service)
      : previous_(InstallDialogService(std::move(service))) {}
  ~ScopedDialogService() { InstallDialogService(std::move(previous_)); }
  ScopedDialogService(const ScopedDialogService&) = delete;
  ScopedDialogService& operator=(const ScopedDialogService&) = delete;

 private:
  std::shared_ptr<DialogService> previous_;
};

}  // namespace orbenta::ui
