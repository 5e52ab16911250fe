/*
 * Edits a window's graphs on working copies and hands them over only once every formula parses.
 * Row i of the table and graphs[i] belong together, so both are changed in step. A choice of row
 * runs through ClickGraph, which stores it in selectionMark_, marks the row and lets OnGraphSelect
 * make it `selected` and fill the controls; edits then go straight into the selected copy. While
 * marking_ is set, changes the code makes to the table are not taken for the user's. OnInitDialog
 * has to run before the list holds anything.
 */
#include "graph/graphics_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "graph/formula_text.h"
#include "graph/plane_painter.h"
#include "platform/failure_capture.h"
#include "script/builtins/graph_list.h"
#include "script/expr/syntax/equation_item.h"
#include "ui/common_dialogs.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::graph {
namespace {

constexpr unsigned kOkCaption = 0;
constexpr unsigned kCancelCaption = 1;
constexpr int kSwatchWidth = 64;
constexpr int kSwatchHeight = 24;
// The dialog's size as its template gives it, in pixels.
constexpr int kDialogWidth = 684;
constexpr int kDialogHeight = 300;
// The formula of a new graph.
constexpr const char* kNewFormula = "x";

// A working copy of a new graph: the formula "x", drawn, in `colour`.
std::unique_ptr<GraphRecord> NewGraph(uint32_t colour) {
  auto record = std::make_unique<GraphRecord>();
  record->equation = std::make_unique<EquationItem>();
  record->equation->SetEquation(kNewFormula);
  record->active = 1;
  record->colour = colour;
  record->reserved = 0;
  // The variable takes the same text as the starting formula, so a change of kNewFormula changes
  // both.
  record->variable = std::string(kNewFormula);
  record->scriptCreated = 0;
  return record;
}

}  // namespace

// A weighted distance in which green counts most and the weights of red and blue shift with the
// mean red. Red sits in the lowest byte, blue in the third, and higher bits are ignored. Against
// black, full green is 2 * 255 = 510 away, full red only about 403.
double ColourDistance(uint32_t a, uint32_t b) {
  const auto channel = [](uint32_t colour, int shift) { return static_cast<double>((colour >> shift) & 0xFFu); };
  const double meanRed = (channel(a, 0) + channel(b, 0)) / 2.0;
  const double red = channel(a, 0) - channel(b, 0);
  const double green = channel(a, 8) - channel(b, 8);
  const double blue = channel(a, 16) - channel(b, 16);
  return std::sqrt((2.0 + meanRed / 256.0) * red * red + 4.0 * green * green +
                   (2.0 + (255.0 - meanRed) / 256.0) * blue * blue);
}

// Takes the first colour of the list that is far enough from those in use. If none is, it falls
// back to the one used least often, then to the one farthest from its nearest neighbour.
uint32_t NewGraphColour(const std::vector<uint32_t>& used) {
  // How close each colour of the list comes to a graph's colour.
  const auto nearest = [&used](uint32_t colour) {
    // With no graphs yet the distance stays infinite, so the first colour of the list is taken.
    double distance = std::numeric_limits<double>::infinity();
    for (const uint32_t other : used) distance = std::min(distance, ColourDistance(colour, other));
    return distance;
  };
  for (const uint32_t colour : kNewGraphColours) {
    if (nearest(colour) >= kDistinctColourDistance) return colour;
  }
  uint32_t best = kNewGraphColours[0];
  std::ptrdiff_t fewest = std::count(used.begin(), used.end(), best);
  double farthest = nearest(best);
  for (const uint32_t colour : kNewGraphColours) {
    const std::ptrdiff_t uses = std::count(used.begin(), used.end(), colour);
    const double distance = nearest(colour);
    // A colour in use is at distance 0 from itself, so distance decides only between unused
    // colours that were all too close to another. Among colours used equally often the earliest in
    // the list stays, because the comparison is strict.
    if (uses < fewest || (uses == fewest && distance > farthest)) {
      best = colour;
      fewest = uses;
      farthest = distance;
    }
  }
  return best;
}

// ---- ColorControl ---------------------------------------------------------------------------------

ColorControl::ColorControl(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setCursor(Qt::PointingHandCursor);
}

void ColorControl::SetTooltip(const QString& text) { setToolTip(text); }

void ColorControl::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // Fills inside the frame only. `colour` is a plain field, so whoever sets it must also repaint
  // the control.
  painter.fillRect(contentsRect(), ColourFromWord(colour));
}

