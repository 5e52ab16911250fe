#include "app/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/script_file.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A path as a menu item shows it: "&" would otherwise mark a shortcut letter.
QString MenuText(const QString& path) {
  QString text = path;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QStringList RecentFilesList::ParseEntries(std::string_view bytes) {
  QStringList entries;
  size_t position = 0;
  while (position < bytes.size()) {
    const size_t start = position;
    while (position < bytes.size() && !IsLineBreak(bytes[position])) ++position;
    const std::string_view line = bytes.substr(start, position - start);
    while (position < bytes.size() && IsLineBreak(bytes[position])) ++position;
    entries.append(ui::AnsiToQString(line));
  }
  return entries;
}

std::string RecentFilesList::EntriesBytes(const QStringList& entries) {
  std::string bytes;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += ui::QStringToAnsi(entries[i]);
  }
  return bytes;
}

bool RecentFilesList::Load() {
  const QFileInfo info(listPath_);
  if (!info.isFile() || info.size() == 0) return false;
  const std::optional<std::string> bytes = ReadFileBytes(listPath_, nullptr);
  if (!bytes || bytes->empty()) return false;
  entries_ = ParseEntries(*bytes);
  return true;
}

bool RecentFilesList::Save() {
  shownCount_ = static_cast<int>(entries_.size());
  if (entries_.isEmpty()) return true;
  QString reason;
  if (WriteFileAtomically(listPath_, EntriesBytes(entries_), &reason)) return true;
  if (saveFailure_) saveFailure_(listPath_, reason);
  return false;
}

int RecentFilesList::Find(const QString& path) const {
  return static_cast<int>(entries_.indexOf(path));
}

void RecentFilesList::ShowEntry(QMenu& menu, int index) {
  const QList<QAction*> items = menu.actions();
  if (index == 0 && !items.isEmpty()) {
    // The placeholder keeps its command number and becomes the first entry.
    items[0]->setText(MenuText(entries_[0]));
    items[0]->setEnabled(true);
    return;
  }
  QAction* item = menu.addAction(MenuText(entries_[index]));
  item->setData(kCmdRecentFirst + index);
}

void RecentFilesList::FillMenu(QMenu& menu) {
  shownCount_ = static_cast<int>(entries_.size());
  const QList<QAction*> items = menu.actions();
  for (qsizetype i = 1; i < items.size(); ++i) {
    menu.removeAction(items[i]);
    delete items[i];
  }
  if (!items.isEmpty()) items[0]->setEnabled(false);
  for (int i = 0; i < shownCount_; ++i) ShowEntry(menu, i);
}

bool RecentFilesList::Add(const QString& path, QMenu& menu) {
  if (Find(path) >= 0) return false;
  if (entries_.size() >= kMaxEntries) {
    // Every entry keeps a command number: the oldest gives up its place.
    entries_.removeFirst();
    entries_.append(path);
    FillMenu(menu);
  } else {
    entries_.append(path);
    shownCount_ = static_cast<int>(entries_.size());
    ShowEntry(menu, shownCount_ - 1);
  }
  Save();
  return true;
}

}  // namespace orbenta::app
