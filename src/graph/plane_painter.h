#pragma once

// Paints a laid-out coordinate plane into a picture, in one of the two
// drawing modes: "GDI" draws aliased lines at whole pixels and labels on a
// white box; "GDI+" draws antialiased lines at fractional positions (pixel
// centres at whole coordinates) and labels without a box.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

#include "graph/plane_layout.h"

namespace orbenta::graph {

enum DrawingMode : int32_t {
  kDrawingModeGdi = 0,
  kDrawingModeGdiPlus = 1,
};

inline constexpr QRgb kPlaneBackground = 0xFFFFFFFF;
inline constexpr QRgb kAxisColour = 0xFF000000;
inline constexpr QRgb kGdiGridColour = 0xFF646464;
inline constexpr QRgb kGdiPlusGridColour = 0xFFC8C8C8;
inline constexpr double kAxisWidth = 2.0;
inline constexpr double kGridWidth = 1.0;

// A white picture of the client's size, at 96 dots per inch (so fonts given
// in points come out at the size the plane expects).
QImage NewPlanePicture(int32_t width, int32_t height);

// The label font of a mode: in "GDI" a cell 8 pixels high whose characters are
// 8 pixels wide on average; in "GDI+" 8 points.
QFont PlaneLabelFont(int32_t mode);

// The colour of a 0x00BBGGRR colour word, and the word of a colour.
QColor ColourFromWord(uint32_t colour);
uint32_t WordFromColour(const QColor& colour);

// A label as it is drawn: its text and its box.
struct PlacedLabel {
  QString text;
  QRectF box;
  bool vertical = false;  // a label of the vertical axis
};

// The labels of both axes as they are drawn, none running into another: the
// grid lines at every m-th multiple of the step get labels, m the first of 1,
// 2, 5, 10, 20, ... that leaves room for the widest text (a text's height on the vertical axis); a label that
// would still touch one placed before (near the crossing of the axes) is left
// out; a long label of the vertical axis ends left of it. `wholePixels` puts
// the boxes at whole pixels, as "GDI" draws them.
std::vector<PlacedLabel> PlaceLabels(const PlaneLayout& layout, const QFontMetricsF& metrics, bool wholePixels);

// Paints the plane over the whole picture: white background, horizontal
// axis, vertical grid lines, vertical axis, horizontal grid lines, ticks and
// labels, in that order. Does nothing for a layout that is not drawn.
void PaintPlane(QImage& picture, const PlaneLayout& layout, int32_t mode);

// Paints the scale dialog's preview of a plane: white background, both axes
// through the middle of the picture, the grid, the ticks and the labels, in
// that order. Does nothing for a layout that is not drawn.
void PaintScalePreview(QImage& picture, const PlaneLayout& layout, int32_t mode);

}  // namespace orbenta::graph