void ColorControl::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // The release must come inside the control: a user who presses here and drags away before
  // letting go has called the click off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// ---- Parsing ----------------------------------------------------------------------------------------

bool ParseFormulaAgain(EquationItem& formula) {
  // Three things must hold for success: SetEquation answers non-zero, `error` is still 0, and the
  // capture saw no failure. The capture is declared outside the try block because it is asked
  // after its scope has closed.
  platform::FailureCapture capture;
  try {
    const platform::ScopedFailureCapture scope(capture);
    // Cleared first, or an error left from an earlier parse would fail a formula that is now
    // correct.
    formula.error = 0;
    // A copy, so that the argument does not refer to the very member SetEquation may write.
    const std::string text = formula.text;
    if (formula.SetEquation(text) == 0) return false;
  } catch (const std::exception&) {
    return false;  // the parse could not finish (memory): the formula counts as not parsed
  }
  return formula.error == 0 && !capture.Failed();
}

// ---- GraphicsDialog -------------------------------------------------------------------------------

GraphicsDialog::GraphicsDialog(LockedGraphList& windowGraphs, QWidget* owner)
    : QDialog(owner), XToolbar(this), windowGraphs_(windowGraphs) {
  // The captions set here are starting values; OnInitDialog replaces them with texts of the chosen
  // language.
  setWindowTitle(QStringLiteral("Конструктор графиков"));
  resize(kDialogWidth, kDialogHeight);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("graphConstructorToolbar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  for (int32_t position = 0; position < kConstructorToolbarButtons; ++position) {
    QAction* button = bar->addAction(QString());
    const int32_t command = ToolbarCommandId(position);
    // The command number travels with the button, and ToolbarButton later finds the button by it.
    // Icons and tips are added by OnInitDialog.
    button->setData(command);
    switch (command) {
      case kAddGraphCommand: connect(button, &QAction::triggered, this, &GraphicsDialog::OnAddGraph); break;
      case kDeleteGraphCommand: connect(button, &QAction::triggered, this, &GraphicsDialog::OnDeleteGraph); break;
      case kCheckFormulaCommand: connect(button, &QAction::triggered, this, [this] { CheckFormula(); }); break;
      default: break;
    }
  }
  toolbar = bar;

  graphList = new QTableWidget(0, 1, this);
  graphList->setObjectName(QStringLiteral("graphList1130"));
  graphList->verticalHeader()->hide();
  graphList->setShowGrid(true);
  graphList->setSelectionBehavior(QAbstractItemView::SelectRows);
  graphList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows are not edited in place: the formula field is the one place to type, and OnFormulaChange
  // copies its text to the row.
  graphList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  graphList->setWordWrap(false);
  graphList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  graphList->setColumnWidth(0, kGraphListColumnWidth);

  formulaLabel_ = new QLabel(QStringLiteral("Введите формулу:"), this);
  formulaPrefix_ = new QLabel(QStringLiteral("y="), this);
  formula_ = new QLineEdit(this);
  formula_->setObjectName(QStringLiteral("formula1059"));
  formulaLabel_->setBuddy(formula_);
  swatch = new ColorControl(this);
  swatch->setObjectName(QStringLiteral("swatch1061"));
  swatch->setFixedSize(kSwatchWidth, kSwatchHeight);
  active_ = new QCheckBox(QStringLiteral("Этот график активен"), this);
  ok_ = new QPushButton(QStringLiteral("ОК"), this);
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  ok_->setDefault(true);

  auto* formulaRow = new QHBoxLayout;
  formulaRow->addWidget(formulaPrefix_);
  formulaRow->addWidget(formula_, 1);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(swatch);
  colourRow->addSpacing(8);
  colourRow->addWidget(active_);
  colourRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* editing = new QVBoxLayout;
  editing->addWidget(formulaLabel_);
  editing->addLayout(formulaRow);
  editing->addLayout(colourRow);
  editing->addStretch(1);
  editing->addLayout(buttons);
  auto* body = new QHBoxLayout;
  body->addWidget(graphList, 1);
  body->addLayout(editing, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  auto* bodyMargins = new QWidget(this);
  bodyMargins->setLayout(body);
  layout->addWidget(bodyMargins, 1);

  for (const auto& [id, control] :
       {std::pair<int, QWidget*>{kGraphicsOk, ok_}, {kGraphicsCancel, cancel_}, {kGraphicsActiveBox, active_},
        {kGraphicsFormulaLabel, formulaLabel_}, {kGraphicsFormulaEdit, formula_}, {kGraphicsSwatch, swatch},
        {kGraphicsFormulaPrefix, formulaPrefix_}, {kGraphicsList, graphList}}) {
    // Registers each control under its number, by which SetControlText addresses it in
    // OnInitDialog.
    controls_.Add(id, control);
  }

  connect(ok_, &QPushButton::clicked, this, &GraphicsDialog::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(swatch, &ColorControl::clicked, this, &GraphicsDialog::OnColorClick);
  // textChanged also fires when the code sets the text, which is why OnGraphSelect must have moved
  // `selected` by then.
  connect(formula_, &QLineEdit::textChanged, this, [this] { OnFormulaChange(); });
  // clicked, unlike toggled, is not emitted by setChecked, so showing a graph does not store its
  // state back.
  connect(active_, &QCheckBox::clicked, this, [this] { OnActiveClick(); });
  // A click on a row, and a move of the selection by the keyboard, show that graph.
  connect(graphList, &QTableWidget::cellClicked, this, [this](int row, int) { ClickGraph(row); });
  connect(graphList, &QTableWidget::itemSelectionChanged, this, [this] {
    // A mouse click that moves the selection arrives here and at cellClicked too; both pass the
    // same row, so the second call only repeats the first.
    if (marking_) return;
    const QList<QTableWidgetItem*> chosen = graphList->selectedItems();
    if (!chosen.isEmpty()) ClickGraph(chosen.front()->row());
  });
}

GraphicsDialog::~GraphicsDialog() = default;

int32_t GraphicsDialog::ToolbarCommandId(int32_t position) {
  switch (position) {
    case 0: return kAddGraphCommand;
    case 1: return kDeleteGraphCommand;
    case 2: return kCheckFormulaCommand;
    default: return 0;
  }
}

// Null when no button carries the command; EnableEditing tests for that.
QAction* GraphicsDialog::ToolbarButton(int32_t command) const {
  for (QAction* button : Buttons()) {
    if (button->data().toInt() == command) return button;
  }
  return nullptr;
}

// Loads the language texts first, then copies the window's graphs into the table and shows the
// first one.
void GraphicsDialog::OnInitDialog() {
  CreateToolbar(toolbar, QString::fromLatin1(kConstructorToolbarImages), kToolbarColour24,
                kConstructorToolbarImageSize);
  std::u16string caption;
  // Zero means the texts are not loaded yet; a later run keeps the number it already has.
  if (toolbarTexts_ == 0) toolbarTexts_ = LoadWindow(u"graphconstruct", u"toolbar", caption);
  for (int32_t position = 0; position < kConstructorToolbarButtons; ++position) {
    AddButtonTip(position, ui::LangText(*this, static_cast<unsigned>(position), toolbarTexts_),
                 ToolbarCommandId(position));
  }
  // Both loads share the variable, so it is emptied in between. If the window's texts were loaded
  // earlier it stays empty, and the title is left as it is.
  caption.clear();
  if (GetID() == 0) SetID(LoadWindow(u"graphconstruct", u"window", caption));
  if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
  SetControlText(controls_, kGraphicsFormulaLabel, kFormulaLabelText, kLanguageText, GetID());
  SetControlText(controls_, kGraphicsOk, kOkCaption, kButtonCaption, GetID());
  SetControlText(controls_, kGraphicsCancel, kCancelCaption, kButtonCaption, GetID());
  graphList->setHorizontalHeaderLabels({ui::LangText(*this, kListHeaderText, GetID())});
  graphList->setColumnWidth(0, kGraphListColumnWidth);
  swatch->SetTooltip(ui::LangText(*this, kSwatchTipText, GetID()));
  SetControlText(controls_, kGraphicsActiveBox, kActiveBoxText, kLanguageText, GetID());

  const std::vector<std::shared_ptr<GraphRecord>> windowGraphs = windowGraphs_.Snapshot();
  EnableEditing(!windowGraphs.empty());
  // Emptying and filling the table can move its selection, and the handler must not select a graph
  // while table and vector are out of step.
  marking_ = true;
  graphs.clear();
  graphList->setRowCount(0);
  for (const std::shared_ptr<GraphRecord>& windowGraph : windowGraphs) {
    // The snapshot shares its records with the window, so each is copied; Cancel can then simply
    // drop the copies.
    auto copy = std::make_unique<GraphRecord>();
    copy->CopyFrom(*windowGraph);
    // A script's formula is shown as it would be typed, without the brackets its kept text doubles.
    copy->equation->text = ReadableFormulaText(copy->equation->text);
    const int row = graphList->rowCount();
    graphList->insertRow(row);
    graphList->setItem(row, 0, new QTableWidgetItem(ui::AnsiToQString(copy->equation->text)));
    graphs.push_back(std::move(copy));
  }
  marking_ = false;
  // Stays at -1 when there are no graphs, and the handlers treat that as nothing selected.
  selected = -1;
  selectionMark_ = -1;
  // The editing controls show the first graph from the start, not an empty formula tied to none.
  if (!graphs.empty()) ClickGraph(0);
}

// Covers only what needs a graph to work on. Adding a graph, OK and Cancel stay usable with an
// empty list.
void GraphicsDialog::EnableEditing(bool enabled) {
  for (const int32_t command : {kDeleteGraphCommand, kCheckFormulaCommand}) {
    if (QAction* button = ToolbarButton(command)) button->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{formula_, formulaLabel_, formulaPrefix_, active_, swatch}) {
    control->setEnabled(enabled);
  }
}

// A row out of range, such as -1, removes both the selection and the current cell. marking_ ends
// up false whatever it was before, so a caller that needs it set must set it again afterwards.
void GraphicsDialog::MarkRow(int32_t row) {
  marking_ = true;
  if (row >= 0 && row < graphList->rowCount()) {
    graphList->setCurrentCell(row, 0);
  } else {
    graphList->clearSelection();
    graphList->setCurrentCell(-1, -1);
  }
  marking_ = false;
}

void GraphicsDialog::ClickGraph(int32_t row) {
  if (row < 0 || row >= graphList->rowCount()) return;
  // OnGraphSelect reads the mark, so it has to be set before that call.
  selectionMark_ = row;
  MarkRow(row);
  OnGraphSelect();
}

void GraphicsDialog::OnAddGraph() {
  const bool wasEmpty = graphs.empty();
  if (wasEmpty) EnableEditing(true);
  // The row count equals graphs.size() here, so the record appended below gets the same index as
  // its row.
  const int row = graphList->rowCount();
  marking_ = true;
  graphList->insertRow(row);
  graphList->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(kNewFormula)));
  marking_ = false;
  std::vector<uint32_t> used;
  // The colours are gathered before the new record joins the list, so it is compared only with the
  // others.
  for (const std::unique_ptr<GraphRecord>& other : graphs) used.push_back(other->colour);
  graphs.push_back(NewGraph(NewGraphColour(used)));
  // The new graph is the one marked and shown, ready for its formula: what the user types
  // replaces the "x".
  ClickGraph(row);
  formula_->setFocus();
  formula_->selectAll();
}

