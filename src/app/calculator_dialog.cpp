/*
 * Runs the calculator window: it turns the typed operands and the chosen operation into a request,
 * hands that to a CalculatorRun and shows the outcome when it comes back. OnCalculate returns
 * while the work goes on in another thread, and OnFinished later fills in the result, time and
 * digit counts. Whether the buttons are enabled follows from two states, a script running and a
 * calculation running. Closing or destroying the window stops the calculation and waits for its
 * thread.
 */
#include "app/calculator_dialog.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include <chrono>
#include <string>
#include <utility>

#include "settings/app_context.h"
#include "ui/event_wait.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

// Indexes of the window's language texts. The operation names fill 5 to 15, so the list has room
// for eleven: a twelfth item would read text 16, the Stop button's.
enum CalculatorText : unsigned {
  kHeadingText = 0,
  kCalculateText = 1,
  kTimeLabelText = 2,
  kIntegerLabelText = 3,
  kFractionLabelText = 4,
  kFirstOperationText = 5,  // the operation names are texts 5 to 15, in list order
  kStopText = 16,
  kCalculatingText = 17,
  kNoResultText = 18,
  kStoppedText = 19,
  kErrorText = 20,
  kScriptRunsText = 21,
  kFirstLabelText = 22,
  kSecondLabelText = 23,
  kOperationLabelText = 24,
  kResultLabelText = 25,
  kMillisecondsText = 26,  // "%1" the milliseconds
};

}  // namespace

QString CalculatorTimeText(const QString& timeText, long long milliseconds) {
  QString text = timeText;
  // A plain replacement leaves a text without "%1" as it is: "%1 ms" with 15 gives "15 ms".
  return text.replace(QStringLiteral("%1"), QString::number(milliseconds));
}

