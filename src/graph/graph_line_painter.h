#pragma once

// Paints a graph's line from the pixel positions its sampling collected: in
// "GDI" a one-pixel line without smoothing between every two consecutive
// positions, at whole pixels (cut toward zero); in "GDI+" a smoothed polyline
// through the exact positions (pixel centres at whole coordinates). A line
// break among the positions ends one run of the line and starts the next.

#include <QImage>

#include <cstdint>
#include <vector>

#include "script/builtins/graph_list.h"

namespace orbenta::graph {

// The line's width in both modes, in pixels.
inline constexpr double kGraphLineWidth = 1.0;

void PaintGraphLine(QImage& picture, const std::vector<PixelPoint>& points, uint32_t colour, int32_t mode);

}  // namespace orbenta::graph
