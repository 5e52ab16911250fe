#pragma once

// The coordinate plane of a graph window as numbers: where the axes, grid
// lines, ticks and labels go for a view and a client size, and the view
// values that the drawing derives. Drawing it is plane_painter.h's work.

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_view.h"

namespace orbenta::graph {

// Ticks are this long, centred on their axis.
inline constexpr double kTickLength = 20.0;
// Labels of the horizontal axis hang this far below it; those of the vertical
// axis start this far left of it.
inline constexpr double kHorizontalLabelDrop = 20.0;
inline constexpr double kVerticalLabelOffset = 50.0;
// Grid lines drawn on each side of an axis at most, whatever the cell count.
inline constexpr int32_t kMaxGridLinesPerSide = 10000;

// A label text with the left top corner of its box, in pixels, and the
// number k of its grid line counted from the axis (1, 2, ...) on its side.
struct PlaneLabel {
  std::u16string text;
  double x = 0.0;
  double y = 0.0;
  int32_t line = 0;
};

struct PlaneLayout {
  bool drawn = false;  // false for a client without width or height: nothing is drawn
  int32_t width = 0;
  int32_t height = 0;
  // The view after the drawing: y range, grid step and centre derived.
  GraphView view;
  double cellSize = 0.0;  // pixels per grid cell
  double gridPitch = 0.0;  // pixels between neighbouring grid lines (the grid step on the screen)
  int32_t nx = 0;         // grid lines on each side of the vertical axis
  int32_t ny = 0;         // grid lines on each side of the horizontal axis
  double axisY = 0.0;     // pixel y of the horizontal axis
  double axisX = 0.0;     // pixel x of the vertical axis
  // Pixel x of the vertical grid lines (and of the ticks on the horizontal
  // axis): nx to the right of the centre, then nx to the left.
  std::vector<double> verticalLines;
  // Pixel y of the horizontal grid lines and the ticks on the vertical axis:
  // ny upwards, then ny downwards.
  std::vector<double> horizontalLines;
  // Each run of labels ends before the first label whose position along its
  // axis would be negative. A label shows as many fraction digits as the grid
  // step needs (neighbours always differ); the painter leaves out labels that
  // would run into others.
  std::vector<PlaneLabel> horizontalLabels;
  std::vector<PlaneLabel> verticalLabels;

  GraphMapping Mapping() const { return GraphMapping(view, width, height); }
};

// How the labels along the horizontal axis get their values: the graph window
// names centreX + k steps, the scale dialog's preview the x it walked to by
// adding the step k times (so the texts carry the sum's rounding).
enum class HorizontalLabelValues { kMultiples, kWalked };

// Lays out the plane of `view` on a client of width by height pixels. The y
// range follows the x range at the client's aspect (the ratio taken in single
// precision); the grid step is the distance from the old centre to the right
// edge over the cell count, and the centre then moves to the middle of the view.
PlaneLayout LayOutPlane(const GraphView& view, int32_t width, int32_t height,
                        HorizontalLabelValues labels = HorizontalLabelValues::kMultiples);

}  // namespace orbenta::graph
