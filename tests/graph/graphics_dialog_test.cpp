// The graph constructor: its working copies of the window's graphs, the editing controls and their
// enabled state, deletion, colour, Cancel and OK with its parse of every formula.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "funclib/xfunclib.h"
#include "graph/graph_test_support.h"
#include "graph/graphics_dialog.h"
#include "graph/plane_painter.h"
#include "qt_support/fake_dialog_service.h"
#include "script/builtins/graph_list.h"
#include "script/expr/syntax/equation_item.h"
#include "support/scoped_languages.h"

namespace orbenta::graph {
namespace {

constexpr uint32_t kFirstGraphColour = 0x0000FF;  // colour words are 0x00BBGGRR
constexpr uint32_t kSecondGraphColour = 0x008000;

// A record of a graph with a parsed formula.
std::unique_ptr<GraphRecord> FormulaGraph(const std::string& formula, uint32_t colour, bool scriptCreated,
                                          bool active = true) {
  std::unique_ptr<GraphRecord> record = test::Graph(colour, scriptCreated);
  record->equation->SetEquation(formula);
  record->active = active ? 1 : 0;
  return record;
}

std::vector<std::string> Formulas(const LockedGraphList& list) {
  std::vector<std::string> formulas;
  list.VisitGraphs([&](const GraphRecord& record) { formulas.push_back(record.equation->text); });
  return formulas;
}

std::vector<QString> ListTexts(const GraphicsDialog& dialog) {
  std::vector<QString> texts;
  for (int row = 0; row < dialog.GraphList().rowCount(); ++row) texts.push_back(dialog.GraphList().item(row, 0)->text());
  return texts;
}

// The library's built-in names, which a formula's calls must name.
class WithFunctionNames {
 public:
  WithFunctionNames() : previous_(FuncLibInstance()) {
    library_.tables.RegisterFunctionNames();
    SetFuncLibInstance(&library_);
  }
  ~WithFunctionNames() { SetFuncLibInstance(previous_); }
  WithFunctionNames(const WithFunctionNames&) = delete;
  WithFunctionNames& operator=(const WithFunctionNames&) = delete;

 private:
  XFuncLib* previous_;
  XFuncLib library_;
};

class GraphConstructor : public ::testing::Test {
 protected:
  // The window's list with a script's sine (red), a parabola the user made (green, not drawn).
  void AddWindowGraphs() {
    windowGraphs_.AppendGraph(FormulaGraph("sin(x)*3", kFirstGraphColour, true));
    windowGraphs_.AppendGraph(FormulaGraph("x^2/4-5", kSecondGraphColour, false, false));
  }

  // A dialog opened over the window's list as the main window opens it.
  std::unique_ptr<GraphicsDialog> Open() {
    auto dialog = std::make_unique<GraphicsDialog>(windowGraphs_);
    dialog->OnInitDialog();
    return dialog;
  }

  // Whether the two buttons and the five editing controls are enabled, each.
  static std::vector<bool> EditingEnabled(const GraphicsDialog& dialog) {
    return {dialog.ToolbarButton(kDeleteGraphCommand)->isEnabled(),
            dialog.ToolbarButton(kCheckFormulaCommand)->isEnabled(),
            dialog.FormulaEdit().isEnabled(),
            dialog.FormulaLabel().isEnabled(),
            dialog.FormulaPrefix().isEnabled(),
            dialog.ActiveBox().isEnabled(),
            dialog.Swatch().isEnabled()};
  }

