/*
 * Builds the settings page for root extraction, Taylor series, overflow handling and quick
 * calculation, and holds the edited settings in values_ until Store passes them on. The
 * constructor makes and connects the controls, OnInitDialog sets the texts and fills the lists,
 * and Load then shows the option values. Three check boxes govern other controls: their click
 * handlers copy the tick into values_ and enable or disable the dependents. Qt does not call those
 * handlers when code sets a tick, so Load calls them itself.
 */
#include "options/mathematics_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "options/up_down_edit.h"
#include "settings/program_options.h"

namespace orbenta::options {

namespace {

// Numbers of the language texts for the labels and boxes; the list items have their own arrays
// below. kIterationsText serves two labels, the one for root rounds and the one for Taylor terms.
enum MathematicsText : unsigned {
  kRootText = 7,
  kPowerText = 11,
  kAlternativeRootsText = 16,
  kTaylorText = 17,
  kIterationsText = 18,
  kOverflowText = 19,
  kIntegerOverflowText = 20,
  kDoubleOverflowText = 21,
  kQuickDegreeText = 73,
  kRootMethodText = 76,
  kQuickCalcText = 98,
  kDigitLoopsText = 115,
};

// The root methods in code order, whatever order their texts would sort in: 0 the series method,
// 1 the iteration with the configured number of rounds.
constexpr unsigned kRootMethodItemTexts[kRootMethodItems] = {74, 75};
// Integer overflow: redo in doubles, redo in extreme numbers, no redo.
constexpr unsigned kIntegerOverflowItemTexts[kIntegerOverflowItems] = {22, 23, 24};
// Double overflow: redo in extreme numbers, no redo.
constexpr unsigned kDoubleOverflowItemTexts[kDoubleOverflowItems] = {23, 24};

// Adds the items in array order, so an item's index is its position in texts; count must not
// exceed the array's length. Clearing and refilling moves the current index, and for the two
// overflow lists the connected handlers write that into values_, leaving 0 until Load sets the
// configured item.
void Fill(QComboBox& list, const OptionsPage& page, const unsigned* texts, int count) {
  list.clear();
  for (int i = 0; i < count; ++i) list.addItem(page.Text(texts[i]));
}

}  // namespace

OptionsTab4::OptionsTab4(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  // The texts given in the constructor stand until OnInitDialog sets the language's own. The lists
  // stay empty until then too.
  alternativeRoots_ =
      AddCheckBox(kAlternativeRootsBox, u"Использовать альтернативный способ извлечения корня в поразрядных циклах", true);
  QLabel* methodLabel = AddLabel(kRootMethodLabel, u"Метод извлечения корня:");
  rootMethod_ = AddList(kRootMethodList);
  QLabel* iterationsLabel = AddLabel(kIterationsLabel, u"Точность (количество иттераций):");
  iterations_ = AddUpDown(kIterationsEdit, kIterationsSpin, kIterationRange);
  taylor_ = AddCheckBox(kTaylorBox, u"Вычислять значение тригонометрических фукций формулой Тейлора", true);
  QLabel* taylorLabel = AddLabel(kTaylorLabel, u"Точность (количество иттераций):");
  taylorTerms_ = AddUpDown(kTaylorEdit, kTaylorSpin, kIterationRange);
  QLabel* digitLoopsNote = AddLabel(kDigitLoopsNote, u"Метод извлечения корня, количество итераций и членов ряда выбирают, как считают поразрядные циклы. Поразрядные циклы работают только там, где точные ядра не могут: для числа, показатель которого не умещается в 64 бита, и для аргумента, в котором у функции нет значения. Во всех остальных случаях корни и тригонометрические функции, вычисляемые как экстремальные числа, получают все цифры верными, что бы здесь ни было выбрано.", true);
  QLabel* overflowHeading = AddLabel(kOverflowHeading, u"Настройки переполнения:");
  QLabel* integerLabel = AddLabel(kIntegerOverflowLabel, u"Переполнение целого:");
  integerOverflow_ = AddList(kIntegerOverflowList);
  QLabel* doubleLabel = AddLabel(kDoubleOverflowLabel, u"Переполнение числа двойной точности:");
  doubleOverflow_ = AddList(kDoubleOverflowList);
  quickDegree_ =
      AddCheckBox(kQuickDegreeBox, u"Использовать быстрое возведение в степень (для экстремального числа)");
  quickCalc_ = AddCheckBox(kQuickCalcBox, u"Использовать оптимизацию вычислений с сохранением потока");
  quickCalcRoot_ = AddCheckBox(kQuickCalcRootBox, u"Для корня");
  quickCalcPower_ = AddCheckBox(kQuickCalcPowerBox, u"Для степени");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame(kAlternativeRootsBox));
  auto* roots = new QGridLayout;
  // The left margins of 24 here and below set dependent controls under the box or heading they
  // belong to.
  roots->setContentsMargins(24, 0, 0, 0);
  roots->addWidget(methodLabel, 0, 0);
  roots->addWidget(rootMethod_, 0, 1);
  roots->addWidget(iterationsLabel, 1, 0);
  roots->addWidget(iterations_, 1, 1);
  roots->setColumnStretch(2, 1);
  layout->addLayout(roots);
  layout->addWidget(Frame(kTaylorBox));
  auto* taylor = new QGridLayout;
  taylor->setContentsMargins(24, 0, 0, 0);
  taylor->addWidget(taylorLabel, 0, 0);
  taylor->addWidget(taylorTerms_, 0, 1);
  taylor->setColumnStretch(2, 1);
  layout->addLayout(taylor);
  layout->addWidget(digitLoopsNote);
  layout->addSpacing(8);
  layout->addWidget(overflowHeading);
  auto* overflow = new QGridLayout;
  overflow->setContentsMargins(24, 0, 0, 0);
  overflow->addWidget(integerLabel, 0, 0);
  overflow->addWidget(integerOverflow_, 0, 1);
  overflow->addWidget(doubleLabel, 1, 0);
  overflow->addWidget(doubleOverflow_, 1, 1);
  overflow->setColumnStretch(2, 1);
  layout->addLayout(overflow);
  layout->addSpacing(8);
  layout->addWidget(quickDegree_);
  layout->addWidget(quickCalc_);
  auto* quick = new QVBoxLayout;
  quick->setContentsMargins(24, 0, 0, 0);
  quick->addWidget(quickCalcRoot_);
  quick->addWidget(quickCalcPower_);
  layout->addLayout(quick);
  layout->addStretch(1);

