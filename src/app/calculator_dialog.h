#pragma once

// The calculator: one operation of the arithmetic library on one or two numbers typed as text, with
// the result, the time it took and the digit counts of its integer and fraction parts. The
// operation runs off the GUI thread and can be stopped; while a script runs the calculator computes
// nothing, as both would use the one library.

#include <QDialog>

#include "app/calculator_operation.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orbenta {
class AppContext;
}

namespace orbenta::app {

enum CalculatorControl : int {
  kCalcFirstOperand = 1008,
  kCalcOperationList = 1009,
  kCalcSecondOperand = 1010,
  kCalcButton = 1011,
  kCalcResult = 1012,
  kCalcTimeLabel = 1013,
  kCalcTime = 1014,
  kCalcIntegerLabel = 1015,
  kCalcIntegerDigits = 1016,
  kCalcFractionLabel = 1017,
  kCalcFractionDigits = 1018,
  kCalcHeading = 1051,
  // Controls of our own: the Stop button and the labels of the fields.
  kCalcStopButton = 1019,
  kCalcFirstLabel = 1020,
  kCalcSecondLabel = 1021,
  kCalcOperationLabel = 1022,
  kCalcResultLabel = 1023,
};

// The calculator's elapsed time as it shows it: the language's time text ("%1 ms") with "%1"
// replaced by the milliseconds.
QString CalculatorTimeText(const QString& timeText, long long milliseconds);

class CFuncLibTesterDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  explicit CFuncLibTesterDlg(AppContext& app, QWidget* parent = nullptr);
  ~CFuncLibTesterDlg() override;

  // Reads both operands and the operation afresh and starts the calculation; nothing while a
  // calculation or a script runs.
  void OnCalculate();
  // Stops the calculation under way.
  void OnStop();
  // Whether a script runs; the calculator computes nothing meanwhile.
  void SetScriptRunning(bool running);

  bool Calculating() const { return run_.Running(); }

  // Escape and the close box: a calculation under way is stopped first.
  void reject() override;

  QLineEdit& FirstOperand() const { return *first_; }
  QLineEdit& SecondOperand() const { return *second_; }
  QComboBox& Operation() const { return *operation_; }
  QPushButton& CalculateButton() const { return *calculate_; }
  QPushButton& StopButton() const { return *stop_; }
  QPlainTextEdit& Result() const { return *result_; }
  QLabel& TimeText() const { return *time_; }
  QLabel& IntegerDigits() const { return *integerDigits_; }
  QLabel& FractionDigits() const { return *fractionDigits_; }

 Q_SIGNALS:
  // A calculation has ended and its outcome is shown.
  void calculationEnded();

 private:
  void OnFinished(const CalculatorResult& result);
  void UpdateButtons();
  QString Text(unsigned index) const;

  AppContext& app_;
  CalculatorRun run_;
  bool scriptRunning_ = false;
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
  QComboBox* operation_ = nullptr;
  QPushButton* calculate_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* integerDigits_ = nullptr;
  QLabel* fractionDigits_ = nullptr;
  ui::ControlTexts controls_;
};

}  // namespace orbenta::app
