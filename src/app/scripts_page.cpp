/*
 * Builds the page of script editors and output views, and keeps the call-stack and threads views
 * current during a run. The view number ties the toggles, the stacked pages and the refresh
 * together, and ShowView switches them all. Run start, run end and view changes lead to
 * UpdateRefreshTimer, which decides whether the timer runs; a tick goes to RefreshNow, which
 * copies data from the library's stack store and hands it to ShowStackFrames or
 * ShowThreadOperations. BuildThreadRows refills the row table, the threads list and the thread
 * selector together, so a row number means the same thread in all three.
 */
#include "app/scripts_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "app/command_ids.h"
#include "app/open_files.h"
#include "app/output_pane.h"
#include "funclib/library_threads.h"
#include "funclib/worker_threads.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "ui/qt_text.h"

namespace orbenta::app {
namespace {

// Texts of the "window" "main" section that the page uses.
constexpr unsigned kToggleTexts[CMainTab1::kViewCount] = {2, 3, 28, 29};
// Each array holds one text index per column, in column order, so its length must match the column
// count given to MakeList for that list.
constexpr unsigned kVariablesColumns[] = {4, 5};
constexpr unsigned kStackColumns[] = {16, 17, 34, 35};
constexpr unsigned kThreadsColumns[] = {30, 31, 32};

// First heights of the two parts of the page, in pixels.
constexpr int kScriptsAreaHeight = 400;
constexpr int kOutputAreaHeight = 230;
// Neither part of the page shrinks below these many lines of text: the window's smallest size
// holds them.
constexpr int kLeastScriptLines = 6;
constexpr int kLeastOutputLines = 4;

struct VariablesMenuItem {
  int command;
  unsigned text;
  const char16_t* templateText;
};
// The order here is the order of the menu's actions: LoadLanguage finds the text of an action by
// its position in this table.
constexpr VariablesMenuItem kVariablesMenuItems[] = {
    {kCmdCopyVariableName, 25, u"Копировать переменную"},
    {kCmdCopyVariableValue, 26, u"Копировать значение"},
    {kCmdCopyVariableBlock, 27, u"Копировать блоком Переменная=Значение"},
};

QTreeWidget* MakeList(QWidget* parent, int columns) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setColumnCount(columns);
  list->setAlternatingRowColors(true);
  list->setUniformRowHeights(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->header()->setStretchLastSection(true);
  return list;
}

template <size_t N>
void SetColumns(QTreeWidget& list, const LangWindow& texts, int entry, const unsigned (&indexes)[N]) {
  QStringList headers;
  for (unsigned index : indexes) headers.append(ui::LangText(texts, index, entry));
  list.setHeaderLabels(headers);
  // The last column gets no width because the header stretches it over the remaining space.
  for (int column = 0; column + 1 < list.columnCount(); ++column) list.setColumnWidth(column, 180);
}

// The workers the library has started; 0 before its threads are up.
int32_t StartedWorkerCount() {
  // The acquire load keeps the reading of the workers from moving ahead of the check that the pool
  // has started.
  const LibraryThreads* threads = LibraryThreadsInstance();
  if (threads == nullptr || threads->poolStarted.load(std::memory_order_acquire) == 0) return 0;
  const std::shared_ptr<WorkerThreads> workers = threads->Workers();
  return workers ? static_cast<int32_t>(workers->Count()) : 0;
}

}  // namespace

CMainTab1::CMainTab1(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splitter_);

  openFiles_ = new CListOpenFilesDlg(splitter_);
  splitter_->addWidget(openFiles_);

