// Sampling a graph into the pixel positions of its line, with formulas given
// as plain functions of x.

#include "graph/graph_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "funclib/xfunclib.h"
#include "number/number_codes.h"
#include "number/number_record.h"
#include "script/values/graph_point.h"
#include "settings/app_context.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A formula as a function of x in doubles; no value where it gives none (or
// something that is not finite). Counts its evaluations and the kinds of x
// it saw.
class StubFunction : public GraphFunction {
 public:
  explicit StubFunction(std::function<std::optional<double>(double)> f) : f_(std::move(f)) {}

  std::unique_ptr<XNumber> Evaluate(const XNumber& x) override {
    ++evaluations;
    if (x.kind == __xnExtNumber) ++extremeArguments;
    if (onEvaluate) onEvaluate();
    double value = 0.0;
    x.ToDouble(value);
    const std::optional<double> y = f_(value);
    if (!y) return nullptr;
    auto number = std::make_unique<XNumber>();
    *number = *y;
    return number;
  }

  int evaluations = 0;
  int extremeArguments = 0;
  std::function<void()> onEvaluate;

 private:
  std::function<std::optional<double>(double)> f_;
};

GraphView ViewOf(double xMin, double xMax, double yMin, double yMax) {
  GraphView view;
  view.xMin = xMin;
  view.xMax = xMax;
  view.yMin = yMin;
  view.yMax = yMax;
  return view;
}

// The default view of an 800 by 600 window: x from -40 to 40, y from -30 to 30.
GraphMapping DefaultMapping() { return GraphMapping(ViewOf(-40, 40, -30, 30), 800, 600); }

struct Sampled {
  std::vector<PixelPoint> pixels;
  int evaluations = 0;
};

Sampled SampleWith(const GraphMapping& mapping, StubFunction& f, const SamplingSettings& settings,
                   GraphRecord& record) {
  std::atomic<bool> stop{false};
  record.pixelPoints.clear();
  const int before = f.evaluations;
  GraphSampler sampler(mapping, settings, stop, record, f);
  sampler.Sample();
  return Sampled{record.pixelPoints, f.evaluations - before};
}

Sampled SampleOnce(const GraphMapping& mapping, StubFunction& f, double spacing, GraphRecord& record,
                   bool save = false) {
  std::atomic<bool> stop{false};
  SamplingSettings settings;
  settings.spacing = spacing;
  settings.savePoints = save;
  record.pixelPoints.clear();
  const int before = f.evaluations;
  GraphSampler sampler(mapping, settings, stop, record, f);
  sampler.Sample();
  return Sampled{record.pixelPoints, f.evaluations - before};
}

Sampled SampleOnce(const GraphMapping& mapping, StubFunction& f, double spacing) {
  GraphRecord record;
  return SampleOnce(mapping, f, spacing, record);
}

size_t Breaks(const std::vector<PixelPoint>& pixels) {
  size_t breaks = 0;
  for (const PixelPoint& pixel : pixels) breaks += IsLineBreak(pixel) ? 1 : 0;
  return breaks;
}

TEST(GraphMapping, APointIsInViewAsItsNumbersCompareWithTheEdges) {
  XFuncLib library;
  XFuncLib* const previous = FuncLibInstance();
  SetFuncLibInstance(&library);
  const GraphMapping mapping = DefaultMapping();  // x from -40 to 40, y from -30 to 30
  const double values[] = {-41.0, -40.0, -30.0, 0.0, 29.5, 30.0, 30.5, 40.0, 40.25, kNaN};
  std::vector<XNumber> numbers;
  for (const double value : values) {
    for (const XNumberType kind : {__xnDoubleNumber, __xnIntNumber, __xnExtNumber}) {
      if (kind != __xnDoubleNumber && std::isnan(value)) continue;
      XNumber number;
      number = value;
      if (kind != __xnDoubleNumber) number.ChangeType(kind);
      EXPECT_EQ(number.kind, kind) << value;
      numbers.push_back(number);
    }
  }
  // Beyond an edge, or inside it, by less than a double resolves.
  for (const char* text : {"40.00000000000000000001", "-40.00000000000000000001", "29.99999999999999999999",
                           "30.00000000000000000001", "-30.00000000000000000001"}) {
    XNumber number;
    XNumber::AssignNumber(&number, text, kArgText, false);
    EXPECT_EQ(number.kind, __xnExtNumber) << text;
    numbers.push_back(number);
  }
  for (const XNumber& x : numbers) {
    for (const XNumber& y : numbers) {
      GraphPoint point;
      point.x = std::make_unique<XNumber>(x);
      point.y = std::make_unique<XNumber>(y);
      const bool expected = !(x > 40.0 || x < -40.0 || y > 30.0 || y < -30.0);
      std::string xText;
      std::string yText;
      x.GetValue(xText);
      y.GetValue(yText);
      EXPECT_EQ(mapping.IsInView(&point), expected) << xText << " (kind " << x.kind << "), " << yText << " (kind "
                                                     << y.kind << ")";
    }
  }
  SetFuncLibInstance(previous);
}

