#pragma once

// Sampling one graph y = f(x) into the pixel positions of its line. Samples
// are about 0.3 pixel widths apart along x; where the screen distance from
// one point to the next exceeds the window's point spacing, the stretch up to
// that sample (the mark) is sampled again with a step that gives about
// `spacing` pixels between points. Points are never asked closer than the
// picture shows, nor steps finer than an eighth of a pixel width: a pixel
// column holds a bounded number of samples however steep the curve. Where the curve leaves the view the line
// runs on to the first sample outside it and breaks, and starts again from
// the last sample outside where the curve comes back, so that the painter
// cuts both at the edge. Off the view the step is the view's; the last
// sample outside before the curve comes back is found by halving the
// stretch down to the refined step. A sample without a number value breaks the line, and so
// does a pole: where two neighbouring samples lie off opposite edges of the
// view and the value halfway between them is missing or beyond both.
//
// With saving on, the computed points stay with the record, and a later
// drawing walks them and computes only the stretches they do not cover.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>

#include "graph/graph_view.h"
#include "script/builtins/graph_list.h"

namespace orbenta::graph {

// The formula of a graph as the sampler evaluates it.
class GraphFunction {
 public:
  virtual ~GraphFunction() = default;
  // f(x); null where f gives no number (outside its domain, a division by
  // zero, a formula that fails).
  virtual std::unique_ptr<XNumber> Evaluate(const XNumber& x) = 0;
  // The same into `y`: a number it holds may take the value instead of a new
  // one; reset where f gives no number.
  virtual void EvaluateInto(const XNumber& x, std::unique_ptr<XNumber>& y) { y = Evaluate(x); }
};

// A position of a graph's pixel list that ends one run of its line: the
// positions before and after it are not joined.
inline constexpr float kLineBreak = std::numeric_limits<float>::quiet_NaN();
inline bool IsLineBreak(const PixelPoint& point) { return point.x != point.x; }

// Samples are this many pixel widths apart where the curve is flat enough.
inline constexpr double kBaseStepPixels = 0.3;
// A refined step never falls below this many pixel widths: a pixel column
// holds a bounded number of samples, and a pole, whose screen distances have
// no bound, still moves the sampling on. Between two samples this close the
// line lies within this width of the curve however steep it is, so a finer
// step changes nothing in the picture.
inline constexpr double kMinimumStepPixels = 0.125;
// Points closer than this on the screen change nothing in the picture: a
// line through points this far apart keeps within a small part of a pixel of
// the curve. A finer spacing counts as this one.
inline constexpr double kFinestSpacingPixels = 0.5;
// Saved points closer together than spacing / this on the screen are passed over.
inline constexpr double kMinimumSpacingDivisor = 5.0;
// The point spacing used when the window's is no positive number.
inline constexpr double kDefaultSpacing = 0.01;
// Progress is reported at most this often.
inline constexpr std::chrono::milliseconds kProgressInterval{300};

struct SamplingSettings {
  double spacing = kDefaultSpacing;  // pixels between points before a stretch is refined
  bool savePoints = false;           // keep the computed points with the record
  bool extremeNumbers = false;       // a walk over saved points computes in extreme numbers
  // The least spacing and the least refined step, in pixels: what the
  // picture can show. Smaller ones sample as finely as the spacing asks.
  double finestSpacing = kFinestSpacingPixels;
  double minimumStep = kMinimumStepPixels;
};

// The sampling of one record of one drawing, on the plotting thread.
class GraphSampler {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // How far the sampling is: the sample being computed (null while saved
  // points are walked) and the fraction of the x range behind it.
  using Progress = std::function<void(const XNumber* x, double fraction)>;

  // The view and size of `mapping`, the record's formula `function`; `stop`
  // ends the sampling between two samples.
  GraphSampler(const GraphMapping& mapping, const SamplingSettings& settings, const std::atomic<bool>& stop,
               GraphRecord& record, GraphFunction& function);

  void SetProgress(Progress progress, Clock clock = &std::chrono::steady_clock::now);

  // Collects the pixel positions of the record's line in its pixelPoints:
  // walks its saved points when saving is on and it has some, else computes
  // the line across the view. A view without width, height or x range, or
  // whose step does not move x, gives no positions.
  void Sample();

  // Computes from `start` (null: the left edge) to `end` (null: the right
  // edge): appends the pixel positions of the points drawn and, with saving
  // on, keeps points with the record. Answers the last point computed (its x
  // lies beyond the end), which stays with the record while saving is on;
  // null without saving, or when nothing could be computed. A start at or
  // beyond the end computes nothing and answers the start.
  GraphPoint* ComputeGraphPoints(GraphPoint* start, GraphPoint* end);

  // The spacing in use: the settings' when it is a positive number, and at
  // least their finest spacing.
  double Spacing() const { return spacing_; }

 private:
  // The record's saved points walked from the left edge; the gaps they leave
  // are computed.
  void WalkSavedPoints();

  // A sample's x and y as doubles.
  struct ValuedSample {
    double x = 0.0;
    double y = 0.0;
  };

  std::unique_ptr<XNumber> Evaluate(const XNumber& x);
  void Evaluate(const XNumber& x, std::unique_ptr<XNumber>& y);
  // Whether a pole lies between two neighbouring samples (a left of b) that are off opposite
  // edges of the view; evaluates the formula halfway between them.
  bool PoleBetween(const ValuedSample& a, const ValuedSample& b);
  bool Usable() const;
  double Fraction(const XNumber& x) const;
  void ReportSample(const XNumber& x, std::chrono::steady_clock::time_point& last);
  void ReportFraction(double fraction, std::chrono::steady_clock::time_point& last);
  // Appends the pixel position of a point, or a break in the line.
  void AppendPixel(double x, double y);
  void BreakLine();
  GraphPoint* NearestSavedRightOf(const XNumber& x) const;

  GraphMapping mapping_;
  double spacing_;
  bool savePoints_;
  bool extremeNumbers_;
  const std::atomic<bool>& stop_;
  GraphRecord& record_;
  GraphFunction& function_;
  double baseStep_ = 0.0;     // world width of kBaseStepPixels
  double minimumStep_ = 0.0;  // world width of the settings' minimum step
  Progress progress_;
  Clock clock_ = &std::chrono::steady_clock::now;
};

}  // namespace orbenta::graph
