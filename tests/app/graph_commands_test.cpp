// The main window's graph constructor and graph scale commands on the graph page's main graph
// window.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <memory>

#include "app/graph_page.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "graph/graph_window.h"
#include "graph/graphics_dialog.h"
#include "graph/graphics_scale_dialog.h"
#include "script/builtins/graph_list.h"
#include "support/patience.h"

namespace orbenta::app {
namespace {

// Triggers the main window's commands and answers the modal dialogs they open with lambdas queued
// beforehand. A lambda receives the dialog while the trigger runs, works its controls and returns
// its result, so by the time trigger() returns the dialog has been answered. The tests then read
// the outcome from the plotter behind Graph(): its list of graphs, its view, or the number of
// samples it has taken. A lambda has to be queued before the trigger that needs it, and drawing
// has to be waited for before sample counts are compared.
class GraphCommandsTest : public test::ProgramTest {
 protected:
  graph::GraphWindow& Graph() const { return window_->GraphPage().Graph(); }
};

TEST_F(GraphCommandsTest, TheConstructorsOkGivesTheMainGraphWindowItsGraphs) {
  ASSERT_TRUE(window_->Actions().HasHandler(kCmdGraphConstructor));
  dialogs_->QueueModal([](QDialog& dialog) {
    // A cast to a reference throws when the command opened some other dialog, so the controls
    // below are only touched on the right type.
    auto& constructor = dynamic_cast<graph::GraphicsDialog&>(dialog);
    EXPECT_EQ(constructor.GraphList().rowCount(), 0);
    // The list starts with no rows, so a graph is added first to give the formula typed next
    // something to belong to.
    constructor.OnAddGraph();
    constructor.FormulaEdit().setText(QStringLiteral("x^2"));
    constructor.OkButton().click();
    return dialog.result();
  });
  window_->Action(kCmdGraphConstructor)->trigger();
  ASSERT_EQ(dialogs_->ModalDialogs().size(), 1u);
  EXPECT_EQ(dialogs_->ModalDialogs()[0], QStringLiteral("orbenta::graph::GraphicsDialog"));
  const std::vector<std::shared_ptr<GraphRecord>> graphs = Graph().Plotter().Graphs().Snapshot();
  ASSERT_EQ(graphs.size(), 1u);
  EXPECT_EQ(graphs[0]->equation->text, "x^2");
  EXPECT_FALSE(Graph().RedrawRequested());

  // Cancel: the window keeps what it has.
  dialogs_->QueueModal([](QDialog& dialog) {
    auto& constructor = dynamic_cast<graph::GraphicsDialog&>(dialog);
    // Row 0 is the x^2 graph accepted above. It is deleted inside the dialog, and Cancel has to
    // keep that deletion from reaching the window.
    constructor.ClickGraph(0);
    constructor.OnDeleteGraph();
    constructor.CancelButton().click();
    return dialog.result();
  });
  window_->Action(kCmdGraphConstructor)->trigger();
  // The vectors hold shared pointers, so equality means the very same records in the same order,
  // not merely records with equal formulas.
  EXPECT_EQ(Graph().Plotter().Graphs().Snapshot(), graphs);
}

TEST_F(GraphCommandsTest, TheScaleDialogShowsTheWindowsPlaneAndOkSetsIt) {
  ASSERT_TRUE(window_->Actions().HasHandler(kCmdGraphScale));
  Graph().Plotter().ChangeView([](graph::GraphView& view) {
    view.centreX = 1;
    view.centreY = 2;
    view.cells = 4;
    view.xMin = -10;
    view.xMax = 12;
  });
  dialogs_->QueueModal([](QDialog& dialog) {
    auto& scale = dynamic_cast<graph::CGraphicsScaleDlg&>(dialog);
    EXPECT_EQ(scale.Edit(graph::kScaleCentreXEdit).text(), QStringLiteral("1"));
    EXPECT_EQ(scale.Edit(graph::kScaleCentreYEdit).text(), QStringLiteral("2"));
    EXPECT_EQ(scale.Edit(graph::kScaleCellsEdit).text(), QStringLiteral("4"));
    EXPECT_EQ(scale.Edit(graph::kScaleXMinEdit).text(), QStringLiteral("-10"));
    EXPECT_EQ(scale.Edit(graph::kScaleXMaxEdit).text(), QStringLiteral("12"));
    // 0.625 is 5/8, which a double holds exactly, so the limits can be compared with EXPECT_EQ
    // after their trip through text.
    scale.Edit(graph::kScaleXMinEdit).setText(QStringLiteral("-0.625"));
    scale.Edit(graph::kScaleXMaxEdit).setText(QStringLiteral("0.625"));
    scale.Edit(graph::kScaleCellsEdit).setText(QStringLiteral("7"));
    scale.OkButton().click();
    return dialog.result();
  });
  window_->Action(kCmdGraphScale)->trigger();
  ASSERT_EQ(dialogs_->ModalDialogs().size(), 1u);
  const graph::GraphView view = Graph().Plotter().View();
  EXPECT_EQ(view.xMin, -0.625);
  EXPECT_EQ(view.xMax, 0.625);
  EXPECT_EQ(view.cells, 7.0);

  // Cancel, and a refused OK, change nothing in the window.
  dialogs_->QueueModal([](QDialog& dialog) {
    auto& scale = dynamic_cast<graph::CGraphicsScaleDlg&>(dialog);
    // Equal limits span nothing (5 - 5 = 0), so OK is refused and the dialog stays open; Cancel is
    // then needed to close it.
    scale.Edit(graph::kScaleXMinEdit).setText(QStringLiteral("5"));
    scale.Edit(graph::kScaleXMaxEdit).setText(QStringLiteral("5"));
    scale.OkButton().click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    scale.CancelButton().click();
    return dialog.result();
  });
  window_->Action(kCmdGraphScale)->trigger();
  const graph::GraphView after = Graph().Plotter().View();
  EXPECT_EQ(after.xMin, -0.625);
  EXPECT_EQ(after.xMax, 0.625);
  EXPECT_EQ(after.cells, 7.0);
  EXPECT_EQ(after.centreY, view.centreY);
}

TEST_F(GraphCommandsTest, ShowingTheGraphPageAgainOrADialogOverItComputesNothing) {
  // Points a pixel apart: a few thousand samples, which a sanitized build on a busy machine also
  // computes in seconds.
  Graph().Plotter().SetSpacing(1.0);
  dialogs_->QueueModal([](QDialog& dialog) {
    auto& constructor = dynamic_cast<graph::GraphicsDialog&>(dialog);
    constructor.OnAddGraph();
    constructor.FormulaEdit().setText(QStringLiteral("sin(x)*3"));
    constructor.OkButton().click();
    return dialog.result();
  });
  window_->Action(kCmdGraphConstructor)->trigger();
  graph::GraphPlotter& plotter = Graph().Plotter();
  window_->ShowGraphPage();
  // Pending show and paint events are handled before the wait, which could otherwise find the
  // plotter idle with its drawing not yet asked for.
  QCoreApplication::processEvents();
  ASSERT_TRUE(plotter.WaitUntilIdle(test::Patience(std::chrono::milliseconds(std::chrono::seconds(60)))));
  const int64_t samples = plotter.SamplesTaken();
  // A count above zero keeps the later equality checks from passing as 0 == 0.
  ASSERT_GT(samples, 0);
  const QImage picture = plotter.BackBuffer();

  for (int again = 0; again < 3; ++again) {
    window_->ShowScriptsPage();
    QCoreApplication::processEvents();
    window_->ShowGraphPage();
    QCoreApplication::processEvents();
    ASSERT_TRUE(plotter.WaitUntilIdle(test::Patience(std::chrono::milliseconds(std::chrono::seconds(60)))));
  }
  EXPECT_EQ(plotter.SamplesTaken(), samples) << "the page shown again";

  // A dialog over the page, shown and closed with Cancel, and a menu opened and closed.
  dialogs_->QueueModal([](QDialog& dialog) {
    // The dialog is really shown and its events handled, so that it covers the page for a moment
    // before reject() closes it as Cancel would.
    dialog.show();
    QCoreApplication::processEvents();
    dialog.reject();
    return dialog.result();
  });
  window_->Action(kCmdGraphScale)->trigger();
  const QList<QMenu*> menus = window_->menuBar()->findChildren<QMenu*>();
  ASSERT_FALSE(menus.isEmpty());
  // The point is mapped from the graph window to the screen so that the menu opens over the graph.
  // popup() returns at once, which lets the test close the menu itself.
  menus.front()->popup(Graph().mapToGlobal(QPoint(10, 10)));
  QCoreApplication::processEvents();
  menus.front()->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(plotter.WaitUntilIdle(test::Patience(std::chrono::milliseconds(std::chrono::seconds(60)))));
  EXPECT_EQ(plotter.SamplesTaken(), samples) << "a dialog and a menu over the page";
  EXPECT_EQ(plotter.BackBuffer(), picture);

  // A change of the view draws again.
  Graph().SetTool(graph::kToolZoomIn);
  // The click zooms because the tool was set first. The higher count also shows that the counter
  // still moves, so the equal counts above mean that nothing was computed.
  Graph().OnLButtonDown(QPoint(5, 5));
  ASSERT_TRUE(plotter.WaitUntilIdle(test::Patience(std::chrono::milliseconds(std::chrono::seconds(60)))));
  EXPECT_GT(plotter.SamplesTaken(), samples);
}

}  // namespace
}  // namespace orbenta::app
