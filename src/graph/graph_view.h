#pragma once

// The view of a graph window and the mapping between its world coordinates
// and the pixels of its client area. Pixel x grows to the right from the
// left edge, pixel y downwards from the top; world y grows upwards.

#include <cstdint>

namespace orbenta {
class XNumber;
struct GraphPoint;
}  // namespace orbenta

namespace orbenta::graph {

// A graph window's view values. yMin, yMax and gridStep are derived by every
// drawing of the plane, which also moves the centre to the middle of the view.
struct GraphView {
  double centreX = 0.0;  // world point at the crossing of the drawn axes
  double centreY = 0.0;
  double gridStep = 5.0;  // world distance between grid lines
  double cells = 5.0;     // grid cells between the centre and the right edge
  double xMin = -40.0;
  double yMin = 0.0;
  double xMax = 40.0;
  double yMax = 0.0;

  bool operator==(const GraphView&) const = default;
};

// The view together with the client size it is drawn at (W by H pixels).
class GraphMapping {
 public:
  GraphMapping() = default;
  GraphMapping(const GraphView& view, int32_t width, int32_t height)
      : view_(view),
        width_(width),
        height_(height),
        xUnit_((view.xMax - view.xMin) / static_cast<double>(width)),
        yRange_(view.yMax - view.yMin),
        yUnit_(yRange_ / static_cast<double>(height)) {}

  const GraphView& View() const { return view_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // World width of `factor` pixels along x; world height along y.
  double PixelStep(double factor) const;
  double PixelStepY(double factor) const;
  // World coordinates of a pixel position.
  double PixelToX(double px) const;
  double PixelToY(double py) const;
  // Pixel positions of world coordinates. The number forms keep an exact
  // fraction or an extreme number exact until the difference to the view's
  // edge is taken, so far-off points of a deep zoom still land right.
  double XToPixel(double x) const;
  double YToPixel(double y) const;
  double XToPixel(const XNumber& x) const;
  double YToPixel(const XNumber& y) const;
  // Screen distance between two points, in pixels.
  double PixelDistance(const GraphPoint& a, const GraphPoint& b) const;
  // Whether a point lies in the visible rectangle, edges included; false for
  // null or for a point without both coordinates.
  bool IsInView(const GraphPoint* point) const;

 private:
  GraphView view_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // The view's extent of one pixel along x and y, and its height.
  double xUnit_ = 0.0;
  double yRange_ = 0.0;
  double yUnit_ = 0.0;
};

}  // namespace orbenta::graph