TEST(GraphMapping, ExtremeNumbersArePlacedByTheirValues) {
  XFuncLib library;
  XFuncLib* const previous = FuncLibInstance();
  SetFuncLibInstance(&library);
  // A text of more than nine characters becomes an extreme number.
  const auto extreme = [](const char* text) {
    XNumber number;
    XNumber::AssignNumber(&number, text, kArgText, false);
    EXPECT_EQ(number.kind, __xnExtNumber) << text;
    return number;
  };
  struct Case {
    const char* text;
    GraphView view;
    double fromLeft;    // the number less the left edge, computed by hand
    double fromBottom;  // the number less the bottom edge
  };
  const GraphView kDeepView = ViewOf(99999999.9999996, 100000000.0000004, 99999999.9999997, 100000000.0000003);
  const Case cases[] = {
      // The default view: the number's double places it.
      {"12.50000000000000000001", ViewOf(-40, 40, -30, 30), 52.5, 42.5},
      {"-29.99999999999999999999", ViewOf(-40, 40, -30, 30), 10.0, 0.0},
      // A view 8e-7 wide and 6e-7 high at 1e8, a pixel some 1e-9 of it: the
      // difference to the edge is formed on the number's digits, none of the
      // digits a pixel needs cut (the edges' exact values: 6710886399999973 /
      // 2^26 and 1677721599999995 / 2^24).
      {"100000000.00000000000000000001", kDeepView, 4.023313522338967e-07, 2.9802322387696313e-07},
      {"99999999.99999980000000000001", kDeepView, 2.023313522338967e-07, 9.802322387696313e-08},
      {"100000000.00000030000000000001", kDeepView, 7.023313522338968e-07, 5.980232238769632e-07},
  };
  // A number that is extreme is placed by its value whether extreme numbers
  // take part in calculations or not.
  const bool extremeBefore = App().options.EnableExtNumber.get();
  for (const bool inCalculations : {false, true}) {
    App().options.EnableExtNumber = inCalculations;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (inCalculations ? ", extreme numbers on" : ", extreme numbers off"));
      const GraphMapping mapping(c.view, 800, 600);
      const XNumber number = extreme(c.text);
      const double xUnit = mapping.PixelStep(1.0);
      const double yUnit = mapping.PixelStepY(1.0);
      EXPECT_NEAR(mapping.XToPixel(number), c.fromLeft / xUnit, 1e-3);
      EXPECT_NEAR(mapping.YToPixel(number), 600.0 - c.fromBottom / yUnit, 1e-3);
    }
  }
  App().options.EnableExtNumber = extremeBefore;
  SetFuncLibInstance(previous);
}

TEST(GraphSampler, ALineInsideTheViewDrawsEverySampleButTheFirst) {
  // y = x on a view that holds it whole: x and y from -40 to 40.
  StubFunction identity([](double x) { return x; });
  const Sampled line = SampleOnce(GraphMapping(ViewOf(-40, 40, -40, 40), 800, 600), identity, 1.0);
  // Samples lie 0.3 pixel widths apart, from the first one right of the left
  // edge (the start point is not drawn) to the last at or left of the right edge.
  ASSERT_EQ(line.pixels.size(), 2666u);
  EXPECT_EQ(Breaks(line.pixels), 0u);
  EXPECT_NEAR(line.pixels.front().x, 0.3, 1e-4);
  EXPECT_NEAR(line.pixels.front().y, 600 - 0.3 * 600.0 / 800.0, 1e-3);
  EXPECT_GT(line.pixels.back().x, 799.5);
  EXPECT_LE(line.pixels.back().x, 800.0);
  for (size_t i = 1; i < line.pixels.size(); ++i) {
    ASSERT_NEAR(line.pixels[i].x - line.pixels[i - 1].x, 0.3, 1e-3) << i;
  }
  // The start, every drawn sample and the one beyond the right edge.
  EXPECT_EQ(line.evaluations, 2666 + 2);
}

// The runs of a line between its breaks.
std::vector<std::vector<PixelPoint>> Runs(const std::vector<PixelPoint>& pixels) {
  std::vector<std::vector<PixelPoint>> runs(1);
  for (const PixelPoint& pixel : pixels) {
    if (IsLineBreak(pixel)) {
      runs.emplace_back();
    } else {
      runs.back().push_back(pixel);
    }
  }
  std::erase_if(runs, [](const std::vector<PixelPoint>& run) { return run.empty(); });
  return runs;
}