  orbenta::test::ScopedLanguages languages_{orbenta::test::ShippedLanguage("english.xml")};
  orbenta::test::ScopedFakeDialogs dialogs_;
  WithFunctionNames names_;
  LockedGraphList windowGraphs_;
};

TEST_F(GraphConstructor, OpensWithTheWindowsGraphsAndTheLanguageTexts) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Graph constructor"));
  EXPECT_EQ(ListTexts(*dialog), (std::vector<QString>{QStringLiteral("sin(x)*3"), QStringLiteral("x^2/4-5")}));
  EXPECT_EQ(dialog->GraphList().horizontalHeaderItem(0)->text(), QStringLiteral("Formula"));
  EXPECT_EQ(dialog->GraphList().columnWidth(0), kGraphListColumnWidth);
  EXPECT_EQ(dialog->FormulaLabel().text(), QStringLiteral("Enter the formula:"));
  EXPECT_EQ(dialog->FormulaPrefix().text(), QStringLiteral("y="));
  EXPECT_EQ(dialog->ActiveBox().text(), QStringLiteral("This graph is drawn"));
  EXPECT_EQ(dialog->OkButton().text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog->CancelButton().text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog->Swatch().toolTip(), QStringLiteral("Colour of the graph: click to choose another"));
  EXPECT_EQ(dialog->ToolbarButton(kAddGraphCommand)->toolTip(), QStringLiteral("Add a graph"));
  EXPECT_EQ(dialog->ToolbarButton(kDeleteGraphCommand)->toolTip(), QStringLiteral("Delete the selected graph"));
  EXPECT_EQ(dialog->ToolbarButton(kCheckFormulaCommand)->toolTip(),
            QStringLiteral("Check the formula of the selected graph"));
  EXPECT_EQ(EditingEnabled(*dialog), std::vector<bool>(7, true));
  // The first graph is shown from the start, marked in the list.
  EXPECT_EQ(dialog->Selected(), 0);
  EXPECT_EQ(dialog->SelectionMark(), 0);
  EXPECT_EQ(dialog->GraphList().currentRow(), 0);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("sin(x)*3"));
  EXPECT_EQ(dialog->Swatch().colour, kFirstGraphColour);
  // Copies: the window's records are not the dialog's.
  ASSERT_EQ(dialog->Graphs().size(), 2u);
  EXPECT_NE(dialog->Graphs()[0].get(), windowGraphs_.Snapshot()[0].get());
  EXPECT_EQ(dialog->Graphs()[0]->scriptCreated, 1);
  EXPECT_EQ(dialog->Graphs()[1]->active, 0);

  // A click shows a graph: its formula, its flag and its colour.
  dialog->ClickGraph(1);
  EXPECT_EQ(dialog->Selected(), 1);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x^2/4-5"));
  EXPECT_FALSE(dialog->ActiveBox().isChecked());
  EXPECT_EQ(dialog->Swatch().colour, kSecondGraphColour);
  dialog->ClickGraph(0);
  EXPECT_TRUE(dialog->ActiveBox().isChecked());
  EXPECT_EQ(dialog->Swatch().colour, kFirstGraphColour);
}

TEST_F(GraphConstructor, AScriptsFormulaIsShownAsItWouldBeTypedAndOkKeepsThatText) {
  // drawgraph's records keep their formula's text as setformula wrote it from the parse.
  windowGraphs_.AppendGraph(FormulaGraph("sin((x))*3+log((x), (2))", kFirstGraphColour, true));
  std::unique_ptr<GraphicsDialog> dialog = Open();
  EXPECT_EQ(ListTexts(*dialog), std::vector<QString>{QStringLiteral("sin(x)*3+log(x, 2)")});
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("sin(x)*3+log(x, 2)"));
  dialog->OkButton().click();
  EXPECT_EQ(Formulas(windowGraphs_), std::vector<std::string>{"sin(x)*3+log(x, 2)"});
}

