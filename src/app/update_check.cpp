/*
 * Downloads the versions list over HTTP and picks the program's own version out of it.
 * VersionsListUrl builds the address, Start sends the request, and ListedVersion reads the bytes
 * that the listed signal delivers. Each way a running check can end, the deadline and the size
 * limit included, goes through the reply's finished signal into OnFinished, which emits either
 * listed or failed; timedOut_ and tooLarge_ tell it why a reply was aborted.
 */
#include "app/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

#include <string_view>

#include "ui/qt_text.h"

namespace orbenta::app {

std::optional<QString> ListedVersion(const QByteArray& list) {
  const QString text = ui::AnsiToQString(std::string_view(list.constData(), static_cast<size_t>(list.size())));
  std::optional<QString> version;
  for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // Only the CR of a CR LF line end goes: a last line without one keeps its last character.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // The whole first word must match, so a longer name that merely begins with the product's name
    // is passed over.
    if ((blank < 0 ? line : line.left(blank)) != QLatin1String(kProductName)) continue;
    version = blank < 0 ? QString() : line.mid(blank + 1);
  }
  return version;
}

std::optional<QUrl> VersionsListUrl(const QString& server) {
  const QUrl url(server.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  // The list's path is absolute, so it replaces any path given with the server, while scheme, host
  // and port stay.
  return url.resolved(QUrl(QString::fromLatin1(kVersionsListPath)));
}

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    // Set before the abort, since aborting finishes the reply and OnFinished reads the flag.
    timedOut_ = true;
    Abandon();
  });
}

UpdateCheck::~UpdateCheck() {
  // The reply belongs to the manager, a child of this object; it must not report to a half-gone one.
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
}

void UpdateCheck::Start(const QUrl& url, int timeoutMs) {
  if (reply_) {
    // Disconnected first, or aborting the old reply would report a failure for a check that was
    // merely replaced.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  timedOut_ = false;
  tooLarge_ = false;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kProductName));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  clock_.start();
  reply_ = manager_->get(request);
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { OnProgress(received); });
  connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::OnFinished);
  // Started once and not renewed by progress, so it limits the whole transfer.
  deadline_.start(timeoutMs);
}

void UpdateCheck::Abandon() {
  if (reply_) reply_->abort();  // finishes the reply, which reports why
}

void UpdateCheck::OnProgress(qint64 bytes) {
  if (bytes > kListSizeLimit) {
    tooLarge_ = true;
    Abandon();
    return;
  }
  const qint64 ms = clock_.elapsed();
  // 2048 bytes after 500 ms are 2 KB in 0.5 s, a rate of 4.
  const double rate = ms > 0 ? static_cast<double>(bytes) / 1024.0 / (static_cast<double>(ms) / 1000.0) : 0.0;
  Q_EMIT progress(bytes, rate, ms > 0);
}

void UpdateCheck::OnFinished() {
  deadline_.stop();
  QNetworkReply* reply = reply_.data();
  // Cleared before any signal goes out, so a receiver sees Running() as false and may call Start
  // again.
  reply_.clear();
  if (reply == nullptr) return;
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The order of the tests matters: an aborted reply also carries an error, and so does an HTTP
  // error status, so the more specific causes come first. Without an HTTP answer the status is 0.
  if (timedOut_) {
    Q_EMIT failed(Failure::kTimeout, QString());
  } else if (tooLarge_) {
    Q_EMIT failed(Failure::kTooLarge, QString());
  } else if (status >= 300) {
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    Q_EMIT failed(Failure::kHttp, reason.isEmpty() ? QString::number(status)
                                                   : QString::number(status) + QLatin1Char(' ') + reason);
  } else if (reply->error() != QNetworkReply::NoError) {
    Q_EMIT failed(Failure::kNetwork, reply->errorString());
  } else {
    const QByteArray list = reply->readAll();
    // Checks the final size as well and reports the last progress; reply_ is already null, so
    // Abandon does nothing here.
    OnProgress(list.size());
    if (tooLarge_) {
      Q_EMIT failed(Failure::kTooLarge, QString());
    } else {
      Q_EMIT listed(list);
    }
  }
}

}  // namespace orbenta::app
