#include "options/general_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <optional>

#include "funclib/constant_digits.h"
#include "options/up_down_edit.h"
#include "platform/bounded_read.h"
#include "runtime/file_helpers.h"
#include "runtime/text_conversion.h"
#include "settings/program_options.h"
#include "ui/qt_text.h"

namespace orbenta::options {

namespace {

enum GeneralText : unsigned {
  kPiCountText = 3,
  kECountText = 4,
  kConstantsAsExtremeText = 15,
  kNumberTypeText = 42,
  kEnableExtremeText = 97,
  kNumberTypeWarning = 82,
  kNumberTypeCaption = 83,
};

// The list items of the digit bases 10, 16, 256 and 65536. Code 4 ("no base", text 48) is not
// offered: the settings load refuses it.
constexpr unsigned kNumberTypeItemTexts[kNumberTypeItems] = {43, 44, 45, 47};

constexpr int kDigitsBoxHeight = 80;

// The digits the page shows of pi or e: the file's, checked as the start-up checks them, or the
// constant computed to as many digits as the page offers when the file is damaged (the start-up
// has reported it). A file that cannot be read shows nothing, after the file helper's box.
std::string ReadDigitFile(const std::filesystem::path& folder, const char* name, LibraryConstants::Constant which,
                          CountRange range) {
  const std::filesystem::path path = folder / "Data" / name;
  platform::BoundedRead file = platform::ReadFileWithin(path, kDigitFileLimit);
  if (!file && file.problem != platform::ReadProblem::kTooLarge) {
    return ReadWholeFile(Utf8ToAnsi(path.string())).value_or(std::string());
  }
  if (file && file.bytes.empty()) return std::string();
  // One digit past the largest count: the page cuts the text after the count's digits.
  const int64_t shown = int64_t{range.highest} + 1;
  if (file && !CheckDigitText(file.bytes, which, shown)) return std::move(file.bytes);
  return ComputedDigitText(which, shown);
}

QPlainTextEdit* MakeDigitsBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setMinimumHeight(kDigitsBoxHeight);
  box->setWordWrapMode(QTextOption::WrapAnywhere);
  return box;
}

}  // namespace

OptionsTab1::OptionsTab1(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  QLabel* piLabel = AddLabel(kPiCountLabel, u"Число пи: количество цифр в дробной части числа");
  piCount_ = AddUpDown(kPiCountEdit, kPiCountSpin, kPiDigitRange);
  piDigits_ = MakeDigitsBox(this);
  AddControl(kPiDigitsBox, piDigits_);
  QLabel* eLabel = AddLabel(kECountLabel, u"Число e: количество цифр в дробной части числа");
  eCount_ = AddUpDown(kECountEdit, kECountSpin, kEDigitRange);
  eDigits_ = MakeDigitsBox(this);
  AddControl(kEDigitsBox, eDigits_);
  constantsAsExtreme_ = AddCheckBox(kConstantsAsExtremeBox, u"Представлять константы как экстремальное число");
  QLabel* typeLabel = AddLabel(kNumberTypeLabel, u"Тип экстремального числа:");
  numberType_ = AddList(kNumberTypeList);
  enableExtreme_ =
      AddCheckBox(kEnableExtremeBox, u"Включить поддержку экстремального числа в вычислениях");

  auto* layout = new QVBoxLayout(this);
  auto* piRow = new QGridLayout;
  piRow->addWidget(piLabel, 0, 0);
  piRow->addWidget(piCount_, 0, 1);
  piRow->setColumnStretch(0, 1);
  layout->addLayout(piRow);
  layout->addWidget(piDigits_, 1);
  auto* eRow = new QGridLayout;
  eRow->addWidget(eLabel, 0, 0);
  eRow->addWidget(eCount_, 0, 1);
  eRow->setColumnStretch(0, 1);
  layout->addLayout(eRow);
  layout->addWidget(eDigits_, 1);
  layout->addSpacing(6);
  layout->addWidget(constantsAsExtreme_);
  auto* typeRow = new QGridLayout;
  typeRow->addWidget(typeLabel, 0, 0);
  typeRow->addWidget(numberType_, 0, 1);
  typeRow->setColumnStretch(2, 1);
  layout->addLayout(typeRow);
  layout->addWidget(enableExtreme_);

  connect(piCount_, &UpDownEdit::valueChanged, this, [this](int value) {
    values_.piCount = value;
    UpdatePiText();
  });
  connect(eCount_, &UpDownEdit::valueChanged, this, [this](int value) {
    values_.expCount = value;
    UpdateEText();
  });
  connect(numberType_, &QComboBox::activated, this, &OptionsTab1::OnNumberTypeChanged);
  connect(constantsAsExtreme_, &QCheckBox::toggled, this, [this](bool on) { values_.viewConstAsExtnum = on; });
  connect(enableExtreme_, &QCheckBox::toggled, this, [this](bool on) { values_.enableExtNumber = on; });
}