TEST_F(GraphConstructor, OpeningWithoutGraphsDisablesTheButtonsAndTheEditingControlsUntilAGraphIsAdded) {
  std::unique_ptr<GraphicsDialog> dialog = Open();
  EXPECT_EQ(dialog->GraphList().rowCount(), 0);
  EXPECT_EQ(EditingEnabled(*dialog), std::vector<bool>(7, false));
  EXPECT_TRUE(dialog->ToolbarButton(kAddGraphCommand)->isEnabled());

  // The first Add: one "x", marked and shown, drawn in blue.
  dialog->ToolbarButton(kAddGraphCommand)->trigger();
  EXPECT_EQ(EditingEnabled(*dialog), std::vector<bool>(7, true));
  EXPECT_EQ(ListTexts(*dialog), std::vector<QString>{QStringLiteral("x")});
  EXPECT_EQ(dialog->SelectionMark(), 0);
  EXPECT_EQ(dialog->Selected(), 0);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x"));
  EXPECT_TRUE(dialog->ActiveBox().isChecked());
  EXPECT_EQ(dialog->Swatch().colour, kNewGraphColour);
  const GraphRecord& added = *dialog->Graphs()[0];
  EXPECT_EQ(added.equation->text, "x");
  EXPECT_EQ(added.equation->parsed, 1);
  EXPECT_EQ(added.active, 1);
  EXPECT_EQ(added.colour, 0xFF0000u);
  EXPECT_EQ(added.variable, "x");
  EXPECT_EQ(added.scriptCreated, 0);

  // The second Add appends another "x" in a colour of its own, marks it in the list and shows it:
  // what is typed next is its formula.
  dialog->FormulaEdit().setText(QStringLiteral("x+1"));
  dialog->OnAddGraph();
  EXPECT_EQ(ListTexts(*dialog), (std::vector<QString>{QStringLiteral("x+1"), QStringLiteral("x")}));
  EXPECT_EQ(dialog->Selected(), 1);
  EXPECT_EQ(dialog->SelectionMark(), 1);
  EXPECT_EQ(dialog->GraphList().currentRow(), 1);
  EXPECT_TRUE(dialog->GraphList().item(1, 0)->isSelected());
  EXPECT_FALSE(dialog->GraphList().item(0, 0)->isSelected());
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x"));
  EXPECT_EQ(dialog->Swatch().colour, dialog->Graphs()[1]->colour);
  EXPECT_EQ(dialog->Graphs()[1]->equation->text, "x");
  EXPECT_NE(dialog->Graphs()[1]->colour, dialog->Graphs()[0]->colour);
  dialog->FormulaEdit().setText(QStringLiteral("x*2"));
  EXPECT_EQ(ListTexts(*dialog), (std::vector<QString>{QStringLiteral("x+1"), QStringLiteral("x*2")}));
  EXPECT_EQ(dialog->Graphs()[0]->equation->text, "x+1");
  EXPECT_EQ(dialog->Graphs()[1]->equation->text, "x*2");

  // Deleting the first shows the one that took its place; deleting both disables everything again.
  dialog->ClickGraph(0);
  dialog->OnDeleteGraph();
  EXPECT_EQ(dialog->Selected(), 0);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x*2"));
  EXPECT_EQ(EditingEnabled(*dialog), std::vector<bool>(7, true));
  dialog->OnDeleteGraph();
  EXPECT_EQ(dialog->Selected(), -1);
  EXPECT_EQ(dialog->GraphList().rowCount(), 0);
  EXPECT_EQ(EditingEnabled(*dialog), std::vector<bool>(7, false));
  EXPECT_TRUE(dialogs_->Boxes().empty()) << "graphs the user made go without a question";
}

TEST_F(GraphConstructor, OkWithoutGraphsLeavesTheWindowEmpty) {
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->OkButton().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(windowGraphs_.Count(), 0u);
}

