/*
 * Draws a preview of the coordinate plane from the widget's values and writes the derived ones
 * back, so the pixel conversions answer for the picture last painted.
 */
#include "graph/graphic_scale.h"

#include <QPainter>

#include "graph/plane_layout.h"
#include "graph/plane_painter.h"
#include "settings/app_context.h"

namespace orbenta::graph {

GraphicScale::GraphicScale(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

// Divides by the width of one pixel: -40..40 over 400 pixels gives 0.2, so x = 0 lies at 200.
// Width and range must not be zero.
double GraphicScale::XToPixel(double x) const { return (x - xMin) / ((xMax - xMin) / clientRect_.width()); }

double GraphicScale::YToPixel(double y) const { return (yMax - y) / ((yMax - yMin) / clientRect_.height()); }

void GraphicScale::DrawScale(QPainter& painter) {
  const int32_t width = clientRect_.width();
  const int32_t height = clientRect_.height();
  if (width <= 0 || height <= 0) return;
  GraphView view;
  view.centreX = centreX;
  view.centreY = centreY;
  view.cells = cells;
  view.xMin = xMin;
  view.xMax = xMax;
  const PlaneLayout layout = LayOutPlane(view, width, height);
  // Written back so that YToPixel and the getters match this picture.
  step = layout.view.gridStep;
  yMin = layout.view.yMin;
  yMax = layout.view.yMax;
  centreX = layout.view.centreX;
  centreY = layout.view.centreY;

  QImage picture = NewPlanePicture(width, height);
  PaintScalePreview(picture, layout, App().options.GraphicDrawMode.get());
  painter.drawImage(QPoint(0, 0), picture);
}

void GraphicScale::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QRect inside = contentsRect();
  SetClientRect(QRect(QPoint(0, 0), inside.size()));
  QPainter painter(this);
  // Puts the painter's origin inside the frame, where the client rectangle starts at (0, 0).
  painter.translate(inside.topLeft());
  DrawScale(painter);
}

}  // namespace orbenta::graph