// Segments of a line that join a point near the top edge to one near the bottom edge.
int CrossingSegments(const std::vector<PixelPoint>& pixels, double height) {
  int crossings = 0;
  for (size_t i = 1; i < pixels.size(); ++i) {
    const PixelPoint& a = pixels[i - 1];
    const PixelPoint& b = pixels[i];
    if (IsLineBreak(a) || IsLineBreak(b)) continue;
    if ((a.y >= height - 10 && b.y <= 10) || (a.y <= 10 && b.y >= height - 10)) ++crossings;
  }
  return crossings;
}

TEST(GraphSampler, APoleBreaksTheLineAndEachBranchRunsToItsEdge) {
  struct Case {
    const char* name;
    std::function<std::optional<double>(double)> f;
    GraphView view;
    size_t poles;
  };
  const Case cases[] = {
      {"1/x", [](double x) -> std::optional<double> { return 1.0 / x; }, ViewOf(-40, 40, -30, 30), 1},
      {"1/(x - 0.1)", [](double x) -> std::optional<double> { return 1.0 / (x - 0.1); }, ViewOf(-40, 40, -30, 30), 1},
      {"tan x", [](double x) -> std::optional<double> { return std::tan(x); }, ViewOf(-5, 5, -3.75, 3.75), 4},
      {"-1/x^3", [](double x) -> std::optional<double> { return -1.0 / (x * x * x); }, ViewOf(-4, 4, -3, 3), 1},
  };
  for (const Case& c : cases) {
    for (const double spacing : {1.0, kDefaultSpacing}) {
      SCOPED_TRACE(std::string(c.name) + " spacing " + std::to_string(spacing));
      StubFunction f(c.f);
      const Sampled line = SampleOnce(GraphMapping(c.view, 800, 600), f, spacing);
      // One break per pole, and no segment across the view from one edge to the other.
      EXPECT_EQ(Breaks(line.pixels), c.poles);
      EXPECT_EQ(CrossingSegments(line.pixels, 600), 0);
      // Every branch is drawn up to the edge it leaves by and from the edge it comes back by.
      const std::vector<std::vector<PixelPoint>> runs = Runs(line.pixels);
      ASSERT_EQ(runs.size(), c.poles + 1);
      for (size_t r = 0; r + 1 < runs.size(); ++r) {
        const float endY = runs[r].back().y;
        const float startY = runs[r + 1].front().y;
        EXPECT_TRUE(endY >= 590 || endY <= 10) << "run " << r << " ends at " << endY;
        EXPECT_TRUE(startY >= 590 || startY <= 10) << "run " << r + 1 << " starts at " << startY;
      }
      EXPECT_LT(runs.front().front().x, 1.0);
      EXPECT_GT(runs.back().back().x, 799.0);
    }
  }
}

TEST(GraphSampler, ACurveSteepEnoughToJumpTheViewBetweenTwoSamplesIsNoPole) {
  // Continuous, and so steep that neighbouring samples lie off opposite edges: the value halfway
  // lies between theirs, so nothing breaks; the stretch through the view is drawn.
  StubFunction steep([](double x) -> std::optional<double> { return 1e6 * (x - 0.05); });
  for (const double spacing : {1.0, kDefaultSpacing}) {
    const Sampled line = SampleOnce(DefaultMapping(), steep, spacing);
    EXPECT_EQ(Breaks(line.pixels), 0u) << spacing;
    // A drawn segment passes the middle of the view where the line crosses it, at x = 0.05.
    bool throughTheView = false;
    for (size_t i = 1; i < line.pixels.size(); ++i) {
      const PixelPoint& a = line.pixels[i - 1];
      const PixelPoint& b = line.pixels[i];
      throughTheView = throughTheView || (std::min(a.y, b.y) <= 300 && std::max(a.y, b.y) >= 300 &&
                                          std::abs(a.x - 400.5) < 2.0 && std::abs(b.x - 400.5) < 2.0);
    }
    EXPECT_TRUE(throughTheView) << spacing;
  }
}