void OptionsTab1::OnInitDialog() {
  RegisterLanguage();
  SetText(kPiCountLabel, kPiCountText);
  SetText(kECountLabel, kECountText);
  SetText(kConstantsAsExtremeBox, kConstantsAsExtremeText);
  SetText(kNumberTypeLabel, kNumberTypeText);
  SetText(kEnableExtremeBox, kEnableExtremeText);
  numberType_->clear();
  for (unsigned text : kNumberTypeItemTexts) numberType_->addItem(Text(text));
  numberType_->setCurrentIndex(ListItem(values_.numberType, kNumberTypeItems));
  // The digit boxes start empty at each opening; the files are read again.
  piDigits_->clear();
  eDigits_->clear();
  piText_ = ReadDigitFile(environment_.programFolder, "pi.txt", LibraryConstants::kPi, kPiDigitRange);
  eText_ = ReadDigitFile(environment_.programFolder, "eln.txt", LibraryConstants::kE, kEDigitRange);
}

void OptionsTab1::Load(const ProgramOptions& options) {
  values_ = GeneralValues::Load(options);
  constantsAsExtreme_->setChecked(values_.viewConstAsExtnum);
  ShowCounts();
  numberType_->setCurrentIndex(ListItem(values_.numberType, kNumberTypeItems));
  enableExtreme_->setChecked(values_.enableExtNumber);
}

void OptionsTab1::ShowCounts() {
  piCount_->SetPosition(values_.piCount);
  eCount_->SetPosition(values_.expCount);
  TakePiSpin();
  TakeESpin();
}

void OptionsTab1::TakePiSpin() { piCount_->Take(); }

void OptionsTab1::TakeESpin() { eCount_->Take(); }

void OptionsTab1::UpdatePiText() {
  if (const std::optional<std::string> shown = CutConstantDigits(piText_, values_.piCount)) {
    piDigits_->setPlainText(ui::AnsiToQString(*shown));
  }
}

void OptionsTab1::UpdateEText() {
  if (const std::optional<std::string> shown = CutConstantDigits(eText_, values_.expCount)) {
    eDigits_->setPlainText(ui::AnsiToQString(*shown));
  }
}

void OptionsTab1::OnNumberTypeChanged(int index) {
  if (index > 0 && Ask(kNumberTypeWarning, kNumberTypeCaption, platform::MessageButtons::YesNo,
                       platform::MessageIcon::Warning) == platform::MessageAnswer::No) {
    values_.numberType = 0;
    numberType_->setCurrentIndex(0);
    return;
  }
  values_.numberType = index;
}

void OptionsTab1::Store(ProgramOptions& options) const {
  values_.Store(options);
  // A digit file that is missing or shorter than the count leaves a box that does not show the
  // configured number of digits; the library then keeps its constant.
  const std::string pi = ui::QStringToAnsi(piDigits_->toPlainText());
  if (IsConstantOfLength(pi, values_.piCount)) options.SetConstantFromText(pi.c_str(), "pi");
  const std::string e = ui::QStringToAnsi(eDigits_->toPlainText());
  if (IsConstantOfLength(e, values_.expCount)) options.SetConstantFromText(e.c_str(), "exp");
}

}  // namespace orbenta::options
