/*
 * Converts the list file's bytes to entries and back, and keeps a submenu in step with those
 * entries. Load replaces the entries but touches no menu, so FillMenu has to follow before they
 * can be seen. Add does the whole round itself: it changes the entries, brings the menu up to date
 * and then writes the file through Save.
 */
#include "app/recent_files.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <filesystem>
#include <string>

#include <vector>

#include "app/script_file.h"
#include "platform/bounded_read.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A path as a menu item shows it: "&" would otherwise mark a shortcut letter.
QString MenuText(const QString& path) {
  // QString::replace changes the string in place, so it works on a copy: "R&D.orbscr" becomes
  // "R&&D.orbscr".
  QString text = path;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QStringList RecentFilesList::ParseEntries(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t position = 0;
  // Each pass takes one line and the whole run of breaks after it: "a\r\n\r\nb\r\n" gives "a" and
  // "b", and the final break adds no empty entry.
  while (position < bytes.size()) {
    const size_t start = position;
    while (position < bytes.size() && !IsLineBreak(bytes[position])) ++position;
    lines.push_back(bytes.substr(start, position - start));
    while (position < bytes.size() && IsLineBreak(bytes[position])) ++position;
  }
  // Adding to a full list drops its oldest entries, the first lines: a longer file keeps its newest.
  const size_t first = lines.size() > size_t{kMaxEntries} ? lines.size() - kMaxEntries : 0;
  QStringList entries;
  for (size_t i = first; i < lines.size(); ++i) entries.append(ui::AnsiToQString(lines[i]));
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
  const QByteArray name = QFile::encodeName(listPath_);
  const platform::BoundedRead file = platform::ReadFileWithin(
      std::filesystem::path(std::string(name.constData(), static_cast<size_t>(name.size()))), kFileLimit);
  // A missing file is not reported to the handler, unlike other read problems.
  if (file.problem == platform::ReadProblem::kMissing) return false;
  if (!file) {
    if (loadFailure_) loadFailure_(listPath_, QString::fromLocal8Bit(file.Reason()));
    return false;
  }
  if (file.bytes.empty()) return false;
  entries_ = ParseEntries(file.bytes);
  return true;
}

bool RecentFilesList::Save() {
  shownCount_ = static_cast<int>(entries_.size());
  // An empty list counts as success and leaves a file already on disk as it is.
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
  // The new item lands at position `index` only when the entries before it are already shown, so
  // callers go in ascending order.
  QAction* item = menu.addAction(MenuText(entries_[index]));
  item->setData(kCmdRecentFirst + index);
}

void RecentFilesList::FillMenu(QMenu& menu) {
  shownCount_ = static_cast<int>(entries_.size());
  // This list is a copy, so removing actions from the menu does not disturb the loop.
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
  // A failed write reaches the handler only; the path stays in the list and the menu.
  Save();
  return true;
}

}  // namespace orbenta::app