TEST_F(GraphConstructor, DeletingAGraphAScriptDrewAsksFirstAndNoKeepsIt) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->ClickGraph(0);
  dialogs_->QueueAnswer(platform::MessageAnswer::No);
  dialog->ToolbarButton(kDeleteGraphCommand)->trigger();
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(dialogs_->Boxes()[0].request.text, "A script drew this graph. Delete it anyway?");
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "Delete the graph");
  EXPECT_EQ(dialogs_->Boxes()[0].request.buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(dialogs_->Boxes()[0].request.icon, platform::MessageIcon::Question);
  EXPECT_EQ(dialog->Graphs().size(), 2u);
  EXPECT_EQ(dialog->Selected(), 0);

  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialog->OnDeleteGraph();
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  EXPECT_EQ(ListTexts(*dialog), std::vector<QString>{QStringLiteral("x^2/4-5")});
  // The graph that took its place is shown, never the deleted one's formula.
  EXPECT_EQ(dialog->Selected(), 0);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x^2/4-5"));
  EXPECT_EQ(dialog->Swatch().colour, kSecondGraphColour);
  // The window is untouched until OK.
  EXPECT_EQ(windowGraphs_.Count(), 2u);
}

TEST_F(GraphConstructor, TheFormulaFieldEditsTheShownGraphAndClearingItKeepsTheFormula) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  // Right after opening the first graph is shown, and typing edits it.
  QTest::keyClicks(&dialog->FormulaEdit(), QStringLiteral("+x"));
  EXPECT_EQ(dialog->Graphs()[0]->equation->text, "sin(x)*3+x");
  EXPECT_EQ(dialog->Graphs()[1]->equation->text, "x^2/4-5");
  EXPECT_EQ(ListTexts(*dialog), (std::vector<QString>{QStringLiteral("sin(x)*3+x"), QStringLiteral("x^2/4-5")}));

  dialog->ClickGraph(1);
  dialog->FormulaEdit().selectAll();
  QTest::keyClicks(&dialog->FormulaEdit(), QStringLiteral("cos(x)"));
  EXPECT_EQ(dialog->Graphs()[1]->equation->text, "cos(x)");
  EXPECT_EQ(dialog->GraphList().item(1, 0)->text(), QStringLiteral("cos(x)"));

  // An empty field empties the list's text, the graph keeps its last formula.
  dialog->FormulaEdit().clear();
  EXPECT_EQ(dialog->GraphList().item(1, 0)->text(), QString());
  EXPECT_EQ(dialog->Graphs()[1]->equation->text, "cos(x)");
  dialog->OkButton().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Formulas(windowGraphs_), (std::vector<std::string>{"sin(x)*3+x", "cos(x)"}));
}

TEST_F(GraphConstructor, TheActiveBoxAndTheColourChangeTheShownGraph) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  // The first graph is shown from the start: the box and the colour change it.
  dialog->ActiveBox().click();
  EXPECT_EQ(dialog->Graphs()[0]->active, 0);
  dialogs_->QueueColour(QColor(0, 200, 100));
  dialog->OnColorClick();
  EXPECT_EQ(dialog->Swatch().colour, 0x64C800u);
  EXPECT_EQ(dialog->Graphs()[0]->colour, 0x64C800u);
  EXPECT_EQ(dialog->Graphs()[1]->colour, kSecondGraphColour);

  dialog->ClickGraph(1);
  dialog->ActiveBox().click();
  EXPECT_EQ(dialog->Graphs()[1]->active, 1);
  // The colour chosen in the injected dialog goes to the swatch and the graph.
  dialogs_->QueueColour(QColor(10, 20, 30));
  QTest::mouseClick(&dialog->Swatch(), Qt::LeftButton);
  EXPECT_EQ(dialog->Swatch().colour, 0x1E140Au);
  EXPECT_EQ(dialog->Graphs()[1]->colour, 0x1E140Au);
  const QImage swatch = dialog->Swatch().grab().toImage();
  EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(10, 20, 30));
  // A cancelled chooser changes nothing.
  dialog->OnColorClick();
  EXPECT_EQ(dialog->Graphs()[1]->colour, 0x1E140Au);
  EXPECT_EQ(dialog->Graphs()[0]->colour, 0x64C800u);
}

