#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "qt_support/fake_dialog_service.h"
#include "support/thread_waits.h"
#include "ui/common_dialogs.h"
#include "ui/control_texts.h"
#include "ui/qt_message_boxes.h"

namespace orbenta::ui {
namespace {

TEST(CommonDialogs, TheSaveDialogAddsTheFiltersExtensionToANameWithoutOne) {
  struct Case {
    QString chosen, expected;
  };
  const Case cases[] = {
      {QStringLiteral("/home/u/calc"), QStringLiteral("/home/u/calc.orbscr")},
      {QStringLiteral("/home/u/calc.txt"), QStringLiteral("/home/u/calc.txt")},
      {QStringLiteral("/home/u/my.scripts/calc"), QStringLiteral("/home/u/my.scripts/calc.orbscr")},
      {QStringLiteral("/home/u/.hidden"), QStringLiteral("/home/u/.hidden")},
  };
  test::ScopedFakeDialogs dialogs;
  for (const Case& c : cases) {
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
  EXPECT_FALSE(ChooseColorDialog(nullptr, colour));
  EXPECT_EQ(colour, QColor(Qt::red));
  dialogs->QueueColour(QColor(Qt::blue));
  EXPECT_TRUE(ChooseColorDialog(nullptr, colour));
  EXPECT_EQ(colour, QColor(Qt::blue));
}

TEST(CommonDialogs, OpenWithShellOpensWebAddressesAndLocalDocumentsOnly) {
  test::ScopedFakeDialogs dialogs;
  EXPECT_TRUE(OpenWithShell(QStringLiteral("https://example.org/versions")));
  EXPECT_TRUE(OpenWithShell(QStringLiteral("/opt/orbenta/Data/Help/english.html")));
  EXPECT_TRUE(OpenWithShell(QStringLiteral("httpdocs.html")));
  ASSERT_EQ(dialogs->OpenedUrls().size(), 3u);
  EXPECT_EQ(dialogs->OpenedUrls()[0], QUrl(QStringLiteral("https://example.org/versions")));
  EXPECT_TRUE(dialogs->OpenedUrls()[1].isLocalFile());
  EXPECT_EQ(dialogs->OpenedUrls()[1].toLocalFile(), QStringLiteral("/opt/orbenta/Data/Help/english.html"));
  EXPECT_TRUE(dialogs->OpenedUrls()[2].isLocalFile());
}

// A box asked for on another thread waits there; the GUI thread shows it when it serves events.
TEST(QtMessageBoxes, ABoxFromAnotherThreadBlocksOnlyThatThread) {
  test::ScopedFakeDialogs dialogs;
  dialogs->QueueAnswer(platform::MessageAnswer::No);
  auto boxes = std::make_shared<QtMessageBoxes>();
  QLabel owner;
  boxes->SetOwner(&owner);
  std::atomic<int> answer{-1};
  std::promise<uint32_t> askerStarted;
  std::thread asker([&] {
    askerStarted.set_value(platform::CurrentThreadId());
    answer.store(static_cast<int>(
        boxes->Show({"Go on?", "Orbenta", platform::MessageButtons::YesNo, platform::MessageIcon::Question, 0})));
  });
  EXPECT_TRUE(orbenta::test::WaitUntilThreadSleeps(askerStarted.get_future().get()));
  EXPECT_EQ(answer.load(), -1);  // waiting for the GUI, which is not blocked
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answer.load() == -1 && std::chrono::steady_clock::now() < deadline) QApplication::processEvents();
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
  controls.SetControlText(2, std::u16string(u"shown\0hidden", 12));
  controls.SetControlText(3, u"nobody");
  EXPECT_EQ(button.text(), QStringLiteral("OK"));
  EXPECT_EQ(label.text(), QStringLiteral("shown"));
  EXPECT_EQ(controls.Control(3), nullptr);
}

}  // namespace
}  // namespace orbenta::ui
