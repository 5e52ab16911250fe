/*
 * Drives the options dialog page by page through its own controls and checks three things: what
 * the page's Values hold, what the control still shows, and what OK writes into options_. A test
 * sets fields of options_ and machine_.programFolder first, because the first Dialog, Control or
 * Edit call builds and opens the dialog, and the pages load the record then. The memory sizes and
 * the processor topology are asked for through callbacks into machine_, so a test may change them
 * while the dialog is open. Refusals and questions arrive as boxes in dialogs_, whose answers have
 * to be queued before the click or choice that raises them.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <fstream>
#include <string>

#include "options/calculation_page.h"
#include "options/general_page.h"
#include "options/mathematics_page.h"
#include "options/numeral_page.h"
#include "options/other_page.h"
#include "options/precision_page.h"
#include "options/threads_page.h"
#include "options_dialog_test.h"
#include "runtime/memory_sizes.h"
#include "runtime/trace_log.h"
#include "settings/option_ranges.h"
#include "ui/qt_font.h"

namespace orbenta::options {
namespace {

// ---- General ------------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, GeneralCountsAreClampedWhileTheirEditsKeepTheTypedText) {
  UpDownEdit* pi = Edit(kGeneral, kPiCountEdit);
  auto* digits = Control<QPlainTextEdit>(kGeneral, kPiDigitsBox);
  // The fixture's record opens with PiCount 1000. The box holds "3." and then that many decimals,
  // hence the 2 added to each expected length.
  EXPECT_EQ(digits->toPlainText().size(), 2 + 1000);

  pi->SetText(QStringLiteral("2"));
  EXPECT_EQ(digits->toPlainText(), QStringLiteral("3.14"));
  pi->SetText(QStringLiteral("20000"));
  // From here the typed text and the value differ on purpose: the edit still reads 20000 while the
  // count used for the digits and for storing is the upper limit, 10000. Writing the clamped
  // number back into the edit would disturb someone halfway through typing.
  EXPECT_EQ(Dialog().General()->Values().piCount, 10000);
  EXPECT_EQ(pi->Text(), QStringLiteral("20000"));
  EXPECT_EQ(digits->toPlainText().size(), 2 + 10000);
  // The first two lie below the least count, 2, and the third holds no number at all; the count is
  // 2 after each of them.
  for (const char* typed : {"1", "-5", "letters"}) {
    pi->SetText(QString::fromLatin1(typed));
    EXPECT_EQ(Dialog().General()->Values().piCount, 2) << typed;
  }
  Edit(kGeneral, kECountEdit)->SetText(QStringLiteral("6000"));
  EXPECT_EQ(Dialog().General()->Values().expCount, 5000);
  // An arrow step counts from the value shown, not one click behind.
  Edit(kGeneral, kECountEdit)->stepBy(-1);
  // The e count ends at 5000, so the typed 6000 stands for 5000 and the step down gives 4999. A
  // step taken from the raw text would give 5999, which clamps back to 5000 and would look as if
  // the arrow did nothing.
  EXPECT_EQ(Dialog().General()->Values().expCount, 4999);
  EXPECT_EQ(Control<QPlainTextEdit>(kGeneral, kEDigitsBox)->toPlainText().size(), 2 + 4999);
}

// Base 10 is index 0 of the list and is accepted without a question. Another base asks first: No
// puts the list and the page's value back to 0, Yes leaves the choice standing. TypeNumber is the
// list index itself, so base 256 at index 2 is stored as 2.
TEST_F(OptionsDialogTest, ADigitBaseOtherThanTenAsksAndNoReturnsToBaseTen) {
  auto* list = Control<QComboBox>(kGeneral, kNumberTypeList);
  ASSERT_EQ(list->count(), 4);  // 10, 16, 256, 65536: "no base" is not offered
  EXPECT_EQ(list->itemText(3), QStringLiteral("Base 65536"));
  Choose(list, 0);
  EXPECT_TRUE(dialogs_->Boxes().empty());

  // The answer is queued first because the question is asked and answered inside Choose, while the
  // list's activated signal is being handled.
  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  Choose(list, 2);
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(LastBoxCaption(), "Type of extreme number");
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(Dialog().General()->Values().numberType, 0);

  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  Choose(list, 2);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.TypeNumber, 2);
}

// A replacement of pi or e depends on the digits box being filled from the program folder's Data
// files. The pi file here has eight decimals: a count of 5 can be served and gives 3.14159, a
// count of 20 cannot. The missing e file leaves its box empty, and an empty box replaces nothing.
TEST_F(OptionsDialogTest, OkReplacesAConstantOnlyWithDigitsOfTheConfiguredLength) {
  test::TempDir program("orbenta-program");
  std::filesystem::create_directories(program.path() / "Data");
  std::ofstream(program.path() / "Data" / "pi.txt", std::ios::binary) << "3.14159265";
  // No eln.txt at all.
  machine_.programFolder = program.path();
  // Both counts, like the program folder above, must be in place before Dialog() below: the folder
  // is copied into the environment when the dialog is made, and the files are read at the opening.
  options_.PiCount = 5;
  options_.ExpCount = 5;
  Dialog();
  EXPECT_EQ(LastBoxText(), "File not found");  // the missing e file, told when the page reads it
  EXPECT_EQ(Control<QPlainTextEdit>(kGeneral, kPiDigitsBox)->toPlainText(), QStringLiteral("3.14159"));
  EXPECT_TRUE(Control<QPlainTextEdit>(kGeneral, kEDigitsBox)->toPlainText().isEmpty());
  ASSERT_TRUE(PressOk());
  const auto replaced = constants_->Replaced();
  ASSERT_EQ(replaced.size(), 1u);  // e keeps its value
  EXPECT_EQ(replaced[0], std::make_pair(LibraryConstants::kPi, std::string("3.14159")));

  // A count beyond the file leaves the box as it was (empty at the first display): no replacement.
  dialog_.reset();
  // The old dialog is gone, so this count is loaded by a newly made one whose pi box starts empty.
  options_.PiCount = 20;
  Dialog();
  EXPECT_TRUE(Control<QPlainTextEdit>(kGeneral, kPiDigitsBox)->toPlainText().isEmpty());
  ASSERT_TRUE(PressOk());
  // The recorder keeps entries across dialogs, so the one counted here is still the replacement
  // from the first OK; the second OK added none. The count of 20 is stored all the same.
  EXPECT_EQ(constants_->Replaced().size(), 1u);
  EXPECT_EQ(options_.PiCount, 20);
}

// ---- Precision ----------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, PrecisionsStayWithinZeroToAMillion) {
  // Each of the seven rows takes 2000000 as text and yields 1000000 as value. The record has
  // DelMoreExist at 0, so the lower rows are disabled meanwhile; SetText works on them regardless,
  // and the later checks show that their values are stored too.
  for (int id : {kDivisionEdit, kRootEdit, kLogarithmEdit, kMultiplicationEdit, kPowerEdit, kAdditionEdit,
                 kSubtractionEdit}) {
    Edit(kPrecision, id)->SetText(QStringLiteral("2000000"));
    EXPECT_EQ(Edit(kPrecision, id)->Value(), 1000000) << id;
    EXPECT_EQ(Edit(kPrecision, id)->Text(), QStringLiteral("2000000"));
  }
  // Negative precisions would be stored as typed; every row keeps 0 as its least.
  Edit(kPrecision, kDivisionEdit)->SetText(QStringLiteral("-5"));
  Edit(kPrecision, kAdditionEdit)->SetText(QStringLiteral("-5"));
  // The root row still shows 2000000 from the loop. The step counts from the clamped 1000000 and
  // stays there, while the logarithm row is stored as the loop left it.
  Edit(kPrecision, kRootEdit)->stepBy(1);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.DivExact, 0);
  EXPECT_EQ(options_.SummExact, 0);
  EXPECT_EQ(options_.RadExact, 1000000);  // the step from the typed maximum stays at it
  EXPECT_EQ(options_.LogExact, 1000000);
}

// Disabling a row must not discard its value. The power row is set to 33 while enabled, then
// disabled again, and OK still stores 33 in DelMoreStep; the subtraction row is never touched and
// keeps the 21 it was loaded with.
TEST_F(OptionsDialogTest, TheKeepOnlyBoxRulesTheLowerRowsWhichAreStoredInEitherState) {
  options_.DelMoreExist = 0;
  auto* keepOnly = Control<QCheckBox>(kPrecision, kKeepOnlyBox);
  EXPECT_FALSE(keepOnly->isChecked());
  for (int id : {kMultiplicationEdit, kPowerEdit, kAdditionEdit, kSubtractionEdit, kMultiplicationLabel}) {
    EXPECT_FALSE(Dialog().Precision()->Control(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(Edit(kPrecision, kDivisionEdit)->isEnabled());
  keepOnly->click();
  EXPECT_TRUE(Edit(kPrecision, kPowerEdit)->isEnabled());
  Edit(kPrecision, kPowerEdit)->SetText(QStringLiteral("33"));
  keepOnly->click();
  EXPECT_FALSE(Edit(kPrecision, kPowerEdit)->isEnabled());
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.DelMoreExist, 0);
  EXPECT_EQ(options_.DelMoreStep, 33);
  EXPECT_EQ(options_.SubtractExact, 21);
}

// ---- Numeral systems ----------------------------------------------------------------------------

TEST_F(OptionsDialogTest, NumeralSystemsMantissaUsePrecisionAndDigitCounts) {
  options_.mantissaType = 1;
  options_.TransformAsOptionExact = true;
  auto* mantissa = Control<QComboBox>(kNumeral, kMantissaList);
  // The record counts mantissa types from 1 and the list from 0, so type 1 selects index 0, and
  // index 2, chosen below, is stored as 3. Both directions need the same offset, or each opening
  // followed by OK would shift the setting.
  EXPECT_EQ(mantissa->currentIndex(), 0);
  EXPECT_FALSE(Edit(kNumeral, kConversionEdit)->isEnabled());
  EXPECT_FALSE(Dialog().NumeralSystems()->Control(kConversionLabel)->isEnabled());
  // The conversion edit is disabled at this point, since TransformAsOptionExact was loaded as
  // true. Its 44 has to survive until the click below unticks the box and enables the edit, and
  // then be stored.
  Edit(kNumeral, kConversionEdit)->SetText(QStringLiteral("44"));  // typed before the box was ticked
  Edit(kNumeral, kOutputEdit)->SetText(QStringLiteral("-3"));
  EXPECT_EQ(Dialog().NumeralSystems()->Values().outputDigits, 0);
  Edit(kNumeral, kOutputEdit)->SetText(QStringLiteral("5000000"));
  EXPECT_EQ(Edit(kNumeral, kOutputEdit)->Text(), QStringLiteral("5000000"));
  Choose(mantissa, 2);
  Control<QCheckBox>(kNumeral, kUsePrecisionBox)->click();
  EXPECT_TRUE(Edit(kNumeral, kConversionEdit)->isEnabled());
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.mantissaType, 3);
  EXPECT_EQ(options_.OutputDigitExact, 5000000) << "output digits are not bound by the operations' precision";
  EXPECT_EQ(options_.DigitRightTransform, 44);
  EXPECT_FALSE(options_.TransformAsOptionExact);
}

// ---- Mathematics ----------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, MathematicsSwitchesEnableAndShowTheirRowsAndStoreEverything) {
  // These values put each switch in the state that blocks its dependants: the root method list,
  // the Taylor edit and the two quick calculation boxes are disabled, and method 0 hides the
  // iterations row instead of disabling it.
  options_.QuickRadical = false;
  options_.AlternateRootIndex = 0;
  options_.ExtremeTrigonometric = false;
  options_.QuickCalc = false;
  options_.QuickCalcRadical = true;
  OptionsTab4* page = Dialog().Mathematics();
  EXPECT_FALSE(page->Control(kRootMethodList)->isEnabled());
  EXPECT_FALSE(page->Control(kRootMethodLabel)->isEnabled());
  // isVisibleTo(page) asks whether the control would show if the page itself did. A plain
  // isVisible would be false whenever the dialog is not shown or another tab is in front, and so
  // could not tell a hidden row from a shown one.
  EXPECT_FALSE(page->Control(kIterationsEdit)->isVisibleTo(page));
  EXPECT_FALSE(page->Control(kIterationsLabel)->isVisibleTo(page));
  EXPECT_FALSE(page->Control(kTaylorEdit)->isEnabled());
  EXPECT_FALSE(page->Control(kQuickCalcRootBox)->isEnabled());
  EXPECT_FALSE(page->Control(kQuickCalcPowerBox)->isEnabled());

  // The list is disabled here, but Choose sets the index and emits the signal itself, so the page
  // reacts as to a user's choice. Method 1 brings up the iterations row, whose least value is 2: a
  // typed 0 is stored as 2 in FastRootIndex.
  Choose(Control<QComboBox>(kMathematics, kRootMethodList), 1);
  EXPECT_TRUE(page->Control(kIterationsEdit)->isVisibleTo(page));
  Edit(kMathematics, kIterationsEdit)->SetText(QStringLiteral("0"));
  EXPECT_EQ(page->Values().rootIterations, 2);
  Edit(kMathematics, kTaylorEdit)->SetText(QStringLiteral("1"));
  EXPECT_EQ(page->Values().taylorTerms, 2);
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.QuickRadical);
  EXPECT_EQ(options_.AlternateRootIndex, 1);
  EXPECT_EQ(options_.FastRootIndex, 2);
  EXPECT_EQ(options_.TrigonometricExact, 2);
  EXPECT_FALSE(options_.QuickCalc);
  EXPECT_TRUE(options_.QuickCalcRadical);  // disabled, and still stored
  EXPECT_TRUE(options_.QuickCalcDegree);
}

// The list index is what gets stored in AlternateRootIndex, so the position of a method is its
// meaning. A list sorted by text would put "Alpha rounds" before "Zeta series" and swap the two
// stored values in such a language.
TEST_F(OptionsDialogTest, TheRootMethodsKeepTheirOrderWhateverTheirTextsSortTo) {
  // A language whose texts would sort the two methods the other way round.
  test::TempDir folder("orbenta-language");
  const std::filesystem::path file = folder.path() / "sorted.xml";
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<language id=\"sorted\" version=\"1.0\" engcaption=\"Sorted\" outcaption=\"Sorted\">\n"
                         "  <window id=\"options\" caption=\"Options\">\n";
  {
    // This stream lives in a block of its own so that it is closed, and the file complete on disk,
    // before ScopedLanguages reads it. The header above was written through a temporary stream,
    // already closed by the end of its statement, so appending here continues after it.
    std::ofstream out(file, std::ios::app);
    // Texts 74 and 75 are the two root methods; the other numbers up to 114 get a dash as filler.
    for (int n = 0; n <= 114; ++n) out << "    " << n << "=" << (n == 74 ? "Zeta series" : n == 75 ? "Alpha rounds" : "-") << "\n";
    out << "  </window>\n</language>\n";
  }
  test::ScopedLanguages sorted(file, test::ShippedLanguage("english.xml"));
  options_.AlternateRootIndex = 0;
  auto* methods = Control<QComboBox>(kMathematics, kRootMethodList);
  EXPECT_EQ(methods->itemText(0), QStringLiteral("Zeta series"));
  EXPECT_EQ(methods->itemText(1), QStringLiteral("Alpha rounds"));
  Choose(methods, 1);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.AlternateRootIndex, 1);
}

// ---- Calculations and graphics --------------------------------------------------------------------

TEST_F(OptionsDialogTest, AStackSizeMustFitIntoTheAvailablePhysicalMemory) {
  options_.StackSizeExecutionIndex = 9;
  auto* stack = Control<QComboBox>(kCalculations, kStackSizeList);
  ASSERT_EQ(stack->count(), 35);
  EXPECT_EQ(stack->itemText(9), QStringLiteral("92 Mb"));
  // The page asks for the available memory when a size is chosen, not once at the opening, so
  // moving this value by a single byte further down turns the same choice from accepted into
  // refused.
  machine_.physical = MemorySizeByIndex(12);
  Choose(stack, 12);  // exactly the memory there is: accepted
  EXPECT_EQ(stack->currentIndex(), 12);
  EXPECT_TRUE(dialogs_->Boxes().empty());
  machine_.physical = MemorySizeByIndex(12) - 1;
  Choose(stack, 12);  // one byte more than there is
  EXPECT_EQ(LastBoxText(), "There is not enough free memory for this stack size.");
  EXPECT_EQ(LastBoxCaption(), "Stack size");
  EXPECT_EQ(stack->currentIndex(), 12);  // the last accepted size
  // Two refusals in a row show that a refused index never becomes the one to return to: after 20
  // and then 30 the list is back at 12, the last size accepted.
  Choose(stack, 20);
  Choose(stack, 30);
  EXPECT_EQ(stack->currentIndex(), 12);

  auto* memory = Control<QComboBox>(kCalculations, kMemorySizeList);
  // Nothing has been accepted in this list yet, so the refusal goes back to the loaded index, 17
  // from the fixture's record. The two lists therefore remember their fallbacks separately.
  Choose(memory, 34);
  EXPECT_EQ(LastBoxCaption(), "Memory size");
  EXPECT_EQ(memory->currentIndex(), 17);  // the size loaded at the opening
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.StackSizeExecutionIndex, 12);
  EXPECT_EQ(options_.ProgramMemorySizeIndex64, 17);
}

// The same dialog object is opened twice. Index 14 is accepted in the first opening and cancelled,
// so the second one loads 9 from the untouched record. The remembered fallback has to be reset
// along with the list, otherwise the refusals of 20 and 21 would bring back the cancelled 14.
TEST_F(OptionsDialogTest, ARefusedSizeFallsBackToTheValueOfThisOpening) {
  options_.StackSizeExecutionIndex = 9;
  machine_.physical = MemorySizeByIndex(15);
  Choose(Control<QComboBox>(kCalculations, kStackSizeList), 14);  // accepted, then cancelled
  Dialog().CancelButton().click();
  Dialog().OnInitDialog();
  auto* stack = Control<QComboBox>(kCalculations, kStackSizeList);
  EXPECT_EQ(stack->currentIndex(), 9);
  Choose(stack, 20);
  Choose(stack, 21);
  EXPECT_EQ(stack->currentIndex(), 9);
}

// The click unticks the first box, which disables the second but leaves its tick alone. OK stores
// that tick as it stands, so turning the first box on again later finds the earlier choice.
TEST_F(OptionsDialogTest, TheVirtualMemoryBoxKeepsItsTickWhileDisabled) {
  options_.UseMoreMemory = true;
  options_.UseMoreVirtualMemory = true;
  auto* more = Control<QCheckBox>(kCalculations, kUseMoreMemoryBox);
  auto* moreVirtual = Control<QCheckBox>(kCalculations, kUseMoreVirtualMemoryBox);
  EXPECT_TRUE(moreVirtual->isEnabled());
  more->click();
  EXPECT_FALSE(moreVirtual->isEnabled());
  EXPECT_TRUE(moreVirtual->isChecked());
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.UseMoreMemory);
  EXPECT_TRUE(options_.UseMoreVirtualMemory);
}

TEST_F(OptionsDialogTest, AGraphSpacingThatWouldHangThePlotterIsRefusedAndNothingIsStored) {
  // The snapshot is saved to a temporary folder and read back, so it does not create the user's
  // options file, whose absence is checked below.
  const test::OptionTexts before = test::SavedOptions(options_);
  auto* density = Control<QLineEdit>(kCalculations, kDensityEdit);
  // The shortest text that reads back to the default 0.01.
  EXPECT_EQ(density->text(), QStringLiteral("0.01"));
  // The spacing must be a number greater than zero: "abc" is none, and a step of 0 or below would
  // never carry a plot to its end.
  for (const char* text : {"abc", "0", "-0.5"}) {
    density->setText(QString::fromLatin1(text));
    // A valid change on another page accompanies each bad spacing. If OK stored page by page and
    // stopped at the faulty one, PiCount would already be 5 and the comparison with the snapshot
    // would fail. The validation has to come before the first store.
    Edit(kGeneral, kPiCountEdit)->SetText(QStringLiteral("5"));
    EXPECT_FALSE(PressOk()) << text;
    EXPECT_EQ(LastBoxCaption(), "Graph precision");
    EXPECT_EQ(Dialog().Sheet().currentIndex(), kCalculations);
  }
  EXPECT_EQ(test::SavedOptions(options_), before);
  EXPECT_FALSE(std::filesystem::exists(test::UserOptionsFile()));
  density->setText(QStringLiteral("0.25"));
  ASSERT_TRUE(PressOk());
  // 0.25 is exact in binary, so the comparison needs no tolerance. The pi count typed during the
  // refused attempts is still in its edit and is stored by this OK.
  EXPECT_EQ(options_.DencityGraph, 0.25);
  EXPECT_EQ(options_.PiCount, 5);
}

// The list has two entries, so the loaded 5 matches none and the list shows index -1. OK writes
// the list's current index back, which replaces the 5 by -1 even though the user changed nothing.
TEST_F(OptionsDialogTest, ADrawModeOutsideTheListShowsNoSelectionAndStoresMinusOne) {
  options_.GraphicDrawMode = 5;
  auto* modes = Control<QComboBox>(kCalculations, kDrawModeList);
  EXPECT_EQ(modes->count(), 2);
  EXPECT_EQ(modes->currentIndex(), -1);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.GraphicDrawMode, -1);
}

// ---- Other ----------------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, ThePrintFontShowsItsPointsAndChangesOnlyWithOk) {
  ASSERT_EQ(options_.CustomPrintFont.height, -16);
  auto* label = Control<QLabel>(kOther, kFontLabel);
  // A negative height is the character height in pixels, so the points are pixels times 72 divided
  // by the dots per inch: at 96 dpi, 16 * 72 / 96 = 12.
  EXPECT_EQ(label->text(), QStringLiteral("Times New Roman, %1 pt").arg(16 * 72 / label->logicalDpiY()));
  EXPECT_EQ(label->font().family(), QStringLiteral("Times New Roman"));

  Control<QPushButton>(kOther, kFontButton)->click();  // cancelled: nothing changes
  EXPECT_EQ(label->text().left(17), QStringLiteral("Times New Roman, "));

  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPointSize(20);
  chosen.setBold(true);
  dialogs_->QueueFont(chosen);
  Control<QPushButton>(kOther, kFontButton)->click();
  EXPECT_EQ(label->text(), QStringLiteral("DejaVu Sans, 20 pt"));
  EXPECT_EQ(options_.CustomPrintFont.FaceName(), u"Times New Roman");
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(options_.CustomPrintFont.FaceName(), u"DejaVu Sans");
  // The way back from points to pixels rounds to the nearest, which is what adding 36, half of 72,
  // does: at 96 dpi, (20 * 96 + 36) / 72 = 27, stored as -27. Shown again, 27 * 72 / 96 gives 20
  // in whole numbers, so the size does not creep from one opening to the next.
  EXPECT_EQ(options_.CustomPrintFont.height, -((20 * label->logicalDpiY() + 36) / 72));
  EXPECT_EQ(options_.CustomPrintFont.weight, 700);
  EXPECT_EQ(options_.CustomPrintFont.charSet, DefaultPrintFont().charSet);
}

// Turning the log off disables its size, unit and clear controls, yet OK reads them all the same:
// the unit index 3 is stored, and the text "x", which is no number, is stored as a size of 0.
TEST_F(OptionsDialogTest, TheLogSwitchRulesItsControlsWhoseValuesAreStoredInEitherState) {
  options_.OutputErrors = true;
  for (int id : {kLogSizeLabel, kLogSizeEdit, kLogSizeUnitList, kClearLogButton}) {
    EXPECT_TRUE(Dialog().Other()->Control(id)->isEnabled()) << id;
  }
  Control<QCheckBox>(kOther, kExecutionLogBox)->click();
  for (int id : {kLogSizeLabel, kLogSizeEdit, kLogSizeUnitList, kClearLogButton}) {
    EXPECT_FALSE(Dialog().Other()->Control(id)->isEnabled()) << id;
  }
  auto* units = Control<QComboBox>(kOther, kLogSizeUnitList);
  EXPECT_EQ(units->itemText(0), QStringLiteral("bytes"));
  units->setCurrentIndex(3);
  Control<QLineEdit>(kOther, kLogSizeEdit)->setText(QStringLiteral("x"));
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.OutputErrors);
  EXPECT_EQ(options_.OutputErrorSizeIndex, 3);
  EXPECT_EQ(options_.OutputErrorBufferSize, 0);
}

// The execution log pointed at a folder of the test's own, and back afterwards.
class ScopedLogFolder {
 public:
  // Folder and file name are copied in the initialiser list, before SetFolder redirects the log.
  // The folder is passed with its slash; the file name expected after a clearing is this same text
  // followed by 0.dat.
  explicit ScopedLogFolder(const std::filesystem::path& folder)
      : folder_(GlobalTraceLog().Folder()), file_(GlobalTraceLog().CurrentFileName()) {
    GlobalTraceLog().SetFolder(folder.string() + "/");
  }
  // The log is shared by the whole process, so later tests would otherwise go on writing into a
  // folder that is gone. The object must be declared after its temporary folder: it is then
  // destroyed first, and the log has left the folder before the folder goes.
  ~ScopedLogFolder() {
    GlobalTraceLog().SetFolder(folder_);
    GlobalTraceLog().SetCurrentFileName(file_);
  }

 private:
  std::string folder_;
  std::string file_;
};

TEST_F(OptionsDialogTest, ClearingTheLogAsksWithItsSizeAndDeletesItsFilesUpToAGap) {
  test::TempDir logs("orbenta-log");
  ScopedLogFolder scope(logs.path());
  // Each file is 2048 bytes, so the five files 0 to 4 make 10240 bytes, the 10 KB quoted in the
  // question.
  const auto make = [&](std::initializer_list<int> numbers) {
    for (int n : numbers) std::ofstream(logs.path() / (std::to_string(n) + ".dat")) << std::string(2048, 'x');
  };
  const auto exists = [&](int n) { return std::filesystem::exists(logs.path() / (std::to_string(n) + ".dat")); };
  make({0, 1, 2, 3, 4});
  // NextFileName looks through the files present and counts their sizes, so it has to run after
  // make; the question asked by the button takes its size from that count.
  GlobalTraceLog().SetCurrentFileName(*GlobalTraceLog().NextFileName());  // counts 10 KB
  options_.OutputErrors = true;
  auto* clear = Control<QPushButton>(kOther, kClearLogButton);

  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  clear->click();
  EXPECT_EQ(LastBoxText(), "Delete the files of the execution log (10 KB)?");
  EXPECT_EQ(LastBoxCaption(), "Clearing the execution log");
  EXPECT_TRUE(exists(0) && exists(4));

  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  clear->click();
  for (int n = 0; n <= 4; ++n) EXPECT_FALSE(exists(n)) << n;
  // The log goes on at the first number, with nothing counted.
  EXPECT_EQ(GlobalTraceLog().CurrentFileName(), logs.path().string() + "/0.dat");
  EXPECT_EQ(GlobalTraceLog().ExistingSize(), 0);

  // Deleting goes up from 0 and stops at the first number without a file. With 2 absent, 0 and 1
  // go and 3 stays.
  make({0, 1, 3});
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  clear->click();
  EXPECT_FALSE(exists(0));
  EXPECT_FALSE(exists(1));
  EXPECT_TRUE(exists(3));  // past the gap at 2
}

// ---- Threads ----------------------------------------------------------------------------------------

TEST_F(OptionsDialogTest, ThreadCountsAreClampedWhileTheirEditsKeepTheTypedText) {
  const ThreadGroupControls& root = kThreadGroupControls[ThreadsValues::kRoot];
  Edit(kThreads, root.countEdit)->SetText(QStringLiteral("1"));
  EXPECT_EQ(Dialog().Threads()->Values().groups[ThreadsValues::kRoot].count, 2);
  // The spin control follows the clamped value, 2, while the edit beside it keeps the typed 1.
  EXPECT_EQ(Edit(kThreads, root.countSpin)->Position(), 2);
  EXPECT_EQ(Edit(kThreads, root.countEdit)->Text(), QStringLiteral("1"));
  Edit(kThreads, root.countEdit)->SetText(QStringLiteral("600"));
  EXPECT_EQ(Dialog().Threads()->Values().groups[ThreadsValues::kRoot].count, 512);
  Edit(kThreads, kAllThreadsEdit)->SetText(QStringLiteral("10000"));
  // The workers' range ends at what the machine starts.
  EXPECT_EQ(Dialog().Threads()->Values().allThreads, StartableWorkerCount());
  ASSERT_TRUE(PressOk());
  // The root group is switched off in the fixture's record, and its clamped count is stored
  // nonetheless.
  EXPECT_EQ(options_.RadicalThreads, 512);
  EXPECT_EQ(options_.AllThreadsCount, StartableWorkerCount());
}

// The master switch disables the groups without altering them. The power group's switch and its
// count of 4, and the functions switch, come through OK exactly as loaded, so turning threads on
// again restores the earlier setup.
TEST_F(OptionsDialogTest, TheMasterSwitchRulesTheGroupsWhoseValuesAreStoredInEitherState) {
  options_.UsingThreads = true;
  auto* master = Control<QCheckBox>(kThreads, kUseThreadsBox);
  OptionsTab7* page = Dialog().Threads();
  EXPECT_TRUE(page->Control(kThreadGroupControls[0].stackList)->isEnabled());   // power: on
  EXPECT_FALSE(page->Control(kThreadGroupControls[1].stackList)->isEnabled());  // root: off
  master->click();
  for (const ThreadGroupControls& group : kThreadGroupControls) {
    EXPECT_FALSE(page->Control(group.box)->isEnabled());
    EXPECT_FALSE(page->Control(group.countEdit)->isEnabled());
    EXPECT_FALSE(page->Control(group.stackList)->isEnabled());
  }
  EXPECT_FALSE(page->Control(kAllThreadsEdit)->isEnabled());
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.UsingThreads);
  EXPECT_TRUE(options_.IsStepThreads);
  EXPECT_EQ(options_.StepThreads, 4);
  EXPECT_EQ(options_.IsFuncThreads, 1);
}

// The refusal is raised once while the record loads, for the master switch alone: the power,
// logarithm and functions switches are on in the record too, but add no box. Clicking the master
// afterwards asks again, hence two boxes.
TEST_F(OptionsDialogTest, OnASingleCoreMachineTheMasterSwitchIsRefusedAtTheLoad) {
  machine_.topology = {1, 1, 1};
  options_.UsingThreads = true;
  Dialog();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(LastBoxCaption(), "Single processor core");
  auto* master = Control<QCheckBox>(kThreads, kUseThreadsBox);
  EXPECT_FALSE(master->isChecked());
  EXPECT_FALSE(Dialog().Threads()->Control(kRootThreadsBox)->isEnabled());
  master->click();
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_FALSE(master->isChecked());
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.UsingThreads);
  EXPECT_TRUE(options_.IsStepThreads);  // a group's own switch is not a click at the load
}

TEST_F(OptionsDialogTest, OnASingleCoreMachineTickingAnySwitchIsRefused) {
  options_.UsingThreads = true;
  Dialog();
  // The dialog was opened with four cores, so the load raised no box. The topology is asked for
  // again at each tick, which lets the single core take effect now, with the master switch already
  // on and the group boxes enabled.
  machine_.topology = {1, 1, 1};
  auto* root = Control<QCheckBox>(kThreads, kRootThreadsBox);
  ASSERT_TRUE(root->isEnabled());
  root->click();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(LastBoxText(),
            "This computer has a single processor core: calculation threads cannot speed anything up.");
  EXPECT_FALSE(root->isChecked());
  EXPECT_FALSE(Dialog().Threads()->Control(kThreadGroupControls[1].stackList)->isEnabled());
  auto* power = Control<QCheckBox>(kThreads, kPowerThreadsBox);
  // The power switch was loaded as on, so the first click unticks it without a box and the second,
  // which would tick it, is refused. It stays off, and that is what OK stores in IsStepThreads.
  power->click();  // unticking is never refused
  EXPECT_EQ(dialogs_->Boxes().size(), 1u);
  power->click();
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_FALSE(power->isChecked());
  ASSERT_TRUE(PressOk());
  EXPECT_FALSE(options_.IsRadicalThreads);
  EXPECT_FALSE(options_.IsStepThreads);
  EXPECT_TRUE(options_.UsingThreads);
}

TEST_F(OptionsDialogTest, AStackSizeMustFitForTheProductOfTheGroupsThreads) {
  options_.UsingThreads = true;
  for (auto* flag : {&options_.IsStepThreads, &options_.IsRadicalThreads, &options_.IsLogarifmThreads}) *flag = true;
  options_.IsFuncThreads = 1;
  for (auto* count : {&options_.StepThreads, &options_.RadicalThreads, &options_.LogarifmThreads,
                      &options_.FuncThreads}) {
    *count = 512;
  }
  options_.FuncThreadsMemoryIndex = 0;
  // Four groups of 512 threads nest, so their counts multiply: 512 is 2^9, and 2^9 to the fourth
  // is 2^36. A chosen stack size is needed that many times over.
  EXPECT_EQ(Dialog().Threads()->GetThreadProduct(), uint64_t{1} << 36);
  machine_.virtualMemory = (uint64_t{1} << 36) * MemorySizeByIndex(1);
  auto* stack = Control<QComboBox>(kThreads, kThreadGroupControls[3].stackList);
  Choose(stack, 1);  // exactly that much: accepted
  EXPECT_TRUE(dialogs_->Boxes().empty());
  Choose(stack, 2);
  EXPECT_EQ(LastBoxText(), "There is not enough free memory for this stack size.");
  EXPECT_EQ(stack->currentIndex(), 1);
  // Index 34 is 2^36 bytes, so the need is 2^72. Multiplied in 64 bits that wraps to 0 and would
  // appear to fit, so the check must notice the overflow; the list returns to 1, the last accepted
  // index.
  Choose(stack, 34);  // 2^36 x 64 GiB is beyond 64 bits
  EXPECT_EQ(stack->currentIndex(), 1);
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  // Any list uses the one product: a group turned off counts 1.
  Control<QCheckBox>(kThreads, kPowerThreadsBox)->click();
  // Without the power group the product is 512 cubed, 2^27. The need per size drops by a factor of
  // 512, and index 10 in the root list passes without a third box.
  EXPECT_EQ(Dialog().Threads()->GetThreadProduct(), uint64_t{1} << 27);
  Choose(Control<QComboBox>(kThreads, kThreadGroupControls[1].stackList), 10);
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
}

// With no virtual memory at all neither size can fit. Both refusals return to the loaded index 2,
// the second one not to the refused 5.
TEST_F(OptionsDialogTest, ARefusedThreadStackFallsBackToTheIndexLoaded) {
  options_.RadicalThreadsMemoryIndex = 2;
  machine_.virtualMemory = 0;
  auto* stack = Control<QComboBox>(kThreads, kThreadGroupControls[1].stackList);
  Choose(stack, 5);
  Choose(stack, 6);
  EXPECT_EQ(stack->currentIndex(), 2);
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
}

TEST_F(OptionsDialogTest, OkAfterChangingOnlyTheFunctionsGroupStoresItsSwitchCountAndStack) {
  options_.UsingThreads = true;
  options_.IsFuncThreads = 0;
  // Taken after IsFuncThreads is set to 0, so the later difference shows the switch turning to 1.
  // Comparing whole records also proves that loading and storing the untouched pages changes no
  // other option.
  const test::OptionTexts before = test::SavedOptions(options_);
  const ThreadGroupControls& functions = kThreadGroupControls[ThreadsValues::kFunctions];
  Control<QCheckBox>(kThreads, functions.box)->click();
  Edit(kThreads, functions.countEdit)->SetText(QStringLiteral("7"));
  // The count typed above already enters the product: power 4, logarithm 2 and functions 7 give 56
  // stacks, the switched-off root group counting 1. The fixture's 2^40 bytes hold 56 stacks of
  // this size, so the choice stands.
  Choose(Control<QComboBox>(kThreads, functions.stackList), 6);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(test::ChangedOptions(before, test::SavedOptions(options_)),
            (test::OptionTexts{{"IsFuncThreads", "1"}, {"FuncThreads", "7"}, {"FuncThreadsMemoryIndex", "6"}}));
}

}  // namespace
}  // namespace orbenta::options
