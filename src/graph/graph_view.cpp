#include "graph/graph_view.h"

#include <cmath>
#include <memory>

#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "runtime/run_control.h"
#include "script/values/graph_point.h"

namespace orbenta::graph {
namespace {

// A number whose value a double cannot hold exactly enough for a difference.
bool NeedsExactDifference(const XNumber& number) {
  return number.kind == __xnIntFraction || number.kind == __xnExtNumber;
}

// How far an exact number's double (ToDouble) may lie from its value, with room to spare.
double ConversionError(double value) { return std::abs(value) * 0x1p-40; }

// An exact number is placed by its double where that moves it by less than this part of a pixel,
// far below what a pixel position holds; otherwise the difference is formed exactly.
constexpr double kNegligiblePixels = 1e-6;

// number - edge as a double, the difference formed in the number's own kind first when that kind
// is exact and its double would place it less exactly than kNegligiblePixels of `unit` (a deep
// zoom, or a point far off).
double DifferenceTo(const XNumber& number, double edge, double unit) {
  double value = 0.0;
  if (number.kind == __xnDoubleNumber) return number.fNumber - edge;
  number.ToDouble(value);
  if (!NeedsExactDifference(number)) return value - edge;
  const double difference = value - edge;
  if (std::isfinite(difference) && ConversionError(value) + ConversionError(difference) <= kNegligiblePixels * unit) {
    return difference;
  }
  // The library's difference of the two as extreme numbers: the number
  // model's operator would take it in doubles where extreme numbers do not
  // take part in calculations, but the number is exact already.
  XNumber edgeNumber;
  edgeNumber = edge;
  const std::unique_ptr<XNumber> exact = NumberSubtraction(FuncLib(), number, edgeNumber);
  value = 0.0;
  if (exact != nullptr && exact->xtNumber != nullptr) exact->ToDouble(value);
  return value;
}

bool MachineKind(const XNumber& number) {
  return number.kind == __xnDoubleNumber || number.kind == __xnIntNumber;
}

// number > edge and number < edge as XNumber's comparisons answer them (nothing holds while the
// run is being stopped): a machine number compares as a double, an exact number by its double
// where that lies off the edge by more than it can be off the number, else by the general
// comparison. The number is converted once for all edges.
class EdgeTest {
 public:
  explicit EdgeTest(const XNumber& number) : number_(number), machine_(MachineKind(number)) {
    if (number.kind == __xnDoubleNumber) {
      value_ = number.fNumber;
    } else {
      number.ToDouble(value_);
    }
    error_ = machine_ ? 0.0 : ConversionError(value_);
  }

  bool Above(double edge) const {
    if (RunStopRequested()) return false;
    if (machine_ || Clear(edge)) return value_ > edge;
    return number_ > edge;
  }

  bool Below(double edge) const {
    if (RunStopRequested()) return false;
    if (machine_ || Clear(edge)) return value_ < edge;
    return number_ < edge;
  }

 private:
  bool Clear(double edge) const {
    const double apart = std::abs(value_ - edge);
    return std::isfinite(apart) && apart > error_;
  }

  const XNumber& number_;
  bool machine_;
  double value_ = 0.0;
  double error_ = 0.0;
};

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

double GraphMapping::XToPixel(const XNumber& x) const { return DifferenceTo(x, view_.xMin, xUnit_) / xUnit_; }

double GraphMapping::YToPixel(const XNumber& y) const {
  return (yRange_ - DifferenceTo(y, view_.yMin, yUnit_)) / yUnit_;
}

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
  const EdgeTest xTest(x);
  const EdgeTest yTest(y);
  return !(xTest.Above(view_.xMax) || xTest.Below(view_.xMin) || yTest.Above(view_.yMax) ||
           yTest.Below(view_.yMin));
}

}  // namespace orbenta::graph
