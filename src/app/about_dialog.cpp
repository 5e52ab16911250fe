/*
 * Builds the About box and drives its update check through to the Update button. The constructor
 * lays out the labels and buttons, loads the language texts, stores the running version and then
 * starts the check. An UpdateCheck reports back through signals: progress rewrites the status
 * label, a list is searched for the program's version, and a failure becomes a reason in the
 * user's language. The server address kept from the start of the check later completes a relative
 * download link.
 */
#include "app/about_dialog.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "app/image_load_pic.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"
#include "ui/common_dialogs.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

constexpr const char* kUserKey = "Software\\Orbenta";
constexpr int kFirstKnownYear = 2018;
constexpr int kPictureSize = 128;

// Indexes of the box's texts in its language window; Text() passes them on unchanged, so they have
// to keep the order of the language texts.
enum AboutText : unsigned {
  kLatestVersionText = 0,
  kDownloadLinkText = 1,
  kUpdateButtonText = 2,
  kYearText = 3,
  kUnknownYearText = 4,
  kCheckingText = 5,
  kCheckFailedText = 6,
  kTimeoutText = 7,
  kNotHttpText = 8,
  kReadRateText = 9,
  kReadText = 10,
  kTooLargeText = 11,
};

// The year the program's file was made (UTC); the current year when the file system cannot say.
int ProgramYear() {
  // The birth time is invalid where the file system keeps none, hence the second test. In UTC the
  // year does not depend on the user's zone: a file made on 1 January 2024 at 01:00 in UTC+3 gives
  // 2023.
  const QFileInfo program(QCoreApplication::applicationFilePath());
  const QDateTime made = program.exists() ? program.birthTime() : QDateTime();
  return made.isValid() ? made.toUTC().date().year() : QDate::currentDate().year();
}

}  // namespace

// QStringLiteral needs a literal at compile time, so the build has to define the macro as a quoted
// string.
QString ProgramVersion() { return QStringLiteral(ORBENTA_VERSION_TEXT); }

QString ProgramCaption() { return QStringLiteral(ORBENTA_CAPTION_TEXT); }

QString YearLine(int year, const QString& yearText, const QString& unknownYearText) {
  if (year < kFirstKnownYear) return unknownYearText;
  // replace() changes the string in place, so it works on a copy. "Made in $" with 2024 gives
  // "Made in 2024"; 2017 never gets here.
  QString line = yearText;
  return line.replace(QLatin1Char('$'), QString::number(year));
}

