#include "graph/plane_painter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/double_to_int.h"

namespace orbenta::graph {
namespace {

constexpr int kDotsPerMeterAt96Dpi = 3780;
constexpr const char* kLabelFamily = "Times New Roman";
constexpr int kGdiLabelHeight = 8;
constexpr double kGdiLabelAverageWidth = 8.0;
constexpr double kGdiPlusLabelPoints = 8.0;

QPen LinePen(QRgb colour, double width) {
  QPen pen{QColor::fromRgb(colour)};
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setStyle(Qt::SolidLine);
  return pen;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Draws lines in the manner of one mode: whole pixels (coordinates cut
// toward zero) and no smoothing, or smoothed lines at the exact positions.
class ModePainter {
 public:
  ModePainter(QPainter& painter, bool smooth) : painter_(painter), smooth_(smooth) {}

  void Line(double x1, double y1, double x2, double y2) {
    if (!Finite(x1, y1) || !Finite(x2, y2)) return;
    if (smooth_) {
      painter_.drawLine(QLineF(x1, y1, x2, y2));
    } else {
      painter_.drawLine(DoubleToInt32(x1), DoubleToInt32(y1), DoubleToInt32(x2), DoubleToInt32(y2));
    }
  }

 private:
  QPainter& painter_;
  bool smooth_;
};

// Puts the painter into one mode: smoothing on, and pixel centres at whole
// coordinates, for "GDI+".
void EnterMode(QPainter& painter, bool smooth) {
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setRenderHint(QPainter::TextAntialiasing, smooth);
  if (smooth) painter.translate(0.5, 0.5);
}

// Labels keep at least this many pixels from each other, and those of the
// vertical axis end at least this far left of it.
constexpr double kLabelGap = 6.0;
constexpr double kVerticalLabelClearance = kTickLength / 2 + 3.0;

// The grid lines at every m-th multiple of the step get labels, m the first of 1, 2, 5, 10, 20, 50, ...
// that puts labelled lines more than `extent` pixels apart.
int32_t LabelledLineMultiple(double pitch, double extent) {
  if (!(pitch > 0.0) || !std::isfinite(pitch)) return 1;
  for (int32_t decade = 1; decade <= 100000000; decade *= 10) {
    for (const int32_t factor : {1, 2, 5}) {
      if (decade * factor * pitch >= extent) return decade * factor;
    }
  }
  return 1000000000;
}

void DrawLabels(QPainter& painter, const PlaneLayout& layout, int32_t mode) {
  const bool gdi = mode == kDrawingModeGdi;
  const QFont font = PlaneLabelFont(mode);
  painter.setFont(font);
  painter.setPen(QColor::fromRgb(kAxisColour));
  const QFontMetricsF metrics(font, painter.device());
  for (const PlacedLabel& label : PlaceLabels(layout, metrics, gdi)) {
    // In "GDI" the text is drawn at whole pixels on an opaque white box.
    if (gdi) painter.fillRect(label.box, QColor::fromRgb(kPlaneBackground));
    painter.drawText(QPointF(label.box.left(), label.box.top() + metrics.ascent()), label.text);
  }
}

}  // namespace

std::vector<PlacedLabel> PlaceLabels(const PlaneLayout& layout, const QFontMetricsF& metrics, bool wholePixels) {
  double widest = 0.0;
  for (const PlaneLabel& label : layout.horizontalLabels) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdU16String(label.text)));
  }
  const int32_t horizontalMultiple = LabelledLineMultiple(layout.gridPitch, widest + kLabelGap);
  const int32_t verticalMultiple = LabelledLineMultiple(layout.gridPitch, metrics.height() + kLabelGap);
  std::vector<PlacedLabel> placed;
  const auto place = [&](const PlaneLabel& label, bool vertical) {
    if (!Finite(label.x, label.y)) return;
    const QString text = QString::fromStdU16String(label.text);
    const double width = metrics.horizontalAdvance(text);
    double left = label.x;
    // A long label of the vertical axis moves left so it does not cross the axis.
    if (vertical) left = std::min(left, layout.axisX - kVerticalLabelClearance - width);
    double top = label.y;
    // The label of a line on the picture's right or bottom edge moves in, so that it is read
    // there as its opposite edge's is.
    if (label.x <= layout.width) left = std::min(left, layout.width - width);
    if (label.y <= layout.height) top = std::min(top, layout.height - metrics.height());
    QRectF box(left, top, width, metrics.height());
    if (wholePixels) box.moveTopLeft(QPointF(DoubleToInt32(box.left()), DoubleToInt32(box.top())));
    const QRectF room = box.adjusted(-kLabelGap / 2, -kLabelGap / 2, kLabelGap / 2, kLabelGap / 2);
    for (const PlacedLabel& other : placed) {
      if (room.intersects(other.box)) return;
    }
    placed.push_back(PlacedLabel{text, box, vertical});
  };
  for (const PlaneLabel& label : layout.horizontalLabels) {
    if (label.line % horizontalMultiple == 0) place(label, false);
  }
  for (const PlaneLabel& label : layout.verticalLabels) {
    if (label.line % verticalMultiple == 0) place(label, true);
  }
  return placed;
}

