#include "graph/plane_layout.h"

#include <cmath>

#include "graph/axis_text.h"
#include "runtime/double_to_int.h"

namespace orbenta::graph {
namespace {

// A count of grid lines: truncated, never negative and never beyond the cap
// (a cell count of 0, a negative or a huge one draws no endless grid).
int32_t LineCount(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= kMaxGridLinesPerSide) return kMaxGridLinesPerSide;
  return DoubleToInt32(value);
}

// The pixel positions of the coordinates centre ± k steps, k = 1 .. count:
// first those above the centre, then those below. The coordinate walks by
// repeated addition, so its rounding is that of the steps taken one by one.
template <class ToPixel>
std::vector<double> WalkGrid(double centre, double step, int32_t count, ToPixel toPixel) {
  std::vector<double> positions;
  positions.reserve(2 * static_cast<size_t>(count));
  for (const double direction : {1.0, -1.0}) {
    double coordinate = centre;
    for (int32_t k = 1; k <= count; ++k) {
      coordinate += direction * step;
      positions.push_back(toPixel(coordinate));
    }
  }
  return positions;
}

}  // namespace

PlaneLayout LayOutPlane(const GraphView& view, int32_t width, int32_t height, HorizontalLabelValues labels) {
  PlaneLayout layout;
  layout.width = width;
  layout.height = height;
  layout.view = view;
  if (width <= 0 || height <= 0) return layout;
  layout.drawn = true;

  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  GraphView& v = layout.view;
  layout.cellSize = w / (2.0 * v.cells);
  // W / c and H / c with c = W / (2 cells), multiplied out so that a whole
  // cell count gives exactly twice as many lines across.
  layout.nx = LineCount(w * (2.0 * v.cells) / w);
  layout.ny = LineCount(h * (2.0 * v.cells) / w);
  const float ratio = h / w;
  const double range = ratio * (v.xMax - v.xMin);
  v.yMax = v.centreY + range / 2.0;
  v.yMin = v.centreY - range / 2.0;
  v.gridStep = (v.xMax - v.centreX) / v.cells;  // from the centre as it was
  v.centreX = (v.xMin + v.xMax) / 2.0;
  v.centreY = (v.yMin + v.yMax) / 2.0;

  const GraphMapping mapping = layout.Mapping();
  const double step = v.gridStep;
  layout.gridPitch = std::fabs(mapping.XToPixel(v.centreX + step) - mapping.XToPixel(v.centreX));
  const int32_t decimals = GridDecimals(v.centreX, step, layout.nx);
  const int32_t yDecimals = GridDecimals(v.centreY, step, layout.ny);
  layout.axisY = mapping.YToPixel(v.centreY);
  layout.axisX = mapping.XToPixel(v.centreX);

  layout.verticalLines = WalkGrid(v.centreX, step, layout.nx, [&](double x) { return mapping.XToPixel(x); });
  layout.horizontalLines = WalkGrid(v.centreY, step, layout.ny, [&](double y) { return mapping.YToPixel(y); });

  // Horizontal labels name centreX ± k steps or the walked x; vertical ones the walked y.
  for (const double direction : {1.0, -1.0}) {
    double x = v.centreX;
    for (int32_t k = 1; k <= layout.nx; ++k) {
      x += direction * step;
      const double px = mapping.XToPixel(x);
      if (px < 0.0) break;
      const double value = labels == HorizontalLabelValues::kWalked ? x : v.centreX + direction * (k * step);
      layout.horizontalLabels.push_back(
          PlaneLabel{DecimalText(value, decimals), px, layout.axisY + kHorizontalLabelDrop, k});
    }
  }
  for (const double direction : {1.0, -1.0}) {
    double y = v.centreY;
    for (int32_t k = 1; k <= layout.ny; ++k) {
      y += direction * step;
      const double py = mapping.YToPixel(y);
      if (py < 0.0) break;
      layout.verticalLabels.push_back(PlaneLabel{DecimalText(y, yDecimals), layout.axisX - kVerticalLabelOffset, py, k});
    }
  }
  return layout;
}

}  // namespace orbenta::graph
