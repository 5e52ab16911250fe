#include "graph/graph_line_painter.h"

#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "graph/graph_sampler.h"
#include "graph/plane_painter.h"

namespace orbenta::graph {
namespace {

// Segments are cut to the picture widened by this margin, so a segment to a
// far-off point (near a pole) keeps its direction and the painter meets only
// coordinates near the picture.
constexpr double kClipMargin = 4.0;

struct Segment {
  QPointF from;
  QPointF to;
};

// The part of the segment inside the box (Liang-Barsky); none when it misses.
std::optional<Segment> ClipToBox(QPointF a, QPointF b, const QRectF& box) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double enter = 0.0;
  double leave = 1.0;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return std::nullopt;
      continue;
    }
    // An edge the segment does not cross gives t <= 0 going in or t >= 1 going out, which
    // changes neither bound: the division is left out.
    if (p[i] < 0.0 ? q[i] >= 0.0 : q[i] >= p[i]) continue;
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > leave) return std::nullopt;
      enter = std::max(enter, t);
    } else {
      if (t < enter) return std::nullopt;
      leave = std::min(leave, t);
    }
  }
  const QPointF from = enter > 0.0 ? QPointF(a.x() + enter * dx, a.y() + enter * dy) : a;
  const QPointF to = leave < 1.0 ? QPointF(a.x() + leave * dx, a.y() + leave * dy) : b;
  return Segment{from, to};
}

// Whether two positions differ as QPointF compares them; most are equal to the bit.
bool Apart(const QPointF& a, const QPointF& b) { return (a.x() != b.x() || a.y() != b.y()) && a != b; }

}  // namespace

void PaintGraphLine(QImage& picture, const std::vector<PixelPoint>& points, uint32_t colour, int32_t mode) {
  if (picture.isNull() || points.size() < 2) return;
  const bool gdi = mode == kDrawingModeGdi;
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, !gdi);
  if (!gdi) painter.translate(0.5, 0.5);
  QPen pen(ColourFromWord(colour));
  pen.setWidthF(kGraphLineWidth);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);

  const QRectF box(-kClipMargin, -kClipMargin, picture.width() + 2 * kClipMargin,
                   picture.height() + 2 * kClipMargin);
  std::vector<QLine> lines;  // "GDI": the segments, drawn together at the end
  QPolygonF run;             // "GDI+": the positions joined so far without a cut
  const auto flush = [&] {
    if (run.size() >= 2) painter.drawPolyline(run);
    run.clear();
  };
  for (size_t i = 1; i < points.size(); ++i) {
    const PixelPoint& a = points[i - 1];
    const PixelPoint& b = points[i];
    if (IsLineBreak(a) || IsLineBreak(b)) {
      flush();
      continue;
    }
    const QPointF from(a.x, a.y);
    const QPointF to(b.x, b.y);
    const std::optional<Segment> inside = ClipToBox(from, to, box);
    if (!inside) {
      flush();
      continue;
    }
    if (gdi) {
      const QLine line(static_cast<int>(std::trunc(inside->from.x())), static_cast<int>(std::trunc(inside->from.y())),
                       static_cast<int>(std::trunc(inside->to.x())), static_cast<int>(std::trunc(inside->to.y())));
      // Dense samples give the same whole-pixel segment many times over; an opaque line drawn
      // again changes no pixel.
      if (lines.empty() || lines.back() != line) lines.push_back(line);
      continue;
    }
    if (run.isEmpty() || Apart(inside->from, from) || Apart(run.last(), from)) {
      flush();
      run << inside->from;
    }
    run << inside->to;
    if (Apart(inside->to, to)) flush();
  }
  flush();
  if (!lines.empty()) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

}  // namespace orbenta::graph
