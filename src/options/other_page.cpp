/*
 * Edits a working copy, values_, that the signals keep in step with the widgets, so Store only has
 * to hand it over. OnInitDialog must come before Load: it rebuilds the unit list, and Load can
 * select an item only in a filled list. The font takes its own path, from the font dialog through
 * values_.printFont to the sample label. Clearing the log stands apart from all this: it acts on
 * the files at once, and closing the dialog with Cancel does not bring them back.
 */
#include "options/other_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

#include "runtime/trace_log.h"
#include "settings/program_options.h"
#include "ui/dialog_service.h"
#include "ui/qt_font.h"
#include "ui/qt_text.h"

namespace orbenta::options {

namespace {

// Indices into the language section the pages share, not control numbers.
enum OtherText : unsigned {
  kFontButtonText = 36,
  kExecutionLogText = 53,
  kLogSizeText = 59,
  kClearLogText = 60,
  kClearLogQuestion = 61,
  kClearLogCaption = 62,
};

// Bytes, kilobytes, megabytes, gigabytes.
constexpr unsigned kLogUnitItemTexts[kLogUnitItems] = {55, 56, 57, 58};

}  // namespace

OptionsTab6::OptionsTab6(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  fontLabel_ = AddLabel(kFontLabel, u"Times New Roman, 14 pt");
  fontLabel_->setFrameShape(QFrame::StyledPanel);
  fontLabel_->setMinimumHeight(48);
  fontButton_ = new QPushButton(ui::ToQString(u"Шрифт..."), this);
  AddControl(kFontButton, fontButton_);
  executionLog_ = AddCheckBox(kExecutionLogBox, u"Записывать отчет о выполнении (отладка)");
  QLabel* sizeLabel = AddLabel(kLogSizeLabel, u"Максимальный размер буфера");
  logSize_ = new QLineEdit(this);
  AddControl(kLogSizeEdit, logSize_);
  logSizeUnit_ = AddList(kLogSizeUnitList);
  clearLog_ = new QPushButton(ui::ToQString(u"Очистить"), this);
  AddControl(kClearLogButton, clearLog_);

  auto* layout = new QVBoxLayout(this);
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(fontLabel_, 1);
  fontRow->addWidget(fontButton_, 0, Qt::AlignTop);
  layout->addLayout(fontRow);
  layout->addSpacing(12);
  layout->addWidget(executionLog_);
  auto* logRow = new QGridLayout;
  logRow->setContentsMargins(24, 0, 0, 0);
  logRow->addWidget(sizeLabel, 0, 0);
  logRow->addWidget(logSize_, 0, 1);
  logRow->addWidget(logSizeUnit_, 0, 2);
  logRow->addWidget(clearLog_, 1, 2);
  logRow->setColumnStretch(3, 1);
  layout->addLayout(logRow);
  layout->addStretch(1);

  connect(fontButton_, &QPushButton::clicked, this, &OptionsTab6::OnChooseFont);
  connect(clearLog_, &QPushButton::clicked, this, &OptionsTab6::OnClearLog);
  // clicked reports the user's clicks but not setChecked, which is why Load calls OnExecutionLog
  // itself.
  connect(executionLog_, &QCheckBox::clicked, this, &OptionsTab6::OnExecutionLog);
  // The size is kept as the text typed; this page neither parses nor checks it.
  connect(logSize_, &QLineEdit::textChanged, this,
          [this](const QString& text) { values_.bufferSizeText = ui::ToU16(text); });
  connect(logSizeUnit_, &QComboBox::currentIndexChanged, this, [this](int index) { values_.sizeUnitItem = index; });
}

void OptionsTab6::OnInitDialog() {
  RegisterLanguage();
  SetText(kFontButton, kFontButtonText);
  SetText(kExecutionLogBox, kExecutionLogText);
  SetText(kLogSizeLabel, kLogSizeText);
  SetText(kClearLogButton, kClearLogText);
  // clear() and the first addItem both change the current index, so the connected lambda writes -1
  // and then 0 into values_.sizeUnitItem. Load afterwards puts the record's unit back.
  logSizeUnit_->clear();
  for (unsigned text : kLogUnitItemTexts) logSizeUnit_->addItem(Text(text));
}

void OptionsTab6::Load(const ProgramOptions& options) {
  values_ = OtherValues::Load(options);
  // The setters below emit signals that write into values_, so the widgets are filled from a copy
  // that cannot change halfway through.
  const OtherValues loaded = values_;
  ShowFont(FontPointSize(loaded.printFont.height, fontLabel_->logicalDpiY()));
  executionLog_->setChecked(loaded.executionLog);
  logSizeUnit_->setCurrentIndex(loaded.sizeUnitItem);
  logSize_->setText(ui::ToQString(loaded.bufferSizeText));
  // Brings the enabled state of the size and clear controls into line with the box just set.
  OnExecutionLog();
}

void OptionsTab6::ShowFont(int32_t points) {
  fontLabel_->setFont(ui::FontFromLogFont(values_.printFont));
  fontLabel_->setText(ui::ToQString(FontText(values_.printFont, points)));
}

void OptionsTab6::OnChooseFont() {
  const std::optional<QFont> chosen = ui::Dialogs().ChooseFont(this, ui::FontFromLogFont(values_.printFont));
  // A dismissed font dialog leaves the working copy and the sample as they were.
  if (!chosen) return;
  // The same resolution serves both conversions, points to pixel height and back, so the two
  // agree.
  const int dpi = fontLabel_->logicalDpiY();
  values_.printFont = ui::LogFontFromFont(*chosen, dpi, values_.printFont);
  // The size shown is the one chosen, not the one the pixel height gives back.
  const int32_t points = chosen->pointSize() > 0 ? chosen->pointSize()
                                                 : FontPointSize(values_.printFont.height, dpi);
  // A QFont sized in pixels reports -1 as its point size; only then is the size worked out from
  // the height.
  ShowFont(points);
}

void OptionsTab6::OnExecutionLog() {
  values_.executionLog = executionLog_->isChecked();
  // Disabling does not touch the values: the size and unit are still there when the box is ticked
  // again.
  for (int id : {kLogSizeLabel, kLogSizeEdit, kLogSizeUnitList, kClearLogButton}) {
    SetEnabled(id, values_.executionLog);
  }
}

void OptionsTab6::OnClearLog() {
  TraceLog& log = GlobalTraceLog();
  // The size is taken before the deletion, since it belongs in the question.
  const QString question = ui::ToQString(LogQuestion(ui::ToU16(Text(kClearLogQuestion)), log.ExistingSize()));
  // No returns before any file or the log's current name is touched.
  if (Ask(question, kClearLogCaption, platform::MessageButtons::YesNo, platform::MessageIcon::Warning) ==
      platform::MessageAnswer::No) {
    return;
  }
  ClearLogFiles(log.Folder());
  // The log starts again at the first free number, so it never writes past a gap that the next
  // clearing would stop at, and its size counts what is left.
  if (const std::optional<std::string> next = log.NextFileName()) log.SetCurrentFileName(*next);
}

void OptionsTab6::Store(ProgramOptions& options) const { values_.Store(options); }

}  // namespace orbenta::options