TEST(GraphColours, ANewGraphTakesAColourNoOtherGraphHas) {
  EXPECT_EQ(NewGraphColour({}), kNewGraphColour);
  EXPECT_EQ(NewGraphColour({kNewGraphColour}), kFirstGraphColour);
  EXPECT_EQ(NewGraphColour({kFirstGraphColour, kNewGraphColour}), kSecondGraphColour);
  EXPECT_EQ(NewGraphColour({kSecondGraphColour, 0x123456}), kNewGraphColour);
  // Every colour of the list taken: the one used least.
  std::vector<uint32_t> all(std::begin(kNewGraphColours), std::end(kNewGraphColours));
  all.insert(all.end(), std::begin(kNewGraphColours), std::end(kNewGraphColours));
  all.push_back(kNewGraphColour);
  all.erase(std::find(all.begin(), all.end(), kSecondGraphColour));
  EXPECT_EQ(NewGraphColour(all), kSecondGraphColour);
}

// A new graph's colour is told apart from every colour the graphs have, not only unlike them:
// beside a script's color_DarkPastelGreen it is not the list's green.
TEST(GraphColours, ANewGraphsColourIsClearlyApartFromTheOthers) {
  constexpr uint32_t kDarkPastelGreen = 0x3CC003;
  constexpr uint32_t kMagenta = 0xFF00FF;
  EXPECT_LT(ColourDistance(kDarkPastelGreen, kSecondGraphColour), kDistinctColourDistance);
  EXPECT_EQ(ColourDistance(kMagenta, kMagenta), 0.0);
  EXPECT_EQ(NewGraphColour({kNewGraphColour, kFirstGraphColour, kDarkPastelGreen}), kMagenta);
  EXPECT_EQ(NewGraphColour({0xFF0101}), kFirstGraphColour) << "a blue all but the list's blue";
  // A reddish blue and the pastel green: the list's blue is close to neither.
  const uint32_t chosen = NewGraphColour({kDarkPastelGreen, 0x3366FF});
  EXPECT_GE(ColourDistance(chosen, kDarkPastelGreen), kDistinctColourDistance);
  EXPECT_GE(ColourDistance(chosen, 0x3366FF), kDistinctColourDistance);
}

// After Add the formula field has the keyboard: what the user types is the new graph's formula.
TEST_F(GraphConstructor, AfterAddTypingGoesIntoTheNewGraphsFormula) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  dialog->GraphList().setFocus();
  dialog->ToolbarButton(kAddGraphCommand)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), &dialog->FormulaEdit());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x^3"));
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("x^3"));
  ASSERT_EQ(dialog->Graphs().size(), 3u);
  EXPECT_EQ(dialog->Graphs()[2]->equation->text, "x^3");
  EXPECT_EQ(ListTexts(*dialog).back(), QStringLiteral("x^3"));
  dialog->hide();
}

TEST_F(GraphConstructor, CancelLeavesTheWindowsGraphsExactlyAsTheyWere) {
  AddWindowGraphs();
  const std::vector<std::shared_ptr<GraphRecord>> before = windowGraphs_.Snapshot();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->ClickGraph(1);
  dialog->FormulaEdit().setText(QStringLiteral("x^3"));
  dialog->ActiveBox().click();
  dialogs_->QueueColour(QColor(1, 2, 3));
  dialog->OnColorClick();
  dialog->OnAddGraph();
  dialogs_->QueueAnswer(platform::MessageAnswer::Yes);
  dialog->ClickGraph(0);
  dialog->OnDeleteGraph();
  dialog->CancelButton().click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  const std::vector<std::shared_ptr<GraphRecord>> after = windowGraphs_.Snapshot();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Formulas(windowGraphs_), (std::vector<std::string>{"sin(x)*3", "x^2/4-5"}));
  EXPECT_EQ(test::Colours(windowGraphs_), (std::vector<uint32_t>{kFirstGraphColour, kSecondGraphColour}));
  EXPECT_EQ(after[1]->active, 0);
}

