#pragma once

// The About box: the program's version, a year line, the program's picture and the result of the
// update check, which reads the list of current versions from the update server and offers the
// Update button when the listed version differs from the running one. The check runs while the
// box is open and never holds it up; without an update server (registry value "UpdateServer" of
// "Software\Orbenta", empty by default) no request is made.

#include <QDialog>
#include <QString>
#include <QUrl>

#include "app/update_check.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QLabel;
class QPushButton;

namespace orbenta {
class AppContext;
}

namespace orbenta::app {

class ImageLoadPic;

enum AboutControl : int {
  kAboutOk = 1,
  kAboutVersion = 1053,
  kAboutUpdateStatus = 1054,
  kAboutPicture = 1073,
  kAboutUpdate = 1117,
  kAboutYear = 1146,
};

// The registry value under "Software\Orbenta" that holds the update server's address.
inline constexpr const char* kUpdateServerValue = "UpdateServer";

// The running program's version, "major.minor.patch.build".
QString ProgramVersion();
// The main window's title as the program starts: "Orbenta major.minor" of the same version.
QString ProgramCaption();

// The year line: the year text with its "$" replaced by the year from 2018 on; before 2018 (a
// clock that is wrong) the text for an unknown year.
QString YearLine(int year, const QString& yearText, const QString& unknownYearText);

class CAboutDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  // Builds the box and starts the update check, which gives up after `updateTimeoutMs`.
  explicit CAboutDlg(AppContext& app, QWidget* parent = nullptr,
                     int updateTimeoutMs = UpdateCheck::kDefaultTimeoutMs);

  // The running program's version text.
  QString currentVersion;

  // Shows "Orbenta Version " and the version; returns the version.
  QString ShowVersion();
  // Starts the download of the versions list; the box shows the outcome when it arrives.
  void CheckForUpdate();
  // Opens the download link (text 1 of the box; a relative link lies on the update server).
  void OnUpdateButton();

  bool UpdateCheckRunning() const { return check_->Running(); }
  // The download link as the Update button opens it.
  QUrl DownloadLink() const;

  QLabel& VersionText() const { return *version_; }
  QLabel& UpdateStatus() const { return *status_; }
  QLabel& YearText() const { return *year_; }
  QPushButton& UpdateButton() const { return *update_; }
  ImageLoadPic& Picture() const { return *picture_; }

 Q_SIGNALS:
  // The update check has ended, with or without a listed version.
  void updateCheckEnded();

 private:
  void OnProgress(qint64 bytes, double kilobytesPerSecond, bool timed);
  void OnListed(const QByteArray& list);
  void OnFailed(UpdateCheck::Failure failure, const QString& detail);
  QString Text(unsigned index) const;

  AppContext& app_;
  int updateTimeoutMs_;
  QUrl server_;
  UpdateCheck* check_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* year_ = nullptr;
  ImageLoadPic* picture_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* update_ = nullptr;
  ui::ControlTexts controls_;
};

}  // namespace orbenta::app
