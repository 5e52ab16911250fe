/*
 * Checks the scripts page and the graph page through their real widgets: the output views with
 * their buttons, the graph tools, the coordinate strip and the first drawing. Page tests build one
 * page on the stack without a main window, while the small-window test needs the whole program
 * because its sizes come out of the nested layouts. Buttons are pressed with click(), which runs
 * the connected slots before it returns, so state is read straight after it. Sizes, visibility and
 * readiness to draw depend on show and layout events, so processEvents() has to run before they
 * are read.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTreeWidget>

#include <chrono>

#include "app/command_ids.h"
#include "app/graph_page.h"
#include "app/open_files.h"
#include "app/output_pane.h"
#include "app/scripts_page.h"
#include "app_test_support.h"
#include "graph/coord_info.h"
#include "graph/graph_window.h"

namespace orbenta::app {
namespace {

QStringList Headers(const QTreeWidget& list) {
  QStringList headers;
  for (int column = 0; column < list.columnCount(); ++column) headers.append(list.headerItem()->text(column));
  return headers;
}

TEST(ScriptsPage, TheViewButtonsShowOneViewAtATimeWithTheLanguagesTexts) {
  // The language is in force before LoadLanguage() runs and stays so for the whole test; the texts
  // compared below come from it.
  const test::ScopedLanguages languages(test::ShippedLanguage("english.xml"));
  CMainTab1 page;
  page.LoadLanguage();
  const QString toggles[] = {QStringLiteral("Report"), QStringLiteral("Variables"), QStringLiteral("Call stack"),
                             QStringLiteral("Threads")};
  // The array is indexed by view number, so its order is the order of the views and a further view
  // needs its text added above.
  for (int view = 0; view < CMainTab1::kViewCount; ++view) EXPECT_EQ(page.ViewToggle(view).text(), toggles[view]);
  EXPECT_EQ(Headers(page.VariablesList()), (QStringList{QStringLiteral("Variable"), QStringLiteral("Value")}));
  EXPECT_EQ(page.StackList().columnCount(), 4);
  EXPECT_EQ(Headers(page.ThreadsList()),
            (QStringList{QStringLiteral("Thread"), QStringLiteral("Slot"), QStringLiteral("Operation")}));

  EXPECT_EQ(page.ViewIndex(), 0);
  // The page starts on view 0, so this order makes each click a real change and comes back to the
  // first view at the end.
  for (int view : {2, 1, 3, 0}) {
    page.ViewToggle(view).click();
    EXPECT_EQ(page.ViewIndex(), view);
    for (int other = 0; other < CMainTab1::kViewCount; ++other) {
      EXPECT_EQ(page.ViewToggle(other).isChecked(), other == view) << view << " " << other;
    }
  }
  // Another number shows no view and turns every button off.
  page.ShowView(7);
  for (int view = 0; view < CMainTab1::kViewCount; ++view) EXPECT_FALSE(page.ViewToggle(view).isChecked());
}

// Made as small as it goes, the window still gives the script editor and the output views room
// for several lines each; on the graph page the graph keeps its place too.
class SmallWindowTest : public test::ProgramTest {};

TEST_F(SmallWindowTest, AtItsSmallestEveryPaneKeepsRoomForSeveralLines) {
  // A new script gives the window an editor; without an open file there would be no current editor
  // to measure.
  window_->Action(kCmdNew)->trigger();
  window_->ShowScriptsPage();
  // Qt raises a requested size to the window's minimum, so asking for 1 by 1 yields the smallest
  // window the layouts allow.
  window_->resize(1, 1);
  QApplication::processEvents();
  // Room is counted in lines of the fixed-width system font, so the limits follow the machine's
  // fonts: at 15 pixels a line the editor needs 75 and the views 45.
  const int line = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont)).lineSpacing();
  ASSERT_NE(window_->OpenFiles().CurrentEditor(), nullptr);
  EXPECT_GE(window_->OpenFiles().CurrentEditor()->height(), 5 * line) << window_->size().height();
  CMainTab1& page = window_->ScriptsPage();
  for (int view = 0; view < CMainTab1::kViewCount; ++view) {
    page.ShowView(view);
    QApplication::processEvents();
    // The parent is measured because the report itself may be hidden while another view is shown.
    EXPECT_GE(page.Report().parentWidget()->height(), 3 * line) << view;
  }
  page.ShowView(kReportView);
  EXPECT_GE(page.Report().height(), 3 * line);
  window_->ShowGraphPage();
  QApplication::processEvents();
  EXPECT_GE(window_->GraphPage().GraphArea().height(), 100);
  EXPECT_GE(window_->GraphPage().GraphArea().width(), 100);
}

TEST(GraphPage, TheToolButtonsChooseOneToolAtATime) {
  CMainTab2 page;
  EXPECT_EQ(page.Tool(), kToolSelect);
  EXPECT_TRUE(page.ModeButton(kToolSelect).isChecked());
  // -1 is no tool, so a signal that was not sent cannot pass for one.
  int announced = -1;
  QObject::connect(&page, &CMainTab2::toolChanged, [&announced](int tool) { announced = tool; });
  page.ModeButton(kToolPan).click();
  EXPECT_EQ(page.Tool(), kToolPan);
  EXPECT_EQ(announced, kToolPan);
  for (int tool = 0; tool < kToolCount; ++tool) EXPECT_EQ(page.ModeButton(tool).isChecked(), tool == kToolPan);
  // Clicking the chosen tool again keeps it chosen.
  page.ModeButton(kToolPan).click();
  // A checkable button on its own would be switched off by a second click; here one tool has to
  // stay chosen.
  EXPECT_TRUE(page.ModeButton(kToolPan).isChecked());
}

TEST(GraphPage, TheToolButtonsSetTheGraphWindowsToolAndItsStripLiesBelowIt) {
  CMainTab2 page;
  page.resize(640, 480);
  EXPECT_EQ(page.Graph().Tool(), kToolSelect) << "the select tool from the start";
  // Select is the starting tool, so it comes last: that way its click has something to change.
  for (int tool : {kToolCentre, kToolZoomOut, kToolPan, kToolZoomIn, kToolSelect}) {
    page.ModeButton(tool).click();
    EXPECT_EQ(page.Graph().Tool(), tool);
  }
  EXPECT_EQ(page.ModeButton(kToolPan).objectName(), QStringLiteral("graphTool1081"));
  page.show();
  QApplication::processEvents();
  // The strip is the graph window's own, shown in the page below the graph.
  graph::CoordInfo& strip = page.CoordinateStrip();
  // Addresses are compared: the page must show the same object that the graph window updates, not
  // a second strip.
  EXPECT_EQ(&strip, &page.Graph().Coordinates());
  EXPECT_EQ(strip.parentWidget(), &page);
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.objectName(), QStringLiteral("coordInfo1084"));
  const QRect graphArea = page.GraphArea().geometry();
  // QRect::bottom() is the last row inside the rectangle: an area covering rows 0 to 399 has
  // bottom 399, and a strip right below it starts at 400.
  EXPECT_GE(strip.geometry().top(), graphArea.bottom());
  EXPECT_GE(strip.height(), 40);
}

TEST(GraphPage, ItsGraphDrawsOnlyOnceThePageHasBeenShown) {
  CMainTab2 page;
  page.resize(640, 480);
  graph::GraphWindow& graph = page.Graph();
  // Queued while the page is still hidden, the command has to wait in the plotter's pending codes
  // until there is something to draw on.
  graph.QueueGraphCommand(graph::kGraphDrawPlane);
  EXPECT_FALSE(graph.Plotter().Ready());
  EXPECT_EQ(graph.Plotter().PendingCodes().size(), 1u);

  page.show();
  QApplication::processEvents();
  EXPECT_TRUE(graph.Plotter().Ready());
  // The back buffer is read after the plotter has gone idle; the time limit turns a drawing that
  // hangs into a failed test.
  ASSERT_TRUE(graph.Plotter().WaitUntilIdle(std::chrono::seconds(10)));
  const QImage first = graph.Plotter().BackBuffer();
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), graph.size()) << "the graph window fills the frame of the page";

  // A second show keeps the back buffer.
  page.hide();
  page.show();
  QApplication::processEvents();
  EXPECT_FALSE(graph.Plotter().BackBuffer().isNull());
}

}  // namespace
}  // namespace orbenta::app