TEST(GraphSampler, APoleIsRefinedAndEachBranchKeepsThePointSpacing) {
  StubFunction reciprocal([](double x) -> std::optional<double> { return 1.0 / x; });
  const Sampled line = SampleOnce(DefaultMapping(), reciprocal, 1.0);
  // Near the pole the samples lie closer than 0.3 pixels, down to the least step.
  double closest = 1.0;
  for (size_t i = 1; i < line.pixels.size(); ++i) {
    if (IsLineBreak(line.pixels[i]) || IsLineBreak(line.pixels[i - 1])) continue;
    closest = std::min(closest, static_cast<double>(line.pixels[i].x - line.pixels[i - 1].x));
  }
  EXPECT_LT(closest, 0.2);
  // Where the curve is inside the view, consecutive points lie about the
  // spacing apart (the refined step is fixed by the first distance of a
  // stretch, so steeper ends of it come out a little longer), or, where it
  // is steeper than the least step resolves, one least step apart: the line
  // between them is then within that width of the curve.
  int longSteps = 0;
  for (size_t i = 1; i < line.pixels.size(); ++i) {
    const PixelPoint& a = line.pixels[i - 1];
    const PixelPoint& b = line.pixels[i];
    if (IsLineBreak(a) || IsLineBreak(b)) continue;
    const bool inView = a.y >= 0 && a.y <= 600 && b.y >= 0 && b.y <= 600;
    if (inView && std::hypot(b.x - a.x, b.y - a.y) > 2.0 && b.x - a.x > kMinimumStepPixels + 1e-3) ++longSteps;
  }
  EXPECT_EQ(longSteps, 0);
}

// The segments of a line by the pixel columns they cross: the distance from a
// point to the line looks only at the columns around it.
class LineColumns {
 public:
  explicit LineColumns(const std::vector<PixelPoint>& pixels) {
    for (size_t i = 1; i < pixels.size(); ++i) {
      const PixelPoint& a = pixels[i - 1];
      const PixelPoint& b = pixels[i];
      if (IsLineBreak(a) || IsLineBreak(b)) continue;
      const int first = Column(std::min(a.x, b.x));
      const int last = Column(std::max(a.x, b.x));
      for (int column = first; column <= last; ++column) columns_[column].push_back({a, b});
    }
  }

  // The distance in pixels from `p` to the nearest segment within a column of it.
  double DistanceTo(const PixelPoint& p) const {
    double nearest = std::numeric_limits<double>::infinity();
    for (int column = Column(p.x) - 1; column <= Column(p.x) + 1; ++column) {
      const auto found = columns_.find(column);
      if (found == columns_.end()) continue;
      for (const auto& [a, b] : found->second) nearest = std::min(nearest, SegmentDistance(p, a, b));
    }
    return nearest;
  }

 private:
  static int Column(float x) { return static_cast<int>(std::floor(std::clamp(x, -10.0f, 10000.0f))); }

  static double SegmentDistance(const PixelPoint& p, const PixelPoint& a, const PixelPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
  }

  std::map<int, std::vector<std::pair<PixelPoint, PixelPoint>>> columns_;
};

// The farthest a point of `line` inside the picture lies from `other`. A line ends at its last
// sample left of the right edge, and starts at its first right of the left one: the edge
// columns are left out.
double FarthestFrom(const std::vector<PixelPoint>& line, const std::vector<PixelPoint>& other, double width,
                    double height) {
  const LineColumns columns(other);
  double farthest = 0.0;
  for (const PixelPoint& p : line) {
    if (IsLineBreak(p) || p.y < 0 || p.y > height || p.x < 1.0 || p.x > width - 1.0) continue;
    farthest = std::max(farthest, columns.DistanceTo(p));
  }
  return farthest;
}

// A function of x drawn in a view, named for the failure messages.
struct ViewedFunction {
  const char* name;
  std::function<std::optional<double>(double)> f;
  GraphView view;
};

