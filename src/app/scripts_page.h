#pragma once

// The scripts page: the open scripts above (tab strip and editors), and below them the four views
// chosen by their toggle buttons: the report, the variables, the call stack of one thread (the
// library operations it is running, with their progress) and the program's threads.
//
// While a run is under way and the call-stack or threads view is shown, the page copies the
// library's operation stacks once a second; it never waits for a calculation to do so.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/thread_views.h"
#include "funclib/operation_stack.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QAbstractButton;
class QComboBox;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTreeWidget;

namespace orbenta::app {

class CListOpenFilesDlg;
class OutputPane;

// Control numbers of the page.
enum ScriptsPageControl : int {
  kReportPane = 1005,
  kReportToggle = 1043,
  kVariablesToggle = 1045,
  kStackToggle = 1047,
  kThreadsToggle = 1048,
  kVariablesList = 1129,
  kStackList = 1131,
  kThreadsList = 1133,
  kThreadSelector = 1145,
};

// The views of the output area.
enum ScriptsPageView : int { kReportView = 0, kVariablesView = 1, kStackView = 2, kThreadsView = 3 };

// Columns of the call-stack list and the threads list.
enum StackColumn : int { kStackRowColumn = 0, kStackOperationColumn, kStackPercentColumn, kStackProgressColumn };
enum ThreadColumn : int { kThreadNameColumn = 0, kThreadSlotColumn, kThreadOperationColumn };

class CMainTab1 : public QWidget, public LangWindow {
  Q_OBJECT

 public:
  static constexpr int kViewCount = 4;
  static constexpr int kRefreshPeriodMs = 1000;

  explicit CMainTab1(QWidget* parent = nullptr);
  ~CMainTab1() override;

  // Registers the page's language section and sets its texts and the thread rows.
  void LoadLanguage();

  // Shows view 0 to 3 (report, variables, call stack, threads); another value shows none.
  void ShowView(int view);
  int ViewIndex() const { return viewIndex_; }

  CListOpenFilesDlg& OpenFiles() const { return *openFiles_; }
  OutputPane& Report() const { return *report_; }
  QTreeWidget& VariablesList() const { return *variables_; }
  QTreeWidget& StackList() const { return *stack_; }
  QTreeWidget& ThreadsList() const { return *threads_; }
  QComboBox& ThreadSelector() const { return *threadSelector_; }
  QAbstractButton& ViewToggle(int view) const { return *toggles_[static_cast<size_t>(view)]; }

  // --- variables (the show-variable built-in's rows)
  // The first row whose name is exactly `name` (case-sensitive); -1 when none.
  int FindVariableRow(const QString& name) const;
  // Sets the value of the row of that name, appending the row when there is none.
  void ShowVariable(const QString& name, const QString& value);
  // The variables list's context menu; its items ask the main window for their commands.
  QMenu& VariablesMenu() const { return *variablesMenu_; }

  // --- runs and the refresh of the call-stack and threads views
  // A run has started: the thread rows follow the workers there are now, and the refresh runs
  // while the call-stack or threads view is shown.
  void OnRunStarted();
  // The run has ended: the refresh stops and the script thread's operation is cleared.
  void OnRunFinished();
  bool RunActive() const { return runActive_; }
  bool RefreshTimerActive() const { return refreshTimer_.isActive(); }
  // One refresh of the shown view, as the timer makes it.
  void RefreshNow();
  // The call-stack list for these frames, bottom first: a row per frame with its operation; the
  // share done and the steps for a frame with a total, else whether it works or is paused, the
  // seconds it has worked and the steps told.
  void ShowStackFrames(const std::vector<StackFrame>& frames);
  // The clock the call-stack list measures the time of uncounted operations with (the steady
  // clock the frames' starts were taken from).
  void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }
  // Whether the run is paused and how long it has been paused in all up to a time (the installed
  // run control's unless set): an operation's seconds stand still while the run is paused.
  void SetPauseSource(std::function<bool()> paused,
                      std::function<std::chrono::steady_clock::duration(std::chrono::steady_clock::time_point)> time) {
    paused_ = std::move(paused);
    pausedTime_ = std::move(time);
  }
  // The threads list's operation column for the current operation of each row's thread (-1: the
  // row keeps its text).
  void ShowThreadOperations(const std::vector<int32_t>& operations);

  // The rows of the threads list and of the thread selector: the fixed threads and `workerCount`
  // workers.
  void BuildThreadRows(int32_t workerCount);
  const std::vector<ThreadRow>& ThreadRowTable() const { return threadRows_; }
  // The slot of the thread chosen in the selector; -1 when none is chosen.
  int32_t SelectedSlot() const;

 private:
  void UpdateRefreshTimer();
  void ShowVariablesMenu(const QPoint& position);
  QString OperationName(int32_t operation) const;

  QSplitter* splitter_ = nullptr;
  CListOpenFilesDlg* openFiles_ = nullptr;
  std::array<QAbstractButton*, kViewCount> toggles_{};
  QStackedWidget* views_ = nullptr;
  OutputPane* report_ = nullptr;
  QTreeWidget* variables_ = nullptr;
  QMenu* variablesMenu_ = nullptr;
  QComboBox* threadSelector_ = nullptr;
  QTreeWidget* stack_ = nullptr;
  QTreeWidget* threads_ = nullptr;
  ui::ControlTexts controls_;
  QTimer refreshTimer_;
  std::vector<ThreadRow> threadRows_;
  int viewIndex_ = kReportView;
  int stackRowCount_ = 0;
  std::function<std::chrono::steady_clock::time_point()> clock_ = &std::chrono::steady_clock::now;
  std::function<bool()> paused_;
  std::function<std::chrono::steady_clock::duration(std::chrono::steady_clock::time_point)> pausedTime_;
  bool runActive_ = false;
};

}  // namespace orbenta::app