CFuncLibTesterDlg::CFuncLibTesterDlg(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  setWindowTitle(QStringLiteral("FuncLibTester"));
  setWindowIcon(QIcon(QStringLiteral(":/res/orbenta.png")));
  auto* heading = new QLabel(ui::ToQString(u"Работа с экстремальным числом"), this);
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  heading->setFont(headingFont);
  auto* firstLabel = new QLabel(QStringLiteral("a:"), this);
  auto* secondLabel = new QLabel(QStringLiteral("b:"), this);
  auto* operationLabel = new QLabel(this);
  auto* resultLabel = new QLabel(this);
  first_ = new QLineEdit(this);
  second_ = new QLineEdit(this);
  operation_ = new QComboBox(this);
  calculate_ = new QPushButton(ui::ToQString(u"Вычислить"), this);
  // Enter in an operand field starts the calculation.
  calculate_->setDefault(true);
  stop_ = new QPushButton(ui::ToQString(u"Стоп"), this);
  // With the focus on Stop, Enter still goes to the default button; Stop is pressed by the mouse
  // or the space bar.
  stop_->setAutoDefault(false);
  result_ = new QPlainTextEdit(this);
  result_->setReadOnly(true);
  // Long numbers break anywhere, so every digit stays in view.
  result_->setWordWrapMode(QTextOption::WrapAnywhere);
  result_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  result_->setMinimumHeight(120);
  auto* timeLabel = new QLabel(ui::ToQString(u"Время выполнения:"), this);
  time_ = new QLabel(QStringLiteral("0 ms"), this);
  auto* integerLabel = new QLabel(ui::ToQString(u"Цифры в целой части числа:"), this);
  integerDigits_ = new QLabel(QStringLiteral("0"), this);
  auto* fractionLabel = new QLabel(ui::ToQString(u"Цифры в дробной части числа:"), this);
  fractionDigits_ = new QLabel(QStringLiteral("0"), this);
  for (QLabel* figure : {time_, integerDigits_, fractionDigits_}) {
    figure->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  auto* fields = new QGridLayout;
  fields->addWidget(firstLabel, 0, 0);
  fields->addWidget(first_, 0, 1, 1, 3);
  fields->addWidget(secondLabel, 1, 0);
  fields->addWidget(second_, 1, 1, 1, 3);
  fields->addWidget(operationLabel, 2, 0);
  fields->addWidget(operation_, 2, 1);
  fields->addWidget(calculate_, 2, 2);
  fields->addWidget(stop_, 2, 3);
  fields->setColumnStretch(1, 1);
  auto* figures = new QGridLayout;
  figures->addWidget(timeLabel, 0, 0);
  figures->addWidget(time_, 0, 1);
  figures->addWidget(integerLabel, 1, 0);
  figures->addWidget(integerDigits_, 1, 1);
  figures->addWidget(fractionLabel, 2, 0);
  figures->addWidget(fractionDigits_, 2, 1);
  figures->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(fields);
  layout->addWidget(resultLabel);
  layout->addWidget(result_, 1);
  layout->addLayout(figures);
  setMinimumSize(520, 380);

  // SetControlText looks the controls up here by number, so they are all added before the language
  // texts are set below.
  controls_.Add(kCalcHeading, heading);
  controls_.Add(kCalcButton, calculate_);
  controls_.Add(kCalcStopButton, stop_);
  controls_.Add(kCalcTimeLabel, timeLabel);
  controls_.Add(kCalcIntegerLabel, integerLabel);
  controls_.Add(kCalcFractionLabel, fractionLabel);
  controls_.Add(kCalcFirstLabel, firstLabel);
  controls_.Add(kCalcSecondLabel, secondLabel);
  controls_.Add(kCalcOperationLabel, operationLabel);
  controls_.Add(kCalcResultLabel, resultLabel);
  connect(calculate_, &QPushButton::clicked, this, &CFuncLibTesterDlg::OnCalculate);
  connect(stop_, &QPushButton::clicked, this, &CFuncLibTesterDlg::OnStop);
  connect(&run_, &CalculatorRun::finished, this, &CFuncLibTesterDlg::OnFinished);

  std::u16string caption;
  // The id has to be set before Text() and SetControlText use it.
  SetID(LoadWindow(u"calc", u"window", caption));
  // The title set at the top stays when the language has no caption for the window.
  if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
  SetControlText(controls_, kCalcHeading, kHeadingText, kLanguageText, GetID());
  SetControlText(controls_, kCalcButton, kCalculateText, kLanguageText, GetID());
  SetControlText(controls_, kCalcTimeLabel, kTimeLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcIntegerLabel, kIntegerLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcFractionLabel, kFractionLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcStopButton, kStopText, kLanguageText, GetID());
  SetControlText(controls_, kCalcFirstLabel, kFirstLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcSecondLabel, kSecondLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcOperationLabel, kOperationLabelText, kLanguageText, GetID());
  SetControlText(controls_, kCalcResultLabel, kResultLabelText, kLanguageText, GetID());
  time_->setText(CalculatorTimeText(Text(kMillisecondsText), 0));
  // Item 0 takes text 5, item 1 text 6 and so on. The item's position is also the operation number
  // sent with the request, so the order of the names must match the operations.
  for (int item = 0; item < kCalculatorOperationCount; ++item) {
    operation_->addItem(Text(kFirstOperationText + static_cast<unsigned>(item)));
  }
  operation_->setCurrentIndex(0);
  UpdateButtons();
}

// Joins the thread before any member goes, so no result can reach a window that is half destroyed.
CFuncLibTesterDlg::~CFuncLibTesterDlg() { run_.StopAndWait(); }

QString CFuncLibTesterDlg::Text(unsigned index) const { return ui::LangText(*this, index, GetID()); }

void CFuncLibTesterDlg::OnCalculate() {
  // The button is disabled in these states, but the method is public and can be called without it.
  if (scriptRunning_ || run_.Running()) return;
  CalculatorRequest request;
  // Calculate() switches on this number. With nothing selected it is -1, which matches no
  // operation.
  request.operation = operation_->currentIndex();
  request.first = ui::QStringToAnsi(first_->text());
  request.second = ui::QStringToAnsi(second_->text());
  // The precisions are copied at the click, so a setting changed during the calculation does not
  // alter the request.
  request.divPrecision = app_.options.DivExact;
  request.radPrecision = app_.options.RadExact;
  request.logPrecision = app_.options.LogExact;
  std::string error;
  // Start fails when the engine has not started or the thread cannot be made. No finished signal
  // follows then, so the error is shown here and the buttons stay as they were.
  if (!run_.Start(std::move(request), &error)) {
    result_->setPlainText(Text(kErrorText).arg(ui::Utf8ToQString(error)));
    return;
  }
  result_->setPlainText(Text(kCalculatingText));
  // Only after Start does run_ count as running; this call turns Calculate off and Stop on.
  UpdateButtons();
}

// Only asks: the buttons and the result stay as they are until OnFinished reports the end.
void CFuncLibTesterDlg::OnStop() { run_.Stop(); }

void CFuncLibTesterDlg::OnFinished(const CalculatorResult& result) {
  // The counts start at 0 and are filled for a value only, so a stopped or failed calculation does
  // not keep the digits of the one before.
  int32_t integerDigits = 0;
  int32_t fractionDigits = 0;
  switch (result.kind) {
    case CalculatorResult::Kind::kValue:
      result_->setPlainText(result.text);
      integerDigits = result.integerDigits;
      fractionDigits = result.fractionDigits;
      break;
    case CalculatorResult::Kind::kNoResult: result_->setPlainText(Text(kNoResultText)); break;
    case CalculatorResult::Kind::kStopped: result_->setPlainText(Text(kStoppedText)); break;
    // For an error the result's text is the message, not a number, and goes into the error text's
    // placeholder.
    case CalculatorResult::Kind::kError: result_->setPlainText(Text(kErrorText).arg(result.text)); break;
  }
  // The time covers the operation, its text and showing it.
  const auto elapsed = std::chrono::steady_clock::now() - result.started;
  // The cast drops fractions: 15.9 ms shows as 15, and anything under one millisecond as 0.
  time_->setText(CalculatorTimeText(Text(kMillisecondsText),
                                    std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  integerDigits_->setText(QString::number(integerDigits));
  fractionDigits_->setText(QString::number(fractionDigits));
  // run_ has already cleared its running state when it sends finished, so Calculate becomes
  // available again here unless a script runs.
  UpdateButtons();
  // Comes last, so a listener finds the result, the figures and the buttons up to date.
  Q_EMIT calculationEnded();
}

void CFuncLibTesterDlg::SetScriptRunning(bool running) {
  // This blocks new calculations only; one already under way goes on and can still be stopped.
  scriptRunning_ = running;
  UpdateButtons();
}

// Works from the present states alone, so it does not matter which of them changed or in what
// order.
void CFuncLibTesterDlg::UpdateButtons() {
  calculate_->setEnabled(!scriptRunning_ && !run_.Running());
  // The tool tip gives the reason only when a script is the cause; an empty string removes it.
  calculate_->setToolTip(scriptRunning_ ? Text(kScriptRunsText) : QString());
  stop_->setEnabled(run_.Running());
}

void CFuncLibTesterDlg::reject() {
  // A second close while the first waits for the calculation's end is the same close.
  if (ui::GuiWaiting()) return;
  // The window closes only after the thread has been joined. Without a calculation this returns at
  // once.
  run_.StopAndWait();
  QDialog::reject();
}

}  // namespace orbenta::app