TEST(GraphSampler, APixelColumnHoldsABoundedNumberOfSamplesAndTheLineIsTheFinestSamplingsWithinAPixel) {
  // The graphs of the examples and the pictures, and fast-changing ones, at the default spacing:
  // sampled as finely as the spacing asks (far below a pixel), and as the sampler does, with
  // samples no closer than the picture shows. Both lines agree within a pixel, break at the same
  // poles, and the second evaluates a bounded number of samples a column.
  const ViewedFunction cases[] = {
      {"tan x", [](double x) -> std::optional<double> { return std::tan(x); }, ViewOf(-40, 40, -30, 30)},
      {"1/x", [](double x) -> std::optional<double> { return 1.0 / x; }, ViewOf(-10, 10, -7.5, 7.5)},
      {"3 sin x", [](double x) -> std::optional<double> { return 3.0 * std::sin(x); }, ViewOf(-10, 10, -7.5, 7.5)},
      {"x^2 + 1", [](double x) -> std::optional<double> { return x * x + 1.0; }, ViewOf(-40, 40, -30, 30)},
      {"x^2/4 - 5", [](double x) -> std::optional<double> { return x * x / 4.0 - 5.0; }, ViewOf(-10, 10, -7.5, 7.5)},
      {"3 sin 5x", [](double x) -> std::optional<double> { return 3.0 * std::sin(5.0 * x); }, ViewOf(-10, 10, -7.5, 7.5)},
      {"sin x^2", [](double x) -> std::optional<double> { return std::sin(x * x); }, ViewOf(-10, 10, -1.5, 1.5)},
  };
  constexpr int32_t kWidth = 800;
  constexpr int32_t kHeight = 600;
  for (const ViewedFunction& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphMapping mapping(c.view, kWidth, kHeight);
    // A tenth of a pixel is far finer than the picture shows.
    SamplingSettings finest;
    finest.spacing = 0.1;
    finest.finestSpacing = 0.0;
    finest.minimumStep = 1e-4;
    StubFunction reference(c.f);
    GraphRecord referenceRecord;
    const Sampled dense = SampleWith(mapping, reference, finest, referenceRecord);

    SamplingSettings settings;
    settings.spacing = kDefaultSpacing;
    std::map<int, int> perColumn;
    StubFunction f([&](double x) {
      ++perColumn[static_cast<int>(std::floor((x - c.view.xMin) / (c.view.xMax - c.view.xMin) * kWidth))];
      return c.f(x);
    });
    GraphRecord record;
    const Sampled line = SampleWith(mapping, f, settings, record);

    EXPECT_EQ(Breaks(line.pixels), Breaks(dense.pixels)) << "the poles break both";
    EXPECT_LE(FarthestFrom(line.pixels, dense.pixels, kWidth, kHeight), 1.0);
    EXPECT_LE(FarthestFrom(dense.pixels, line.pixels, kWidth, kHeight), 1.0);
    // A column holds the samples of the least step over it and a few more where a stretch is
    // refined; only beside a pole may the halving for the edge add a few dozen.
    int most = 0;
    int beyond = 0;
    for (const auto& [column, samples] : perColumn) {
      most = std::max(most, samples);
      if (samples > 16) ++beyond;
    }
    EXPECT_LE(beyond, static_cast<int>(2 * Breaks(line.pixels))) << "most in a column: " << most;
    EXPECT_LE(most, 64);
    EXPECT_LT(line.evaluations, 12 * kWidth) << "of " << dense.evaluations << " at a tenth of a pixel";
  }
}

TEST(GraphSampler, ACurveThatLeavesTheViewRunsOffItsEdgeAndComesBackFromIt) {
  // Where the curve is off the view the line shows nothing: each run ends at the first sample
  // beyond an edge and the next starts at the last one beyond it, and no segment runs along an
  // edge over values the curve does not have there.
  struct Case {
    const char* name;
    std::function<std::optional<double>(double)> f;
    GraphView view;
    size_t excursions;
  };
  const Case cases[] = {
      // Above the view for |x| < 4.47.
      {"50 - x^2", [](double x) -> std::optional<double> { return 50.0 - x * x; }, ViewOf(-40, 40, -30, 30), 1},
      // Up to 3 on a view whose edges are at 2.07: three humps above it, three below.
      {"3 sin x", [](double x) -> std::optional<double> { return 3.0 * std::sin(x); }, ViewOf(-10, 10, -2.07, 2.07),
       6},
  };
  for (const Case& c : cases) {
    for (const bool save : {false, true}) {
      for (const double spacing : {1.0, kDefaultSpacing}) {
        SCOPED_TRACE(std::string(c.name) + " spacing " + std::to_string(spacing) + (save ? " saved" : ""));
        StubFunction f(c.f);
        GraphRecord record;
        const Sampled line = SampleOnce(GraphMapping(c.view, 800, 600), f, spacing, record, save);
        EXPECT_EQ(Breaks(line.pixels), c.excursions);
        int alongAnEdge = 0;
        for (size_t i = 1; i < line.pixels.size(); ++i) {
          const PixelPoint& a = line.pixels[i - 1];
          const PixelPoint& b = line.pixels[i];
          if (IsLineBreak(a) || IsLineBreak(b) || std::abs(b.x - a.x) < 4.0) continue;
          if ((a.y < 2 && b.y < 2) || (a.y > 598 && b.y > 598)) ++alongAnEdge;
        }
        EXPECT_EQ(alongAnEdge, 0);
        const std::vector<std::vector<PixelPoint>> runs = Runs(line.pixels);
        ASSERT_EQ(runs.size(), c.excursions + 1);
        for (size_t r = 0; r + 1 < runs.size(); ++r) {
          const float endY = runs[r].back().y;
          const float startY = runs[r + 1].front().y;
          EXPECT_TRUE(endY < 0 || endY > 600) << "run " << r << " ends at " << endY;
          EXPECT_TRUE(startY < 0 || startY > 600) << "run " << r + 1 << " starts at " << startY;
          EXPECT_EQ(endY < 0, startY < 0) << "run " << r << " leaves and comes back by different edges";
        }
      }
    }
  }
}

