/*
 * Lets the user set a graph's centre, division count and x range, with a live preview beside the
 * fields. TakePlane loads the dialog's own values, and OnInitDialog copies them to the preview and
 * writes them as text. From then on each edit is parsed straight into the preview, which holds the
 * working values. OnOK checks those and copies them back to the dialog's fields only when all
 * pass, so the caller reads the result there after acceptance.
 */
#include "graph/graphics_scale_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graph/axis_text.h"
#include "graph/graphic_scale.h"
#include "runtime/number_text.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace orbenta::graph {
namespace {

// Positions among the button captions, a numbering separate from the language texts, which also
// start at 0.
constexpr unsigned kScaleOkCaption = 0;
constexpr unsigned kScaleCancelCaption = 1;
// The preview's size as the template gives it, in pixels.
constexpr int kPreviewWidth = 381;
constexpr int kPreviewHeight = 260;

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The text after the leading blanks.
std::u16string_view SkipBlanks(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Text that is all blanks gives an empty view, since substr accepts a start equal to the size.
  return text.substr(i);
}

}  // namespace

// Appends to `labels` and `edits` instead of replacing them, so successive calls build one running
// numbering across groups. The constructor picks its fields by that position.
QGroupBox* CGraphicsScaleDlg::FieldGroup(const QString& title, std::initializer_list<QString> rows,
                                         std::vector<QLabel*>& labels, std::vector<QLineEdit*>& edits) {
  auto* group = new QGroupBox(title, this);
  auto* grid = new QGridLayout(group);
  int row = 0;
  for (const QString& text : rows) {
    auto* label = new QLabel(text, group);
    auto* edit = new QLineEdit(group);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    // The row advances only here, after the label has been placed, so both share one row.
    grid->addWidget(edit, row++, 1);
    labels.push_back(label);
    edits.push_back(edit);
  }
  return group;
}

// Reads the longest number at the start of the text and ignores what follows: "12abc" gives 12,
// "1,5" gives 1 and "abc" gives 0. The accepted characters are gathered in a plain char string
// because from_chars does not take UTF-16.
double ReadRealNumber(std::u16string_view text) {
  text = SkipBlanks(text);
  size_t i = 0;
  std::string number;
  bool negative = false;
  // The sign is kept apart because from_chars rejects a leading plus. It is applied at the end, so
  // it reaches an infinity too.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int digits = 0;
  int leadingDigits = 0;  // significant digits before the point
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    // Leading zeros do not count: "007" has one significant digit. The count serves the
    // out-of-range decision below.
    if (leadingDigits > 0 || text[i] != u'0') ++leadingDigits;
    number += static_cast<char>(text[i]);
  }
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) number += static_cast<char>(text[i]);
  }
  // Without a digit on either side of the point, as in "", "-" or ".", there is nothing to
  // convert.
  if (digits == 0) return 0.0;
  // An exponent counts only with at least one digit.
  long exponent = 0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // The mark and its sign are held back until a digit follows, so a half-typed "2e" or "2e+"
    // still reads as 2.
    size_t j = i + 1;
    std::string mark = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) mark += static_cast<char>(text[j++]);
    if (j < text.size() && IsDigit(text[j])) {
      number += mark;
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        number += static_cast<char>(text[j]);
        // Stops growing at six digits, so a very long exponent cannot overflow; only its rough
        // size matters here.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - u'0');
      }
      if (mark.back() == '-') exponent = -exponent;
    }
  }
  double value = 0.0;
  // from_chars leaves `value` untouched when out of range, so the size is judged by hand: "1e400"
  // gives 1 + 400 > 0, an infinity, while "1e-400" gives 1 - 400 < 0, so 0.
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range) {
    // Beyond the doubles: an infinity when the number is large, else (a tiny one) 0.
    value = leadingDigits + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

// Stops at the first character that is not a digit, so "2.7" gives 2 and empty text 0. Values
// beyond int32_t are held at its limits.
int32_t ReadWholeNumber(std::u16string_view text) {
  text = SkipBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  // One past the largest int32_t, which is also the magnitude of the smallest. Capping at every
  // digit keeps the product by ten well inside int64_t however long the text is.
  constexpr int64_t kBeyond = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = std::min(value * 10 + (text[i] - u'0'), kBeyond);
  }
  if (negative) return static_cast<int32_t>(std::max(-value, int64_t{std::numeric_limits<int32_t>::min()}));
  return static_cast<int32_t>(std::min(value, int64_t{std::numeric_limits<int32_t>::max()}));
}

