#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app_test_support.h"
#include "extnum/operation_context.h"
#include "funclib/xfunclib.h"
#include "options/options_dialog.h"
#include "options/precision_page.h"
#include "options/up_down_edit.h"
#include "platform/folders.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "settings/program_options.h"
#include "support/waits.h"

namespace orbenta::app {
namespace {

class SettingsCommandTest : public test::ProgramTest {
 protected:
  static options::OptionsDlg& Options(QDialog& dialog) { return static_cast<options::OptionsDlg&>(dialog); }
};

TEST_F(SettingsCommandTest, OkStoresTheSettingsWritesTheFileAndTheLibraryTakesThem) {
  // From the menu, then from the toolbar.
  for (const bool menu : {true, false}) {
    const int precision = menu ? 77 : 78;
    dialogs_->QueueModal([precision](QDialog& dialog) {
      auto* division = Options(dialog).Precision()->ControlAs<options::UpDownEdit>(options::kDivisionEdit);
      division->SetText(QString::number(precision));
      Options(dialog).OkButton().click();
      return dialog.result();
    });
    if (menu) {
      window_->Action(kCmdSettings)->trigger();
    } else {
      test::ClickToolbarButton(*window_, kCmdSettings);
    }
    ASSERT_EQ(dialogs_->ModalDialogs().size(), menu ? 1u : 2u);
    EXPECT_EQ(dialogs_->ModalDialogs().back(), QStringLiteral("orbenta::options::OptionsDlg"));
    EXPECT_EQ(App().options.DivExact, precision);
    EXPECT_EQ(OperationScope(FuncLib())->DivExact, precision);
    ProgramOptions reread;
    reread.Load(false);
    EXPECT_EQ(reread.DivExact, precision);
  }
}

TEST_F(SettingsCommandTest, DefaultsReinitialisesTheLibraryAndReopensTheDialogOnPageOne) {
  // A count the library has not taken yet: only its start reads the digits of pi again.
  App().options.PiCount = 5;
  ASSERT_NE(FuncLib().PiExtreme(), nullptr);
  ASSERT_NE(FuncLib().PiExtreme()->rightL, 4u);
  dialogs_->QueueModal([this](QDialog& dialog) {
    Options(dialog).Sheet().setCurrentIndex(2);
    dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
    Options(dialog).DefaultsButton().click();
    return dialog.result();
  });
  int reopenedOnPage = -1;
  dialogs_->QueueModal([&reopenedOnPage](QDialog& dialog) {
    reopenedOnPage = Options(dialog).Sheet().currentIndex();
    Options(dialog).CancelButton().click();
    return dialog.result();
  });
  window_->Action(kCmdSettings)->trigger();
  EXPECT_EQ(dialogs_->ModalDialogs().size(), 2u);
  EXPECT_EQ(reopenedOnPage, 0);
  ASSERT_NE(FuncLib().PiExtreme(), nullptr);
  EXPECT_EQ(FuncLib().PiExtreme()->rightL, 4u);  // pi read again with 5 digits, one fewer as extreme
  EXPECT_EQ(App().options.PiCount, 5);            // Defaults resets no setting
}

TEST_F(SettingsCommandTest, DefaultsTwiceStartsTheLibraryTwiceAndShowsTheDialogThreeTimes) {
  const AllocStrategy before = GetAllocStrategy(AllocRegistry(), platform::CurrentThreadId());
  // Each start of the library reads pi again with the count in force then; the count is changed
  // before each Defaults, so each start shows in the digits it read.
  const int32_t savedPiCount = App().options.PiCount;
  std::vector<uint32_t> piDigitsSeen;
  for (const int32_t count : {5, 7}) {
    dialogs_->QueueModal([this, count, &piDigitsSeen](QDialog& dialog) {
      piDigitsSeen.push_back(FuncLib().PiExtreme()->rightL);
      // While the dialog is open the GUI thread allocates from the run-time heap.
      EXPECT_EQ(GetAllocStrategy(AllocRegistry(), platform::CurrentThreadId()), kStrategyRuntimeHeap);
      App().options.PiCount = count;
      dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
      Options(dialog).DefaultsButton().click();
      return dialog.result();
    });
  }
  dialogs_->QueueModal([&piDigitsSeen](QDialog& dialog) {
    piDigitsSeen.push_back(FuncLib().PiExtreme()->rightL);
    Options(dialog).OkButton().click();
    return dialog.result();
  });
  window_->Action(kCmdSettings)->trigger();
  App().options.PiCount = savedPiCount;

  EXPECT_EQ(dialogs_->ModalDialogs().size(), 3u);
  ASSERT_EQ(piDigitsSeen.size(), 3u);
  // pi with 5 and then 7 digits, one fewer as an extreme number: the library started twice.
  EXPECT_EQ(piDigitsSeen[1], 4u);
  EXPECT_EQ(piDigitsSeen[2], 6u);
  EXPECT_NE(before, kStrategyRuntimeHeap);
  EXPECT_EQ(GetAllocStrategy(AllocRegistry(), platform::CurrentThreadId()), before);
}

TEST_F(SettingsCommandTest, TheSettingsCommandIsClosedWhileAScriptRuns) {
  ASSERT_TRUE(app_.scriptThread.Start(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n}\r\n", {}));
  EXPECT_FALSE(window_->Action(kCmdSettings)->isEnabled());
  EXPECT_FALSE(window_->Action(kCmdSettings)->isEnabled());
  window_->Action(kCmdSettings)->trigger();
  EXPECT_TRUE(dialogs_->ModalDialogs().empty());

  app_.scriptThread.StopAndWait();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !app_.scriptThread.Running(); }, orbenta::test::kPatienceMs));
  EXPECT_TRUE(window_->Action(kCmdSettings)->isEnabled());
  EXPECT_TRUE(window_->Action(kCmdSettings)->isEnabled());
  window_->Action(kCmdSettings)->trigger();
  EXPECT_EQ(dialogs_->ModalDialogs().size(), 1u);
}

}  // namespace
}  // namespace orbenta::app