TEST(GraphSampler, OutsideTheViewTheStepOfTheViewReturnsOnceTheMarkIsPassed) {
  // exp(x) leaves at the top near x = 3.4 with a steep last stretch; the rest
  // of the view lies above it. At the default spacing the refined step of the
  // exit is far below a pixel; beyond the mark the sampling goes on at 0.3
  // pixel widths: about 73 000 evaluations instead of more than a million.
  StubFunction exponential([](double x) { return std::exp(x); });
  const Sampled line = SampleOnce(DefaultMapping(), exponential, kDefaultSpacing);
  EXPECT_LT(line.evaluations, 200000);
  EXPECT_GT(line.pixels.back().x, 430.0);
}

TEST(GraphSampler, OffTheViewTheSamplesKeepTheStepOfTheView) {
  // Where the curve is off the view nothing is drawn: the sampling there goes on at 0.3 pixel
  // widths, and where the curve comes back its edge is found by halving the last stretch instead
  // of stepping across it at the refined step. The samples off the view come to no more than the
  // step of the view over the whole width gives, and a few dozen for each excursion.
  const ViewedFunction cases[] = {
      // 25 poles, each run of the line leaving by one edge and coming back by the other.
      {"tan x", [](double x) -> std::optional<double> { return std::tan(x); }, ViewOf(-40, 40, -30, 30)},
      {"1/x", [](double x) -> std::optional<double> { return 1.0 / x; }, ViewOf(-40, 40, -30, 30)},
      // Three humps above the view and three below.
      {"3 sin x", [](double x) -> std::optional<double> { return 3.0 * std::sin(x); }, ViewOf(-10, 10, -2.07, 2.07)},
  };
  for (const ViewedFunction& c : cases) {
    for (const double spacing : {1.0, 0.1}) {
      SCOPED_TRACE(std::string(c.name) + " spacing " + std::to_string(spacing));
      int offTheView = 0;
      StubFunction f([&](double x) {
        const std::optional<double> y = c.f(x);
        if (y && (*y > c.view.yMax || *y < c.view.yMin)) ++offTheView;
        return y;
      });
      const Sampled line = SampleOnce(GraphMapping(c.view, 800, 600), f, spacing);
      const size_t excursions = Breaks(line.pixels);
      EXPECT_GT(excursions, 0u);
      EXPECT_LE(offTheView, static_cast<int>(800 / kBaseStepPixels + 64 * (excursions + 1)))
          << "of " << line.evaluations << " evaluations, " << excursions << " breaks";
    }
  }
}

TEST(GraphSampler, ASampleWithoutAValueBreaksTheLineThere) {
  // f has no value for 0 <= x < 10 (a domain gap), and not at x = 20 exactly
  // either; the line is broken over the gap and never joined across it.
  StubFunction gapped([](double x) -> std::optional<double> {
    if (x >= 0 && x < 10) return std::nullopt;
    return x / 4.0;
  });
  const Sampled line = SampleOnce(DefaultMapping(), gapped, 1.0);
  EXPECT_EQ(Breaks(line.pixels), 1u);
  size_t gap = 0;
  while (gap < line.pixels.size() && !IsLineBreak(line.pixels[gap])) ++gap;
  ASSERT_LT(gap + 1, line.pixels.size());
  EXPECT_LT(line.pixels[gap - 1].x, 400.0);
  EXPECT_GT(line.pixels[gap + 1].x, 500.0);
  EXPECT_LT(line.pixels[gap + 1].x, 501.0) << "the line starts again right after the gap";

  // A formula without a value anywhere draws nothing.
  StubFunction nowhere([](double) -> std::optional<double> { return std::nullopt; });
  const Sampled none = SampleOnce(DefaultMapping(), nowhere, 1.0);
  EXPECT_TRUE(none.pixels.empty());
  // Infinite values are no values either.
  StubFunction infinite([](double x) -> std::optional<double> { return x < 0 ? -kInfinity : kNaN; });
  EXPECT_TRUE(SampleOnce(DefaultMapping(), infinite, 1.0).pixels.empty());
}