void GraphicsDialog::OnDeleteGraph() {
  if (selected < 0 || selected >= static_cast<int32_t>(graphs.size())) return;
  // Only a graph made by a script needs the user's consent; any answer but Yes leaves everything
  // as it was.
  if (graphs[static_cast<size_t>(selected)]->scriptCreated != 0) {
    platform::MessageBoxRequest question;
    question.text = ui::LangText(*this, kDeleteQuestionText, GetID()).toStdString();
    question.caption = ui::LangText(*this, kDeleteQuestionCaptionText, GetID()).toStdString();
    question.buttons = platform::MessageButtons::YesNo;
    question.icon = platform::MessageIcon::Question;
    if (ui::Dialogs().MessageBox(this, question) != platform::MessageAnswer::Yes) return;
  }
  graphs.erase(graphs.begin() + selected);
  // Removing the row can make the table select another one. Without the flag, the handler would
  // change `selected` before it is read into `deleted` below.
  marking_ = true;
  graphList->removeRow(selected);
  marking_ = false;
  // Kept to choose the next graph: of three graphs, deleting index 2 shows min(2, 1) = 1, and
  // deleting index 0 shows the new index 0.
  const int32_t deleted = selected;
  selected = -1;
  selectionMark_ = -1;
  if (graphs.empty()) {
    MarkRow(-1);
    EnableEditing(false);
    return;
  }
  // The graph that took the deleted one's place (the last, when the last went) is shown, so the
  // editing controls never show a graph that is gone.
  ClickGraph(std::min(deleted, static_cast<int32_t>(graphs.size()) - 1));
}

