/*
 * Builds the numeral systems page and keeps a NumeralValues copy of its settings in step with the
 * widgets. The constructor creates the controls and connects their signals to values_;
 * OnInitDialog then fills the list and the texts, and Load copies the options in and shows them.
 * OnInitDialog has to run before Load, because the list needs its items before an index can be
 * selected. Later edits go into values_, and Store writes that copy into the options.
 */
#include "options/numeral_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "options/up_down_edit.h"
#include "settings/program_options.h"

namespace orbenta::options {

namespace {

enum NumeralText : unsigned {
  kMantissaText = 25,
  kConversionText = 46,
  kOutputText = 72,
  kUsePrecisionText = 102,
};

// No exponent, an integer exponent, an exponent that is itself an extreme number.
constexpr unsigned kMantissaItemTexts[kMantissaItems] = {26, 27, 28};

}  // namespace

OptionsTab3::OptionsTab3(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  usePrecision_ = AddCheckBox(
      kUsePrecisionBox, u"При трансформировании в другую систему счисления использовать настройки точности", true);
  QLabel* conversionLabel = AddLabel(kConversionLabel,
                                     u"При трансформации(переводе в другую систему счисления) трансформировать "
                                     u"определенное количество цифр после запятой:",
                                     true);
  conversion_ = AddUpDown(kConversionEdit, kConversionSpin, kPrecisionRange);
  QLabel* outputLabel =
      AddLabel(kOutputLabel, u"Количество цифр после запятой для вывода больших чисел (с мантиссой):", true);
  output_ = AddUpDown(kOutputEdit, kOutputSpin, kOutputDigitRange);
  QLabel* mantissaLabel = AddLabel(kMantissaLabel, u"Мантисса экстремальных чисел:");
  mantissa_ = AddList(kMantissaList);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame(kUsePrecisionBox));
  auto* grid = new QGridLayout;
  grid->addWidget(conversionLabel, 0, 0);
  grid->addWidget(conversion_, 0, 1, Qt::AlignTop);
  grid->addWidget(outputLabel, 1, 0);
  grid->addWidget(output_, 1, 1, Qt::AlignTop);
  grid->addWidget(mantissaLabel, 2, 0);
  grid->addWidget(mantissa_, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(0, 1);
  grid->setVerticalSpacing(12);
  layout->addLayout(grid);
  layout->addStretch(1);

  connect(conversion_, &UpDownEdit::valueChanged, this, [this](int value) { values_.conversionDigits = value; });
  connect(output_, &UpDownEdit::valueChanged, this, [this](int value) { values_.outputDigits = value; });
  // The clicked signal reports the user's clicks but not a setChecked call, which is why
  // ShowValues calls OnUsePrecisionClicked itself.
  connect(usePrecision_, &QCheckBox::clicked, this, &OptionsTab3::OnUsePrecisionClicked);
  connect(mantissa_, &QComboBox::currentIndexChanged, this, [this](int index) { values_.mantissaItem = index; });
}

void OptionsTab3::OnInitDialog() {
  RegisterLanguage();
  // Clearing first keeps a second call from doubling the items. Clearing and refilling also move
  // the current index, and the connected lambda writes that index into values_.mantissaItem; the
  // Load that follows puts the right one back.
  mantissa_->clear();
  for (unsigned text : kMantissaItemTexts) mantissa_->addItem(Text(text));
  SetText(kConversionLabel, kConversionText);
  SetText(kOutputLabel, kOutputText);
  SetText(kMantissaLabel, kMantissaText);
  SetText(kUsePrecisionBox, kUsePrecisionText);
}

void OptionsTab3::Load(const ProgramOptions& options) {
  values_ = NumeralValues::Load(options);
  // An item of -1 leaves the list without a selection.
  mantissa_->setCurrentIndex(values_.mantissaItem);
  ShowValues();
}

void OptionsTab3::TakeDigitsSpin() { conversion_->Take(); }

void OptionsTab3::TakeOutputSpin() { output_->Take(); }

void OptionsTab3::ShowValues() {
  conversion_->SetPosition(values_.conversionDigits);
  output_->SetPosition(values_.outputDigits);
  TakeDigitsSpin();
  TakeOutputSpin();
  usePrecision_->setChecked(values_.usePrecision);
  OnUsePrecisionClicked();
}

void OptionsTab3::OnUsePrecisionClicked() {
  values_.usePrecision = usePrecision_->isChecked();
  // While the precision settings decide the conversion, its own digit count is not asked for.
  SetEnabled(kConversionLabel, !values_.usePrecision);
  // The count stays in values_ while its edit is disabled, so Store still writes it and it is
  // there again when the box is unticked.
  SetEnabled(kConversionEdit, !values_.usePrecision);
}

void OptionsTab3::Store(ProgramOptions& options) const { values_.Store(options); }

}  // namespace orbenta::options
