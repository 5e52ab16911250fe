#pragma once

// The About box's update check: an HTTP GET of the list of current versions from the update
// server, answered asynchronously and bounded in time, so the window never waits on the network.
// The list is ANSI text, one line per product: the product's name, one blank, its version, CR LF.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orbenta::app {

// The name that opens the program's line in the list; also the agent name of the request.
inline constexpr const char* kProductName = "Orbenta";
// Where the list lies on the update server.
inline constexpr const char* kVersionsListPath = "/_download/versions.dat";

// The version the list names for the program: on the last line whose first blank-separated word
// is "Orbenta", the text after the name and its one blank, without the line's CR (empty when
// nothing follows the name). None when no line names the program.
std::optional<QString> ListedVersion(const QByteArray& list);

// The address of the versions list on `server`; none unless the server is an http or https address
// with a host.
std::optional<QUrl> VersionsListUrl(const QString& server);

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  enum class Failure {
    kNetwork,   // no connection, refused, reset: `detail` says which
    kHttp,      // the server answered with an error status: `detail` is "404 Not Found"
    kTimeout,   // no whole answer within the time allowed
    kTooLarge,  // the answer is longer than any list of versions
  };

  static constexpr int kDefaultTimeoutMs = 10000;
  static constexpr qint64 kListSizeLimit = 1 << 20;

  explicit UpdateCheck(QObject* parent = nullptr);
  ~UpdateCheck() override;

  // Fetches `url` from the server itself (no cached copy is read or kept). One check at a time;
  // a check under way is abandoned.
  void Start(const QUrl& url, int timeoutMs = kDefaultTimeoutMs);
  bool Running() const { return !reply_.isNull(); }

 Q_SIGNALS:
  // Bytes read so far and the rate in kilobytes a second; `timed` is false while no time has passed.
  void progress(qint64 bytes, double kilobytesPerSecond, bool timed);
  // The whole list arrived.
  void listed(const QByteArray& list);
  void failed(orbenta::app::UpdateCheck::Failure failure, const QString& detail);

 private:
  void OnProgress(qint64 bytes);
  void OnFinished();
  void Abandon();

  QNetworkAccessManager* manager_ = nullptr;
  QPointer<QNetworkReply> reply_;
  QTimer deadline_;
  QElapsedTimer clock_;
  bool timedOut_ = false;
  bool tooLarge_ = false;
};

}  // namespace orbenta::app
