/*
 * Checks the texts made for operations, progress and thread slots, then drives the scripts page of
 * a whole program window. Frames go into the library's stack store or straight to the page, a
 * refresh is asked for, and the list widgets are read back as text. OnRunStarted and OnRunFinished
 * bracket a run, and between them the refresh timer follows the view on show. Frames pushed into
 * the store are popped again before a test ends, and rows from a script thread appear once the GUI
 * thread processes events.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "app/orbenta_app.h"
#include "app/scripts_page.h"
#include "app/thread_views.h"
#include "app_test_support.h"
#include "funclib/library_threads.h"
#include "funclib/worker_threads.h"
#include "runtime/lock_object.h"
#include "runtime/variable_rows.h"
#include "support/waits.h"

namespace orbenta::app {
namespace {

using namespace std::chrono_literals;

// The texts of a list, row by row, column by column.
std::vector<QStringList> Rows(const QTreeWidget& list) {
  std::vector<QStringList> rows;
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column) texts.append(list.topLevelItem(row)->text(column));
    rows.push_back(texts);
  }
  return rows;
}

// The start time keeps its default, so a frame without a positive total, which shows seconds
// instead of a percentage, needs its start set afterwards.
StackFrame Frame(int32_t op, int32_t progress, int32_t total) { return StackFrame{op, progress, total, {}, {}}; }

TEST(ThreadViews, OperationNamesAndProgress) {
  struct Name {
    int32_t op;
    unsigned text;
  };
  // Index 0 stands for no name: the multinomial, zero and a negative code all map to it. The call
  // stack list leaves the multinomial's operation blank accordingly.
  for (const Name name : {Name{kOperationSummation, 18}, Name{kOperationSubtraction, 19},
                          Name{kOperationMultiplication, 20}, Name{kOperationDivide, 21},
                          Name{kOperationExponent, 22}, Name{kOperationRadical, 23}, Name{kOperationLogarifm, 24},
                          Name{kOperationMultinomial, 0}, Name{0, 0}, Name{-3, 0}}) {
    EXPECT_EQ(OperationTextIndex(name.op), name.text) << name.op;
  }
  struct Progress {
    int32_t progress;
    int32_t total;
    const char* text;
  };
  // The percentage is cut, not rounded: 2 of 3 gives 66 and 999 of 1000 gives 99, so 100% appears
  // only once progress reaches the total. Nothing caps it: 7 of 2 gives 350%.
  for (const Progress p : {Progress{1, 3, "33%"}, Progress{2, 3, "66%"}, Progress{3, 3, "100%"}, Progress{0, 9, "0%"},
                           Progress{999, 1000, "99%"}, Progress{7, 2, "350%"}}) {
    EXPECT_EQ(ProgressPercentText(p.progress, p.total), QString::fromLatin1(p.text)) << p.progress << "/" << p.total;
  }
}

TEST(ThreadViews, EveryRowNamesItsThreadSlot) {
  const std::vector<ThreadRow> rows = ThreadRows(2);
  ASSERT_EQ(rows.size(), 6u);
  // The four named threads come first and the workers follow from slot 4, so worker n sits in slot
  // 4 + n: row 5 is worker 1.
  const int32_t slots[] = {kSlotUiThread, kSlotStackMonitor, kSlotPlotting, kSlotScriptThread, 4, 5};
  const unsigned texts[] = {kMainThreadText, kStackMonitorText, kPlottingThreadText, kScriptThreadText,
                            kWorkerPrefixText, kWorkerPrefixText};
  for (size_t row = 0; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row].slot, slots[row]) << row;
    EXPECT_EQ(rows[row].textIndex, texts[row]) << row;
  }
  EXPECT_EQ(rows[5].worker, 1);
  EXPECT_EQ(ThreadRows(0).size(), 4u);
}

// Gives the tests the window's scripts page and the library's own stack store. The store is a
// reference, not a copy: what a test pushes there is what the refresh reads.
class ScriptsPageTest : public test::ProgramTest {
 protected:
  CMainTab1& Page() { return window_->ScriptsPage(); }
  ThreadStackStore& Store() { return LibraryThreadsInstance()->stackStore; }
  // at() throws when the row is missing, so a list that is too short fails the test instead of
  // being read past its end.
  QStringList Row(const QTreeWidget& list, int row) { return Rows(list).at(static_cast<size_t>(row)); }

  // Restarts the library's threads with `workers` calculation workers.
  void StartWorkers(int32_t workers) {
    WorkerThreadOptions options;
    // Zero workers switches threads off altogether. Otherwise the total equals the count of kind
    // 0, so every worker is of that kind.
    options.usingThreads = workers > 0;
    options.allThreadsCount = workers;
    options.kinds[0] = WorkerKind{workers, 0};
    ASSERT_TRUE(LibraryThreadsInstance()->StartThreads(options));
  }

};

TEST_F(ScriptsPageTest, TheCallStackListHasOneRowPerFrame) {
  CMainTab1& page = Page();
  page.ShowStackFrames({Frame(kOperationSummation, 1, 3), Frame(kOperationDivide, 5, 10), Frame(kOperationRadical, 0, 4),
                        Frame(kOperationLogarifm, 2, 8), Frame(kOperationMultinomial, 3, 6)});
  EXPECT_EQ(Rows(page.StackList()),
            (std::vector<QStringList>{
                {QStringLiteral("0"), QStringLiteral("Addition"), QStringLiteral("33%"), QStringLiteral("1")},
                {QStringLiteral("1"), QStringLiteral("Division"), QStringLiteral("50%"), QStringLiteral("5")},
                {QStringLiteral("2"), QStringLiteral("Root"), QStringLiteral("0%"), QStringLiteral("0")},
                {QStringLiteral("3"), QStringLiteral("Logarithm"), QStringLiteral("25%"), QStringLiteral("2")},
                {QStringLiteral("4"), QString(), QStringLiteral("50%"), QStringLiteral("3")},
            }));
  // Five frames to two: exactly two rows. A frame without a total (a kernel's calculation, whose
  // steps are not counted) names its operation all the same, at work for the seconds it has
  // worked since it began, however late the list first sees it, with the steps it told.
  using Clock = std::chrono::steady_clock;
  // A clock moved by hand makes the seconds exact. The page gets functions that read these
  // variables by reference, so each change below counts at the next ShowStackFrames.
  Clock::time_point now{};
  bool paused = false;
  Clock::duration pausedTime{};
  page.SetClock([&now] { return now; });
  page.SetPauseSource([&paused] { return paused; }, [&pausedTime](Clock::time_point) { return pausedTime; });
  // A start holds the moment and the paused time gathered by then. The seconds shown are the time
  // since that moment less the pause gathered since: (now - at) - (pausedTime - pausedBefore).
  auto startedAt = [](Clock::time_point at, Clock::duration pausedBefore = {}) { return FrameStart{at, pausedBefore}; };
  StackFrame power = Frame(kOperationExponent, 9, 0);
  power.start = startedAt(now);
  now += std::chrono::milliseconds(5500);
  page.ShowStackFrames({Frame(kOperationSummation, 2, 3), power});
  EXPECT_EQ(Rows(page.StackList()),
            (std::vector<QStringList>{
                {QStringLiteral("0"), QStringLiteral("Addition"), QStringLiteral("66%"), QStringLiteral("2")},
                {QStringLiteral("1"), QStringLiteral("Power"), QStringLiteral("working, 5 s"), QStringLiteral("9")},
            }));
  // 5.5 s and 7 s make 12.5 s, shown as 12 because the fraction is dropped. The frame keeps its
  // start, so the count goes on.
  now += std::chrono::milliseconds(7000);
  page.ShowStackFrames({Frame(kOperationSummation, 2, 3), power});
  EXPECT_EQ(Row(page.StackList(), 1),
            (QStringList{QStringLiteral("1"), QStringLiteral("Power"), QStringLiteral("working, 12 s"),
                         QStringLiteral("9")}));
  // While the run is paused the list says so and the seconds stand still; they go on when it does.
  paused = true;
  for (int look = 0; look < 3; ++look) {
    // Clock and paused time grow by the same 20 s, so their difference stays at 12.5 s through all
    // three looks.
    now += std::chrono::seconds(20);
    pausedTime += std::chrono::seconds(20);
    page.ShowStackFrames({Frame(kOperationSummation, 2, 3), power});
    EXPECT_EQ(page.StackList().topLevelItem(1)->text(2), QStringLiteral("paused, 12 s")) << look;
  }
  paused = false;
  now += std::chrono::seconds(3);
  page.ShowStackFrames({Frame(kOperationSummation, 2, 3), power});
  EXPECT_EQ(page.StackList().topLevelItem(1)->text(2), QStringLiteral("working, 15 s"));
  // Two to five: rows 2, 3 and 4 are added, each with its operation and its own seconds: one
  // that began after the pause has none of it.
  StackFrame logarithm = Frame(kOperationLogarifm, 0, 0);
  // Begun 2 s ago with 60 s of pause already on record, so 2 - (60 - 60) = 2. Without the second
  // argument the old pause would be taken off this frame too.
  logarithm.start = startedAt(now - std::chrono::seconds(2), pausedTime);
  StackFrame inner = Frame(kOperationExponent, 0, -1);
  inner.start = startedAt(now);
  page.ShowStackFrames({Frame(kOperationSummation, 2, 3), Frame(kOperationDivide, 6, 10), logarithm,
                        Frame(kOperationExponent, 1, 2), inner});
  ASSERT_EQ(page.StackList().topLevelItemCount(), 5);
  // With no total and no steps told the last column is blank; a frame with a total shows 0 there,
  // as the root did above.
  EXPECT_EQ(Row(page.StackList(), 2),
            (QStringList{QStringLiteral("2"), QStringLiteral("Logarithm"), QStringLiteral("working, 2 s"), QString()}));
  EXPECT_EQ(Row(page.StackList(), 3),
            (QStringList{QStringLiteral("3"), QStringLiteral("Power"), QStringLiteral("50%"), QStringLiteral("1")}));
  EXPECT_EQ(Row(page.StackList(), 4),
            (QStringList{QStringLiteral("4"), QStringLiteral("Power"), QStringLiteral("working, 0 s"), QString()}));
  page.ShowStackFrames({});
  EXPECT_EQ(page.StackList().topLevelItemCount(), 0);
}

TEST_F(ScriptsPageTest, TheRefreshRunsOnlyDuringARunWhileAStackViewIsShown) {
  CMainTab1& page = Page();
  page.ShowView(kStackView);
  EXPECT_FALSE(page.RefreshTimerActive()) << "no run yet";
  page.OnRunStarted();
  EXPECT_TRUE(page.RefreshTimerActive());
  page.ShowView(kStackView);
  page.ShowView(kThreadsView);
  EXPECT_TRUE(page.RefreshTimerActive());
  for (int view : {kReportView, kVariablesView}) {
    page.ShowView(view);
    EXPECT_FALSE(page.RefreshTimerActive()) << view;
  }
  // Back to a refreshed view first: otherwise the timer would already be off and the check after
  // OnRunFinished would prove nothing.
  page.ShowView(kThreadsView);
  page.OnRunFinished();
  EXPECT_FALSE(page.RefreshTimerActive());
  EXPECT_FALSE(page.RunActive());
}

TEST_F(ScriptsPageTest, ARunStartsTheRefreshAndItsEndStopsIt) {
  CMainTab1& page = Page();
  page.ShowView(kThreadsView);
  ASSERT_TRUE(app_.scriptThread.Start(u"i = 0;\r\nwhile (1) {\r\n  i = i + 1;\r\n}\r\n", {}));
  // No events are processed between Start and this check, so the page must know of the run by the
  // time Start returns.
  EXPECT_TRUE(page.RunActive());
  EXPECT_TRUE(page.RefreshTimerActive());
  QTest::qWait(50);
  app_.scriptThread.StopAndWait();
  EXPECT_FALSE(page.RunActive());
  EXPECT_FALSE(page.RefreshTimerActive());
}

TEST_F(ScriptsPageTest, TheCallStackShowsTheChosenThreadsFramesWithoutEverWaiting) {
  CMainTab1& page = Page();
  // The main window's own thread has slot 0: its frames stand in for a calculation's.
  for (int32_t op : {kOperationDivide, kOperationSummation, kOperationMultiplication}) {
    // Push without a thread id works on the calling thread. Frame indexes begin at 0, so the
    // newest is depth - 1; with progress set to the depth and a total of 4, the frames read 25%,
    // 50% and 75%.
    Store().Push(op);
    Store().SetFrameTotal(Store().GetDepth() - 1, 4);
    Store().SetFrameProgress(Store().GetDepth() - 1, Store().GetDepth());
  }
  page.ThreadSelector().setCurrentIndex(page.ThreadSelector().findData(kSlotUiThread));
  page.ShowView(kStackView);
  page.OnRunStarted();

  // While another thread holds the general lock the refresh takes nothing and waits for nothing.
  test::Signal held;
  // Two signals fix the order: held is raised once the lock is taken, so the refresh cannot come
  // too early, and release keeps it taken until the checks are done.
  test::Signal release;
  std::thread holder([&] {
    const ScopedLock lock(GeneralLock(), kLockMutex);
    held.Raise();
    release.WaitFor();
  });
  EXPECT_TRUE(held.WaitFor());
  const auto start = std::chrono::steady_clock::now();
  page.RefreshNow();
  // Waiting for the lock would last until the holder gives up waiting, several times this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, orbenta::test::Patience(2s));
  // Three frames are in the store, so an empty list shows that the refresh gave up instead of
  // reading without the lock.
  EXPECT_EQ(page.StackList().topLevelItemCount(), 0);
  release.Raise();
  holder.join();

  page.RefreshNow();
  EXPECT_EQ(Rows(page.StackList()),
            (std::vector<QStringList>{
                {QStringLiteral("0"), QStringLiteral("Division"), QStringLiteral("25%"), QStringLiteral("1")},
                {QStringLiteral("1"), QStringLiteral("Addition"), QStringLiteral("50%"), QStringLiteral("2")},
                {QStringLiteral("2"), QStringLiteral("Multiplication"), QStringLiteral("75%"), QStringLiteral("3")},
            }));
  // A slot without a thread has no frames.
  page.ThreadSelector().setCurrentIndex(page.ThreadSelector().findData(kSlotPlotting));
  page.RefreshNow();
  EXPECT_EQ(page.StackList().topLevelItemCount(), 0);
  page.OnRunFinished();
  while (Store().GetDepth() > 0) Store().Pop();
}

TEST_F(ScriptsPageTest, TheThreadsViewShowsWhatTheWorkersAreDoing) {
  CMainTab1& page = Page();
  EXPECT_EQ(page.ThreadsList().topLevelItemCount(), 4) << "no workers yet";
  EXPECT_EQ(page.ThreadSelector().currentData().toInt(), kSlotScriptThread);
  StartWorkers(2);
  page.ShowView(kThreadsView);
  page.OnRunStarted();
  EXPECT_EQ(Rows(page.ThreadsList()),
            (std::vector<QStringList>{
                {QStringLiteral("Main window"), QStringLiteral("0"), QString()},
                {QStringLiteral("Stack monitor"), QStringLiteral("1"), QString()},
                {QStringLiteral("Plotting thread"), QStringLiteral("2"), QString()},
                {QStringLiteral("Script thread"), QStringLiteral("3"), QString()},
                {QStringLiteral("Worker 0"), QStringLiteral("4"), QString()},
                {QStringLiteral("Worker 1"), QStringLiteral("5"), QString()},
            }));
  ASSERT_EQ(page.ThreadSelector().count(), 6);
  EXPECT_EQ(page.ThreadSelector().itemText(5), QStringLiteral("Worker 1"));
  EXPECT_EQ(page.ThreadSelector().itemData(5).toInt(), 5);

  // Worker 1 runs a root; the main window's own frames are not followed here.
  const uint32_t worker1 = ThreadInSlot(5);
  ASSERT_NE(worker1, 0u);
  ASSERT_EQ(Store().Push(kOperationRadical, worker1), 5);
  // This frame belongs to the main thread in slot 0. Row 0 must stay blank after the refresh
  // although that thread's stack is not empty.
  Store().Push(kOperationDivide);
  page.RefreshNow();
  EXPECT_EQ(Row(page.ThreadsList(), 5).at(kThreadOperationColumn), QStringLiteral("Root"));
  EXPECT_EQ(Row(page.ThreadsList(), 4).at(kThreadOperationColumn), QString());
  EXPECT_EQ(Row(page.ThreadsList(), 0).at(kThreadOperationColumn), QString());
  // A worker that has finished keeps the name of what it did last.
  Store().Pop(worker1);
  // The worker's stack is now empty, so the name must come from what was remembered, not from a
  // frame.
  page.RefreshNow();
  EXPECT_EQ(Row(page.ThreadsList(), 5).at(kThreadOperationColumn), QStringLiteral("Root"));
  Store().Pop();
  page.OnRunFinished();
}

TEST_F(ScriptsPageTest, VariableRowsFromTheScriptThreadArriveWithoutBlockingIt) {
  CMainTab1& page = Page();
  // Three calls for two names: x and X differ by case alone and must stay apart, while the second
  // x replaces the value of the first.
  std::thread script([] {
    ShowVariableRow("x", "1");
    ShowVariableRow("X", "big");
    ShowVariableRow("x", "2");
  });
  // The rows wait for the GUI; the thread does not wait for them.
  script.join();
  // No events were processed during the join. Had a call waited for the GUI thread, the join would
  // never have returned; the rows are only queued, so the list is still empty.
  EXPECT_EQ(page.VariablesList().topLevelItemCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows(page.VariablesList()), (std::vector<QStringList>{{QStringLiteral("x"), QStringLiteral("2")},
                                                                  {QStringLiteral("X"), QStringLiteral("big")}}));
  EXPECT_EQ(page.FindVariableRow(QStringLiteral("X")), 1);
  EXPECT_EQ(page.FindVariableRow(QStringLiteral("y")), -1);
}

TEST_F(ScriptsPageTest, TheVariablesMenuAsksTheMainWindowForItsCommands) {
  CMainTab1& page = Page();
  const QList<QAction*> items = page.VariablesMenu().actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Copy name"));
  EXPECT_EQ(items[2]->text(), QStringLiteral("Copy name=value"));
  std::vector<int> run;
  for (int command : {kCmdCopyVariableName, kCmdCopyVariableValue, kCmdCopyVariableBlock}) {
    // Each handler keeps its own copy of command, as the loop variable is gone when the items are
    // triggered, and shares run by reference.
    window_->Actions().SetHandler(command, [&run, command] { run.push_back(command); });
  }
  for (QAction* item : items) item->trigger();
  EXPECT_EQ(run, (std::vector<int>{kCmdCopyVariableName, kCmdCopyVariableValue, kCmdCopyVariableBlock}));
}

}  // namespace
}  // namespace orbenta::app
