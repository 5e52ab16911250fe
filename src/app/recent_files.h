#pragma once

// The recent files list: every script file the user has opened, kept in "recents.lst" in the data
// folder across runs and shown in the File popup's recent-files submenu, from which an entry opens
// again. Entry i is the submenu's item i with command number kCmdRecentFirst + i (the item's data).
//
// The file is text in the ANSI code page, one path per line, CR LF between lines and none after the
// last. Reading takes any run of CR and LF as one separator, so empty lines vanish, except that a
// file beginning with CR or LF gives an empty first entry. The list keeps at most kMaxEntries
// entries, the newest (the last lines); a file larger than such a list of the longest paths is not
// one the program wrote and is not read.

#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/command_ids.h"

class QMenu;

namespace orbenta::app {

class RecentFilesList {
 public:
  // Only this many entries have a command number; adding to a full list drops the oldest entry.
  static constexpr int kMaxEntries = kRecentFileCommands;
  static constexpr const char* kFileName = "recents.lst";
  // The largest list file read: kMaxEntries paths of the longest length the system allows.
  static constexpr uint64_t kFileLimit = uint64_t{kMaxEntries} * (PATH_MAX + 2);

  // Told when the list could not be written or read, with the file's path and the reason.
  using SaveFailure = std::function<void(const QString& path, const QString& reason)>;
  using LoadFailure = SaveFailure;

  void SetPath(const QString& path) { listPath_ = path; }
  const QString& Path() const { return listPath_; }
  void SetSaveFailure(SaveFailure failure) { saveFailure_ = std::move(failure); }
  void SetLoadFailure(LoadFailure failure) { loadFailure_ = std::move(failure); }

  // Reads the list file into the entries; false, with the entries unchanged, when the file does not
  // exist, is empty or cannot be read (too large, a folder, refused: told to the load-failure handler).
  bool Load();
  // Writes the entries to the list file (nothing while there are none); false when writing failed,
  // which has been told to the save-failure handler.
  bool Save();
  // The index of the entry equal to `path` (exact, case-sensitive), or -1.
  int Find(const QString& path) const;
  // Makes the submenu show every entry (its first item, the disabled placeholder, takes entry 0).
  void FillMenu(QMenu& menu);
  // Adds a path that is not in the list yet, shows it and saves; false when it was there already
  // (it keeps its place).
  bool Add(const QString& path, QMenu& menu);

  const QStringList& Entries() const { return entries_; }
  int ShownCount() const { return shownCount_; }

  // The entries of a list file's bytes: the last kMaxEntries of its lines.
  static QStringList ParseEntries(std::string_view bytes);
  // The list file's bytes for the entries.
  static std::string EntriesBytes(const QStringList& entries);

 private:
  void ShowEntry(QMenu& menu, int index);

  QString listPath_;
  QStringList entries_;
  int shownCount_ = 0;
  SaveFailure saveFailure_;
  LoadFailure loadFailure_;
};

}  // namespace orbenta::app
