#include "ui/dialog_service.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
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

bool QtDialogService::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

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
