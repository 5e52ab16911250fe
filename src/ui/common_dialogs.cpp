/*
 * Turns plain arguments into requests to the service that Dialogs() returns, and its answers into
 * a path, a flag or a callback. A saved path also passes through two string helpers that complete
 * its file name. The colour dialog keeps one process-wide value between calls.
 */
#include "ui/common_dialogs.h"

#include <QUrl>

#include "ui/dialog_service.h"

namespace orbenta::ui {
namespace {

QStringList FilterTexts(const QList<FileFilter>& filters) {
  QStringList texts;
  for (const FileFilter& filter : filters) texts.append(filter.description);
  return texts;
}

// The colour the dialog opens on: the last one chosen in this process, black at first.
QColor& LastChosenColour() {
  static QColor colour(Qt::black);
  return colour;
}

}  // namespace

FileFilter ScriptFileFilter() { return {QStringLiteral("Orbenta Script (*.orbscr)"), QStringLiteral("*.orbscr")}; }

QString OpenFileName(const QString& initialFolder, const QList<FileFilter>& filters, QWidget* owner,
                     const QString& title) {
  return Dialogs().OpenFile({owner, title, initialFolder, FilterTexts(filters)}).path;
}

QString SaveFileName(const QString& initialFolder, const QList<FileFilter>& filters, QWidget* owner,
                     const QString& title) {
  const FileDialogAnswer answer = Dialogs().SaveFile({owner, title, initialFolder, FilterTexts(filters)});
  if (answer.path.isEmpty()) return QString();
  // With no filters, index 0 fails the size test, so the extension stays empty and the path comes
  // back as chosen.
  const QString pattern = answer.filterIndex >= 0 && answer.filterIndex < filters.size()
                              ? filters[answer.filterIndex].pattern
                              : QString();
  return AppendDefaultExtension(answer.path, DefaultExtension(pattern));
}

QString DefaultExtension(const QString& pattern) {
  QString extension = pattern;
  extension.remove(QLatin1Char('*'));
  return extension;
}

QString AppendDefaultExtension(const QString& path, const QString& extension) {
  // Without a "/" lastIndexOf gives -1, so the whole path is the name. A folder's dot does not
  // count: "/a.b/notes" with ".orbscr" becomes "/a.b/notes.orbscr".
  const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (fileName.isEmpty() || fileName.contains(QLatin1Char('.'))) return path;
  return path + extension;
}

bool ChooseColorDialog(QWidget* owner, QColor& colour) {
  const std::optional<QColor> chosen = Dialogs().ChooseColor(owner, LastChosenColour());
  // A cancel returns before both writes, so the caller's colour and the next opening colour stay.
  if (!chosen) return false;
  colour = *chosen;
  LastChosenColour() = *chosen;
  return true;
}

void OpenWithShell(const QString& target, std::function<void()> notOpened) {
  // Only web addresses and local documents: no other scheme reaches the desktop from here.
  const bool web = target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://"));
  // The lambda keeps its own copy of notOpened, because the answer can arrive after this function
  // has returned.
  Dialogs().OpenUrl(web ? QUrl(target) : QUrl::fromLocalFile(target), [notOpened](bool opened) {
    if (!opened && notOpened) notOpened();
  });
}

}  // namespace orbenta::ui
