#include "ui/dialog_service.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/qt_text.h"

namespace orbenta::ui {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  MessageAnswer answer;
};

std::vector<ButtonAnswer> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return {{QMessageBox::Ok, MessageAnswer::Ok}};
    case MessageButtons::OkCancel:
      return {{QMessageBox::Ok, MessageAnswer::Ok}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::AbortRetryIgnore:
      return {{QMessageBox::Abort, MessageAnswer::Abort},
              {QMessageBox::Retry, MessageAnswer::Retry},
              {QMessageBox::Ignore, MessageAnswer::Ignore}};
    case MessageButtons::YesNoCancel:
      return {{QMessageBox::Yes, MessageAnswer::Yes},
              {QMessageBox::No, MessageAnswer::No},
              {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::YesNo: return {{QMessageBox::Yes, MessageAnswer::Yes}, {QMessageBox::No, MessageAnswer::No}};
    case MessageButtons::RetryCancel:
      return {{QMessageBox::Retry, MessageAnswer::Retry}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
  }
  return {{QMessageBox::Ok, MessageAnswer::Ok}};
}

QMessageBox::Icon IconOf(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::None: return QMessageBox::NoIcon;
    case platform::MessageIcon::Error: return QMessageBox::Critical;
    case platform::MessageIcon::Question: return QMessageBox::Question;
    case platform::MessageIcon::Warning: return QMessageBox::Warning;
    case platform::MessageIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// Box texts carry CR LF line ends; a label wants LF alone.
QString BoxText(const std::string& text) {
  QString box = Utf8ToQString(text);
  box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.remove(QLatin1Char('\r'));
  return box;
}

// A message box on a screen `screenWidth` wide wraps its text at the width it first offers (the
// soft limit) and breaks words anywhere beyond the width it allows at most (the hard limit); its
// icon and margins take about kBoxFrame of either.
int SoftBoxLimit(int screenWidth) { return std::min(screenWidth / 2, 500); }
int HardBoxLimit(int screenWidth) { return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000); }
constexpr int kBoxFrame = 160;

// A box's text is at least as wide as its widest word, as far as the screen allows: a path has no
// blank to wrap at, and a box of the usual width would break it at a "/". A box whose words all
// fit is left as it is (a smaller least width would keep it from wrapping at all).
void KeepWordsWhole(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label == nullptr) return;
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& word : box.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(word) + metrics.averageCharWidth());
  }
  const QScreen* screen = box.screen();
  const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
  const int soft = SoftBoxLimit(screenWidth);
  if (widest <= soft - kBoxFrame) return;
  label->setMinimumWidth(std::min(std::max(widest, soft), HardBoxLimit(screenWidth) - kBoxFrame));
}

QString FilterText(const QStringList& filters) { return filters.join(QStringLiteral(";;")); }

std::shared_ptr<DialogService>& InstalledService() {
  static std::shared_ptr<DialogService> service;
  return service;
}

}  // namespace

MessageAnswer QtDialogService::MessageBox(QWidget* owner, const platform::MessageBoxRequest& request) {
  QMessageBox box(IconOf(request.icon), BoxText(request.caption), BoxText(request.text), QMessageBox::NoButton,
                  owner);
  const std::vector<ButtonAnswer> buttons = ButtonsOf(request.buttons);
  for (const ButtonAnswer& entry : buttons) box.addButton(entry.button);
  const size_t defaultIndex =
      request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < buttons.size()
          ? static_cast<size_t>(request.defaultButton)
          : 0;
  box.setDefaultButton(buttons[defaultIndex].button);
  KeepWordsWhole(box);
  const int pressed = box.exec();
  for (const ButtonAnswer& entry : buttons) {
    if (pressed == entry.button) return entry.answer;
  }
  // Closed without a button (Escape on a box without Cancel): the answer of its Escape button.
  return buttons.size() == 1 ? buttons.front().answer : MessageAnswer::Cancel;
}

void SizeFileDialog(QFileDialog& dialog) {
  // Qt's own dialog opens too narrow for its columns (a desktop's own dialog ignores this).
  dialog.resize(std::max(dialog.width(), kFileDialogWidth), std::max(dialog.height(), kFileDialogHeight));
  if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

namespace {

FileDialogAnswer RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(request.owner, request.title, request.folder, FilterText(request.filters));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!request.filters.isEmpty()) dialog.selectNameFilter(request.filters.value(0));
  SizeFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {QString(), 0};
  return {dialog.selectedFiles().value(0),
          std::max<int>(0, static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())))};
}

}  // namespace

FileDialogAnswer QtDialogService::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen);
}

FileDialogAnswer QtDialogService::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave);
}

std::optional<QColor> QtDialogService::ChooseColor(QWidget* owner, const QColor& initial) {
  const QColor colour = QColorDialog::getColor(initial, owner);
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

std::optional<QFont> QtDialogService::ChooseFont(QWidget* owner, const QFont& initial) {
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, initial, owner);
  if (!chosen) return std::nullopt;
  return font;
}

bool QtDialogService::PrintDialog(QWidget* owner, QPrinter& printer) {
  QPrintDialog dialog(&printer, owner);
  // The whole text is printed: no page ranges, no current page, no selection to offer.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  return dialog.exec() == QDialog::Accepted;
}

int QtDialogService::RunModal(QDialog& dialog) { return dialog.exec(); }

void QtDialogService::OpenUrl(const QUrl& url, std::function<void(bool opened)> reported) {
  const auto report = [reported](bool opened) {
    if (reported) reported(opened);
  };
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    // No opener of the desktop's own: Qt's way (a desktop session's service) decides.
    report(QDesktopServices::openUrl(url));
    return;
  }
  // The opener starting says nothing: without a program for the document it ends with an error
  // status. It gets the document as one argument, never through a shell, and may wait for the
  // program it starts, so nothing here waits for it.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
    report(status == QProcess::NormalExit && code == 0);
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    report(false);
    process->deleteLater();
  });
  process->start();
}

bool QtDialogService::StartProgram(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

DialogService& Dialogs() {
  std::shared_ptr<DialogService>& service = InstalledService();
  if (!service) service = std::make_shared<QtDialogService>();
  return *service;
}

std::shared_ptr<DialogService> InstallDialogService(std::shared_ptr<DialogService> service) {
  std::shared_ptr<DialogService>& installed = InstalledService();
  std::swap(installed, service);
  return service;
}

}  // namespace orbenta::ui
