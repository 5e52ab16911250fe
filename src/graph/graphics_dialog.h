#pragma once

// The graph constructor: the dialog in which the user edits the graphs y = f(x) of the main graph
// window: each graph's formula, whether it is drawn, and its colour; graphs are added and deleted.
// It works on copies of the window's records. OK parses every formula again and hands the copies
// to the window's list in one step, replacing all it held; a formula that does not parse is
// reported and the dialog stays open on it. Cancel leaves the window's list untouched.

#include <QDialog>
#include <QFrame>

#include <cstdint>
#include <memory>
#include <vector>

#include "graph/x_toolbar.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orbenta {
class EquationItem;
class LockedGraphList;
struct GraphRecord;
}  // namespace orbenta

namespace orbenta::graph {

// The dialog's controls and commands by number.
enum GraphicsDialogControl : int32_t {
  kGraphicsOk = 1,
  kGraphicsCancel = 2,
  kGraphicsActiveBox = 1043,
  kGraphicsFormulaLabel = 1058,
  kGraphicsFormulaEdit = 1059,
  kGraphicsSwatch = 1061,
  kGraphicsFormulaPrefix = 1064,  // "y=" in front of the formula
  kGraphicsList = 1130,
  kAddGraphCommand = 1079,
  kDeleteGraphCommand = 1080,
  kCheckFormulaCommand = 1081,
};

// Texts of the "graphconstruct" window section, by position.
enum GraphicsDialogText : unsigned {
  kSwatchTipText = 0,
  kActiveBoxText = 1,
  kFormulaWarningText = 2,  // "%1" the formula
  kFormulaWarningCaptionText = 3,
  kDeleteQuestionCaptionText = 4,
  kDeleteQuestionText = 5,
  kFormulaLabelText = 6,
  kListHeaderText = 7,
};

// The colour of a new graph: 0x00BBGGRR, so pure blue.
inline constexpr uint32_t kNewGraphColour = 0xFF0000;
// The colours new graphs take, in order: blue, red, green, magenta, orange, teal, purple, brown.
inline constexpr uint32_t kNewGraphColours[] = {kNewGraphColour, 0x0000FF, 0x008000, 0xFF00FF,
                                                0x0080FF, 0x808000, 0x800080, 0x004080};
// How far apart two colour words look (the red-weighted distance of their red, green and blue):
// 0 for one colour, about 765 for black and white.
double ColourDistance(uint32_t a, uint32_t b);
// Two graphs whose colours lie closer than this are hard to tell apart.
inline constexpr double kDistinctColourDistance = 200.0;
// The colour of a graph added beside graphs of the colours `used`: the first of kNewGraphColours
// that is clearly apart from all of them; when there is none, the one used least, and of those
// the one farthest from the others.
uint32_t NewGraphColour(const std::vector<uint32_t>& used);
// The graph constructor's toolbar: three pictures of 32 x 32 pixels.
inline constexpr const char* kConstructorToolbarImages = ":/res/graph_constructor.png";
inline constexpr int32_t kConstructorToolbarImageSize = 32;
inline constexpr int32_t kConstructorToolbarButtons = 3;
inline constexpr int32_t kGraphListColumnWidth = 200;

// The colour swatch: a framed area filled with `colour`; a click on it emits clicked.
class ColorControl : public QFrame {
  Q_OBJECT

 public:
  explicit ColorControl(QWidget* parent = nullptr);

  uint32_t colour = kNewGraphColour;  // 0x00BBGGRR; whoever changes it asks for a repaint

  void SetTooltip(const QString& text);

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Whether a formula's text parses: it is parsed again from its own text (the parse's reports kept
// from the script's report); false when the parse stopped or found an error.
bool ParseFormulaAgain(EquationItem& formula);

class GraphicsDialog : public QDialog, public XToolbar, public LangWindow {
  Q_OBJECT

 public:
  // A constructor for the graphs of `windowGraphs`, the main graph window's list.
  explicit GraphicsDialog(LockedGraphList& windowGraphs, QWidget* owner = nullptr);
  ~GraphicsDialog() override;

  // Copies the window's graphs, takes the language texts and sets the controls; called once
  // before the dialog runs.
  void OnInitDialog();

  // The toolbar command of button `position` (0, 1, 2), 0 for any other.
  static int32_t ToolbarCommandId(int32_t position);

  // ---- Commands and notifications
  void OnAddGraph();
  void OnDeleteGraph();
  // Parses the selected graph's formula again and warns when it does not parse; true when it
  // parses or no graph is selected.
  bool CheckFormula();
  // A click on the list: the graph under the list's mark goes to the editing controls.
  void OnGraphSelect();
  void OnFormulaChange();
  void OnActiveClick();
  void OnColorClick();
  void OnOK();

  // ---- State
  int32_t Selected() const { return selected; }
  // The list's mark: the graph last clicked in the list (-1: none).
  int32_t SelectionMark() const { return selectionMark_; }
  // The working copies, in list order.
  const std::vector<std::unique_ptr<GraphRecord>>& Graphs() const { return graphs; }

  // ---- Controls
  QTableWidget& GraphList() const { return *graphList; }
  ColorControl& Swatch() const { return *swatch; }
  QLineEdit& FormulaEdit() const { return *formula_; }
  QCheckBox& ActiveBox() const { return *active_; }
  QLabel& FormulaLabel() const { return *formulaLabel_; }
  QLabel& FormulaPrefix() const { return *formulaPrefix_; }
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& CancelButton() const { return *cancel_; }
  // The toolbar button of a command.
  QAction* ToolbarButton(int32_t command) const;
  // A click on a list row (the list's mark moves there), as the mouse would make it.
  void ClickGraph(int32_t row);

 private:
  // The buttons and editing controls are usable exactly when there are graphs.
  void EnableEditing(bool enabled);
  // Shows graph `row` in the list as the list's current row without a notification.
  void MarkRow(int32_t row);
  void ShowFormulaWarning(const GraphRecord& graph);

  LockedGraphList& windowGraphs_;
  std::vector<std::unique_ptr<GraphRecord>> graphs;
  int32_t selected = -1;
  int32_t selectionMark_ = -1;
  ColorControl* swatch;
  QTableWidget* graphList;

  ui::ControlTexts controls_;
  QLabel* formulaLabel_;
  QLabel* formulaPrefix_;
  QLineEdit* formula_;
  QCheckBox* active_;
  QPushButton* ok_;
  QPushButton* cancel_;
  int toolbarTexts_ = 0;  // entry number of the "toolbar" section
  bool marking_ = false;  // the list's row is being set by the dialog itself
};

}  // namespace orbenta::graph
