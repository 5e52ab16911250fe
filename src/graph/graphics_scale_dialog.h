#pragma once

// The graph scale dialog: the centre of the main graph window's plane, the number of divisions
// on each side of it and the x range, with a preview of the plane these values give, redrawn at
// every keystroke. The caller fills the five values before the dialog runs and reads them after
// OK; OK refuses an x range that is empty or reversed, a number of divisions below 1 and values
// that are no finite numbers, naming the fault.

#include <QDialog>

#include <cstdint>
#include <initializer_list>
#include <vector>
#include <string_view>

#include "graph/graph_view.h"
#include "settings/lang_window.h"
#include "ui/control_texts.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orbenta::graph {

class GraphicScale;

// The dialog's controls by number.
enum GraphicsScaleControl : int32_t {
  kScaleOk = 1,
  kScaleCancel = 2,
  kScalePreview = 1085,
  kScaleCentreGroup = 1087,
  kScaleCentreXLabel = 1089,
  kScaleCentreYLabel = 1090,
  kScaleCentreXEdit = 1091,
  kScaleCentreYEdit = 1092,
  kScaleParametersGroup = 1093,
  kScaleCellsLabel = 1094,
  kScaleCellsEdit = 1095,
  kScaleXAxisGroup = 1100,
  kScaleXMinLabel = 1101,
  kScaleXMinEdit = 1102,
  kScaleXMaxLabel = 1103,
  kScaleXMaxEdit = 1104,
};

// Texts of the "graphicsscale" window section beyond the labels 0 to 7: the refusals of OK and
// their caption.
enum GraphicsScaleText : unsigned {
  kScaleRangeRefusedText = 8,
  kScaleCellsRefusedText = 9,
  kScaleNumberRefusedText = 10,
  kScaleRefusalCaptionText = 11,
};

// A real number as the C library's wcstod reads a decimal one: leading blanks, a sign, digits
// with a decimal point, an exponent; the longest such start of the text, the rest ignored; 0 when
// the text starts with none; beyond the doubles' range an infinity (or 0 for a tiny value).
double ReadRealNumber(std::u16string_view text);
// A whole number as wcstol reads one in base 10: leading blanks, a sign, decimal digits, the rest
// ignored; 0 when there are none; beyond 32 bits the nearest 32-bit limit. So 12.9 gives 12 and
// 1e3 gives 1.
int32_t ReadWholeNumber(std::u16string_view text);

class CGraphicsScaleDlg : public QDialog, public LangWindow {
  Q_OBJECT

 public:
  explicit CGraphicsScaleDlg(QWidget* owner = nullptr);

  // The plane in world units; written by the dialog only in OK.
  double centreX = 0.0;
  double centreY = 0.0;
  double cells = 0.0;
  double xMin = 0.0;
  double xMax = 0.0;
  // The world width of one pixel of the graph window the values come from: the edits show the
  // values to the digits the window can tell apart (0: every digit of the double).
  double pixelWidth = 0.0;

  // Takes the plane of a graph window `windowWidth` pixels wide.
  void TakePlane(const GraphView& view, int32_t windowWidth);

  // Gives the preview the values, fills the edits and takes the language texts; called before
  // the dialog runs.
  void OnInitDialog();

  // The edits' changes: each stores its value in the preview and redraws it at once.
  void OnCentreXChange();
  void OnCentreYChange();
  void OnCellsChange();
  void OnXMinChange();
  void OnXMaxChange();
  // Takes the preview's values and closes with OK, unless they make no plane.
  void OnOK();

  GraphicScale& Preview() const { return *preview; }
  QLineEdit& Edit(int32_t control) const;
  QPushButton& OkButton() const { return *ok_; }
  QPushButton& CancelButton() const { return *cancel_; }

 private:
  // A group box of labelled edits, one row each; its labels and edits are appended in row order.
  QGroupBox* FieldGroup(const QString& title, std::initializer_list<QString> rows, std::vector<QLabel*>& labels,
                        std::vector<QLineEdit*>& edits);
  enum class Reading { kReal, kWhole };
  // Reads an edit's whole text into a value of the preview and redraws the preview at once.
  void ReadInto(double& field, const QLineEdit& edit, Reading reading);
  void Refuse(unsigned text, int32_t control);

  GraphicScale* preview;
  ui::ControlTexts controls_;
  QLineEdit* centreXEdit_;
  QLineEdit* centreYEdit_;
  QLineEdit* cellsEdit_;
  QLineEdit* xMinEdit_;
  QLineEdit* xMaxEdit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace orbenta::graph