  // The three boxes that govern others use clicked, which Qt sends only for a user's action or a
  // click made by code, not for setChecked. The plain boxes use toggled, which also follows
  // setChecked, so they need no handler call in Load.
  connect(alternativeRoots_, &QCheckBox::clicked, this, &OptionsTab4::OnAltRootsClicked);
  // activated comes only from the user's choice, so filling the list or selecting an item in Load
  // leaves values_.rootMethod untouched. The overflow lists use currentIndexChanged and do write
  // back at those moments.
  connect(rootMethod_, &QComboBox::activated, this, &OptionsTab4::OnRootMethodChanged);
  connect(iterations_, &UpDownEdit::valueChanged, this, [this](int value) { values_.rootIterations = value; });
  connect(taylor_, &QCheckBox::clicked, this, &OptionsTab4::OnTaylorClicked);
  connect(taylorTerms_, &UpDownEdit::valueChanged, this, [this](int value) { values_.taylorTerms = value; });
  connect(integerOverflow_, &QComboBox::currentIndexChanged, this,
          [this](int index) { values_.integerOverflowItem = index; });
  connect(doubleOverflow_, &QComboBox::currentIndexChanged, this,
          [this](int index) { values_.doubleOverflowItem = index; });
  connect(quickDegree_, &QCheckBox::toggled, this, [this](bool on) { values_.quickDegree = on; });
  connect(quickCalc_, &QCheckBox::clicked, this, &OptionsTab4::OnQuickCalcClicked);
  connect(quickCalcRoot_, &QCheckBox::toggled, this, [this](bool on) { values_.quickCalcRadical = on; });
  connect(quickCalcPower_, &QCheckBox::toggled, this, [this](bool on) { values_.quickCalcDegree = on; });
}

void OptionsTab4::OnInitDialog() {
  // Comes before the texts are set and before Fill asks the page for the item texts.
  RegisterLanguage();
  SetText(kAlternativeRootsBox, kAlternativeRootsText);
  SetText(kTaylorBox, kTaylorText);
  SetText(kTaylorLabel, kIterationsText);
  SetText(kOverflowHeading, kOverflowText);
  SetText(kIntegerOverflowLabel, kIntegerOverflowText);
  SetText(kDoubleOverflowLabel, kDoubleOverflowText);
  SetText(kQuickDegreeBox, kQuickDegreeText);
  SetText(kRootMethodLabel, kRootMethodText);
  SetText(kIterationsLabel, kIterationsText);
  SetText(kQuickCalcBox, kQuickCalcText);
  SetText(kQuickCalcRootBox, kRootText);
  SetText(kQuickCalcPowerBox, kPowerText);
  SetText(kDigitLoopsNote, kDigitLoopsText);
  Fill(*integerOverflow_, *this, kIntegerOverflowItemTexts, kIntegerOverflowItems);
  Fill(*doubleOverflow_, *this, kDoubleOverflowItemTexts, kDoubleOverflowItems);
  Fill(*rootMethod_, *this, kRootMethodItemTexts, kRootMethodItems);
}