// Parses the selected copy in place and shows a box only on failure. With nothing selected there
// is nothing to object to, so the answer is true.
bool GraphicsDialog::CheckFormula() {
  if (selected < 0 || selected >= static_cast<int32_t>(graphs.size())) return true;
  GraphRecord& graph = *graphs[static_cast<size_t>(selected)];
  if (ParseFormulaAgain(*graph.equation)) return true;
  ShowFormulaWarning(graph);
  return false;
}

void GraphicsDialog::ShowFormulaWarning(const GraphRecord& graph) {
  platform::MessageBoxRequest warning;
  // The formula is put in where the language text has %1; a text without that mark is shown
  // unchanged.
  warning.text = ui::LangText(*this, kFormulaWarningText, GetID())
                     .replace(QStringLiteral("%1"), ui::AnsiToQString(graph.equation->text))
                     .toStdString();
  warning.caption = ui::LangText(*this, kFormulaWarningCaptionText, GetID()).toStdString();
  warning.icon = platform::MessageIcon::Warning;
  ui::Dialogs().MessageBox(this, warning);
}

void GraphicsDialog::OnGraphSelect() {
  // Must come before the field is filled: OnFormulaChange writes the field's text into
  // graphs[selected], and with the old index the new graph's formula would overwrite the previous
  // one's.
  selected = selectionMark_;
  if (selected < 0 || selected >= static_cast<int32_t>(graphs.size())) {
    selected = -1;
    return;
  }
  const GraphRecord& graph = *graphs[static_cast<size_t>(selected)];
  // Setting the field notifies OnFormulaChange, which stores the same text back.
  formula_->setText(ui::AnsiToQString(graph.equation->text));
  active_->setChecked(graph.active != 0);
  // Set directly and then repainted, since the swatch does not notice a change of its field.
  swatch->colour = graph.colour;
  swatch->repaint();
}

