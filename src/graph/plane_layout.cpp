#include "graph/plane_layout.h"

#include <algorithm>
#include <cmath>

#include "graph/axis_text.h"

namespace orbenta::graph {
namespace {

// A line this small a part of a step outside the view is on its edge (the quotient's rounding).
constexpr double kEdgeTolerance = 1e-9;
// Multiples of the step beyond this are no longer whole numbers a double holds apart.
constexpr double kLargestExactMultiple = 9007199254740992.0;  // 2^53

// The multiples n of `step` whose lines lie in lo..hi: at most twice kMaxGridLinesPerSide, from
// kMaxGridLinesPerSide left of the multiple nearest `centre` on; none for a step that is not a positive finite number, or for
// a view so far out that neighbouring multiples cannot be told apart.
struct MultipleRange {
  int64_t first = 0;
  int64_t last = -1;
};

MultipleRange MultiplesInView(double lo, double hi, double centre, double step) {
  if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(lo) || !std::isfinite(hi)) return {};
  if (hi < lo) std::swap(lo, hi);
  const double first = std::ceil(lo / step - kEdgeTolerance);
  const double last = std::floor(hi / step + kEdgeTolerance);
  const double middle = std::round(centre / step);
  for (const double n : {first, last, middle}) {
    if (!(std::fabs(n) < kLargestExactMultiple)) return {};
  }
  if (first > last) return {};
  const double cap = kMaxGridLinesPerSide;
  const double from = std::max(first, middle - cap);
  return MultipleRange{static_cast<int64_t>(from), static_cast<int64_t>(std::min(last, from + 2 * cap - 1))};
}

// A grid line: its multiple of the step and its pixel position across its axis.
struct GridLine {
  int64_t multiple = 0;
  double pixel = 0.0;
};

// The lines at the multiples of `step` in range, except one within half a pixel of `axis`.
template <class ToPixel>
std::vector<GridLine> GridLines(const MultipleRange& range, double step, double axis, ToPixel toPixel) {
  std::vector<GridLine> lines;
  if (range.last >= range.first) lines.reserve(static_cast<size_t>(range.last - range.first + 1));
  for (int64_t n = range.first; n <= range.last; ++n) {
    const double pixel = toPixel(static_cast<double>(n) * step);
    if (std::fabs(pixel - axis) < 0.5) continue;
    lines.push_back(GridLine{n, pixel});
  }
  return lines;
}

}  // namespace

PlaneLayout LayOutPlane(const GraphView& view, int32_t width, int32_t height) {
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
  const float ratio = h / w;
  const double range = ratio * (v.xMax - v.xMin);
  v.yMax = v.centreY + range / 2.0;
  v.yMin = v.centreY - range / 2.0;
  v.gridStep = (v.xMax - v.centreX) / v.cells;  // from the centre as it was
  v.centreX = (v.xMin + v.xMax) / 2.0;
  v.centreY = (v.yMin + v.yMax) / 2.0;

  const GraphMapping mapping = layout.Mapping();
  // No cells, or a negative step, give no grid.
  const double step = v.gridStep;
  layout.gridPitch = std::fabs(mapping.XToPixel(v.centreX + step) - mapping.XToPixel(v.centreX));
  layout.axisY = mapping.YToPixel(v.centreY);
  layout.axisX = mapping.XToPixel(v.centreX);

  const MultipleRange columns = MultiplesInView(v.xMin, v.xMax, v.centreX, step);
  const MultipleRange rows = MultiplesInView(v.yMin, v.yMax, v.centreY, step);
  const std::vector<GridLine> vertical =
      GridLines(columns, step, layout.axisX, [&](double x) { return mapping.XToPixel(x); });
  const std::vector<GridLine> horizontal =
      GridLines(rows, step, layout.axisY, [&](double y) { return mapping.YToPixel(y); });

  // Each label names its own line's value, n x step.
  const int32_t xDecimals = GridDecimals(step, columns.first, columns.last);
  const int32_t yDecimals = GridDecimals(step, rows.first, rows.last);
  for (const GridLine& line : vertical) {
    layout.verticalLines.push_back(line.pixel);
    layout.horizontalLabels.push_back(PlaneLabel{DecimalText(static_cast<double>(line.multiple) * step, xDecimals),
                                                 line.pixel, layout.axisY + kHorizontalLabelDrop, line.multiple});
  }
  for (const GridLine& line : horizontal) {
    layout.horizontalLines.push_back(line.pixel);
    layout.verticalLabels.push_back(PlaneLabel{DecimalText(static_cast<double>(line.multiple) * step, yDecimals),
                                               layout.axisX - kVerticalLabelOffset, line.pixel, line.multiple});
  }
  return layout;
}

}  // namespace orbenta::graph