CAboutDlg::CAboutDlg(AppContext& app, QWidget* parent, int updateTimeoutMs)
    : QDialog(parent), app_(app), updateTimeoutMs_(updateTimeoutMs) {
  GlobalTraceLog().Write("AboutDlg: DoDataExchange");
  check_ = new UpdateCheck(this);
  connect(check_, &UpdateCheck::progress, this, &CAboutDlg::OnProgress);
  connect(check_, &UpdateCheck::listed, this, &CAboutDlg::OnListed);
  connect(check_, &UpdateCheck::failed, this, &CAboutDlg::OnFailed);

  picture_ = new ImageLoadPic(this);
  picture_->setFixedSize(kPictureSize, kPictureSize);
  version_ = new QLabel(this);
  year_ = new QLabel(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (QLabel* label : {version_, year_}) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont versionFont = version_->font();
  versionFont.setBold(true);
  versionFont.setPointSizeF(versionFont.pointSizeF() * 1.3);
  version_->setFont(versionFont);
  update_ = new QPushButton(ui::ToQString(u"Обновить"), this);
  update_->hide();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  // Enter closes the box unless another button has the focus.
  ok_->setDefault(true);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version_);
  texts->addWidget(year_);
  texts->addSpacing(12);
  texts->addWidget(status_);
  texts->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(picture_, 0, Qt::AlignTop);
  top->addSpacing(16);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(update_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  setMinimumSize(560, 280);

  // SetControlText finds a control by its number in this table, so the controls are added before
  // any text is set.
  controls_.Add(kAboutVersion, version_);
  controls_.Add(kAboutUpdateStatus, status_);
  controls_.Add(kAboutYear, year_);
  controls_.Add(kAboutOk, ok_);
  controls_.Add(kAboutUpdate, update_);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(update_, &QPushButton::clicked, this, &CAboutDlg::OnUpdateButton);

  std::u16string caption;
  // Text() reads the window's texts through GetID(), so the id must be set before the first call
  // of Text(), which may come from CheckForUpdate.
  SetID(LoadWindow(u"about", u"window", caption));
  SetControlText(controls_, kAboutUpdate, kUpdateButtonText, kLanguageText, GetID());
  // The version is stored before the check starts, because OnListed compares the listed version
  // with it.
  currentVersion = ShowVersion();
  CheckForUpdate();
  setWindowTitle(ui::ToQString(caption).replace(QLatin1Char('%'), QLatin1String(kProductName)));
  picture_->imagePath = ui::Utf8ToQString((app_.programFolder / "Data" / "Images" / "MainIcon.gif").string());
  year_->setText(YearLine(ProgramYear(), Text(kYearText), Text(kUnknownYearText)));
}

QString CAboutDlg::Text(unsigned index) const { return ui::LangText(*this, index, GetID()); }

QString CAboutDlg::ShowVersion() {
  const QString version = ProgramVersion();
  version_->setText(QStringLiteral("Orbenta Version ") + version);
  return version;
}

void CAboutDlg::CheckForUpdate() {
  const QString server =
      ui::AnsiToQString(app_.registry.ReadString(HKEY_CURRENT_USER, kUserKey, kUpdateServerValue).value_or(""));
  // A blank address ends the check with the status label untouched and without updateCheckEnded.
  if (server.trimmed().isEmpty()) return;
  // An address that gives no list URL is reported at once: the reason text is put into the general
  // failure text, and no request starts.
  const std::optional<QUrl> list = VersionsListUrl(server);
  if (!list) {
    status_->setText(Text(kCheckFailedText).arg(Text(kNotHttpText)));
    return;
  }
  // Kept only once the address has been accepted, as the base for DownloadLink().
  server_ = QUrl(server.trimmed());
  status_->setText(Text(kCheckingText));
  check_->Start(*list, updateTimeoutMs_);
}

void CAboutDlg::OnProgress(qint64 bytes, double kilobytesPerSecond, bool timed) {
  // Each arg() fills the lowest numbered placeholder left, so the byte count goes in first and the
  // rate second, with one decimal: 12.34 shows as 12.3. Without a measured rate the text takes the
  // bytes alone.
  status_->setText(timed ? Text(kReadRateText).arg(bytes).arg(kilobytesPerSecond, 0, 'f', 1)
                         : Text(kReadText).arg(bytes));
}

void CAboutDlg::OnListed(const QByteArray& list) {
  // Without a line for the program the box keeps the last progress text.
  if (const std::optional<QString> version = ListedVersion(list)) {
    status_->setText(Text(kLatestVersionText) + QLatin1Char(' ') + QLatin1String(kProductName) + QLatin1Char(' ') +
                     *version);
    // Any difference counts, an older version too.
    if (*version != currentVersion) {
      update_->show();
      update_->setEnabled(true);
    }
  }
  // Sent without a listed version too, so a listener learns that the check is over in either case.
  Q_EMIT updateCheckEnded();
}

void CAboutDlg::OnFailed(UpdateCheck::Failure failure, const QString& detail) {
  // Network and HTTP failures keep the detail they came with; the other two get a text in the
  // box's language.
  QString reason = detail;
  switch (failure) {
    // Dividing by 1000.0 keeps fractions of a second: 2500 ms shows as 2.5.
    case UpdateCheck::Failure::kTimeout: reason = Text(kTimeoutText).arg(updateTimeoutMs_ / 1000.0); break;
    case UpdateCheck::Failure::kTooLarge: reason = Text(kTooLargeText); break;
    case UpdateCheck::Failure::kNetwork:
    case UpdateCheck::Failure::kHttp: break;
  }
  status_->setText(Text(kCheckFailedText).arg(reason));
  Q_EMIT updateCheckEnded();
}

QUrl CAboutDlg::DownloadLink() const {
  const QUrl link(Text(kDownloadLinkText).trimmed());
  // A link without a scheme is resolved by the URL rules, where the base's last slash matters:
  // "setup.exe" on a server path "/updates/" gives "/updates/setup.exe", on "/updates" it gives
  // "/setup.exe". Without a stored server the link is returned as it is.
  return link.isRelative() && server_.isValid() ? server_.resolved(link) : link;
}

void CAboutDlg::OnUpdateButton() { ui::OpenWithShell(DownloadLink().toString(), nullptr); }

}  // namespace orbenta::app
