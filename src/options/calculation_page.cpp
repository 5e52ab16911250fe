/*
 * Builds the settings page for drawing graphs, quoting shown variables and sizing the stack and
 * memory, and holds the edited settings in values_ until they are stored. The constructor makes
 * the controls and connects their signals, OnInitDialog sets the texts and fills the lists, and
 * Load then selects the option values, so the lists must be filled before it runs. After that the
 * signals copy changes into values_, and Store and StoreDensity work from values_ without reading
 * the controls. The two size lists are also checked against the available physical memory.
 */
#include "options/calculation_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "runtime/memory_sizes.h"
#include "settings/program_options.h"
#include "ui/qt_text.h"

namespace orbenta::options {

namespace {

// Numbers of the language texts, passed to SetText for the controls and to Ask for the warnings
// and their captions. They are a numbering of their own, apart from the control ids in
// CalculationControl.
enum CalculationText : unsigned {
  kDrawModeText = 12,
  kSaveCoordinatesText = 30,
  kDensityText = 39,
  kShowvarQuoteText = 41,
  kStackSizeText = 54,
  kStackSizeCaption = 63,
  kStackSizeWarning = 64,
  kMemorySizeCaption = 70,
  kMemorySizeWarning = 71,
  kGraphAsExtremeText = 103,
  kMemorySizeText = 104,
  kUseMoreMemoryText = 111,
  kUseMoreVirtualMemoryText = 112,
  kDensityWarning = 113,
  kDensityCaption = 114,
};

// The position here is the value kept in values_.drawModeItem, so index 1 is GDI+; a new order
// would change what a stored index means.
constexpr const char* kDrawModes[kDrawModeItems] = {"GDI", "GDI+"};

// Wide enough for the 40 significant digits the spacing is shown with.
constexpr int kDensityWidth = 330;

}  // namespace

OptionsTab5::OptionsTab5(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  // The texts given in the constructor stand until OnInitDialog sets the language's own. The
  // labels need no members, because later calls reach them by control id.
  QLabel* drawModeLabel = AddLabel(kDrawModeLabel, u"Способ прорисовки графиков:");
  drawMode_ = AddList(kDrawModeList);
  saveCoordinates_ = AddCheckBox(kSaveCoordinatesBox, u"Сохранять координаты во время построения графика");
  QLabel* densityLabel = AddLabel(kDensityLabel, u"Точность графика (растояние между точками в пикселах):", true);
  density_ = new QLineEdit(this);
  density_->setMinimumWidth(kDensityWidth);
  AddControl(kDensityEdit, density_);
  showvarQuote_ = AddCheckBox(
      kShowvarQuoteBox, u"Оформлять кавычками результат вывода переменной (выполненный функцией showvar)", true);
  QLabel* stackLabel = AddLabel(kStackSizeLabel, u"Размер стека для потока выполнения");
  stackSize_ = AddList(kStackSizeList);
  graphAsExtreme_ = AddCheckBox(
      kGraphAsExtremeBox, u"Принудительно (при построении графика) вычислять экстремальным числом", true);
  QLabel* memoryLabel = AddLabel(kMemorySizeLabel, u"Размер занимаемой памяти (максимум)");
  memorySize_ = AddList(kMemorySizeList);
  useMoreMemory_ =
      AddCheckBox(kUseMoreMemoryBox, u"Использовать по возможности весь доступный размер памяти", true);
  useMoreVirtualMemory_ = AddCheckBox(
      kUseMoreVirtualMemoryBox,
      u"Использовать по возможности виртуальную памяти в случае недостачи оперативной памяти", true);

  auto* layout = new QVBoxLayout(this);
  auto* graphs = new QGridLayout;
  graphs->addWidget(drawModeLabel, 0, 0);
  graphs->addWidget(drawMode_, 0, 1, Qt::AlignLeft);
  graphs->addWidget(densityLabel, 1, 0);
  graphs->addWidget(density_, 1, 1);
  graphs->setColumnStretch(0, 1);
  layout->addLayout(graphs);
  layout->addWidget(saveCoordinates_);
  // Check boxes made with a last argument of true enter the layout through Frame, the others
  // directly.
  layout->addWidget(Frame(kGraphAsExtremeBox));
  layout->addWidget(Frame(kShowvarQuoteBox));
  layout->addSpacing(8);
  auto* sizes = new QGridLayout;
  sizes->addWidget(stackLabel, 0, 0);
  sizes->addWidget(stackSize_, 0, 1);
  sizes->addWidget(memoryLabel, 1, 0);
  sizes->addWidget(memorySize_, 1, 1);
  sizes->setColumnStretch(0, 1);
  layout->addLayout(sizes);
  layout->addWidget(Frame(kUseMoreMemoryBox));
  auto* virtualRow = new QVBoxLayout;
  // The left margin sets this box under the one that enables it.
  virtualRow->setContentsMargins(24, 0, 0, 0);
  virtualRow->addWidget(Frame(kUseMoreVirtualMemoryBox));
  layout->addLayout(virtualRow);
  layout->addStretch(1);

  connect(drawMode_, &QComboBox::currentIndexChanged, this, [this](int index) { values_.drawModeItem = index; });
  connect(saveCoordinates_, &QCheckBox::toggled, this, [this](bool on) { values_.saveCoordinates = on; });
  connect(density_, &QLineEdit::textChanged, this,
          [this](const QString& text) { values_.densityText = ui::ToU16(text); });
  connect(showvarQuote_, &QCheckBox::toggled, this, [this](bool on) { values_.showvarQuote = on; });
  // Qt sends activated only for a choice by the user, so the memory check does not run when Load
  // sets the list. The currentIndexChanged below also follows setCurrentIndex, which keeps values_
  // in step after Load and after a refused choice.
  connect(stackSize_, &QComboBox::activated, this, &OptionsTab5::OnStackSizeChange);
  connect(stackSize_, &QComboBox::currentIndexChanged, this, [this](int index) { values_.stackItem = index; });
  connect(graphAsExtreme_, &QCheckBox::toggled, this, [this](bool on) { values_.graphAsExtNumber = on; });
  connect(memorySize_, &QComboBox::activated, this, &OptionsTab5::OnMemorySizeChange);
  connect(memorySize_, &QComboBox::currentIndexChanged, this, [this](int index) { values_.memoryItem = index; });
  // Qt does not send clicked for setChecked, which is why Load calls OnUseMoreMemory itself.
  connect(useMoreMemory_, &QCheckBox::clicked, this, &OptionsTab5::OnUseMoreMemory);
  connect(useMoreVirtualMemory_, &QCheckBox::toggled, this, [this](bool on) { values_.useMoreVirtualMemory = on; });
}

void OptionsTab5::OnInitDialog() {
  RegisterLanguage();
  SetText(kDrawModeLabel, kDrawModeText);
  SetText(kSaveCoordinatesBox, kSaveCoordinatesText);
  SetText(kDensityLabel, kDensityText);
  SetText(kShowvarQuoteBox, kShowvarQuoteText);
  SetText(kStackSizeLabel, kStackSizeText);
  SetText(kGraphAsExtremeBox, kGraphAsExtremeText);
  SetText(kMemorySizeLabel, kMemorySizeText);
  SetText(kUseMoreMemoryBox, kUseMoreMemoryText);
  SetText(kUseMoreVirtualMemoryBox, kUseMoreVirtualMemoryText);
  // Emptying and refilling the list moves its current index, and the connected handler writes that
  // to values_.drawModeItem, which ends at 0. Load has to come afterwards to bring the configured
  // mode back.
  drawMode_->clear();
  for (const char* mode : kDrawModes) drawMode_->addItem(QString::fromLatin1(mode));
  FillMemorySizes(*stackSize_);
  FillMemorySizes(*memorySize_);
}

void OptionsTab5::Load(const ProgramOptions& options) {
  values_ = CalculationValues::Load(options);
  // Setting the controls below fires handlers that write into values_, so the values are read from
  // a copy that stays as loaded.
  const CalculationValues loaded = values_;
  drawMode_->setCurrentIndex(loaded.drawModeItem);
  saveCoordinates_->setChecked(loaded.saveCoordinates);
  stackSize_->setCurrentIndex(loaded.stackItem);
  density_->setText(ui::ToQString(loaded.densityText));
  // setText leaves the cursor at the end; moving it to the start shows the leading digits of a
  // long spacing.
  density_->setCursorPosition(0);
  showvarQuote_->setChecked(loaded.showvarQuote);
  graphAsExtreme_->setChecked(loaded.graphAsExtNumber);
  memorySize_->setCurrentIndex(loaded.memoryItem);
  useMoreMemory_->setChecked(loaded.useMoreMemory);
  useMoreVirtualMemory_->setChecked(loaded.useMoreVirtualMemory);
  OnUseMoreMemory();
  // A refused size falls back to what this opening showed.
  acceptedStack_ = loaded.stackItem;
  acceptedMemory_ = loaded.memoryItem;
}

// Runs after currentIndexChanged has already put the new index into values_. With item 2 accepted
// and item 5 refused, values_.stackItem is 5 while the warning is open; setCurrentIndex then sends
// 2 back through the same signal, and acceptedStack_ stays 2. A size equal to the available memory
// is accepted.
void OptionsTab5::OnStackSizeChange(int index) {
  if (MemorySizeByIndex(static_cast<uint32_t>(index)) > environment_.availablePhysicalMemory()) {
    Ask(kStackSizeWarning, kStackSizeCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    stackSize_->setCurrentIndex(acceptedStack_);
    return;
  }
  acceptedStack_ = index;
}

// Works as OnStackSizeChange does, with its own accepted index, so a refusal in one list leaves
// the other alone. Each size is compared with the available memory by itself, not as a sum of the
// two.
void OptionsTab5::OnMemorySizeChange(int index) {
  if (MemorySizeByIndex(static_cast<uint32_t>(index)) > environment_.availablePhysicalMemory()) {
    Ask(kMemorySizeWarning, kMemorySizeCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    memorySize_->setCurrentIndex(acceptedMemory_);
    return;
  }
  acceptedMemory_ = index;
}

void OptionsTab5::OnUseMoreMemory() {
  values_.useMoreMemory = useMoreMemory_->isChecked();
  // The virtual-memory box keeps its tick while disabled, and OK stores it.
  SetEnabled(kUseMoreVirtualMemoryBox, values_.useMoreMemory);
}

void OptionsTab5::Store(ProgramOptions& options) const { values_.Store(options); }

// Parses the text as it stands in values_, which may be half typed, since each edit is stored
// without a check. A text such as "0" gives false, and the selected edit lets the next key replace
// it.
bool OptionsTab5::CheckDensity() {
  if (values_.Density()) return true;
  Ask(kDensityWarning, kDensityCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  density_->setFocus();
  density_->selectAll();
  return false;
}

// Does no check of its own and shows no message; CheckDensity is the step that tells the user
// about an unusable text.
void OptionsTab5::StoreDensity(ProgramOptions& options) const { values_.StoreDensity(options); }

}  // namespace orbenta::options
