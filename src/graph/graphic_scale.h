#pragma once

// GraphicScale: the scale dialog's preview of the coordinate plane. It holds the plane's values
// and at every paint derives the y range, the grid step and the centre from them by the graph
// window's plane rule, then draws axes, grid, ticks and numbers off screen and shows the picture.

#include <QFrame>
#include <QRect>

class QPainter;

namespace orbenta::graph {

class GraphicScale : public QFrame {
  Q_OBJECT

 public:
  explicit GraphicScale(QWidget* parent = nullptr);

  // The plane in world units; step, yMin, yMax and the centre are rewritten by every paint.
  double centreX = 0.0;
  double centreY = 0.0;
  double step = 0.0;   // world distance between grid lines
  double cells = 0.0;  // grid cells between the centre and each edge of the x range
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;

  // Pixel column and row of world coordinates in the client rectangle; rows grow downwards.
  double XToPixel(double x) const;
  double YToPixel(double y) const;

  double GetXMin() const { return xMin; }
  double GetYMin() const { return yMin; }
  double GetXMax() const { return xMax; }
  double GetYMax() const { return yMax; }
  const QRect& ClientRect() const { return clientRect_; }
  void SetClientRect(const QRect& rect) { clientRect_ = rect; }

  // Applies the plane rule to the values and draws the whole preview at the painter's origin, in
  // the drawing mode the settings hold now; nothing at all for a client without width or height.
  void DrawScale(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect clientRect_;  // the area inside the frame, refreshed at every paint
};

}  // namespace orbenta::graph