TEST(GraphSampler, BadSpacingsRangesAndStepsEndTheSampling) {
  StubFunction identity([](double x) { return x; });
  // A spacing that is no positive number falls back to the default one, and one finer than the
  // picture shows counts as the finest.
  for (const double spacing : {0.0, -1.0, kNaN, kInfinity, kDefaultSpacing, 2.0}) {
    GraphRecord record;
    std::atomic<bool> stop{false};
    SamplingSettings settings;
    settings.spacing = spacing;
    GraphSampler sampler(DefaultMapping(), settings, stop, record, identity);
    EXPECT_EQ(sampler.Spacing(), spacing == 2.0 ? 2.0 : kFinestSpacingPixels) << spacing;
    sampler.Sample();
    EXPECT_FALSE(record.pixelPoints.empty()) << spacing;
    settings.finestSpacing = 0.0;
    EXPECT_EQ(GraphSampler(DefaultMapping(), settings, stop, record, identity).Spacing(),
              spacing == 2.0 || spacing == kDefaultSpacing ? spacing : kDefaultSpacing)
        << spacing;
  }
  // An empty or reversed x range, or a window without size, gives nothing and
  // evaluates nothing.
  struct Empty {
    GraphView view;
    int32_t width;
    int32_t height;
  };
  const Empty empties[] = {{ViewOf(5, 5, -1, 1), 800, 600},     {ViewOf(10, -10, -1, 1), 800, 600},
                           {ViewOf(-40, 40, -30, 30), 0, 600},  {ViewOf(-40, 40, -30, 30), 800, 0},
                           {ViewOf(kNaN, 40, -30, 30), 800, 600}, {ViewOf(-40, kInfinity, -30, 30), 800, 600}};
  for (const Empty& empty : empties) {
    const Sampled nothing = SampleOnce(GraphMapping(empty.view, empty.width, empty.height), identity, 1.0);
    EXPECT_TRUE(nothing.pixels.empty());
    EXPECT_EQ(nothing.evaluations, 0);
  }
  // Steps smaller than the precision of x: x + step == x. The step grows until
  // x moves, and the sampling ends.
  for (const GraphView& view : {ViewOf(1e20, 1e20 + 1e6, -1, 1), ViewOf(1.0, 1.0 + 1e-14, 0.0, 2.0)}) {
    StubFunction one([](double) { return 1.0; });
    const Sampled tiny = SampleOnce(GraphMapping(view, 800, 600), one, 1.0);
    EXPECT_GT(tiny.evaluations, 1);
    EXPECT_LT(tiny.evaluations, 20000);
  }
}

TEST(GraphSampler, TheStopEndsTheSamplingBetweenTwoSamples) {
  StubFunction identity([](double x) { return x; });
  std::atomic<bool> stop{false};
  identity.onEvaluate = [&] {
    if (identity.evaluations == 10) stop.store(true);
  };
  GraphRecord record;
  GraphSampler sampler(DefaultMapping(), SamplingSettings{}, stop, record, identity);
  sampler.Sample();
  EXPECT_EQ(identity.evaluations, 10);
}

TEST(GraphSampler, ProgressComesAtMostEvery300MillisecondsWithTheSampleAndTheFraction) {
  StubFunction identity([](double x) { return x; });
  std::atomic<bool> stop{false};
  GraphRecord record;
  SamplingSettings settings;
  settings.spacing = 1.0;
  GraphSampler sampler(GraphMapping(ViewOf(-40, 40, -40, 40), 800, 600), settings, stop, record, identity);
  // Every reading of the clock is 100 ms after the one before.
  auto now = std::chrono::steady_clock::time_point();
  std::vector<double> xs;
  std::vector<double> fractions;
  sampler.SetProgress(
      [&](const XNumber* x, double fraction) {
        ASSERT_NE(x, nullptr);
        double value = 0.0;
        x->ToDouble(value);
        xs.push_back(value);
        fractions.push_back(fraction);
      },
      [&] { return now += 100ms; });
  sampler.Sample();
  // 2667 samples, one report for each fourth reading (400 ms after the last).
  EXPECT_EQ(xs.size(), 2667u / 4);
  ASSERT_GE(xs.size(), 2u);
  EXPECT_NEAR(xs[0], -40 + 4 * 0.03, 1e-9);
  EXPECT_NEAR(xs[1] - xs[0], 4 * 0.03, 1e-9);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(fractions[i], (xs[i] + 40) / 80, 1e-12);
}

TEST(GraphSampler, WithoutSavingNoPointStaysWithTheRecord) {
  StubFunction identity([](double x) { return x; });
  GraphRecord record;
  SampleOnce(DefaultMapping(), identity, 1.0, record, false);
  EXPECT_TRUE(record.points.empty());
  EXPECT_TRUE(record.chainPoints.empty());
}

// The points a record keeps, walked from the first along `next`, in order of x.
std::vector<const GraphPoint*> Chain(const GraphPoint* first) {
  std::vector<const GraphPoint*> chain;
  for (const GraphPoint* point = first; point != nullptr && chain.size() < 100000; point = point->next) {
    chain.push_back(point);
  }
  return chain;
}