void GraphicsDialog::OnFormulaChange() {
  const QString text = formula_->text();
  // An empty field is not stored: the record keeps its last text that was not empty, while the row
  // below goes blank.
  if (!text.isEmpty() && selected >= 0 && selected < static_cast<int32_t>(graphs.size())) {
    // Parsed again by OK or by the check button, not at every keystroke.
    graphs[static_cast<size_t>(selected)]->equation->text = ui::QStringToAnsi(text);
  }
  selected = selectionMark_;
  if (selected >= 0 && selected < graphList->rowCount()) {
    // Changing an item's text does not alter the selection, so marking_ is not needed here.
    if (QTableWidgetItem* item = graphList->item(selected, 0)) item->setText(text);
  }
}

void GraphicsDialog::OnActiveClick() {
  if (selected < 0 || selected >= static_cast<int32_t>(graphs.size())) return;
  graphs[static_cast<size_t>(selected)]->active = active_->isChecked() ? 1 : 0;
}

void GraphicsDialog::OnColorClick() {
  QColor chosen = ColourFromWord(swatch->colour);
  // The dialog starts from the swatch's colour and puts the choice into `chosen`; if it is
  // cancelled, neither swatch nor graph changes.
  if (!ui::ChooseColorDialog(this, chosen)) return;
  swatch->colour = WordFromColour(chosen);
  swatch->repaint();
  // The swatch and the selected record must hold the same colour word, as OnGraphSelect fills one
  // from the other.
  if (selected >= 0 && selected < static_cast<int32_t>(graphs.size())) {
    graphs[static_cast<size_t>(selected)]->colour = swatch->colour;
  }
}

void GraphicsDialog::OnOK() {
  // Every formula is parsed before the window's list changes, so the window never gets a graph
  // that cannot be drawn; the first one that does not parse is shown and named.
  for (size_t i = 0; i < graphs.size(); ++i) {
    // Inactive graphs are parsed as well. When one fails, those before it keep their new parse,
    // but the window's list has not been touched.
    if (ParseFormulaAgain(*graphs[i]->equation)) continue;
    // Selects the graph before the box opens, so the user returns to the formula to correct.
    ClickGraph(static_cast<int32_t>(i));
    ShowFormulaWarning(*graphs[i]);
    return;
  }
  windowGraphs_.ReplaceGraphs(std::move(graphs));
  // A vector that was moved from has no promised content; clearing it makes `graphs` empty for
  // certain before the dialog closes.
  graphs.clear();
  accept();
}

}  // namespace orbenta::graph
