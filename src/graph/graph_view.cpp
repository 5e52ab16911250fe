#include "graph/graph_view.h"

#include <cmath>
#include <memory>

#include "number/number_record.h"
#include "runtime/run_control.h"
#include "script/values/graph_point.h"

namespace orbenta::graph {
namespace {

// A number whose value a double cannot hold exactly enough for a difference.
bool NeedsExactDifference(const XNumber& number) {
  return number.kind == __xnIntFraction || number.kind == __xnExtNumber;
}

// number - edge as a double, the difference formed in the number's own kind
// first when that kind is exact.
double DifferenceTo(const XNumber& number, double edge) {
  double value = 0.0;
  if (number.kind == __xnDoubleNumber) return number.fNumber - edge;
  if (!NeedsExactDifference(number)) {
    number.ToDouble(value);
    return value - edge;
  }
  XNumber operand(number);
  XNumber* difference = operand - edge;
  if (difference != nullptr) difference->ToDouble(value);
  operand.FreeResult();
  return value;
}

// number > edge and number < edge as XNumber's comparisons answer them: a
// machine number compares as a double (and nothing holds while the run is
// being stopped), without the general comparison.
bool MachineKind(const XNumber& number) {
  return number.kind == __xnDoubleNumber || number.kind == __xnIntNumber;
}

double MachineValue(const XNumber& number) {
  if (number.kind == __xnDoubleNumber) return number.fNumber;
  double value = 0.0;
  number.ToDouble(value);
  return value;
}

bool Above(const XNumber& number, double edge) {
  if (!MachineKind(number)) return number > edge;
  return !RunStopRequested() && MachineValue(number) > edge;
}

bool Below(const XNumber& number, double edge) {
  if (!MachineKind(number)) return number < edge;
  return !RunStopRequested() && MachineValue(number) < edge;
}

}  // namespace

double GraphMapping::PixelStep(double factor) const {
  return (view_.xMax - view_.xMin) / static_cast<double>(width_) * factor;
}

double GraphMapping::PixelStepY(double factor) const {
  return (view_.yMax - view_.yMin) / static_cast<double>(height_) * factor;
}

double GraphMapping::PixelToX(double px) const { return view_.xMin + PixelStep(px); }

double GraphMapping::PixelToY(double py) const { return view_.yMax - PixelStepY(py); }

double GraphMapping::XToPixel(double x) const { return (x - view_.xMin) / xUnit_; }

double GraphMapping::YToPixel(double y) const { return (yRange_ - (y - view_.yMin)) / yUnit_; }

double GraphMapping::XToPixel(const XNumber& x) const { return DifferenceTo(x, view_.xMin) / xUnit_; }

double GraphMapping::YToPixel(const XNumber& y) const { return (yRange_ - DifferenceTo(y, view_.yMin)) / yUnit_; }

double GraphMapping::PixelDistance(const GraphPoint& a, const GraphPoint& b) const {
  if (!a.x || !a.y || !b.x || !b.y) return 0.0;
  const double dx = XToPixel(*a.x) - XToPixel(*b.x);
  const double dy = YToPixel(*a.y) - YToPixel(*b.y);
  return std::sqrt(dx * dx + dy * dy);
}

bool GraphMapping::IsInView(const GraphPoint* point) const {
  if (point == nullptr || !point->x || !point->y) return false;
  const XNumber& x = *point->x;
  const XNumber& y = *point->y;
  if (x.kind == __xnDoubleNumber && y.kind == __xnDoubleNumber) {
    // As Above and Below answer for doubles, with the stop flag read once.
    if (RunStopRequested()) return true;
    return !(x.fNumber > view_.xMax || x.fNumber < view_.xMin || y.fNumber > view_.yMax || y.fNumber < view_.yMin);
  }
  return !(Above(x, view_.xMax) || Below(x, view_.xMin) || Above(y, view_.yMax) || Below(y, view_.yMin));
}

}  // namespace orbenta::graph
