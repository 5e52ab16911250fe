/*
 * Paints the same positions in the GDI mode twice, once as a whole line and once as separate
 * two-point lines, and compares the two pictures pixel by pixel. The positions are floating-point
 * pixel coordinates, computed from a function or listed by hand, and some lie outside the picture.
 */
#include "graph/graph_line_painter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graph/graph_sampler.h"
#include "graph/plane_painter.h"

namespace orbenta::graph {
namespace {

// Width and height of each picture; CountDiffering reads both of its pictures up to this size, so
// they must not be smaller.
constexpr int kSide = 200;
constexpr uint32_t kLineColour = 0x0000FF;  // 0x00BBGGRR

QImage BlankPicture() {
  QImage picture(kSide, kSide, QImage::Format_RGB32);
  picture.fill(Qt::white);
  return picture;
}

// Positions of y = f(x) for x from `from` to `to`, `step` pixels apart.
std::vector<PixelPoint> PositionsAlong(double from, double to, double step, const std::function<double(double)>& f) {
  std::vector<PixelPoint> points;
  // The step is added up in floating point, so the last position may fall just short of `to`.
  for (double x = from; x <= to; x += step) {
    points.push_back(PixelPoint{static_cast<float>(x), static_cast<float>(f(x))});
  }
  return points;
}

int CountDiffering(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return differing;
}

// A "GDI" line of many positions a pixel shows exactly the pixels of its
// segments painted one by one: segments repeated at whole pixels are drawn
// once, and none is lost.
TEST(GdiLines, ALineShowsThePixelsOfItsSegmentsPaintedOneByOne) {
  const float gap = kLineBreak;
  std::vector<PixelPoint> withBreaks = PositionsAlong(5.0, 190.0, 0.05, [](double x) { return 100.0 + 0.4 * x; });
  // A position with kLineBreak in both coordinates ends one stretch of the line. The second index
  // counts the break already inserted, so 999 positions lie between the two breaks.
  withBreaks.insert(withBreaks.begin() + 1000, PixelPoint{gap, gap});
  withBreaks.insert(withBreaks.begin() + 2000, PixelPoint{gap, gap});
  const struct {
    std::string name;
    std::vector<PixelPoint> points;
  } cases[] = {
      {"dense wave", PositionsAlong(0.0, 199.0, 0.01, [](double x) { return 100.0 + 60.0 * std::sin(x / 25.0); })},
      {"steep line", PositionsAlong(90.0, 110.0, 0.002, [](double x) { return 40.0 * (x - 90.0) - 300.0; })},
      {"pole off both edges", PositionsAlong(0.5, 199.5, 0.01, [](double x) { return 100.0 + 500.0 / (x - 100.25); })},
      {"line breaks", withBreaks},
      {"one position repeated", std::vector<PixelPoint>(50, PixelPoint{30.4F, 60.7F})},
      {"back and forth between two pixels",
       PositionsAlong(0.0, 40.0, 0.5, [](double x) { return 50.0 + (static_cast<int>(x * 2.0) % 2 == 0 ? 0.2 : 1.3); })},
      {"a segment outside the picture between two inside", {{10.0F, 10.0F}, {-50.0F, 300.0F}, {20.0F, 20.0F}}},
  };
  for (const auto& [name, points] : cases) {
    QImage whole = BlankPicture();
    PaintGraphLine(whole, points, kLineColour, kDrawingModeGdi);
    QImage oneByOne = BlankPicture();
    // Pairs that contain a line break are painted too, just as the whole line contains them.
    for (size_t i = 1; i < points.size(); ++i) {
      PaintGraphLine(oneByOne, {points[i - 1], points[i]}, kLineColour, kDrawingModeGdi);
    }
    EXPECT_EQ(CountDiffering(whole, oneByOne), 0) << name;
    // Two blank pictures would also be equal, so this makes sure that something was painted, even
    // for the one position repeated 50 times.
    EXPECT_GT(CountDiffering(whole, BlankPicture()), 0) << name << ": nothing drawn";
  }
}

}  // namespace
}  // namespace orbenta::graph
