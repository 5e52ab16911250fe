/*
 * Tests the About box from its text helpers up to the command that opens it. VersionServer plays
 * the update server on a local port, and a test points the box at it by writing its address to the
 * user's settings. The answer and the address must be set before the box is built, since the check
 * starts with it; the test then waits for updateCheckEnded and reads the labels and the button.
 * The server lives on the test's own thread, so it answers only while the test serves events.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/about_dialog.h"
#include "app/image_load_pic.h"
#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app_test_support.h"

namespace orbenta::app {
namespace {

using test::WriteUser;

// A web server on 127.0.0.1 for one test: it answers every request with the status and body it was
// given, or, when silent, reads the request and never answers.
class VersionServer {
 public:
  VersionServer() {
    // Port 0 lets the system pick a free port, which Address reads back, so tests running side by
    // side do not collide.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
  }

  QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  void Answer(int status, const QByteArray& reason, const QByteArray& body) {
    status_ = status;
    reason_ = reason;
    body_ = body;
  }
  void StaySilent() { silent_ = true; }
  // The request heads received, in order.
  const std::vector<QByteArray>& Requests() const { return requests_; }

 private:
  void Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      // A request head may arrive in several pieces. The shared buffer collects them between calls
      // and goes with the handler, which goes with the socket.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // The empty line ends the head. Until it is there nothing is recorded or answered.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        requests_.push_back(buffer->left(end));
        buffer->clear();
        // The request is recorded but the connection stays open, so only the client's own time
        // limit can end the check.
        if (silent_) return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason_ + "\r\n";
        answer += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body_.size()) +
                  "\r\nConnection: close\r\n\r\n" + body_;
        socket->write(answer);
        // Qt closes the connection only after the pending bytes are written, so the answer is not
        // cut short.
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  QTcpServer server_;
  int status_ = 200;
  QByteArray reason_ = "OK";
  QByteArray body_;
  bool silent_ = false;
  std::vector<QByteArray> requests_;
};

// Gives each test its own registry, dialogs, languages and server. Boxes held in a test's body are
// destroyed before these members.
class AboutDialogTest : public ::testing::Test {
 protected:
  // Opens the box and waits for its update check to end.
  std::unique_ptr<CAboutDlg> OpenAndWait(int timeoutMs = 5000) {
    auto dialog = std::make_unique<CAboutDlg>(App(), nullptr, timeoutMs);
    // A check that never began sends no signal to wait for, and the wait would then last its full
    // time and fail. The limit of 10 s lies above the box's default of 5 s, so the box's own time
    // limit comes first.
    if (dialog->UpdateCheckRunning()) {
      QSignalSpy ended(dialog.get(), &CAboutDlg::updateCheckEnded);
      EXPECT_TRUE(ended.wait(10000));
    }
    return dialog;
  }

  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  test::ScopedLanguages languages_{test::ShippedLanguage("english.xml")};
  VersionServer server_;
};

TEST(ListedVersion, TheLastLineOfTheProgramGivesItsVersion) {
  struct Case {
    QByteArray list;
    std::optional<QString> version;
  };
  const std::vector<Case> cases = {
      {"Orbenta 1.2.3.4\r\n", QStringLiteral("1.2.3.4")},
      {"Tool 9.9\r\nOrbenta 1.0.0.1\r\nOrbentaPro 7.0\r\n", QStringLiteral("1.0.0.1")},
      {"Orbenta 1.0\r\n\r\nOrbenta 2.0\r\n", QStringLiteral("2.0")},
      {"Orbenta\r\n", QString()},
      {"Orbenta \r\n", QString()},
      {"Orbenta 1.0%d %s\r\n", QStringLiteral("1.0%d %s")},
      // The last line needs no line end, and a line end of LF alone takes nothing from the version.
      {"Orbenta 3.1.4.1", QStringLiteral("3.1.4.1")},
      {"Orbenta 3.1\nOther 2\n", QStringLiteral("3.1")},
      {"orbenta 1.0\r\n", std::nullopt},
      {"Other 1.0\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ListedVersion(c.list), c.version) << c.list.toStdString();
}

TEST(VersionsListUrl, OnlyWebAddressesWithAHostAreAsked) {
  EXPECT_EQ(VersionsListUrl(QStringLiteral("http://updates.example:8080")),
            QUrl(QStringLiteral("http://updates.example:8080/_download/versions.dat")));
  // Blanks around the address are dropped and its own path is replaced: /orbenta/ does not appear
  // in the result.
  EXPECT_EQ(VersionsListUrl(QStringLiteral(" https://updates.example/orbenta/ ")),
            QUrl(QStringLiteral("https://updates.example/_download/versions.dat")));
  // Besides the other schemes, this holds an address without a scheme, one without a host and an
  // empty one.
  for (const char* refused : {"ftp://updates.example", "file:///etc/passwd", "updates.example", "http://", "",
                              "javascript:alert(1)"}) {
    EXPECT_EQ(VersionsListUrl(QString::fromLatin1(refused)), std::nullopt) << refused;
  }
}

// The year takes the place of the $ sign. The first year gets no form of its own, so 2018 reads
// 2018–2018.
TEST(YearLine, TheYearFrom2018OnElseTheUnknownYearText) {
  const QString year = QStringLiteral("© 2018–$ us");
  const QString unknown = QStringLiteral("unknown");
  EXPECT_EQ(YearLine(2017, year, unknown), unknown);
  EXPECT_EQ(YearLine(1970, year, unknown), unknown);
  EXPECT_EQ(YearLine(2018, year, unknown), QStringLiteral("© 2018–2018 us"));
  EXPECT_EQ(YearLine(2031, year, unknown), QStringLiteral("© 2018–2031 us"));
}

// No server address is written here, so the box must come up complete with no check running.
TEST_F(AboutDialogTest, ShowsTheVersionTheYearAndThePictureWithoutAServerAndAsksNobody) {
  std::unique_ptr<CAboutDlg> dialog = OpenAndWait();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About Orbenta"));
  EXPECT_EQ(dialog->currentVersion, ProgramVersion());
  EXPECT_TRUE(ProgramVersion().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))));
  EXPECT_EQ(dialog->VersionText().text(), QStringLiteral("Orbenta Version ") + ProgramVersion());
  EXPECT_TRUE(dialog->YearText().text().startsWith(QStringLiteral("Copyright © 2018–")));
  // A $ left in the line would mean that the year was never put in.
  EXPECT_FALSE(dialog->YearText().text().contains(QLatin1Char('$')));
  EXPECT_EQ(dialog->UpdateButton().text(), QStringLiteral("Update"));
  // isVisible is false for any child of a window that is not shown, so isHidden is asked, which
  // tells the button's own state.
  EXPECT_TRUE(dialog->UpdateButton().isHidden());
  EXPECT_TRUE(dialog->UpdateStatus().text().isEmpty());
  EXPECT_FALSE(dialog->UpdateCheckRunning());
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(dialog->Picture().imagePath.endsWith(QStringLiteral("Data/Images/MainIcon.gif")));
}

TEST_F(AboutDialogTest, TheListedVersionIsShownAndAnyDifferenceOffersTheUpdate) {
  WriteUser(kUpdateServerValue, server_.Address().toStdString().c_str());
  const QByteArray current = ProgramVersion().toLatin1();
  struct Case {
    QByteArray list;
    QString shown;  // after "Latest version: Orbenta "
    bool update;
  };
  const std::vector<Case> cases = {
      {"Tool 1.0\r\nOrbenta " + current + "\r\n", QString::fromLatin1(current), false},
      {"Orbenta 0.0.0.1\r\n", QStringLiteral("0.0.0.1"), true},
      {"Orbenta 99.0.0.0\r\n", QStringLiteral("99.0.0.0"), true},
      {"Orbenta 99.0.0.0\r\nOrbenta " + current + "\r\n", QString::fromLatin1(current), false},
      {"Orbenta " + current + "\r\nOrbenta 0.9\r\n", QStringLiteral("0.9"), true},
      {"Orbenta\r\n", QString(), true},
      {"Orbenta 5%s%d%1%\r\n", QStringLiteral("5%s%d%1%"), true},
      {"Orbenta " + current, QString::fromLatin1(current), false},
  };
  // Each round sets a new answer and builds a new box, because a box makes its check when it is
  // built.
  for (const Case& c : cases) {
    server_.Answer(200, "OK", c.list);
    std::unique_ptr<CAboutDlg> dialog = OpenAndWait();
    EXPECT_EQ(dialog->UpdateStatus().text(), QStringLiteral("Latest version: Orbenta ") + c.shown)
        << c.list.toStdString();
    EXPECT_EQ(!dialog->UpdateButton().isHidden(), c.update) << c.list.toStdString();
    EXPECT_EQ(dialog->UpdateButton().isEnabled(), true);
  }
  // Every check asks the server itself for the list, as "Orbenta".
  ASSERT_EQ(server_.Requests().size(), cases.size());
  const QByteArray& request = server_.Requests().front();
  // The line end in front of User-Agent holds the match to the start of a header line.
  EXPECT_TRUE(request.startsWith("GET /_download/versions.dat HTTP/1.1\r\n")) << request.toStdString();
  EXPECT_TRUE(request.contains("\r\nUser-Agent: Orbenta")) << request.toStdString();
}

TEST_F(AboutDialogTest, AListWithoutTheProgramLeavesTheReadCountAndNoButton) {
  WriteUser(kUpdateServerValue, server_.Address().toStdString().c_str());
  server_.Answer(200, "OK", "Tool 1.0\r\nOrbentaPro 2.0\r\n");
  std::unique_ptr<CAboutDlg> dialog = OpenAndWait();
  // The first line has 8 characters and the second 14, and two line ends add 4: 26 bytes.
  // OrbentaPro does not count as the program, so the read count stays as the status.
  EXPECT_TRUE(dialog->UpdateStatus().text().startsWith(QStringLiteral("Read 26 bytes")))
      << dialog->UpdateStatus().text().toStdString();
  EXPECT_TRUE(dialog->UpdateButton().isHidden());
}

// Goes through four failures in turn: an error status, silence, a refused connection and an
// address that is not a web address. In each the reason stands in the status text and no message
// box is needed.
TEST_F(AboutDialogTest, AFailedCheckSaysWhyInTheBoxAndOffersNoUpdate) {
  server_.Answer(404, "Not Found", "no such file");
  WriteUser(kUpdateServerValue, server_.Address().toStdString().c_str());
  std::unique_ptr<CAboutDlg> missing = OpenAndWait();
  EXPECT_EQ(missing->UpdateStatus().text(), QStringLiteral("The update check failed: 404 Not Found"));
  EXPECT_TRUE(missing->UpdateButton().isHidden());

  // A server that never answers: the box stays free and gives up after the time allowed.
  server_.StaySilent();
  auto waiting = std::make_unique<CAboutDlg>(App(), nullptr, 300);
  // OpenAndWait would hide this state. No events are served between building the box and these
  // lines, so the check is still under way.
  EXPECT_TRUE(waiting->UpdateCheckRunning());
  EXPECT_EQ(waiting->UpdateStatus().text(), QStringLiteral("Checking for updates..."));
  QSignalSpy ended(waiting.get(), &CAboutDlg::updateCheckEnded);
  ASSERT_TRUE(ended.wait(10000));
  // The 300 ms given to the box appear in its message as 0.3 s.
  EXPECT_EQ(waiting->UpdateStatus().text(),
            QStringLiteral("The update check failed: the update server did not answer within 0.3 s"));
  EXPECT_TRUE(waiting->UpdateButton().isHidden());

  // Nobody listens on the port.
  QTcpServer closed;
  // Listening and closing again finds a port that was free a moment ago, so that a connection to
  // it is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  WriteUser(kUpdateServerValue, QStringLiteral("http://127.0.0.1:%1").arg(port).toStdString().c_str());
  std::unique_ptr<CAboutDlg> refused = OpenAndWait();
  EXPECT_TRUE(refused->UpdateStatus().text().startsWith(QStringLiteral("The update check failed: ")));
  // The reason's wording comes from outside the test, so only its presence is checked: the text
  // must be longer than the prefix.
  EXPECT_GT(refused->UpdateStatus().text().size(), QStringLiteral("The update check failed: ").size());
  EXPECT_TRUE(refused->UpdateButton().isHidden());

  // Only web addresses are asked.
  const size_t asked = server_.Requests().size();
  WriteUser(kUpdateServerValue, ("file://" + server_.Address().mid(7)).toStdString().c_str());
  std::unique_ptr<CAboutDlg> notWeb = OpenAndWait();
  // The address is refused while the box is being built, so there is no check to wait for.
  EXPECT_FALSE(notWeb->UpdateCheckRunning());
  EXPECT_EQ(notWeb->UpdateStatus().text(),
            QStringLiteral("The update check failed: the update server's address is not an http or https address"));
  EXPECT_EQ(server_.Requests().size(), asked);
}

TEST_F(AboutDialogTest, TheUpdateButtonOpensTheDownloadLinkOnTheUpdateServer) {
  WriteUser(kUpdateServerValue, server_.Address().toStdString().c_str());
  server_.Answer(200, "OK", "Orbenta 99.0.0.0\r\n");
  std::unique_ptr<CAboutDlg> dialog = OpenAndWait();
  // click() works on a hidden button as well, so without this line the test could pass with no
  // button on offer.
  ASSERT_FALSE(dialog->UpdateButton().isHidden());
  dialog->UpdateButton().click();
  ASSERT_EQ(dialogs_->OpenedUrls().size(), 1u);
  // The button leads to the download folder, not to the version list the check has read. The fake
  // service records the link, so no browser starts.
  EXPECT_EQ(dialogs_->OpenedUrls()[0], QUrl(server_.Address() + QStringLiteral("/_download/")));
}

TEST_F(AboutDialogTest, EveryPercentOfTheCaptionBecomesTheProgramsName) {
  test::TempDir folder("orbenta-language");
  const std::filesystem::path file = folder.path() / "test.xml";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the languages are loaded from it.
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<language id=\"test\" version=\"1.0\" engcaption=\"Test\" outcaption=\"Test\">\n"
                         "  <window id=\"about\" caption=\"% - %% - %\">\n    0=x\n  </window>\n</language>\n";
  // Stands over the fixture's languages for this test and, being a local, ends before them.
  const test::ScopedLanguages languages(file, test::ShippedLanguage("english.xml"));
  std::unique_ptr<CAboutDlg> dialog = OpenAndWait();
  // A doubled percent sign is no escape: %% gives the name twice.
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Orbenta - OrbentaOrbenta - Orbenta"));
}

// Calls DrawImage directly, so no window has to be shown. The grey ground tells the pixels the
// picture left alone from those it painted.
QImage Painted(const ImageLoadPic& picture) {
  QImage image(picture.size(), QImage::Format_ARGB32);
  image.fill(Qt::gray);
  QPainter painter(&image);
  picture.DrawImage(painter);
  return image;
}

// Compares the alpha as well; qRgb gives an opaque colour, so a half-transparent red does not
// count.
int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

TEST(ImageLoadPicTest, PaintsThePictureAtItsOwnSizeOrNoImage) {
  // Two steps up from the language file lead to the data folder, which holds Images beside
  // Languages.
  const std::filesystem::path data = test::ShippedLanguage("english.xml").parent_path().parent_path();
  ImageLoadPic picture;
  // Larger than the picture both ways, so a strip at the right and one at the bottom must stay
  // grey.
  picture.resize(200, 160);
  picture.imagePath = QString::fromStdString((data / "Images" / "MainIcon.gif").string());
  const QImage shown = Painted(picture);
  // The program's picture, 128 pixels square, from the top left corner; the rest as it was.
  EXPECT_EQ(shown.pixel(199, 159), QColor(Qt::gray).rgb());
  // Two pixels to the right of the picture's edge: a picture stretched to the widget would cover
  // this point.
  EXPECT_EQ(shown.pixel(130, 10), QColor(Qt::gray).rgb());
  EXPECT_NE(shown.pixel(64, 64), QColor(Qt::gray).rgb());
  // Red is the colour of the NO IMAGE text, so none of it may appear when the picture was loaded.
  EXPECT_EQ(CountPixels(shown, qRgb(255, 0, 0)), 0);

  // A missing file, and a file that is no picture.
  for (const std::filesystem::path& path : {std::filesystem::path("/nonexistent/MainIcon.gif"),
                                            data / "Languages" / "english.xml"}) {
    // The widget is the one that has just painted a real picture, so a new path must take effect
    // and the old picture must not stay.
    picture.imagePath = QString::fromStdString(path.string());
    const QImage missing = Painted(picture);
    // Without a picture the whole widget is painted white, right to the far corner that stayed
    // grey before.
    EXPECT_EQ(missing.pixel(199, 159), qRgb(255, 255, 255)) << path;
    // More than 20 red pixels show that a text was drawn without tying the test to a font's exact
    // shapes.
    EXPECT_GT(CountPixels(missing, qRgb(255, 0, 0)), 20) << path;
    // "NO IMAGE" starts at the top left corner.
    int nearestRed = 1000;
    // Finds the smallest x + y of a red pixel; one at (12, 20) gives 32. The largest sum here is
    // 199 + 159 = 358, so the starting 1000 survives only when nothing is red, and the check below
    // then fails.
    for (int x = 0; x < missing.width(); ++x) {
      for (int y = 0; y < missing.height(); ++y) {
        if (missing.pixel(x, y) == qRgb(255, 0, 0)) nearestRed = std::min(nearestRed, x + y);
      }
    }
    EXPECT_LT(nearestRed, 40);
  }
}

// Follows the command from the main window's action to the dialog service, with a program object
// of its own in place of the fixture.
TEST(AboutCommand, RunsTheAboutBoxModally) {
  test::ScopedRegistry registry;
  test::ScopedFakeDialogs dialogs;
  COrbentaApp app(App());
  ASSERT_TRUE(app.StartUp());
  COrbentaDlg& window = app.CreateMainWindow(QString());
  bool ran = false;
  // The reply must be queued before the action is triggered, since the modal run takes place
  // inside trigger(). The captured flag shows that the box really came to this reply.
  dialogs->QueueModal([&ran](QDialog& dialog) {
    ran = true;
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral("Orbenta")));
    return static_cast<int>(QDialog::Accepted);
  });
  window.Action(kCmdAbout)->trigger();
  EXPECT_TRUE(ran);
  ASSERT_EQ(dialogs->ModalDialogs().size(), 1u);
  // The fake lists a modal dialog by its class name, which tells the About box from any other
  // dialog the command might open.
  EXPECT_EQ(dialogs->ModalDialogs()[0], QStringLiteral("orbenta::app::CAboutDlg"));
  app.ExitInstance();
}

}  // namespace
}  // namespace orbenta::app
