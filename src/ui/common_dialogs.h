#pragma once

// The open, save and colour dialogs and the opening of documents and links, as the main window and
// the other windows call them. They run on the GUI thread, through the installed DialogService.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orbenta::ui {

// One entry of a file dialog's filter: the description the user reads and its pattern.
struct FileFilter {
  QString description;  // "Orbenta Script (*.orbscr)"
  QString pattern;      // "*.orbscr"
};

// The filter of script files.
FileFilter ScriptFileFilter();

// The path of an existing file chosen in the open dialog; empty when cancelled.
QString OpenFileName(const QString& initialFolder, const QList<FileFilter>& filters, QWidget* owner,
                     const QString& title);

// The path chosen in the save dialog (the file need not exist), with the chosen filter's extension
// added when the file name has none; empty when cancelled.
QString SaveFileName(const QString& initialFolder, const QList<FileFilter>& filters, QWidget* owner,
                     const QString& title);

// The default extension a filter pattern gives: the pattern without its "*" characters
// ("*.orbscr" gives ".orbscr").
QString DefaultExtension(const QString& pattern);

// `path` with `extension` appended when the file name (the part after the last "/") has no ".".
QString AppendDefaultExtension(const QString& path, const QString& extension);

// The colour dialog, opened on the last colour chosen in this process; true and the colour stored
// in `colour` when the user confirms.
bool ChooseColorDialog(QWidget* owner, QColor& colour);

// Opens a document (a path) or a web address ("http://..." or "https://...") with the program the
// desktop has for it; `notOpened` (when set) runs on the GUI thread once the desktop has said it
// could not.
void OpenWithShell(const QString& target, std::function<void()> notOpened);

}  // namespace orbenta::ui
