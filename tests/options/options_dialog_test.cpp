#include "options_dialog_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <functional>
#include <string>

#include "options/calculation_page.h"
#include "options/general_page.h"
#include "options/mathematics_page.h"
#include "options/numeral_page.h"
#include "options/other_page.h"
#include "options/precision_page.h"
#include "options/threads_page.h"
#include "runtime/file_helpers.h"

namespace orbenta::options {
namespace {

std::string ShippedDigits(const char* file, size_t count) {
  const std::string text = ReadWholeFile((platform::ProgramFolder() / "Data" / file).string()).value_or("");
  return text.substr(0, text.find('.') + 1 + count);
}

TEST_F(OptionsDialogTest, OpensWithItsSevenPagesTheirTextsAndPageOneInFront) {
  OptionsDlg& dialog = Dialog();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
  const QStringList tabs = {QStringLiteral("General"),         QStringLiteral("Precision"),
                            QStringLiteral("Numeral systems"), QStringLiteral("Mathematics"),
                            QStringLiteral("Calculations and graphics"), QStringLiteral("Other"),
                            QStringLiteral("Threads")};
  // A wrong page count ends the test here, since the loop below asks for the title of each
  // expected page.
  ASSERT_EQ(dialog.Sheet().count(), OptionsDlg::kPageCount);
  for (int k = 0; k < OptionsDlg::kPageCount; ++k) EXPECT_EQ(dialog.Sheet().tabText(k), tabs[k]);
  EXPECT_EQ(dialog.Sheet().currentIndex(), 0);
  EXPECT_EQ(dialog.OkButton().text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog.CancelButton().text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.DefaultsButton().text(), QStringLiteral("Defaults"));
  EXPECT_EQ(Control<QCheckBox>(kGeneral, kEnableExtremeBox)->text(),
            QStringLiteral("Let extreme numbers take part in calculations"));
  EXPECT_EQ(Control<QCheckBox>(kThreads, kUseThreadsBox)->text(), QString());
  EXPECT_EQ(Control<QLabel>(kGeneral, kPiCountLabel)->text(),
            QStringLiteral("Pi: number of digits in the fraction part"));
  EXPECT_EQ(Control<QLabel>(kThreads, kRestartLabel)->text(),
            QStringLiteral("These settings take effect when the program starts again"));
  // The flag stays 0 until the question behind the Defaults button is answered with yes.
  EXPECT_EQ(dialog.restoreDefaults, 0);
}

TEST_F(OptionsDialogTest, OkWithoutChangesStoresTheSameRecordWritesTheFileAndSetsPiAndE) {
  // The snapshot holds the options in their saved text form, so the same value can be compared
  // with the record and with the file read back.
  const test::OptionTexts before = test::SavedOptions(options_);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(test::SavedOptions(options_), before);
  // The spacing passes through a text box on its way back to the record, so the text shown has to
  // be exact enough to give the same double again.
  EXPECT_EQ(options_.DencityGraph, 0.01);
  EXPECT_EQ(test::ReadOptionsFile(test::UserOptionsFile()), before);
  // The constants are the numbers shown, with exactly the configured fraction digits.
  const auto replaced = constants_->Replaced();
  // The entries are accessed by index below, so a wrong number of them has to end the test first.
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_EQ(replaced[0].first, LibraryConstants::kPi);
  // The expected digits come from the shipped data file, not from the dialog, so a wrong text in
  // the box cannot confirm itself. Pi is replaced before e, and both are replaced even though
  // nothing was edited.
  EXPECT_EQ(replaced[0].second, ShippedDigits("pi.txt", 1000));
  EXPECT_EQ(replaced[1].first, LibraryConstants::kE);
  EXPECT_EQ(replaced[1].second, ShippedDigits("eln.txt", 900));
}

TEST_F(OptionsDialogTest, OneChangeOnAPageChangesExactlyThatOptionInTheRecordAndTheFile) {
  struct Case {
    const char* name;
    // The change receives the running test as a parameter, so the table can reach the controls of
    // whichever dialog is open when the case runs.
    std::function<void(OptionsDialogTest&)> change;
    const char* id;
    const char* text;
  };
  const Case cases[] = {
      {"general", [](OptionsDialogTest& t) { t.Edit(kGeneral, kPiCountEdit)->SetText(QStringLiteral("500")); },
       "PiCount", "500"},
      {"precision",
       [](OptionsDialogTest& t) { t.Edit(kPrecision, kDivisionEdit)->SetText(QStringLiteral("77")); }, "DivExact",
       "77"},
      {"numeral systems",
       [](OptionsDialogTest& t) { t.Control<QComboBox>(kNumeral, kMantissaList)->setCurrentIndex(2); },
       "mantissaType", "2"},
      {"mathematics", [](OptionsDialogTest& t) { t.Control<QCheckBox>(kMathematics, kTaylorBox)->click(); },
       "ExtremeTrigonometric", "0"},
      {"calculations",
       [](OptionsDialogTest& t) { t.Control<QLineEdit>(kCalculations, kDensityEdit)->setText(QStringLiteral("0.5")); },
       "DencityGraph", "0.5"},
      {"other", [](OptionsDialogTest& t) { t.Control<QLineEdit>(kOther, kLogSizeEdit)->setText(QStringLiteral("64")); },
       "OutputErrorBufferSize", "64"},
      {"threads",
       [](OptionsDialogTest& t) { t.Edit(kThreads, kThreadGroupControls[3].countEdit)->SetText(QStringLiteral("9")); },
       "FuncThreads", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old dialog has to go before the record is refilled. Its controls still show the previous
    // case, and the next call of Dialog() has to load its pages from the new values.
    dialog_.reset();
    test::FillInRange(options_);
    // Taken after the refill and before the dialog opens, so the difference below contains just
    // what this case caused.
    const test::OptionTexts before = test::SavedOptions(options_);
    Dialog();
    c.change(*this);
    ASSERT_TRUE(PressOk());
    // The whole set of differences is compared, so a page that also alters a second option fails
    // here even if the intended one is right.
    EXPECT_EQ(test::ChangedOptions(before, test::SavedOptions(options_)), (test::OptionTexts{{c.id, c.text}}));
    EXPECT_EQ(test::ReadOptionsFile(test::UserOptionsFile())[c.id], c.text);
  }
}

TEST_F(OptionsDialogTest, CancelStoresNothingWritesNothingAndKeepsTheConstants) {
  const test::OptionTexts before = test::SavedOptions(options_);
  // Two pages are edited, so the test also notices if just one of them held back its change.
  Edit(kGeneral, kPiCountEdit)->SetText(QStringLiteral("500"));
  Edit(kPrecision, kDivisionEdit)->SetText(QStringLiteral("7"));
  Dialog().CancelButton().click();
  EXPECT_EQ(Dialog().result(), QDialog::Rejected);
  EXPECT_EQ(test::SavedOptions(options_), before);
  // Not even an unchanged copy of the options may be written, so the file must not exist at all.
  EXPECT_FALSE(std::filesystem::exists(test::UserOptionsFile()));
  EXPECT_TRUE(constants_->Replaced().empty());
}

TEST_F(OptionsDialogTest, DefaultsAnsweredNoLeavesTheDialogOpenWithItsEdits) {
  Edit(kGeneral, kPiCountEdit)->SetText(QStringLiteral("500"));
  // The answer has to be queued before the click, because the question is asked while the click is
  // being handled.
  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  // Sets a known result first, so the check after the click shows that answering no did not accept
  // the dialog.
  Dialog().setResult(QDialog::Rejected);
  Dialog().DefaultsButton().click();
  EXPECT_EQ(LastBoxCaption(), "Defaults");
  EXPECT_EQ(dialogs_->Boxes().back().request.buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(Dialog().result(), QDialog::Rejected);
  EXPECT_EQ(Dialog().restoreDefaults, 0);
  // The text typed before the question is still in the box, so the page was not loaded again from
  // the record.
  EXPECT_EQ(Edit(kGeneral, kPiCountEdit)->Text(), QStringLiteral("500"));
}

TEST_F(OptionsDialogTest, DefaultsAnsweredYesReinitialisesTheLibraryAndReopensOnPageOne) {
  const test::OptionTexts before = test::SavedOptions(options_);
  int reinitialised = 0;
  int taken = 0;
  // Remembers the page objects of the first run, so the second run can show that the same ones are
  // used again and not rebuilt.
  std::array<OptionsPage*, OptionsDlg::kPageCount> firstPages{};
  // This function plays the user in the first modal run. It is only queued here and runs inside
  // RunOptionsDialog further down, when dialog_ already exists.
  dialogs_->QueueModal([&](QDialog&) {
    for (int k = 0; k < OptionsDlg::kPageCount; ++k) firstPages[k] = Dialog().Page(k);
    // Leaves the first page, so that finding index 0 in the second run proves the dialog went back
    // to it.
    Dialog().Sheet().setCurrentIndex(3);
    Edit(kGeneral, kPiCountEdit)->SetText(QStringLiteral("500"));
    dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
    Dialog().DefaultsButton().click();
    // This flag is what remains after the dialog closes to tell that the defaults were asked for.
    EXPECT_EQ(Dialog().restoreDefaults, 1);
    return Dialog().result();
  });
  // Plays the user in the second run, which follows because the defaults were confirmed. By then
  // the library must have been reinitialised once and the flag cleared; a flag still set would ask
  // for yet another round.
  dialogs_->QueueModal([&](QDialog&) {
    EXPECT_EQ(reinitialised, 1);
    EXPECT_EQ(Dialog().Sheet().currentIndex(), 0);
    EXPECT_EQ(Dialog().restoreDefaults, 0);
    EXPECT_EQ(Dialog().Sheet().count(), OptionsDlg::kPageCount);  // the pages are not added again
    for (int k = 0; k < OptionsDlg::kPageCount; ++k) EXPECT_EQ(Dialog().Page(k), firstPages[k]);
    // The edit was dropped: the page shows the record again.
    EXPECT_EQ(Edit(kGeneral, kPiCountEdit)->Text(), QStringLiteral("1000"));
    EXPECT_EQ(Dialog().Sheet().tabText(6), QStringLiteral("Threads"));
    // Ends the second run without a new request for defaults, so no third run follows.
    Dialog().CancelButton().click();
    return Dialog().result();
  });
  // Created directly because RunOptionsDialog needs the object itself. The same dialog serves both
  // runs, and the queued functions reach it through Dialog().
  dialog_ = std::make_unique<OptionsDlg>(options_, machine_.Environment());
  const int result =
      RunOptionsDialog(*dialog_, {[&] { ++reinitialised; }, [&] { ++taken; }});
  // The result is that of the last run, which was cancelled, so the second callback is not called.
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(reinitialised, 1);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(dialogs_->ModalDialogs().size(), 2u);
  // The 500 typed in the first run never reached the record. The callback here just counts, so
  // nothing else could have changed the options either.
  EXPECT_EQ(test::SavedOptions(options_), before);
  EXPECT_FALSE(std::filesystem::exists(test::UserOptionsFile()));
}

TEST_F(OptionsDialogTest, AfterOkTheLibraryTakesTheSettingsOnce) {
  int reinitialised = 0;
  int taken = 0;
  // One queued run is enough here, since OK ends the dialog without asking for a restart.
  dialogs_->QueueModal([&](QDialog&) {
    Edit(kPrecision, kDivisionEdit)->SetText(QStringLiteral("60"));
    Dialog().OkButton().click();
    return Dialog().result();
  });
  dialog_ = std::make_unique<OptionsDlg>(options_, machine_.Environment());
  // The first callback reinitialises the library after confirmed defaults, the second hands over
  // the settings after OK. An accepted run calls just the second, and just once.
  EXPECT_EQ(RunOptionsDialog(*dialog_, {[&] { ++reinitialised; }, [&] { ++taken; }}), QDialog::Accepted);
  // The edit was stored in the record by the OK click.
  EXPECT_EQ(options_.DivExact, 60);
  EXPECT_EQ(reinitialised, 0);
  EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace orbenta::options