QImage NewPlanePicture(int32_t width, int32_t height) {
  QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  picture.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
  picture.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
  picture.fill(kPlaneBackground);
  return picture;
}

QFont PlaneLabelFont(int32_t mode) {
  QFont font(QString::fromLatin1(kLabelFamily));
  font.setStyleHint(QFont::Serif);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  if (mode != kDrawingModeGdi) {
    font.setPointSizeF(kGdiPlusLabelPoints);
    return font;
  }
  font.setPixelSize(kGdiLabelHeight);
  // The cell keeps its height and the characters are widened to the asked width.
  const double natural = QFontMetricsF(font).averageCharWidth();
  if (natural > 0.0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * kGdiLabelAverageWidth / natural)), 1, 4000));
  return font;
}

QColor ColourFromWord(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFFU), static_cast<int>((colour >> 8) & 0xFFU),
                static_cast<int>((colour >> 16) & 0xFFU));
}

uint32_t WordFromColour(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
         (static_cast<uint32_t>(colour.blue()) << 16);
}

namespace {

// The plane of a graph window, or the scale dialog's preview of one: the preview draws both axes
// first, through the middle of the picture in whole pixels wherever the centre's row and column
// (the ticks' and labels') fall; the window draws its vertical axis between the two sets of grid
// lines, smoothed in both modes, and its horizontal axis at the centre's row.
void PaintPlaneOrPreview(QImage& picture, const PlaneLayout& layout, int32_t mode, bool preview) {
  if (!layout.drawn || picture.isNull()) return;
  const bool gdi = mode == kDrawingModeGdi;
  const double w = layout.width;
  const double h = layout.height;
  QPainter painter(&picture);
  painter.fillRect(QRect(0, 0, layout.width, layout.height), QColor::fromRgb(kPlaneBackground));
  EnterMode(painter, !gdi);
  ModePainter lines(painter, !gdi);

  const QPen axisPen = LinePen(kAxisColour, kAxisWidth);
  const QPen gridPen = LinePen(gdi ? kGdiGridColour : kGdiPlusGridColour, kGridWidth);

  painter.setPen(axisPen);
  if (preview) {
    lines.Line(0.0, layout.height / 2, w, layout.height / 2);
    lines.Line(layout.width / 2, 0.0, layout.width / 2, h);
  } else {
    lines.Line(0.0, layout.axisY, w, layout.axisY);
  }

  painter.setPen(gridPen);
  for (const double px : layout.verticalLines) lines.Line(px, 0.0, px, h);

  if (!preview) {
    EnterMode(painter, true);
    painter.setPen(axisPen);
    ModePainter(painter, true).Line(layout.axisX, 0.0, layout.axisX, h);
    EnterMode(painter, !gdi);
    painter.setPen(gridPen);
  }
  for (const double py : layout.horizontalLines) lines.Line(0.0, py, w, py);

  painter.setPen(axisPen);
  const double half = kTickLength / 2.0;
  for (const double px : layout.verticalLines) lines.Line(px, layout.axisY - half, px, layout.axisY + half);
  for (const double py : layout.horizontalLines) lines.Line(layout.axisX - half, py, layout.axisX + half, py);

  DrawLabels(painter, layout, mode);
}

}  // namespace

void PaintPlane(QImage& picture, const PlaneLayout& layout, int32_t mode) {
  PaintPlaneOrPreview(picture, layout, mode, false);
}

void PaintScalePreview(QImage& picture, const PlaneLayout& layout, int32_t mode) {
  PaintPlaneOrPreview(picture, layout, mode, true);
}

}  // namespace orbenta::graph