void OptionsTab4::Load(const ProgramOptions& options) {
  values_ = MathematicsValues::Load(options);
  // The setters below fire handlers that write into values_, so the values are read from a copy
  // that stays as loaded.
  const MathematicsValues loaded = values_;
  alternativeRoots_->setChecked(loaded.alternativeRoots);
  // Reads the tick back from the box, so it has to follow setChecked; called earlier, it would put
  // the previous tick into values_.
  OnAltRootsClicked();
  // rootMethod is a code that ListItem turns into a list item, while the overflow fields already
  // hold item indexes. values_.rootMethod keeps the loaded code until the user picks a method.
  rootMethod_->setCurrentIndex(ListItem(loaded.rootMethod, kRootMethodItems));
  // Position and text are set one after the other from the same copy, so a valueChanged sent in
  // between cannot alter the number shown.
  iterations_->SetPosition(loaded.rootIterations);
  iterations_->SetText(QString::number(loaded.rootIterations));
  // The same rule as in OnRootMethodChanged, repeated because setCurrentIndex does not send
  // activated. It goes by the loaded code, not by the item selected in the list.
  SetVisible(kIterationsLabel, loaded.rootMethod == kRootMethodIteration);
  SetVisible(kIterationsEdit, loaded.rootMethod == kRootMethodIteration);
  taylor_->setChecked(loaded.taylor);
  OnTaylorClicked();
  taylorTerms_->SetPosition(loaded.taylorTerms);
  taylorTerms_->SetText(QString::number(loaded.taylorTerms));
  integerOverflow_->setCurrentIndex(loaded.integerOverflowItem);
  doubleOverflow_->setCurrentIndex(loaded.doubleOverflowItem);
  quickDegree_->setChecked(loaded.quickDegree);
  quickCalc_->setChecked(loaded.quickCalc);
  quickCalcRoot_->setChecked(loaded.quickCalcRadical);
  quickCalcPower_->setChecked(loaded.quickCalcDegree);
  // Comes last of the three quick calculation settings and changes only whether the two dependent
  // boxes are enabled, so their ticks stay as just set.
  OnQuickCalcClicked();
}

// The box decides whether the method list can be used, not which method is chosen:
// values_.rootMethod survives switching it off and on again.
void OptionsTab4::OnAltRootsClicked() {
  values_.alternativeRoots = alternativeRoots_->isChecked();
  SetEnabled(kRootMethodLabel, values_.alternativeRoots);
  SetEnabled(kRootMethodList, values_.alternativeRoots);
}

// Takes the list index as the method code, which holds because kRootMethodItemTexts is in code
// order. Item 0, the series method, hides the rounds and their label; the iteration shows them.
// The number of rounds stays in values_ while hidden.
void OptionsTab4::OnRootMethodChanged() {
  values_.rootMethod = rootMethod_->currentIndex();
  const bool iteration = values_.rootMethod == kRootMethodIteration;
  SetVisible(kIterationsLabel, iteration);
  SetVisible(kIterationsEdit, iteration);
}

// Disabling the number of terms does not clear it, so values_.taylorTerms is still there when the
// box is ticked again.
void OptionsTab4::OnTaylorClicked() {
  values_.taylor = taylor_->isChecked();
  SetEnabled(kTaylorLabel, values_.taylor);
  SetEnabled(kTaylorEdit, values_.taylor);
}

// Disabled boxes keep their ticks. With root ticked and power not, switching quick calculation off
// leaves quickCalcRadical true and quickCalcDegree false in values_, and switching it on offers
// the same pair again.
void OptionsTab4::OnQuickCalcClicked() {
  values_.quickCalc = quickCalc_->isChecked();
  SetEnabled(kQuickCalcRootBox, values_.quickCalc);
  SetEnabled(kQuickCalcPowerBox, values_.quickCalc);
}

// Works from values_ alone, so a control added to this page needs a handler that writes its
// changes there.
void OptionsTab4::Store(ProgramOptions& options) const { values_.Store(options); }

}  // namespace orbenta::options
