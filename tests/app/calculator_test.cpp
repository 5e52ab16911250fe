/*
 * These tests drive the calculator dialog through its own fields and buttons and compare the texts
 * it then shows. A calculation runs beside the window: a click on Calculate starts it, and
 * calculationEnded reports the outcome, so a test has to let Qt's event loop run before it reads a
 * result. The precision comes from the program-wide options in App(), which the tests set before
 * the click and the fixture puts back afterwards. Other tests check that an error or a stop leaves
 * no stop request behind, and that a running script blocks the calculator until it ends.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/calculator_dialog.h"
#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app_test_support.h"
#include "runtime/cx_allocator.h"
#include "runtime/run_control.h"

namespace orbenta::app {
namespace {

// The program is started for each test, but its main window is not shown. A dialog is local to the
// test body, so it is destroyed before the fixture's destructor calls ExitInstance.
class CalculatorTest : public ::testing::Test {
 protected:
  CalculatorTest() {
    // EXPECT, because googletest's ASSERT macros return from the function, which a constructor
    // does not permit.
    EXPECT_TRUE(app_.StartUp());
    window_ = &app_.CreateMainWindow(QString());
    // The order division, root, logarithm is the one the destructor relies on when it restores by
    // index.
    saved_ = {App().options.DivExact, App().options.RadExact, App().options.LogExact};
  }
  ~CalculatorTest() override {
    App().options.DivExact = saved_[0];
    App().options.RadExact = saved_[1];
    App().options.LogExact = saved_[2];
    app_.ExitInstance();
  }

  // Types the operands, chooses the operation, clicks Calculate and waits for the outcome.
  static void Calculate(CFuncLibTesterDlg& dialog, int operation, const QString& a, const QString& b) {
    // Enters the operands before the click, which takes them as they stand. The spy also has to
    // exist before the click, or an end reported early would be missed. The wait runs the event
    // loop for up to a minute; a timeout leaves only this helper, and the calling test goes on to
    // its next check.
    dialog.FirstOperand().setText(a);
    dialog.SecondOperand().setText(b);
    dialog.Operation().setCurrentIndex(operation);
    QSignalSpy ended(&dialog, &CFuncLibTesterDlg::calculationEnded);
    dialog.CalculateButton().click();
    ASSERT_TRUE(ended.wait(60000)) << "operation " << operation;
  }

  // Members are built from top to bottom before the constructor's body, so the user registry is
  // empty when StartUp runs. They are destroyed in reverse, so the registry file is removed again
  // after app_ is gone.
  test::ScopedRegistry registry_;
  test::ScopedFakeDialogs dialogs_;
  COrbentaApp app_{App()};
  COrbentaDlg* window_ = nullptr;
  std::vector<int32_t> saved_;
};

TEST_F(CalculatorTest, OpensWithTheElevenOperationsAndTheLanguagesTexts) {
  // The languages have to be in place before the dialog is built, since its texts are read right
  // after construction.
  const test::ScopedLanguages languages(test::ShippedLanguage("russian.xml"), test::ShippedLanguage("english.xml"));
  CFuncLibTesterDlg dialog(App());
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"Калькулятор"));
  EXPECT_EQ(dialog.CalculateButton().text(), QString::fromUtf16(u"Вычислить"));
  ASSERT_EQ(dialog.Operation().count(), kCalculatorOperationCount);
  EXPECT_EQ(dialog.Operation().currentIndex(), 0);
  EXPECT_EQ(dialog.Operation().itemText(0), QString::fromUtf16(u"Сумма a + b"));
  // Index 10 is the last of the eleven entries, so this also pins the order of the list at its far
  // end.
  EXPECT_EQ(dialog.Operation().itemText(10), QString::fromUtf16(u"Двойной факториал a!!"));
  EXPECT_TRUE(dialog.CalculateButton().isEnabled());
  EXPECT_FALSE(dialog.StopButton().isEnabled());
  EXPECT_EQ(dialog.IntegerDigits().text(), QStringLiteral("0"));
  EXPECT_EQ(dialog.TimeText().text(), QString::fromUtf16(u"0 мс"));
}

TEST_F(CalculatorTest, EachOperationRunsOnTheNumbersWithThePrecisionOfTheMomentOfTheClick) {
  CFuncLibTesterDlg dialog(App());
  // The digit counts leave out the sign and a lone 0 before the point: "-1" has 1 integer digit,
  // "0.3333333333" has 0 and 10 fraction digits. Digits beyond the precision are cut, not rounded:
  // the root of 2 to 21 places ends in ...801 although the next digit is 6.
  struct Case {
    int operation;
    const char* a;
    const char* b;
    int precision;  // DivExact, RadExact and LogExact at the click
    const char* result;
    int integerDigits;
    int fractionDigits;
  };
  // Values from bc.
  const std::vector<Case> cases = {
      {kCalcSummation, "2", "3", 10, "5", 1, 0},
      {kCalcSummation, "123456789012345678901234567890.5", "0.25", 10, "123456789012345678901234567890.75", 30, 2},
      {kCalcSubtraction, "2", "3", 10, "-1", 1, 0},
      {kCalcMultiplication, "12.5", "-4", 10, "-50", 2, 0},
      {kCalcDivide, "1", "3", 10, "0.3333333333", 0, 10},
      {kCalcDivide, "1", "3", 25, "0.3333333333333333333333333", 0, 25},
      {kCalcMod, "17", "5", 10, "2", 1, 0},
      {kCalcExponent, "2", "100", 10, "1267650600228229401496703205376", 31, 0},
      {kCalcRadical, "2", "2", 21, "1.414213562373095048801", 1, 21},
      // The 20th digit is 0: the result ends before it.
      {kCalcRadical, "2", "2", 20, "1.4142135623730950488", 1, 19},
      {kCalcRadical, "2", "2", 30, "1.414213562373095048801688724209", 1, 30},
      {kCalcRadical, "27", "3", 10, "3", 1, 0},
      {kCalcFactorial, "20", "", 10, "2432902008176640000", 19, 0},
      {kCalcFactorial, "0.5", "7", 10, "1", 1, 0},
      {kCalcLogarifm, "1024", "2", 10, "10", 2, 0},
      {kCalcLogarifm, "10", "2", 12, "3.321928094887", 1, 12},
      {kCalcTetration, "2", "4", 10, "65536", 5, 0},
      {kCalcTetration, "3", "2", 10, "27", 2, 0},
      {kCalcDoubleFactorial, "9", "", 10, "945", 3, 0},
  };
  for (const Case& c : cases) {
    // One dialog serves the whole table, so a precision kept from its construction would fail
    // here: 1/3 has to give 10 digits in one case and 25 in the next.
    App().options.DivExact = c.precision;
    App().options.RadExact = c.precision;
    App().options.LogExact = c.precision;
    Calculate(dialog, c.operation, QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    EXPECT_EQ(dialog.Result().toPlainText(), QString::fromLatin1(c.result)) << c.operation << " " << c.a;
    EXPECT_EQ(dialog.IntegerDigits().text(), QString::number(c.integerDigits)) << c.operation << " " << c.a;
    EXPECT_EQ(dialog.FractionDigits().text(), QString::number(c.fractionDigits)) << c.operation << " " << c.a;
    // Whole milliseconds and the English " ms".
    const QString time = dialog.TimeText().text();
    EXPECT_TRUE(time.endsWith(QStringLiteral(" ms"))) << time.toStdString();
    bool number = false;
    // Takes off the three characters of " ms", so "12 ms" leaves "12"; a fraction or a stray
    // character makes the conversion clear the flag.
    time.chopped(3).toLongLong(&number);
    EXPECT_TRUE(number) << time.toStdString();
  }
}

TEST_F(CalculatorTest, ADivisionByZeroShowsAnErrorAndTheNextOperationRunsAsUsual) {
  CFuncLibTesterDlg dialog(App());
  App().options.DivExact = 5;
  Calculate(dialog, kCalcDivide, QStringLiteral("1"), QStringLiteral("0"));
  EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("Error: Division by zero"));
  EXPECT_EQ(dialog.IntegerDigits().text(), QStringLiteral("0"));
  EXPECT_EQ(dialog.FractionDigits().text(), QStringLiteral("0"));
  // The library's stop after the error does not outlive the operation.
  EXPECT_FALSE(RunStopRequested());
  // The same dialog is used again, so a stop request or error text left from the failed division
  // would show in this result.
  Calculate(dialog, kCalcDivide, QStringLiteral("1"), QStringLiteral("4"));
  EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("0.25"));

  Calculate(dialog, kCalcLogarifm, QStringLiteral("0"), QStringLiteral("2"));
  // Compares only the beginning, which leaves the rest of the library's message free to change.
  EXPECT_TRUE(dialog.Result().toPlainText().startsWith(QStringLiteral("Error: Logarithm"))) 
      << dialog.Result().toPlainText().toStdString();
  // A number text the library refuses is an error, not a crash.
  Calculate(dialog, kCalcSummation, QStringLiteral("1e99999999999"), QStringLiteral("1"));
  EXPECT_TRUE(dialog.Result().toPlainText().startsWith(QStringLiteral("Error: "))) 
      << dialog.Result().toPlainText().toStdString();
  EXPECT_FALSE(RunStopRequested());
}

TEST_F(CalculatorTest, RepeatedOperationsLeaveNoNumbersBehind) {
  CFuncLibTesterDlg dialog(App());
  App().options.DivExact = 50;
  Calculate(dialog, kCalcDivide, QStringLiteral("22"), QStringLiteral("7"));
  Calculate(dialog, kCalcFactorial, QStringLiteral("30"), QStringLiteral("2"));
  // The count is taken after one round of both operations, so that memory kept from their first
  // use is part of the baseline. Anything left over by a later round would then add up ten times.
  const int64_t live = CXAllocator::Statistics().live;
  for (int i = 0; i < 10; ++i) {
    Calculate(dialog, kCalcDivide, QStringLiteral("22"), QStringLiteral("7"));
    Calculate(dialog, kCalcFactorial, QStringLiteral("30"), QStringLiteral("2"));
  }
  EXPECT_EQ(CXAllocator::Statistics().live, live);
}

TEST_F(CalculatorTest, ALongOperationRunsBesideTheWindowAndCanBeStopped) {
  CFuncLibTesterDlg dialog(App());
  dialog.FirstOperand().setText(QStringLiteral("2"));
  dialog.SecondOperand().setText(QStringLiteral("3"));
  dialog.Operation().setCurrentIndex(kCalcRadical);
  QSignalSpy ended(&dialog, &CFuncLibTesterDlg::calculationEnded);

  // A cube root to so many digits that it is still being computed after a fifth of a second; the
  // window goes on serving its events meanwhile.
  bool running = false;
  // Tries 500000, 2000000 and at most 8000000 digits, so that a fast machine also gets a root that
  // is still running when it is looked at.
  for (int32_t digits = 500000; !running && digits <= 8000000; digits *= 4) {
    App().options.RadExact = digits;
    // Drops the signal of a shorter root that finished, so that the count below belongs to this
    // round alone.
    ended.clear();
    dialog.CalculateButton().click();
    // No events have been processed since the click, so the buttons and the text must change
    // within the click itself.
    ASSERT_TRUE(dialog.Calculating());
    EXPECT_FALSE(dialog.CalculateButton().isEnabled());
    EXPECT_TRUE(dialog.StopButton().isEnabled());
    EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("Calculating..."));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // Twenty ticks of 10 ms make the fifth of a second. They arrive only if the window's thread is
    // free to serve its events, so a calculation that blocked it would hold up the timer too.
    timer.start(10);
    while (ticks < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    running = dialog.Calculating();
    if (!running) {
      // A root that is no longer running must have reported its end exactly once.
      ASSERT_EQ(ended.size(), 1);
    }
  }
  ASSERT_TRUE(running) << "no root took long enough to be stopped";
  EXPECT_TRUE(ended.isEmpty());

  dialog.StopButton().click();
  // The click only asks for the stop; the outcome arrives through the event loop.
  ASSERT_TRUE(ended.wait(10000));
  EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("The calculation was stopped."));
  EXPECT_TRUE(dialog.CalculateButton().isEnabled());
  EXPECT_FALSE(dialog.StopButton().isEnabled());
  EXPECT_FALSE(RunStopRequested());

  Calculate(dialog, kCalcSummation, QStringLiteral("2"), QStringLiteral("3"));
  EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("5"));

  // Closing the calculator stops an operation under way.
  dialog.Operation().setCurrentIndex(kCalcRadical);
  // RadExact still holds the digit count that ran long enough above, so this root is under way
  // when the dialog closes.
  dialog.CalculateButton().click();
  ASSERT_TRUE(dialog.Calculating());
  dialog.reject();
  // Checked with no event processing in between: reject() must not return before the calculation
  // has ended.
  EXPECT_FALSE(dialog.Calculating());
  EXPECT_FALSE(RunStopRequested());
}

TEST_F(CalculatorTest, TheCalculatorWaitsWhileAScriptRuns) {
  EXPECT_TRUE(window_->Action(kCmdCalculator)->isEnabled());
  CFuncLibTesterDlg dialog(App());
  // This dialog is built by the test and not by the command, so the test itself connects it to the
  // window's signal.
  QObject::connect(window_, &COrbentaDlg::scriptRunningChanged, &dialog, &CFuncLibTesterDlg::SetScriptRunning);
  // The script loops without end, so it is still running at each check until Stop is called.
  ASSERT_TRUE(app_.scriptThread.Start(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n}\r\n", {}));
  EXPECT_TRUE(window_->ScriptRunning());
  EXPECT_FALSE(window_->Action(kCmdCalculator)->isEnabled());
  EXPECT_FALSE(dialog.CalculateButton().isEnabled());
  EXPECT_EQ(dialog.CalculateButton().toolTip(), QStringLiteral("The calculator waits while a script runs."));
  dialog.FirstOperand().setText(QStringLiteral("1"));
  dialog.SecondOperand().setText(QStringLiteral("2"));
  // Calls the handler directly, past the disabled button, to show that it refuses by itself while
  // a script runs.
  dialog.OnCalculate();
  EXPECT_FALSE(dialog.Calculating());
  // Triggering a disabled action does nothing, hence no dialog is recorded.
  window_->Action(kCmdCalculator)->trigger();
  EXPECT_TRUE(dialogs_->ModalDialogs().empty());

  QSignalSpy ended(&app_.scriptThread, &ScriptRunController::finished);
  app_.scriptThread.Stop();
  ASSERT_TRUE(ended.wait(10000));
  EXPECT_FALSE(window_->ScriptRunning());
  EXPECT_TRUE(window_->Action(kCmdCalculator)->isEnabled());
  EXPECT_TRUE(dialog.CalculateButton().isEnabled());
  Calculate(dialog, kCalcSummation, QStringLiteral("1"), QStringLiteral("2"));
  EXPECT_EQ(dialog.Result().toPlainText(), QStringLiteral("3"));
}

TEST_F(CalculatorTest, TheCalculatorCommandRunsTheDialogModally) {
  bool ran = false;
  // The handler must be queued before the command is triggered, as it runs during the trigger and
  // stands in for the user.
  dialogs_->QueueModal([&ran](QDialog& dialog) {
    ran = true;
    // A cast to a reference throws if the command opened some other dialog, which fails the test.
    auto& calculator = dynamic_cast<CFuncLibTesterDlg&>(dialog);
    EXPECT_TRUE(calculator.CalculateButton().isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  window_->Action(kCmdCalculator)->trigger();
  EXPECT_TRUE(ran);
  ASSERT_EQ(dialogs_->ModalDialogs().size(), 1u);
  EXPECT_EQ(dialogs_->ModalDialogs()[0], QStringLiteral("orbenta::app::CFuncLibTesterDlg"));
}

}  // namespace
}  // namespace orbenta::app