  auto* lower = new QWidget(splitter_);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 4, 0, 0);
  lowerLayout->setSpacing(4);
  auto* toggleRow = new QHBoxLayout;
  toggleRow->setSpacing(4);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  const char16_t* const initialTexts[kViewCount] = {u"Отчет", u"Переменные", u"Стек", u"Поток"};
  const int toggleIds[kViewCount] = {kReportToggle, kVariablesToggle, kStackToggle, kThreadsToggle};
  for (int view = 0; view < kViewCount; ++view) {
    auto* toggle = new QPushButton(ui::ToQString(initialTexts[view]), lower);
    toggle->setCheckable(true);
    toggle->setFlat(false);
    toggle->setMinimumWidth(110);
    // The view number is the button's id, so idClicked can go straight to ShowView. That signal
    // comes from user clicks and not from setChecked, so ShowView does not call itself through it.
    group->addButton(toggle, view);
    toggleRow->addWidget(toggle);
    toggles_[static_cast<size_t>(view)] = toggle;
    controls_.Add(toggleIds[view], toggle);
  }
  toggleRow->addStretch(1);
  lowerLayout->addLayout(toggleRow);
  connect(group, &QButtonGroup::idClicked, this, &CMainTab1::ShowView);

  views_ = new QStackedWidget(lower);
  report_ = new OutputPane(views_);
  // The pages must be added in the order of ScriptsPageView (report, variables, call stack,
  // threads), because ShowView uses the view number as the page index.
  views_->addWidget(report_);
  variables_ = MakeList(views_, 2);
  variables_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(variables_, &QWidget::customContextMenuRequested, this, &CMainTab1::ShowVariablesMenu);
  views_->addWidget(variables_);
  auto* stackView = new QWidget(views_);
  auto* stackLayout = new QVBoxLayout(stackView);
  stackLayout->setContentsMargins(0, 0, 0, 0);
  threadSelector_ = new QComboBox(stackView);
  threadSelector_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  threadSelector_->setMinimumWidth(220);
  auto* selectorRow = new QHBoxLayout;
  selectorRow->addWidget(threadSelector_);
  selectorRow->addStretch(1);
  stackLayout->addLayout(selectorRow);
  stack_ = MakeList(stackView, 4);
  stackLayout->addWidget(stack_);
  views_->addWidget(stackView);
  threads_ = MakeList(views_, 3);
  views_->addWidget(threads_);
  lowerLayout->addWidget(views_, 1);
  splitter_->addWidget(lower);
  // The output views keep their height; the scripts take the rest of the page (the user can move
  // the boundary).
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  splitter_->setSizes({kScriptsAreaHeight, kOutputAreaHeight});
  // With a line spacing of 16, a frame width of 1 and a scroll bar of 14 pixels, frames is 16 and
  // the output views need at least 4 * 16 + 16 = 80 pixels.
  const int line = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).lineSpacing();
  const int frames = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  openFiles_->setMinimumHeight(BSTTabs::kStripHeight + kLeastScriptLines * line + frames);
  views_->setMinimumHeight(kLeastOutputLines * line + frames);
  // Otherwise the user could drag a part down to nothing in spite of its minimum height.
  splitter_->setChildrenCollapsible(false);
  // Another thread chosen during a run shows its stack at once, not a second later.
  connect(threadSelector_, &QComboBox::currentIndexChanged, this, [this] {
    // The timer is active only during a run with the call-stack or threads view shown; at other
    // times a new choice leaves the lists as they are.
    if (refreshTimer_.isActive()) RefreshNow();
  });

  variablesMenu_ = new QMenu(this);
  for (const VariablesMenuItem& item : kVariablesMenuItems) {
    // The main window adopts these as the actions of their commands.
    QAction* action = variablesMenu_->addAction(ui::ToQString(item.templateText));
    action->setData(item.command);
  }

  refreshTimer_.setInterval(kRefreshPeriodMs);
  connect(&refreshTimer_, &QTimer::timeout, this, &CMainTab1::RefreshNow);

  controls_.Add(kReportPane, report_);
  controls_.Add(kVariablesList, variables_);
  controls_.Add(kStackList, stack_);
  controls_.Add(kThreadsList, threads_);
  controls_.Add(kThreadSelector, threadSelector_);
  // This needs the toggles and the pages to exist already, since it checks one and shows the
  // other.
  ShowView(kReportView);
  BuildThreadRows(StartedWorkerCount());
}

CMainTab1::~CMainTab1() = default;

void CMainTab1::LoadLanguage() {
  std::u16string caption;
  // The id must be set first: the text lookups below, and those in BuildThreadRows and
  // OperationName, use GetID().
  SetID(LoadWindow(u"main", u"window", caption));
  const int toggleIds[kViewCount] = {kReportToggle, kVariablesToggle, kStackToggle, kThreadsToggle};
  for (int view = 0; view < kViewCount; ++view) {
    SetControlText(controls_, toggleIds[view], kToggleTexts[view], kLanguageText, GetID());
  }
  SetColumns(*variables_, *this, GetID(), kVariablesColumns);
  SetColumns(*stack_, *this, GetID(), kStackColumns);
  SetColumns(*threads_, *this, GetID(), kThreadsColumns);
  const QList<QAction*> items = variablesMenu_->actions();
  for (size_t i = 0; i < std::size(kVariablesMenuItems) && i < static_cast<size_t>(items.size()); ++i) {
    items[static_cast<qsizetype>(i)]->setText(ui::LangText(*this, kVariablesMenuItems[i].text, GetID()));
  }
  // The thread names are made of language texts, so the rows are built anew. This also empties the
  // operation column until the next refresh fills it.
  BuildThreadRows(StartedWorkerCount());
}