CGraphicsScaleDlg::CGraphicsScaleDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Масштаб графика"));
  preview = new GraphicScale(this);
  preview->setObjectName(QStringLiteral("preview1085"));
  preview->setMinimumSize(kPreviewWidth + 2, kPreviewHeight + 2);

  // The fields in the order of their controls: centre X and Y, divisions, x min and max.
  std::vector<QLabel*> labels;
  std::vector<QLineEdit*> edits;
  auto* centreGroup = FieldGroup(QStringLiteral("Центр поля графика"),
                                 {QStringLiteral("Координата X:"), QStringLiteral("Координата Y:")}, labels, edits);
  auto* parametersGroup =
      FieldGroup(QStringLiteral("Параметры"), {QStringLiteral("Количество делителей:")}, labels, edits);
  auto* xAxisGroup = FieldGroup(QStringLiteral("Ось X"),
                                {QStringLiteral("Миним. значение"), QStringLiteral("Макс. значение")}, labels, edits);
  // These positions follow the order of the three FieldGroup calls and their rows; adding or
  // moving a row shifts them and the label positions below.
  centreXEdit_ = edits[0];
  centreYEdit_ = edits[1];
  cellsEdit_ = edits[2];
  xMinEdit_ = edits[3];
  xMaxEdit_ = edits[4];

  ok_ = new QPushButton(QStringLiteral("ОК"), this);
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* fields = new QVBoxLayout;
  fields->addWidget(centreGroup);
  fields->addWidget(parametersGroup);
  fields->addWidget(xAxisGroup);
  fields->addStretch(1);
  fields->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(preview, 1);
  layout->addLayout(fields);

  // Registers each control under its number, by which Edit and SetControlText find it later.
  for (const auto& [id, control] :
       {std::pair<int, QWidget*>{kScaleOk, ok_}, {kScaleCancel, cancel_}, {kScalePreview, preview},
        {kScaleCentreGroup, centreGroup}, {kScaleCentreXLabel, labels[0]}, {kScaleCentreYLabel, labels[1]},
        {kScaleCentreXEdit, centreXEdit_}, {kScaleCentreYEdit, centreYEdit_},
        {kScaleParametersGroup, parametersGroup}, {kScaleCellsLabel, labels[2]}, {kScaleCellsEdit, cellsEdit_},
        {kScaleXAxisGroup, xAxisGroup}, {kScaleXMinLabel, labels[3]}, {kScaleXMinEdit, xMinEdit_},
        {kScaleXMaxLabel, labels[4]}, {kScaleXMaxEdit, xMaxEdit_}}) {
    controls_.Add(id, control);
  }

  // textChanged also fires for setText, not just typing, so OnInitDialog triggers these handlers
  // as well.
  connect(centreXEdit_, &QLineEdit::textChanged, this, [this] { OnCentreXChange(); });
  connect(centreYEdit_, &QLineEdit::textChanged, this, [this] { OnCentreYChange(); });
  connect(cellsEdit_, &QLineEdit::textChanged, this, [this] { OnCellsChange(); });
  connect(xMinEdit_, &QLineEdit::textChanged, this, [this] { OnXMinChange(); });
  connect(xMaxEdit_, &QLineEdit::textChanged, this, [this] { OnXMaxChange(); });
  connect(ok_, &QPushButton::clicked, this, &CGraphicsScaleDlg::OnOK);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The cast is unchecked: `control` must be the number of one of the line edits.
QLineEdit& CGraphicsScaleDlg::Edit(int32_t control) const {
  return *static_cast<QLineEdit*>(controls_.Control(control));
}

// Comes before OnInitDialog, which shows these values.
void CGraphicsScaleDlg::TakePlane(const GraphView& view, int32_t windowWidth) {
  centreX = view.centreX;
  centreY = view.centreY;
  cells = view.cells;
  xMin = view.xMin;
  xMax = view.xMax;
  // Plane units per pixel: a range of -10 to 10 over 800 pixels gives 0.025. Zero means the width
  // is unknown, and positions are then shown in full.
  pixelWidth = windowWidth > 0 ? (view.xMax - view.xMin) / windowWidth : 0.0;
}

