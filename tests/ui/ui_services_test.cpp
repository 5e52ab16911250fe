/*
 * Checks the file and colour dialogs, the opening of documents, message boxes and control texts.
 * Tests with ScopedFakeDialogs queue the user's answer where one is needed, make the call and then
 * read the requests the fake recorded; a dialog with nothing queued counts as cancelled. The
 * QtDialogService tests use the real service: one puts its own opener script in front of PATH, the
 * other measures a real box from a timer while the box is open. Where an answer comes later or
 * from another thread, the test has to go on serving events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "qt_support/fake_dialog_service.h"
#include "support/temp_dir.h"
#include "support/thread_waits.h"
#include "ui/common_dialogs.h"
#include "ui/control_texts.h"
#include "ui/dialog_service.h"
#include "ui/qt_message_boxes.h"

namespace orbenta::ui {
namespace {

TEST(CommonDialogs, TheSaveDialogAddsTheFiltersExtensionToANameWithoutOne) {
  struct Case {
    QString chosen, expected;
  };
  // Only a dot in the last part of the path counts: "my.scripts/calc" still gets ".orbscr", though
  // its folder has a dot. A leading dot counts too, so ".hidden" stays as it is.
  const Case cases[] = {
      {QStringLiteral("/home/u/calc"), QStringLiteral("/home/u/calc.orbscr")},
      {QStringLiteral("/home/u/calc.txt"), QStringLiteral("/home/u/calc.txt")},
      {QStringLiteral("/home/u/my.scripts/calc"), QStringLiteral("/home/u/my.scripts/calc.orbscr")},
      {QStringLiteral("/home/u/.hidden"), QStringLiteral("/home/u/.hidden")},
  };
  test::ScopedFakeDialogs dialogs;
  for (const Case& c : cases) {
    // Each queued file answers one request, so the queue is empty again after the loop and the
    // next call is the cancelled one.
    dialogs->QueueFile(c.chosen);
    EXPECT_EQ(SaveFileName(QString(), {ScriptFileFilter()}, nullptr, QStringLiteral("Save")), c.expected);
  }
  // Cancelled: an empty path, nothing added.
  EXPECT_TRUE(SaveFileName(QString(), {ScriptFileFilter()}, nullptr, QStringLiteral("Save")).isEmpty());
  ASSERT_FALSE(dialogs->FileRequests().empty());
  EXPECT_EQ(dialogs->FileRequests()[0].filters, QStringList{QStringLiteral("Orbenta Script (*.orbscr)")});
  EXPECT_EQ(DefaultExtension(QStringLiteral("*.orbscr")), QStringLiteral(".orbscr"));
}

TEST(CommonDialogs, TheColourDialogOpensOnTheLastChosenColour) {
  test::ScopedFakeDialogs dialogs;
  QColor colour(Qt::red);
  // With nothing queued the call returns false and must leave the caller's colour as it was; the
  // colour is both input and result.
  EXPECT_FALSE(ChooseColorDialog(nullptr, colour));
  EXPECT_EQ(colour, QColor(Qt::red));
  dialogs->QueueColour(QColor(Qt::blue));
  EXPECT_TRUE(ChooseColorDialog(nullptr, colour));
  EXPECT_EQ(colour, QColor(Qt::blue));
}

TEST(CommonDialogs, OpenWithShellOpensWebAddressesAndLocalDocumentsOnly) {
  test::ScopedFakeDialogs dialogs;
  int notOpened = 0;
  OpenWithShell(QStringLiteral("https://example.org/versions"), [&notOpened] { ++notOpened; });
  OpenWithShell(QStringLiteral("/opt/orbenta/Data/Help/english.html"), [&notOpened] { ++notOpened; });
  // Starts with "http" but is a plain file name, so a check of those four letters alone would
  // wrongly take it for a web address.
  OpenWithShell(QStringLiteral("httpdocs.html"), nullptr);
  EXPECT_EQ(notOpened, 0);
  ASSERT_EQ(dialogs->OpenedUrls().size(), 3u);
  EXPECT_EQ(dialogs->OpenedUrls()[0], QUrl(QStringLiteral("https://example.org/versions")));
  EXPECT_TRUE(dialogs->OpenedUrls()[1].isLocalFile());
  EXPECT_EQ(dialogs->OpenedUrls()[1].toLocalFile(), QStringLiteral("/opt/orbenta/Data/Help/english.html"));
  EXPECT_TRUE(dialogs->OpenedUrls()[2].isLocalFile());
  // From here the fake reports that nothing opens, and the callback must have run by the time
  // OpenWithShell returns: the count goes from 0 to 1.
  dialogs->SetUrlsOpen(false);
  OpenWithShell(QStringLiteral("/opt/orbenta/Data/Help/english.html"), [&notOpened] { ++notOpened; });
  EXPECT_EQ(notOpened, 1);
}

// The desktop's opener decides: one that ends with an error status (installed, but without a
// program for the document) has not opened it, one that ends well has. The document reaches it
// as one argument, just as it is named.
TEST(QtDialogServiceOpenUrl, TheOpenersExitStatusSaysWhetherTheDocumentWasOpened) {
  test::TempDir folder("orbenta-opener");
  const std::filesystem::path opener = folder.path() / "xdg-open";
  const std::filesystem::path arguments = folder.path() / "arguments";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$ORBENTA_OPENER_ARGUMENTS\"\nexit \"$ORBENTA_OPENER_STATUS\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  // The first match in PATH wins, so the script's folder goes in front and a real xdg-open is not
  // reached.
  qputenv("PATH", QByteArray(folder.path().c_str()) + ":" + path);
  qputenv("ORBENTA_OPENER_ARGUMENTS", QByteArray(arguments.c_str()));
  // Blanks, a semicolon, "$(...)" and a letter outside ASCII: a shell would split or expand this
  // name, and a wrong encoding would change it.
  const QString document = QStringLiteral("/opt/orbenta/Data/Help/a b; $(touch x) \u044f.html");
  // The report comes when the opener has ended, on this thread.
  auto open = [&document](const QByteArray& status) {
    qputenv("ORBENTA_OPENER_STATUS", status);
    // Empty until the callback runs, so a report that never comes differs from a report of false
    // and fails both expectations.
    std::optional<bool> reported;
    QtDialogService().OpenUrl(QUrl::fromLocalFile(document), [&reported](bool opened) { reported = opened; });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reported && std::chrono::steady_clock::now() < giveUp) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return reported;
  };
  EXPECT_EQ(open("3"), std::optional<bool>(false)) << "xdg-open: no method available";
  EXPECT_EQ(open("0"), std::optional<bool>(true));
  // The script's ">" replaces the file at each run, so it holds the second run only: "1" for one
  // argument, then the local path rather than a file URL.
  std::ifstream told(arguments);
  const std::string text((std::istreambuf_iterator<char>(told)), std::istreambuf_iterator<char>());
  EXPECT_EQ(QString::fromStdString(text), QStringLiteral("1\n") + document + QStringLiteral("\n"));
  qputenv("PATH", path);
}

// A box shows its whole text, and one that names a file is wide enough for the path: a path has
// no blank, and a box of the usual width breaks it at a "/".
TEST(QtDialogServiceMessageBox, ABoxShowsItsWholeTextAndAPathUnbroken) {
  // The start values make the checks fail if no box or label was measured: a width of -1 is not at
  // least a path width of 0.
  struct Shown {
    int width = -1;
    int height = -1;
    int textHeight = 0;
    int pathWidth = 0;
  };
  const auto show = [](const QString& text, const QString& path) {
    Shown shown;
    // Armed before the box is shown, because MessageBox returns only after the box is closed; the
    // timer fires in the box's own event loop, measures the label and accepts the box.
    QTimer::singleShot(0, [&shown, &path] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        shown.width = label->width();
        shown.height = label->height();
        // The height the wrapped text needs at the width the label really has; a label lower than
        // this would cut the text off.
        shown.textHeight = label->heightForWidth(label->width());
        shown.pathWidth = QFontMetrics(label->font()).horizontalAdvance(path);
      }
      box->accept();
    });
    platform::MessageBoxRequest request;
    request.text = text.toStdString();
    request.caption = "Box";
    QtDialogService().MessageBox(nullptr, request);
    return shown;
  };
  const QString path = QStringLiteral("/work/orbenta/build/bin/Data/Help/news-english-and-more-words.html:");
  const Shown news = show(
      QStringLiteral("No program to show what's new was found. What's new is the file %1 open it in a web browser.")
          .arg(path),
      path);
  EXPECT_GE(news.width, news.pathWidth);
  EXPECT_GE(news.height, news.textHeight);
  const QString word = QStringLiteral("warnings);");
  const Shown errors =
      show(QStringLiteral("The run ended with errors or warnings (1 error, 0 warnings); they are listed in the report."),
           word);
  // With no long path to widen it, the box must still not shrink to a narrow column: the label has
  // to be at least three times as wide as "warnings);".
  EXPECT_GE(errors.width, 3 * errors.pathWidth);
  EXPECT_GE(errors.height, errors.textHeight);
}

// A box asked for on another thread waits there; the GUI thread shows it when it serves events.
TEST(QtMessageBoxes, ABoxFromAnotherThreadBlocksOnlyThatThread) {
  test::ScopedFakeDialogs dialogs;
  dialogs->QueueAnswer(platform::MessageAnswer::No);
  auto boxes = std::make_shared<QtMessageBoxes>();
  QLabel owner;
  boxes->SetOwner(&owner);
  // -1 means no answer yet; the asker stores the real one, and the loop below ends on the change.
  std::atomic<int> answer{-1};
  std::promise<uint32_t> askerStarted;
  std::thread asker([&] {
    askerStarted.set_value(platform::CurrentThreadId());
    answer.store(static_cast<int>(
        boxes->Show({"Go on?", "Orbenta", platform::MessageButtons::YesNo, platform::MessageIcon::Question, 0})));
  });
  // The promise hands over the asker's kernel id, and get() blocks until that thread has started
  // and set it.
  EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(askerStarted.get_future().get()));
  EXPECT_EQ(answer.load(), -1);  // waiting for the GUI, which is not blocked
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answer.load() == -1 && std::chrono::steady_clock::now() < deadline) QApplication::processEvents();
  // Joined only after events were served: a join before that would block the thread that has to
  // show the box, and neither would go on.
  asker.join();
  EXPECT_EQ(answer.load(), static_cast<int>(platform::MessageAnswer::No));
  ASSERT_EQ(dialogs->Boxes().size(), 1u);
  EXPECT_EQ(dialogs->Boxes()[0].owner, &owner);
  EXPECT_EQ(dialogs->Boxes()[0].request.text, "Go on?");
}

TEST(ControlTexts, TextsReachTheirControlsAndStopAtABar) {
  ControlTexts controls;
  QPushButton button;
  QLabel label;
  controls.Add(1, &button);
  controls.Add(2, &label);
  controls.SetControlText(1, u"OK");
  // The length is given because the text would otherwise end at its null character: 5 + 1 + 6 = 12
  // units go in, and only the 5 before the null reach the label.
  controls.SetControlText(2, std::u16string(u"shown\0hidden", 12));
  // No control was added under 3, so the text is dropped, and the lookup below shows that no entry
  // was made for it.
  controls.SetControlText(3, u"nobody");
  EXPECT_EQ(button.text(), QStringLiteral("OK"));
  EXPECT_EQ(label.text(), QStringLiteral("shown"));
  EXPECT_EQ(controls.Control(3), nullptr);
}

}  // namespace
}  // namespace orbenta::ui