void CMainTab1::ShowView(int view) {
  // An unknown number is stored as well, so that UpdateRefreshTimer finds neither refreshed view
  // shown and stops the timer.
  viewIndex_ = view;
  const bool known = view >= 0 && view < kViewCount;
  for (int i = 0; i < kViewCount; ++i) {
    QAbstractButton* toggle = toggles_[static_cast<size_t>(i)];
    // An exclusive group keeps one button checked; it is lifted while none is to be.
    toggle->group()->setExclusive(known);
    // Going from view 0 to view 2, the exclusive group refuses to uncheck toggle 0 at first; it is
    // released when the loop reaches toggle 2 and checks it.
    toggle->setChecked(i == view);
    toggle->group()->setExclusive(true);
  }
  views_->setVisible(known);
  // With an unknown view the hidden stack keeps its last page.
  if (known) views_->setCurrentIndex(view);
  UpdateRefreshTimer();
}

// ---- variables

int CMainTab1::FindVariableRow(const QString& name) const {
  for (int row = 0; row < variables_->topLevelItemCount(); ++row) {
    if (variables_->topLevelItem(row)->text(0) == name) return row;
  }
  return -1;
}

void CMainTab1::ShowVariable(const QString& name, const QString& value) {
  const int row = FindVariableRow(name);
  // An item constructed with the list as its parent is appended to it and owned by it, so no
  // separate insertion is needed. Looking the name up first keeps one row per name.
  QTreeWidgetItem* item = row < 0 ? new QTreeWidgetItem(variables_) : variables_->topLevelItem(row);
  item->setText(0, name);
  item->setText(1, value);
}

void CMainTab1::ShowVariablesMenu(const QPoint& position) {
  // A request that arrives once the cursor has left the list shows nothing.
  const QRect list(variables_->mapToGlobal(QPoint(0, 0)), variables_->size());
  // The request is dropped only when both the cursor and the requested point are outside the list,
  // so a menu asked for from the keyboard still opens while the cursor is elsewhere.
  const QPoint cursor = QCursor::pos();
  if (!list.contains(cursor) && !list.contains(variables_->viewport()->mapToGlobal(position))) return;
  variablesMenu_->popup(variables_->viewport()->mapToGlobal(position));
}

// ---- thread rows and the refresh

void CMainTab1::BuildThreadRows(int32_t workerCount) {
  threadRows_ = ThreadRows(workerCount);
  threads_->clear();
  // Clearing and refilling the selector changes its current index; unblocked, that signal could
  // call RefreshNow while the rows are half built.
  const QSignalBlocker quiet(threadSelector_);
  // The choice has to be read before clear() removes it. It is remembered as a slot and not as an
  // index, so it survives a change in the number of rows.
  const int32_t selected = SelectedSlot();
  threadSelector_->clear();
  for (const ThreadRow& row : threadRows_) {
    QString name = ui::LangText(*this, row.textIndex, GetID());
    if (row.worker >= 0) name += QLatin1Char(' ') + QString::number(row.worker);
    auto* item = new QTreeWidgetItem(threads_);
    item->setText(kThreadNameColumn, name);
    item->setText(kThreadSlotColumn, QString::number(row.slot));
    threadSelector_->addItem(name, row.slot);
  }
  const int keep = threadSelector_->findData(selected);
  // When the chosen slot no longer exists, for example after the number of workers fell, or
  // nothing was chosen, the script thread is selected.
  threadSelector_->setCurrentIndex(keep >= 0 ? keep : threadSelector_->findData(kSlotScriptThread));
}

int32_t CMainTab1::SelectedSlot() const {
  const QVariant slot = threadSelector_->currentData();
  // An empty selector has no current data, which gives -1.
  return slot.isValid() ? slot.toInt() : -1;
}

void CMainTab1::OnRunStarted() {
  runActive_ = true;
  // The 4 below stands for the fixed threads: with 8 workers the table must have 12 rows. When the
  // count already fits, the rows and their operation texts are kept.
  const int32_t workers = StartedWorkerCount();
  // The options can restart the library's workers between runs.
  if (static_cast<size_t>(workers) + 4 != threadRows_.size()) BuildThreadRows(workers);
  UpdateRefreshTimer();
}

void CMainTab1::OnRunFinished() {
  runActive_ = false;
  // The flag must be cleared before this call, which reads it. As the timer then stops, no tick
  // would replace the script thread's last operation, so it is cleared below; the other rows keep
  // theirs.
  UpdateRefreshTimer();
  for (size_t row = 0; row < threadRows_.size(); ++row) {
    if (threadRows_[row].slot == kSlotScriptThread) {
      threads_->topLevelItem(static_cast<int>(row))->setText(kThreadOperationColumn, QString());
    }
  }
}