TEST_F(GraphConstructor, OkHandsTheEditedGraphsToTheWindowParsedAndKeepsTheScriptFlag) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->ClickGraph(0);
  dialog->FormulaEdit().setText(QStringLiteral("sin(x)*2"));
  dialog->OnAddGraph();
  dialog->OkButton().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs_->Boxes().empty());

  const std::vector<std::shared_ptr<GraphRecord>> graphs = windowGraphs_.Snapshot();
  ASSERT_EQ(graphs.size(), 3u);
  EXPECT_EQ(Formulas(windowGraphs_), (std::vector<std::string>{"sin(x)*2", "x^2/4-5", "x"}));
  EXPECT_EQ(graphs[0]->scriptCreated, 1);
  EXPECT_EQ(graphs[1]->scriptCreated, 0);
  EXPECT_EQ(graphs[2]->scriptCreated, 0);
  EXPECT_EQ(test::Colours(windowGraphs_), (std::vector<uint32_t>{kFirstGraphColour, kSecondGraphColour, kNewGraphColour}));
  // The edited formula was parsed again from its text: its elements are those of the new text.
  EquationItem reference;
  reference.SetEquation("sin(x)*2");
  EXPECT_EQ(graphs[0]->equation->elements->ToText(), reference.elements->ToText());
  EXPECT_EQ(graphs[0]->equation->error, 0);
  // The script's removal of its graphs still finds the one it drew.
  EXPECT_EQ(windowGraphs_.RemoveScriptGraphs(), 1u);
}

TEST_F(GraphConstructor, AFormulaThatDoesNotParseIsNamedAndTheDialogStaysOpenOnIt) {
  AddWindowGraphs();
  std::unique_ptr<GraphicsDialog> dialog = Open();
  dialog->ClickGraph(1);
  dialog->FormulaEdit().setText(QStringLiteral("nosuchfunction(x)"));
  dialog->ClickGraph(0);
  dialog->OkButton().click();
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  ASSERT_EQ(dialogs_->Boxes().size(), 1u);
  EXPECT_EQ(dialogs_->Boxes()[0].request.text,
            "The formula y = nosuchfunction(x) cannot be read. Check its brackets, operators and the names of its "
            "functions.");
  EXPECT_EQ(dialogs_->Boxes()[0].request.caption, "Formula check");
  EXPECT_EQ(dialogs_->Boxes()[0].request.icon, platform::MessageIcon::Warning);
  // The faulty graph is shown; the window still has its graphs.
  EXPECT_EQ(dialog->Selected(), 1);
  EXPECT_EQ(dialog->FormulaEdit().text(), QStringLiteral("nosuchfunction(x)"));
  EXPECT_EQ(Formulas(windowGraphs_), (std::vector<std::string>{"sin(x)*3", "x^2/4-5"}));

  // The check button names it too, and is silent about a good formula.
  dialog->ToolbarButton(kCheckFormulaCommand)->trigger();
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  dialog->FormulaEdit().setText(QStringLiteral("ln(x)"));
  EXPECT_TRUE(dialog->CheckFormula());
  EXPECT_EQ(dialogs_->Boxes().size(), 2u);
  dialog->OkButton().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Formulas(windowGraphs_), (std::vector<std::string>{"sin(x)*3", "ln(x)"}));
}

TEST(GraphFormulas, ParsingAgainTellsWhetherTheTextIsAFormula) {
  const WithFunctionNames names;
  struct Case {
    const char* text;
    bool parses;
  };
  for (const Case c : {Case{"x", true}, Case{"sin(x)*3 + x^2", true}, Case{"-x/(1+x)", true},
                       Case{"nosuchfunction(x)", false}, Case{"x +", false}, Case{"* x", false}}) {
    EquationItem formula;
    formula.text = c.text;
    EXPECT_EQ(ParseFormulaAgain(formula), c.parses) << c.text;
    EXPECT_EQ(formula.text, c.text);
  }
}

}  // namespace
}  // namespace orbenta::graph