TEST(GraphSampler, SavedPointsAreWalkedAndASecondDrawingComputesNothing) {
  StubFunction identity([](double x) { return x; });
  GraphRecord record;
  const Sampled first = SampleOnce(DefaultMapping(), identity, 1.0, record, true);
  ASSERT_GT(first.evaluations, 0);
  // The start and every drawn sample are listed; the chain from the start
  // runs through them all in order of x (the start and the first working
  // point share x) on to the sample beyond the right edge.
  EXPECT_EQ(record.points.size(), first.pixels.size() + 1);
  const std::vector<const GraphPoint*> chain = Chain(record.points.front().get());
  for (size_t i = 2; i < chain.size(); ++i) ASSERT_TRUE(*chain[i]->x > *chain[i - 1]->x) << i;
  EXPECT_TRUE(*chain.back()->x > 40.0);
  for (const auto& listed : record.points) {
    EXPECT_NE(std::find(chain.begin(), chain.end(), listed.get()), chain.end());
  }

  // The same view again: the saved points lie 0.42 pixels apart, between a
  // fifth of the spacing and the spacing, so the walk draws them as they are.
  const Sampled second = SampleOnce(DefaultMapping(), identity, 1.0, record, true);
  EXPECT_EQ(second.evaluations, 0);
  ASSERT_EQ(second.pixels.size(), first.pixels.size());
  for (size_t i = 0; i < second.pixels.size(); ++i) {
    ASSERT_EQ(second.pixels[i].x, first.pixels[i].x) << i;
    ASSERT_EQ(second.pixels[i].y, first.pixels[i].y) << i;
  }

  // Zoomed in by ten: the saved points lie 4.2 pixels apart and the gaps
  // between them are computed; the line, inside for x from -3 to 3, has no
  // gap wider than the spacing (it breaks where it runs off the top).
  const Sampled zoomed = SampleOnce(GraphMapping(ViewOf(-4, 4, -3, 3), 800, 600), identity, 1.0, record, true);
  EXPECT_GT(zoomed.evaluations, 0);
  for (size_t i = 1; i < zoomed.pixels.size(); ++i) {
    const PixelPoint& a = zoomed.pixels[i - 1];
    const PixelPoint& b = zoomed.pixels[i];
    if (IsLineBreak(a) || IsLineBreak(b)) continue;
    ASSERT_LT(std::hypot(b.x - a.x, b.y - a.y), 1.0 + 1e-3) << i << " at " << a.x << "," << a.y;
  }
  EXPECT_LT(zoomed.pixels.front().x, 101.0);
  EXPECT_GT(zoomed.pixels.back().x, 699.0);
}

TEST(GraphSampler, ExtremeNumbersStartWhereAWalkOverSavedPointsStarts) {
  XFuncLib library;
  XFuncLib* const previous = FuncLibInstance();
  SetFuncLibInstance(&library);
  const bool extremeBefore = App().options.EnableExtNumber.get();
  App().options.EnableExtNumber = true;  // sums with extreme numbers stay extreme
  StubFunction identity([](double x) { return x; });
  GraphRecord record;
  std::atomic<bool> stop{false};
  SamplingSettings settings;
  settings.spacing = 1.0;
  settings.savePoints = true;
  settings.extremeNumbers = true;
  // A first drawing without saved points computes with the doubles of the view.
  GraphSampler first(DefaultMapping(), settings, stop, record, identity);
  first.Sample();
  EXPECT_EQ(identity.extremeArguments, 0);
  ASSERT_FALSE(record.points.empty());
  // A record whose one saved point has no point after it: the walk starts
  // there, its x becomes an extreme number, and the line computed on from it
  // carries that kind on.
  GraphRecord saved;
  auto point = std::make_unique<GraphPoint>();
  point->x = std::make_unique<XNumber>();
  *point->x = -40.0;
  point->y = std::make_unique<XNumber>();
  *point->y = -40.0;
  saved.points.push_back(std::move(point));
  GraphSampler walk(GraphMapping(ViewOf(-40, 40, -40, 40), 800, 600), settings, stop, saved, identity);
  walk.Sample();
  EXPECT_EQ(saved.points.front()->x->kind, __xnExtNumber);
  EXPECT_GT(identity.extremeArguments, 2000);
  EXPECT_GT(saved.pixelPoints.size(), 2000u);
  EXPECT_GT(saved.pixelPoints.back().x, 799.0);
  App().options.EnableExtNumber = extremeBefore;
  SetFuncLibInstance(previous);
}

}  // namespace
}  // namespace orbenta::graph
