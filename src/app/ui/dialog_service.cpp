/*
 * Shows the program's message boxes, file, colour, font and print dialogs with Qt, and hands links
 * and programs to the system. Callers reach the current service through Dialogs(), which creates
 * the Qt one on first use, while InstallDialogService exchanges it for another; both work on the
 * one pointer held by InstalledService. A message box request is translated into Qt buttons and an
 * icon, and the pressed button is translated back through the same table.
 */
#include "app/ui/dialog_service.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include <utility>
#include <vector>

#include "app/ui/qt_text.h"

namespace orbenta::ui {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;

struct ButtonAnswer {
  QMessageBox::StandardButton button;
  MessageAnswer answer;
};

// The order of each list matters: a request's defaultButton is an index into it.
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
  // Reached only by a value outside the enumeration. The list must never be empty, because
  // MessageBox takes element 0 as its fallback default.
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
  // Drops any CR that was not part of a CR LF pair: "a\r\nb\rc" ends up as "a\nbc".
  box.remove(QLatin1Char('\r'));
  return box;
}

// Qt's file dialogs take all filters as one string, separated by two semicolons.
QString FilterText(const QStringList& filters) { return filters.join(QStringLiteral(";;")); }

// Returns a reference to the pointer itself, so that Dialogs and InstallDialogService can replace
// what it holds.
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
  // An index out of range falls back to the first button: for YesNoCancel, 1 makes No the default,
  // while -1 or 3 makes it Yes.
  const size_t defaultIndex =
      request.defaultButton >= 0 && static_cast<size_t>(request.defaultButton) < buttons.size()
          ? static_cast<size_t>(request.defaultButton)
          : 0;
  box.setDefaultButton(buttons[defaultIndex].button);
  // For a standard button, exec() returns that button's enumeration value, which the loop looks up
  // in the list the box was built from.
  const int pressed = box.exec();
  for (const ButtonAnswer& entry : buttons) {
    if (pressed == entry.button) return entry.answer;
  }
  // Closed without a button (Escape on a box without Cancel): the answer of its Escape button.
  return buttons.size() == 1 ? buttons.front().answer : MessageAnswer::Cancel;
}

FileDialogAnswer QtDialogService::OpenFile(const FileDialogRequest& request) {
  // Preselects the first filter; value(0) gives an empty string rather than failing when the list
  // is empty. The dialog overwrites it with the filter the user picked.
  QString selected = request.filters.value(0);
  const QString path =
      QFileDialog::getOpenFileName(request.owner, request.title, request.folder, FilterText(request.filters), &selected);
  // A cancelled dialog gives an empty path. A selected filter that is not in the list has index
  // -1, which is raised to 0, so the index alone does not show that a filter was found.
  return {path, std::max<int>(0, static_cast<int>(request.filters.indexOf(selected)))};
}

FileDialogAnswer QtDialogService::SaveFile(const FileDialogRequest& request) {
  QString selected = request.filters.value(0);
  const QString path =
      QFileDialog::getSaveFileName(request.owner, request.title, request.folder, FilterText(request.filters), &selected);
  return {path, std::max<int>(0, static_cast<int>(request.filters.indexOf(selected)))};
}

std::optional<QColor> QtDialogService::ChooseColor(QWidget* owner, const QColor& initial) {
  const QColor colour = QColorDialog::getColor(initial, owner);
  // Qt reports a cancelled colour dialog as an invalid colour.
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

std::optional<QFont> QtDialogService::ChooseFont(QWidget* owner, const QFont& initial) {
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, initial, owner);
  // The flag has to decide, because a cancelled font dialog still returns a usable font, the
  // initial one.
  if (!chosen) return std::nullopt;
  return font;
}

bool QtDialogService::PrintDialog(QWidget* owner, QPrinter& printer) {
  // The dialog works on the caller's printer, so the accepted settings are found there afterwards.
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
  // A detached process lives on after this program ends. True means that it was started, and says
  // nothing about how it finishes.
  return QProcess::startDetached(program, arguments);
}

DialogService& Dialogs() {
  std::shared_ptr<DialogService>& service = InstalledService();
  // Also runs after a null service has been installed, which is how the Qt service comes back.
  if (!service) service = std::make_shared<QtDialogService>();
  return *service;
}

std::shared_ptr<DialogService> InstallDialogService(std::shared_ptr<DialogService> service) {
  std::shared_ptr<DialogService>& installed = InstalledService();
  // After the swap the parameter holds the previous service, or null if there was none. The caller
  // then owns that share of it and can install it again later.
  std::swap(installed, service);
  return service;
}

}  // namespace orbenta::ui