void CMainTab1::UpdateRefreshTimer() {
  const bool wanted = runActive_ && (viewIndex_ == kStackView || viewIndex_ == kThreadsView);
  // A timer that already runs is not started again, since that would begin its period anew and put
  // off the next refresh with every call. The first tick comes a full period after the start.
  if (wanted && !refreshTimer_.isActive()) refreshTimer_.start();
  if (!wanted && refreshTimer_.isActive()) refreshTimer_.stop();
}

QString CMainTab1::OperationName(int32_t operation) const {
  // An operation without a text has index 0 and is shown as an empty cell.
  const unsigned text = OperationTextIndex(operation);
  return text == 0 ? QString() : ui::LangText(*this, text, GetID());
}

void CMainTab1::RefreshNow() {
  LibraryThreads* threads = LibraryThreadsInstance();
  if (threads == nullptr) return;
  if (viewIndex_ == kStackView) {
    // A copy that cannot be had now, without waiting, is taken at the next refresh.
    if (const auto frames = CopySlotFrames(threads->stackStore, SelectedSlot())) ShowStackFrames(*frames);
  } else if (viewIndex_ == kThreadsView) {
    // The slots are listed in row order, so that operations[i] belongs to row i in
    // ShowThreadOperations.
    std::vector<int32_t> slots;
    for (const ThreadRow& row : threadRows_) slots.push_back(row.slot);
    if (const auto operations = CurrentSlotOperations(threads->stackStore, slots)) ShowThreadOperations(*operations);
  }
}

void CMainTab1::ShowStackFrames(const std::vector<StackFrame>& frames) {
  const int n = static_cast<int>(frames.size());
  // One reading of the clock serves all rows, and the paused time is taken up to the same moment,
  // so the two can be subtracted below.
  const auto now = clock_();
  bool paused = false;
  std::chrono::steady_clock::duration pausedTime{};
  // Only paused_ is tested, so SetPauseSource must be given both functions. With neither a source
  // nor an installed run control, the run counts as never paused.
  if (paused_) {
    paused = paused_();
    pausedTime = pausedTime_(now);
  } else if (const RunControl* run = InstalledRunControl()) {
    paused = run->PauseRequested();
    pausedTime = run->PausedTime(now);
  }
  // Rows are reused between refreshes and only the missing ones are added: with 2 rows and 5
  // frames, rows 2, 3 and 4 are created. This relies on stackRowCount_ being the number of items
  // in the list.
  for (int row = stackRowCount_; row < n; ++row) {
    auto* item = new QTreeWidgetItem(stack_);
    item->setText(kStackRowColumn, QString::number(row));
  }
  for (int i = 0; i < n; ++i) {
    const StackFrame& frame = frames[static_cast<size_t>(i)];
    QTreeWidgetItem* item = stack_->topLevelItem(i);
    item->setText(kStackRowColumn, QString::number(i));
    item->setText(kStackOperationColumn, OperationName(frame.op));
    // A total of zero means there is no share to compute, so the other branch shows the time
    // worked instead.
    if (frame.total > 0) {
      item->setText(kStackPercentColumn, ProgressPercentText(frame.progress, frame.total));
      item->setText(kStackProgressColumn, QString::number(frame.progress));
    } else {
      // An operation whose steps are not counted (a kernel's calculation) is shown at work, or
      // paused, with the seconds it has worked since it began and the steps it has told so far.
      const auto worked = (now - frame.start.at) - (pausedTime - frame.start.pausedBefore);
      // If the frame began 20 s ago, with 5 s of pauses before it and 12 s by now, it has worked
      // 20 - (12 - 5) = 13 s. Fractions are cut off, and a negative result is shown as 0.
      const auto seconds = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(worked).count());
      item->setText(kStackPercentColumn, ui::LangText(*this, paused ? kStackPausedText : kStackWorkingText, GetID())
                                             .replace(QStringLiteral("%1"), QString::number(seconds)));
      item->setText(kStackProgressColumn, frame.progress > 0 ? QString::number(frame.progress) : QString());
    }
  }
  while (stack_->topLevelItemCount() > n) delete stack_->takeTopLevelItem(stack_->topLevelItemCount() - 1);
  // The surplus rows were removed from the end, and deleted because takeTopLevelItem hands the
  // item to the caller. The count now equals the number of items, where the next call begins
  // adding.
  stackRowCount_ = n;
}

void CMainTab1::ShowThreadOperations(const std::vector<int32_t>& operations) {
  // The shorter of the two sequences ends the loop, so operations copied for a different number of
  // rows cannot reach past the list.
  for (size_t row = 0; row < operations.size() && row < threadRows_.size(); ++row) {
    // The main window, the monitor and the plotting thread are not followed here.
    if (threadRows_[row].slot < kSlotScriptThread || operations[row] < 0) continue;
    threads_->topLevelItem(static_cast<int>(row))->setText(kThreadOperationColumn, OperationName(operations[row]));
  }
}

}  // namespace orbenta::app