void CGraphicsScaleDlg::OnInitDialog() {
  preview->centreX = centreX;
  preview->centreY = centreY;
  preview->cells = cells;
  preview->xMax = xMax;
  preview->xMin = xMin;
  // A position is shown to the digits the window can tell apart, not a double's sixteen.
  const auto shown = [this](double value) {
    return ui::ToQString(pixelWidth > 0.0 && std::isfinite(pixelWidth)
                             ? DecimalText(value, ResolutionDecimals(pixelWidth))
                             : ShortestDoubleText(value));
  };
  // Each text set is read back into the preview by the edit's change handler; a value the user
  // does not edit stays exactly as it was.
  centreXEdit_->setText(shown(centreX));
  centreYEdit_->setText(shown(centreY));
  cellsEdit_->setText(ui::ToQString(ShortestDoubleText(cells)));
  xMinEdit_->setText(shown(xMin));
  xMaxEdit_->setText(shown(xMax));
  // The handlers have just stored the rounded texts in the preview. Putting the exact values back
  // means that OK without an edit returns them unrounded.
  preview->centreX = centreX;
  preview->centreY = centreY;
  preview->xMin = xMin;
  preview->xMax = xMax;
  preview->repaint();

  std::u16string caption;
  // The texts are loaded once; on a later call the caption stays empty and the title is left
  // alone.
  if (GetID() == 0) SetID(LoadWindow(u"graphicsscale", u"window", caption));
  if (!caption.empty()) setWindowTitle(ui::ToQString(caption));
  const int32_t labels[] = {kScaleCentreGroup,     kScaleCentreXLabel, kScaleCentreYLabel, kScaleParametersGroup,
                            kScaleCellsLabel,      kScaleXAxisGroup,   kScaleXMinLabel,    kScaleXMaxLabel};
  // A control's place in the array is its text position, so the order must match the language
  // section.
  for (unsigned text = 0; text < std::size(labels); ++text) {
    SetControlText(controls_, labels[text], text, kLanguageText, GetID());
  }
  SetControlText(controls_, kScaleOk, kScaleOkCaption, kButtonCaption, GetID());
  SetControlText(controls_, kScaleCancel, kScaleCancelCaption, kButtonCaption, GetID());
}

// Runs on every change, so half-typed text counts too: a lone "-" draws as 0. Nothing is refused
// until OnOK.
void CGraphicsScaleDlg::ReadInto(double& field, const QLineEdit& edit, Reading reading) {
  const std::u16string text = ui::ToU16(edit.text());
  field = reading == Reading::kWhole ? ReadWholeNumber(text) : ReadRealNumber(text);
  preview->repaint();
}

void CGraphicsScaleDlg::OnCentreXChange() { ReadInto(preview->centreX, *centreXEdit_, Reading::kReal); }
void CGraphicsScaleDlg::OnCentreYChange() { ReadInto(preview->centreY, *centreYEdit_, Reading::kReal); }
void CGraphicsScaleDlg::OnCellsChange() { ReadInto(preview->cells, *cellsEdit_, Reading::kWhole); }
void CGraphicsScaleDlg::OnXMinChange() { ReadInto(preview->xMin, *xMinEdit_, Reading::kReal); }
void CGraphicsScaleDlg::OnXMaxChange() { ReadInto(preview->xMax, *xMaxEdit_, Reading::kReal); }

// Leaves the dialog open with the offending text selected, so that typing replaces it.
void CGraphicsScaleDlg::Refuse(unsigned text, int32_t control) {
  platform::MessageBoxRequest box;
  box.text = ui::LangText(*this, text, GetID()).toStdString();
  box.caption = ui::LangText(*this, kScaleRefusalCaptionText, GetID()).toStdString();
  box.icon = platform::MessageIcon::Warning;
  ui::Dialogs().MessageBox(this, box);
  Edit(control).setFocus();
  Edit(control).selectAll();
}

// Checks the preview's values in turn and stops at the first refusal, so one message appears at a
// time.
void CGraphicsScaleDlg::OnOK() {
  // A plane needs a range to spread over the width and at least one division on each side; the
  // plotter would otherwise sample nothing or never end.
  for (const auto& [value, control] : {std::pair{preview->centreX, kScaleCentreXEdit},
                                       {preview->centreY, kScaleCentreYEdit}, {preview->xMin, kScaleXMinEdit},
                                       {preview->xMax, kScaleXMaxEdit}}) {
    if (!std::isfinite(value)) return Refuse(kScaleNumberRefusedText, control);
  }
  // Equal ends are refused as well as reversed ones.
  if (!(preview->xMin < preview->xMax)) return Refuse(kScaleRangeRefusedText, kScaleXMinEdit);
  // Two finite ends can still lie too far apart: -1e308 to 1e308 overflows to an infinity.
  if (!std::isfinite(preview->xMax - preview->xMin)) return Refuse(kScaleNumberRefusedText, kScaleXMaxEdit);
  if (!(preview->cells >= 1.0)) return Refuse(kScaleCellsRefusedText, kScaleCellsEdit);
  // Reached only after every check, so a refused or cancelled dialog keeps the values it was
  // given.
  centreX = preview->centreX;
  centreY = preview->centreY;
  cells = preview->cells;
  xMax = preview->xMax;
  xMin = preview->xMin;
  accept();
}

}  // namespace orbenta::graph
