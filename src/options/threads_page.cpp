/*
 * Edits the thread settings in a working copy, values_: one switch for all threads, a largest
 * count, and four groups with their own switch, count, stack size and, where there is one, method.
 * Signals write each change into values_, and Store hands it over. OnInitDialog must fill the
 * lists before Load selects items in them. Two checks can turn a choice back: RefusedOnSingleCore
 * clears a switch where threads cannot run side by side, and OnStackSizeChange restores the last
 * accepted stack size when the new one does not fit.
 */
#include "options/threads_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "options/up_down_edit.h"
#include "runtime/memory_sizes.h"
#include "settings/program_options.h"
#include "ui/qt_text.h"

namespace orbenta::options {

namespace {

enum ThreadsText : unsigned {
  kStackSizeCaption = 63,
  kStackSizeWarning = 64,
  kCountText = 66,
  kSingleCoreWarning = 77,
  kSingleCoreCaption = 78,
  kRestartText = 87,
  kUseThreadsText = 88,
  kGroupFrameText = 94,
  kAllThreadsText = 95,
};

// The texts of each group, in the order of ThreadsValues::Group.
struct ThreadGroupTexts {
  const char16_t* box;
  unsigned boxText;
  const char16_t* method;
  unsigned methodText;
  std::array<unsigned, kThreadMethodItems> methodItems;
  const char16_t* stack;
  unsigned stackText;
};

// Runs parallel to kThreadGroupControls: one index picks the controls there and the texts here.
// The last entry has no method, and its null text and zeros are placeholders that go with a method
// list number of 0.
constexpr std::array<ThreadGroupTexts, 4> kThreadGroupTexts = {{
    {u"Оптимизировать ускорение для степени", 65, u"Метод возведения в степень", 79, {80, 81},
     u"Размер стека для потока степеней (для каждого)", 67},
    {u"Оптимизировать ускорение для корня", 93, u"Метод извлечения корня", 109, {107, 108},
     u"Размер стека для потока корней (для каждого)", 90},
    {u"Оптимизировать ускорение для  логарифма", 92, u"Метод нахождения логарифма", 110, {107, 108},
     u"Размер стека для потока логарифма (для каждого)", 91},
    {u"Оптимизировать ускорение для функций", 105, nullptr, 0, {0, 0},
     u"Размер стека для потоков функций (для каждого)", 106},
}};

}  // namespace

OptionsTab7::OptionsTab7(const OptionsEnvironment& environment, QWidget* parent)
    : OptionsPage(environment, parent) {
  useThreads_ = AddCheckBox(
      kUseThreadsBox,
      u"Использовать ускорение вычислений в потоках (оптимизация для многоядерных и многопроцессорных систем)",
      true);
  QLabel* restart = AddLabel(kRestartLabel, u"Для изменения этих настроек требуется перезапуск программы", true);
  QLabel* allLabel = AddLabel(kAllThreadsLabel, u"Максимальное количество потоков для оптимизации вычислений:");
  // The range is asked of the machine once, when the page is built.
  allThreads_ = AddUpDown(kAllThreadsEdit, kAllThreadsSpin, MachineThreadRange());
  allThreads_->SetDigitsOnly(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame(kUseThreadsBox));
  layout->addWidget(restart);
  auto* allRow = new QGridLayout;
  allRow->addWidget(allLabel, 0, 0);
  allRow->addWidget(allThreads_, 0, 1);
  allRow->setColumnStretch(2, 1);
  layout->addLayout(allRow);
  auto* groups = new QGridLayout;
  layout->addLayout(groups);
  layout->addStretch(1);

  for (int g = 0; g < 4; ++g) {
    const ThreadGroupControls& ids = kThreadGroupControls[static_cast<size_t>(g)];
    const ThreadGroupTexts& texts = kThreadGroupTexts[static_cast<size_t>(g)];
    const size_t i = static_cast<size_t>(g);
    groupBoxes_[i] = AddCheckBox(ids.box, texts.box);
    auto* frame = new QGroupBox(ui::ToQString(u"Настройка оптимизации"), this);
    AddControl(ids.frame, frame);
    // The labels, edits and lists are made as children of the page; adding them to this grid moves
    // them into the frame, so disabling the frame reaches them too.
    auto* grid = new QGridLayout(frame);
    grid->addWidget(AddLabel(ids.countLabel, u"Количество потоков:"), 0, 0);
    counts_[i] = AddUpDown(ids.countEdit, ids.countSpin, kGroupThreadRange);
    counts_[i]->SetDigitsOnly(g == ThreadsValues::kPower);
    grid->addWidget(counts_[i], 0, 1, Qt::AlignLeft);
    int row = 1;
    // A method list number of 0 means the group has no method row; the stack size then moves up to
    // row 1.
    if (ids.methodList != 0) {
      // Long names (the Russian ones) wrap rather than being cut; the list is as wide as its
      // longest method.
      grid->addWidget(AddLabel(ids.methodLabel, texts.method, true), row, 0);
      methods_[i] = AddList(ids.methodList);
      methods_[i]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      grid->addWidget(methods_[i], row, 1, Qt::AlignLeft);
      ++row;
      connect(methods_[i], &QComboBox::currentIndexChanged, this,
              [this, i](int index) { values_.groups[i].methodItem = index; });
    }
    grid->addWidget(AddLabel(ids.stackLabel, texts.stack, true), row, 0);
    stacks_[i] = AddList(ids.stackList);
    grid->addWidget(stacks_[i], row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout;
    column->addWidget(groupBoxes_[i]);
    column->addWidget(frame);
    // Two groups to a line: group 2 goes to row 1, column 0, and group 3 to row 1, column 1.
    groups->addLayout(column, g / 2, g % 2);

    connect(groupBoxes_[i], &QCheckBox::clicked, this, [this, g] { OnGroupThreads(g); });
    connect(counts_[i], &UpDownEdit::valueChanged, this, [this, i](int value) { values_.groups[i].count = value; });
    // activated comes only from the user's choice, so the memory check does not run when the
    // program sets an item. currentIndexChanged, connected below, fires for both and keeps values_
    // in step with what the list shows.
    connect(stacks_[i], &QComboBox::activated, this, [this, g](int index) { OnStackSizeChange(g, index); });
    connect(stacks_[i], &QComboBox::currentIndexChanged, this,
            [this, i](int index) { values_.groups[i].stackItem = index; });
  }

  connect(useThreads_, &QCheckBox::clicked, this, &OptionsTab7::OnUseThreads);
  connect(allThreads_, &UpDownEdit::valueChanged, this, [this](int value) { values_.allThreads = value; });
}

void OptionsTab7::OnInitDialog() {
  RegisterLanguage();
  SetText(kUseThreadsBox, kUseThreadsText);
  SetText(kRestartLabel, kRestartText);
  SetText(kAllThreadsLabel, kAllThreadsText);
  for (size_t i = 0; i < 4; ++i) {
    const ThreadGroupControls& ids = kThreadGroupControls[i];
    const ThreadGroupTexts& texts = kThreadGroupTexts[i];
    SetText(ids.box, texts.boxText);
    SetText(ids.frame, kGroupFrameText);
    SetText(ids.countLabel, kCountText);
    SetText(ids.stackLabel, texts.stackText);
    // Refilling moves the current index and so overwrites stackItem in values_; the Load that
    // follows sets it again.
    FillMemorySizes(*stacks_[i]);
    if (methods_[i] != nullptr) {
      SetText(ids.methodLabel, texts.methodText);
      methods_[i]->clear();
      for (unsigned text : texts.methodItems) methods_[i]->addItem(Text(text));
    }
  }
  // From here on the single-core check may put up its message; before this the page has no
  // language texts to show.
  pageReady_ = true;
}

void OptionsTab7::Load(const ProgramOptions& options) {
  values_ = ThreadsValues::Load(options);
  // Each setter below can write into values_ through its signal, so the loop reads from a copy
  // that stays as loaded.
  const ThreadsValues loaded = values_;
  for (size_t i = 0; i < 4; ++i) {
    const ThreadGroupValues& group = loaded.groups[i];
    groupBoxes_[i]->setChecked(group.on);
    // The text runs the typed rule, which also sets the spin's position.
    counts_[i]->SetText(QString::number(group.count));
    if (methods_[i] != nullptr) methods_[i]->setCurrentIndex(group.methodItem);
    stacks_[i]->setCurrentIndex(group.stackItem);
    // The record's stack size counts as accepted without a check; it is what a refused choice
    // falls back to.
    acceptedStack_[i] = group.stackItem;
  }
  useThreads_->setChecked(loaded.useThreads);
  allThreads_->SetText(QString::number(loaded.allThreads));
  // setChecked emits no clicked, so the handler is called directly. On a single-core machine a
  // record with threads switched on therefore brings up the warning as the page loads, and the box
  // is cleared.
  OnUseThreads();
}

// Answers true after warning and clearing the box. Callers may ignore the answer if they read the
// box again afterwards, as both do here.
bool OptionsTab7::RefusedOnSingleCore(QCheckBox& box) {
  // Switching off is never refused, and the processor is asked only when the box is ticked. One
  // core with two logical processors passes, since SingleCore needs both counts to be 1.
  if (!pageReady_ || !box.isChecked() || !environment_.processorTopology().SingleCore()) return false;
  Ask(kSingleCoreWarning, kSingleCoreCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  // This emits no clicked, so the handler that called does not run a second time.
  box.setChecked(false);
  return true;
}

void OptionsTab7::OnUseThreads() {
  RefusedOnSingleCore(*useThreads_);
  // Read after the check, so a refused tick is stored as off.
  values_.useThreads = useThreads_->isChecked();
  for (int id : {static_cast<int>(kRestartLabel), static_cast<int>(kAllThreadsLabel),
                 static_cast<int>(kAllThreadsEdit)}) {
    SetEnabled(id, values_.useThreads);
  }
  for (size_t i = 0; i < 4; ++i) {
    SetEnabled(kThreadGroupControls[i].box, values_.useThreads);
    // Not a click of the group's switch: its state stays, only its controls follow.
    values_.groups[i].on = groupBoxes_[i]->isChecked();
    // Must follow the two assignments above, because EnableGroup decides from values_ and not from
    // the boxes.
    EnableGroup(static_cast<int>(i));
  }
}

void OptionsTab7::OnGroupThreads(int group) {
  const size_t i = static_cast<size_t>(group);
  RefusedOnSingleCore(*groupBoxes_[i]);
  values_.groups[i].on = groupBoxes_[i]->isChecked();
  EnableGroup(group);
}

void OptionsTab7::EnableGroup(int group) {
  const size_t i = static_cast<size_t>(group);
  const ThreadGroupControls& ids = kThreadGroupControls[i];
  // Both switches must be on. With the main one off, a group keeps its own tick but its controls
  // are greyed out.
  const bool enabled = values_.useThreads && values_.groups[i].on;
  for (int id : {ids.frame, ids.countLabel, ids.countEdit, ids.methodLabel, ids.methodList, ids.stackLabel,
                 ids.stackList}) {
    // A 0 stands for a control the group does not have, such as the method list and its label.
    if (id != 0) SetEnabled(id, enabled);
  }
}

uint64_t OptionsTab7::GetThreadProduct() const { return ThreadProduct(values_.groups); }

// Runs after the list has already moved to the new item, so values_ holds the new choice by now
// and a refusal has to undo it.
void OptionsTab7::OnStackSizeChange(int group, int index) {
  const size_t i = static_cast<size_t>(group);
  const uint64_t size = MemorySizeByIndex(static_cast<uint32_t>(index));
  // The check takes the thread product over all four groups, the newly chosen size, and the
  // virtual memory available at this moment.
  if (!StacksFit(GetThreadProduct(), size, environment_.availableVirtualMemory())) {
    Ask(kStackSizeWarning, kStackSizeCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    // Setting the index back also restores stackItem through currentIndexChanged. It emits no
    // activated, so the check is not entered again.
    stacks_[i]->setCurrentIndex(acceptedStack_[i]);
    return;
  }
  acceptedStack_[i] = index;
}

void OptionsTab7::Store(ProgramOptions& options) const { values_.Store(options); }

}  // namespace orbenta::options
