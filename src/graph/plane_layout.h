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
// Grid lines drawn on each side of the centre at most, whatever the cell count.
inline constexpr int32_t kMaxGridLinesPerSide = 10000;

// A label text with the left top corner of its box, in pixels, and the
// multiple n of the grid step at which its grid line lies (its value is
// n x step).
struct PlaneLabel {
  std::u16string text;
  double x = 0.0;
  double y = 0.0;
  int64_t line = 0;
};

struct PlaneLayout {
  bool drawn = false;  // false for a client without width or height: nothing is drawn
  int32_t width = 0;
  int32_t height = 0;
  // The view after the drawing: y range, grid step and centre derived.
  GraphView view;
  double cellSize = 0.0;   // pixels per grid cell
  double gridPitch = 0.0;  // pixels between neighbouring grid lines (the grid step on the screen)
  double axisY = 0.0;      // pixel y of the horizontal axis (through the view's centre)
  double axisX = 0.0;      // pixel x of the vertical axis
  // Grid lines lie at the whole multiples of the grid step inside the view,
  // wherever its centre is, from left to right and from bottom to top; a line
  // within half a pixel of the axis beside it is left out (the axis is drawn
  // there). Pixel x of the vertical grid lines (and of the ticks on the
  // horizontal axis):
  std::vector<double> verticalLines;
  // Pixel y of the horizontal grid lines and the ticks on the vertical axis.
  std::vector<double> horizontalLines;
  // One label for each grid line, naming the line's value: those of the
  // vertical lines below the horizontal axis, those of the horizontal lines
  // left of the vertical axis. A label shows as many fraction digits as the
  // grid step needs (neighbours always differ); the painter leaves out labels
  // that would run into others.
  std::vector<PlaneLabel> horizontalLabels;
  std::vector<PlaneLabel> verticalLabels;

  GraphMapping Mapping() const { return GraphMapping(view, width, height); }
};

// Lays out the plane of `view` on a client of width by height pixels. The y
// range follows the x range at the client's aspect (the ratio taken in single
// precision); the grid step is the distance from the old centre to the right
// edge over the cell count, and the centre then moves to the middle of the
// view, where the axes cross. The graph window and the scale dialog's preview
// both lay their planes out so.
PlaneLayout LayOutPlane(const GraphView& view, int32_t width, int32_t height);

}  // namespace orbenta::graph
