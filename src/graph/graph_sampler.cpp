#include "graph/graph_sampler.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "number/number_record.h"
#include "script/values/graph_point.h"
#include "script/values/machine_number.h"

namespace orbenta::graph {
namespace {

// Pixel positions are kept within this distance of the picture: a sample far
// off (near a pole) keeps the direction of its line, and the painter meets
// no coordinate it cannot hold.
constexpr double kPixelLimit = 1e9;
// A step that does not move x is doubled at most this many times before the
// sampling gives up.
constexpr int kMaxStepDoublings = 64;
// The walk over saved points gives up when it stays at one point for more
// passes than this.
constexpr int kMaxPassesAtOnePoint = 4;

std::unique_ptr<XNumber> NumberOf(double value) {
  auto number = std::make_unique<XNumber>();
  *number = value;
  return number;
}

std::unique_ptr<XNumber> CopyOf(const std::unique_ptr<XNumber>& number) {
  return number ? std::make_unique<XNumber>(*number) : nullptr;
}

// `slot` holds `value` as a double; a number it holds already takes the value,
// so nothing is allocated.
void SetDouble(std::unique_ptr<XNumber>& slot, double value) {
  if (!slot) slot = std::make_unique<XNumber>();
  MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value}.AssignTo(*slot);
  slot->extremeOnOverflow = 0;
  slot->marked = 0;
}

// Fractions and extreme numbers compare and add in their own kind; the other
// kinds are doubles or integers, which doubles hold for any x of a view.
bool Exact(const XNumber& number) { return number.kind == __xnIntFraction || number.kind == __xnExtNumber; }

double ValueOf(const XNumber& number) {
  if (number.kind == __xnDoubleNumber) return number.fNumber;
  double value = std::numeric_limits<double>::quiet_NaN();
  number.ToDouble(value);
  return value;
}

bool AtMost(const XNumber& a, const XNumber& b) {
  if (Exact(a) || Exact(b)) return a <= b;
  return ValueOf(a) <= ValueOf(b);
}

bool AtMost(const XNumber& a, double b) {
  if (Exact(a)) return a <= b;
  return ValueOf(a) <= b;
}

bool AtLeast(const XNumber& a, const XNumber& b) {
  if (Exact(a) || Exact(b)) return a >= b;
  return ValueOf(a) >= ValueOf(b);
}

bool AtLeast(const XNumber& a, double b) {
  if (Exact(a)) return a >= b;
  return ValueOf(a) >= b;
}

bool Greater(const XNumber& a, const XNumber& b) {
  if (Exact(a) || Exact(b)) return a > b;
  return ValueOf(a) > ValueOf(b);
}

// x + step in x's own kind, into `sum`.
void Sum(const XNumber& x, double step, std::unique_ptr<XNumber>& sum) {
  if (!Exact(x)) {
    SetDouble(sum, ValueOf(x) + step);
    return;
  }
  XNumber operand(x);
  XNumber* result = operand + step;
  sum = std::make_unique<XNumber>(result != nullptr ? *result : x);
  operand.FreeResult();
}

// The next x after `x` into `next`: x + step, with the step doubled while the
// sum does not move x (a step below the precision of x). False when nothing
// moves it.
bool NextX(const XNumber& x, double& step, std::unique_ptr<XNumber>& next) {
  for (int i = 0; i < kMaxStepDoublings && std::isfinite(step) && step > 0.0; ++i) {
    Sum(x, step, next);
    if (Greater(*next, x)) return true;
    step *= 2.0;
  }
  return false;
}

// A number value the mapping can place: a double must be finite.
bool HasValue(const GraphPoint* point) {
  if (point == nullptr || !point->x || !point->y) return false;
  return Exact(*point->y) || std::isfinite(ValueOf(*point->y));
}

struct Pixel {
  double x = 0.0;
  double y = -1.0;  // a negative coordinate: no pixel
  bool Placed() const { return x >= 0.0 && y >= 0.0; }
};

// The points one computation makes, and where they go when it ends (the
// storage rule). Saving, a kept point joins the record's list and every other
// point the record's chains; without saving a point is released as soon as
// the computation no longer needs it, and its numbers serve a point made
// later.
class PointStore {
 public:
  PointStore(GraphRecord& record, bool save) : record_(record), save_(save) {}
  ~PointStore() { Finish(); }
  PointStore(const PointStore&) = delete;
  PointStore& operator=(const PointStore&) = delete;

  // A point without a successor; its x and y are numbers left from a point
  // released before (or none), which the caller sets.
  GraphPoint* Make() {
    std::unique_ptr<GraphPoint> point;
    if (!spare_.empty()) {
      point = std::move(spare_.back());
      spare_.pop_back();
      point->next = nullptr;
      point->index = 0;
    } else {
      point = std::make_unique<GraphPoint>();
    }
    made_.push_back(std::move(point));
    return made_.back().get();
  }

  // Lists the point in the record's points unless it is listed there.
  void Keep(GraphPoint* point) {
    if (!save_ || point == nullptr) return;
    if (std::unique_ptr<GraphPoint> owned = Take(point)) {
      record_.points.push_back(std::move(owned));
    } else if (const auto chained = record_.chainPoints.find(point); chained != record_.chainPoints.end()) {
      record_.points.push_back(std::move(chained->second));
      record_.chainPoints.erase(chained);
    }
  }

  // Without saving, a point made here that nothing needs any more goes; a
  // few are kept for the points made next.
  void Release(GraphPoint* point) {
    if (save_) return;
    std::unique_ptr<GraphPoint> owned = Take(point);
    if (owned && spare_.size() < kSparePoints) spare_.push_back(std::move(owned));
  }

  void Finish() {
    if (save_) {
      for (std::unique_ptr<GraphPoint>& owned : made_) {
        GraphPoint* point = owned.get();
        record_.chainPoints.emplace(point, std::move(owned));
      }
    }
    made_.clear();
    spare_.clear();
  }

 private:
  // A computation holds a few points at a time.
  static constexpr size_t kSparePoints = 8;

  // The point out of the points made here; null when it is not one of them.
  // The points asked for are the latest made, so the search starts there.
  std::unique_ptr<GraphPoint> Take(const GraphPoint* point) {
    for (size_t i = made_.size(); i-- > 0;) {
      if (made_[i].get() != point) continue;
      std::unique_ptr<GraphPoint> owned = std::move(made_[i]);
      made_[i] = std::move(made_.back());
      made_.pop_back();
      return owned;
    }
    return nullptr;
  }

  GraphRecord& record_;
  bool save_;
  std::vector<std::unique_ptr<GraphPoint>> made_;
  std::vector<std::unique_ptr<GraphPoint>> spare_;
};

}  // namespace

namespace {

// The spacing a sampler uses: the settings' when it is a positive number, at
// least their finest one.
double SpacingOf(const SamplingSettings& settings) {
  const double spacing =
      std::isfinite(settings.spacing) && settings.spacing > 0.0 ? settings.spacing : kDefaultSpacing;
  return std::isfinite(settings.finestSpacing) ? std::max(spacing, settings.finestSpacing) : spacing;
}

}  // namespace

GraphSampler::GraphSampler(const GraphMapping& mapping, const SamplingSettings& settings,
                           const std::atomic<bool>& stop, GraphRecord& record, GraphFunction& function)
    : mapping_(mapping),
      spacing_(SpacingOf(settings)),
      savePoints_(settings.savePoints),
      extremeNumbers_(settings.extremeNumbers),
      stop_(stop),
      record_(record),
      function_(function) {
  if (mapping_.Width() > 0) {
    baseStep_ = mapping_.PixelStep(kBaseStepPixels);
    const bool stepGiven = std::isfinite(settings.minimumStep) && settings.minimumStep > 0.0;
    minimumStep_ = mapping_.PixelStep(stepGiven ? settings.minimumStep : kMinimumStepPixels);
  }
}

void GraphSampler::SetProgress(Progress progress, Clock clock) {
  progress_ = std::move(progress);
  clock_ = std::move(clock);
}

bool GraphSampler::Usable() const {
  const GraphView& view = mapping_.View();
  return mapping_.Width() > 0 && mapping_.Height() > 0 && std::isfinite(view.xMin) && std::isfinite(view.xMax) &&
         view.xMin < view.xMax && std::isfinite(baseStep_) && baseStep_ > 0.0;
}

std::unique_ptr<XNumber> GraphSampler::Evaluate(const XNumber& x) {
  std::unique_ptr<XNumber> y;
  Evaluate(x, y);
  return y;
}

void GraphSampler::Evaluate(const XNumber& x, std::unique_ptr<XNumber>& y) {
  function_.EvaluateInto(x, y);
  if (y && !Exact(*y) && !std::isfinite(ValueOf(*y))) y.reset();
}

double GraphSampler::Fraction(const XNumber& x) const {
  const GraphView& view = mapping_.View();
  return (ValueOf(x) - view.xMin) / (view.xMax - view.xMin);
}

void GraphSampler::ReportSample(const XNumber& x, std::chrono::steady_clock::time_point& last) {
  if (!progress_) return;
  const auto now = clock_();
  if (now - last <= kProgressInterval) return;
  progress_(&x, Fraction(x));
  last = now;
}

void GraphSampler::ReportFraction(double fraction, std::chrono::steady_clock::time_point& last) {
  if (!progress_) return;
  const auto now = clock_();
  if (now - last <= kProgressInterval) return;
  progress_(nullptr, fraction);
  last = now;
}

void GraphSampler::AppendPixel(double x, double y) {
  record_.pixelPoints.push_back(PixelPoint{static_cast<float>(std::clamp(x, -kPixelLimit, kPixelLimit)),
                                           static_cast<float>(std::clamp(y, -kPixelLimit, kPixelLimit))});
}

void GraphSampler::BreakLine() {
  std::vector<PixelPoint>& pixels = record_.pixelPoints;
  if (pixels.empty() || IsLineBreak(pixels.back())) return;
  pixels.push_back(PixelPoint{kLineBreak, kLineBreak});
}

bool GraphSampler::PoleBetween(const ValuedSample& a, const ValuedSample& b) {
  const GraphView& view = mapping_.View();
  // Only neighbours in the order of x, off opposite edges of the view.
  if (!(a.x < b.x)) return false;
  const bool aAbove = a.y > view.yMax;
  const bool aBelow = a.y < view.yMin;
  const bool bAbove = b.y > view.yMax;
  const bool bBelow = b.y < view.yMin;
  if (!((aAbove && bBelow) || (aBelow && bAbove))) return false;
  const double middle = a.x + (b.x - a.x) / 2.0;
  if (!(middle > a.x && middle < b.x)) return false;
  // A curve that crosses the view between them passes a value between theirs halfway; one that
  // goes through a pole has none there, or one beyond both.
  const std::unique_ptr<XNumber> y = Evaluate(*NumberOf(middle));
  if (!y) return true;
  const double value = ValueOf(*y);
  return value > std::max(a.y, b.y) || value < std::min(a.y, b.y);
}

GraphPoint* GraphSampler::NearestSavedRightOf(const XNumber& x) const {
  return record_.FindNearestPoint(x, kNearestAbove);
}

void GraphSampler::Sample() {
  if (!Usable()) return;
  if (savePoints_ && !record_.points.empty()) {
    WalkSavedPoints();
  } else {
    ComputeGraphPoints(nullptr, nullptr);
  }
  // A line that ran off the view for good has nothing after its break.
  std::vector<PixelPoint>& pixels = record_.pixelPoints;
  if (!pixels.empty() && IsLineBreak(pixels.back())) pixels.pop_back();
}

GraphPoint* GraphSampler::ComputeGraphPoints(GraphPoint* start, GraphPoint* end) {
  if (!Usable()) return nullptr;
  const GraphView& view = mapping_.View();
  PointStore store(record_, savePoints_);
  std::unique_ptr<GraphPoint> ownEnd;
  GraphPoint* s = start;
  if (s == nullptr) {
    s = store.Make();
    s->x = NumberOf(view.xMin);
  }
  GraphPoint* e = end;
  if (e == nullptr) {
    ownEnd = std::make_unique<GraphPoint>();
    ownEnd->x = NumberOf(view.xMax);
    e = ownEnd.get();
  }
  if (!s->x || !e->x) return nullptr;
  // Nothing lies between a start at or beyond the end and that end.
  if (start != nullptr && AtLeast(*start->x, *e->x)) return start;

  double step = baseStep_;
  auto lastProgress = progress_ ? clock_() : std::chrono::steady_clock::time_point();

  // The first working point lies at the start; the start takes its value.
  GraphPoint* p = store.Make();
  p->x = CopyOf(s->x);
  Evaluate(*p->x, p->y);
  s->next = p;
  s->y = CopyOf(p->y);
  store.Keep(s);
  store.Release(s);

  // The last sample with a value, when the samples since have moved right of it.
  std::optional<ValuedSample> lastValued;
  if (HasValue(p)) lastValued = ValuedSample{ValueOf(*p->x), ValueOf(*p->y)};

  bool inside = mapping_.IsInView(p);
  bool entering = false;
  bool reentering = false;
  bool restart = !HasValue(p);  // the next sample with a value starts the line again
  GraphPoint* mark = nullptr;   // the refinement mark
  Pixel last;                   // the last pixel drawn; none yet
  GraphPoint* n = p;

  // Refines at a sample farther than the spacing from the working point: the
  // sample becomes the mark and the step shrinks to give about `spacing`
  // pixels between points. The step is scaled from the step of the view; a
  // stretch already sampled with a smaller step keeps that step, so a
  // refinement never makes the sampling coarser.
  // A step already at the least refines nothing: the sample is taken as it is.
  const auto refine = [&](GraphPoint* sample) {
    const double distance = mapping_.PixelDistance(*p, *sample);
    if (!(distance > spacing_)) return false;
    const double refined = std::max(std::min(step, spacing_ * baseStep_ / distance), minimumStep_);
    if (!(refined < step)) return false;
    mark = sample;
    step = refined;
    return true;
  };
  const auto pixelOf = [&](const GraphPoint& point) {
    return Pixel{mapping_.XToPixel(*point.x), mapping_.YToPixel(*point.y)};
  };
  const auto drawAt = [&](GraphPoint* sample, const Pixel& pixel) {
    AppendPixel(pixel.x, pixel.y);
    store.Keep(sample);
  };
  const auto draw = [&](GraphPoint* sample) { drawAt(sample, pixelOf(*sample)); };
  // The line runs on to the first sample outside the view and breaks there: the painter cuts the
  // segment at the edge, and nothing joins it to where the curve comes back. Off the view the
  // step of the view returns at once: nothing is drawn there, and where the curve comes back its
  // edge is found by halving (below).
  const auto leave = [&](GraphPoint* sample) {
    inside = false;
    mark = nullptr;
    step = baseStep_;
    // Past the end the line just ends.
    if (!AtMost(*sample->x, *e->x)) return;
    draw(sample);
    BreakLine();
    p = sample;
    reentering = false;
    last = Pixel{};
  };
  // From the working point outside the view towards a sample inside it: the last point outside
  // that halving the stretch reaches within the current step (the working point itself when none
  // is nearer, or a value is missing on the way). The sampling at that step then starts there
  // instead of stepping across the whole stretch outside.
  GraphPoint probe;
  const auto lastOutsideBefore = [&](GraphPoint* sample) {
    GraphPoint* outside = p;
    if (Exact(*p->x) || Exact(*sample->x)) return outside;
    const double tolerance = step;
    double low = ValueOf(*p->x);
    double high = ValueOf(*sample->x);
    while (high - low > tolerance && !stop_.load(std::memory_order_relaxed)) {
      const double middle = low + (high - low) / 2.0;
      if (!(middle > low && middle < high)) break;
      SetDouble(probe.x, middle);
      Evaluate(*probe.x, probe.y);
      if (!HasValue(&probe)) break;
      if (mapping_.IsInView(&probe)) {
        high = middle;
        continue;
      }
      if (outside == p) {
        outside = store.Make();
        p->next = outside;
        outside->index = static_cast<int32_t>(record_.points.size());
      }
      outside->x.swap(probe.x);
      outside->y.swap(probe.y);
      low = middle;
    }
    if (outside != p) outside->next = sample;
    return outside;
  };

  std::unique_ptr<XNumber> x;  // the next sample's x; the number of a released point's x serves again
  for (;;) {
    if (stop_.load(std::memory_order_relaxed)) break;
    if (!NextX(*p->x, step, x)) break;
    n = store.Make();
    n->x.swap(x);
    Evaluate(*n->x, n->y);
    ReportSample(*n->x, lastProgress);
    p->next = n;
    n->index = static_cast<int32_t>(record_.points.size());

    GraphPoint* const previous = p;
    GraphPoint* const previousMark = mark;
    const std::optional<ValuedSample> before = lastValued;
    lastValued.reset();
    if (HasValue(n)) lastValued = ValuedSample{ValueOf(*n->x), ValueOf(*n->y)};
    if (!HasValue(n)) {
      // No value here: the line breaks, and the next value starts it again.
      BreakLine();
      mark = nullptr;
      step = baseStep_;
      inside = entering = reentering = false;
      last = Pixel{};
      restart = true;
      p = n;
    } else if (before && PoleBetween(*before, *lastValued)) {
      // The curve runs off one edge and comes back from the other through a pole: the line breaks
      // there as it does where there is no value, and goes on from this sample outside the view.
      BreakLine();
      mark = nullptr;
      step = baseStep_;
      inside = entering = reentering = false;
      last = Pixel{};
      restart = false;
      p = n;
    } else if (restart) {
      restart = false;
      inside = mapping_.IsInView(n);
      entering = reentering = false;
      p = n;
    } else if (!mapping_.IsInView(n)) {
      if (inside && mark == nullptr) {
        if (!refine(n)) leave(n);
      } else if (inside) {
        // Before the mark or at it, the line runs to this sample outside and breaks.
        leave(n);
      } else {
        if (entering) draw(n);
        // Once past the mark the step of the view returns outside it too.
        if (mark != nullptr && AtLeast(*n->x, *mark->x)) {
          mark = nullptr;
          step = baseStep_;
        }
        p = n;
      }
    } else if (!inside && !entering) {
      // The line comes back from the last sample outside the view.
      const bool comesBack = HasValue(p) && !mapping_.IsInView(p);
      refine(n);
      if (comesBack) {
        p = lastOutsideBefore(n);
        draw(p);
      }
      entering = true;
    } else if (!inside && !reentering) {
      reentering = true;
      refine(n);
    } else {
      inside = true;
      entering = false;
      const Pixel pixel = pixelOf(*n);
      bool marked = false;
      if (pixel.Placed() && last.Placed()) {
        if (mark == nullptr) {
          marked = refine(n);
        } else if (AtLeast(*n->x, *mark->x)) {
          mark = nullptr;
          step = baseStep_;
          reentering = false;
        }
      }
      // A sample that became the mark waits until the stretch before it is drawn.
      if (!marked) {
        drawAt(n, pixel);
        p = n;
        last = pixel;
      }
    }

    const bool more = AtMost(*n->x, *e->x);
    for (GraphPoint* retired : {previous, previousMark}) {
      if (retired != nullptr && retired != p && retired != mark) store.Release(retired);
    }
    if (!more) break;
    if (n != p && n != mark) store.Release(n);
  }
  return savePoints_ ? n : nullptr;
}

void GraphSampler::WalkSavedPoints() {
  const GraphView& view = mapping_.View();
  const double minimumSpacing = spacing_ / kMinimumSpacingDivisor;
  auto lastProgress = progress_ ? clock_() : std::chrono::steady_clock::time_point();
  XNumber left;
  left = view.xMin;
  GraphPoint* cur = record_.FindNearestPoint(left, kNearestAtOrBelow);
  if (cur == nullptr) cur = record_.FindNearestPoint(left, kNearestAtOrAbove);
  if (cur == nullptr || !cur->x) return;
  if (extremeNumbers_) cur->x->ChangeType(__xnExtNumber);

  const auto pixelOf = [&](const GraphPoint& point) {
    if (!HasValue(&point)) return Pixel{};
    return Pixel{mapping_.XToPixel(*point.x), mapping_.YToPixel(*point.y)};
  };

  GraphPoint* prev = nullptr;
  bool drawing = false;
  GraphPoint* nxt = cur;
  const GraphPoint* seen = nullptr;
  int passesHere = 0;
  while (cur != nullptr && cur->x && AtMost(*cur->x, view.xMax)) {
    if (stop_.load(std::memory_order_relaxed)) return;
    // Every pass moves on along a chain or computes a gap; one that does
    // neither would never end.
    passesHere = cur == seen ? passesHere + 1 : 0;
    seen = cur;
    if (passesHere > kMaxPassesAtOnePoint) break;
    ReportFraction(Fraction(*cur->x), lastProgress);

    if (!mapping_.IsInView(cur)) {
      if (!HasValue(cur)) BreakLine();
      if (drawing) {
        // The line runs on to the first point outside the view and breaks there.
        if (HasValue(cur)) AppendPixel(mapping_.XToPixel(*cur->x), mapping_.YToPixel(*cur->y));
        BreakLine();
        drawing = false;
      } else {
        prev = cur;
        cur = nxt = cur->next;
        if (cur == nullptr || !cur->x) break;
      }
      // The chain ends here: compute on (from its value) to the next saved point.
      if (nxt->next != nullptr) continue;
      nxt = ComputeGraphPoints(nxt, NearestSavedRightOf(*cur->x));
      continue;
    }

    // Back in view after a gap wider than the spacing: the gap is computed.
    if (!drawing && prev != nullptr && mapping_.PixelDistance(*prev, *cur) > spacing_) {
      ComputeGraphPoints(prev, cur);
    } else if (!drawing && HasValue(prev) && !mapping_.IsInView(prev)) {
      // The line comes back from the last point outside the view.
      AppendPixel(mapping_.XToPixel(*prev->x), mapping_.YToPixel(*prev->y));
    }
    nxt = cur->next;
    prev = cur;
    drawing = true;
    const Pixel here = pixelOf(*cur);
    if (here.Placed()) AppendPixel(here.x, here.y);
    if (nxt == nullptr) {
      // The chain ends at this point: the line goes on from it, computed up
      // to the next saved point, and the walk from where that ended.
      nxt = ComputeGraphPoints(cur, NearestSavedRightOf(*cur->x));
      if (nxt == nullptr || nxt == cur) break;
      cur = nxt;
      continue;
    }

    const Pixel next = pixelOf(*nxt);
    if (!next.Placed()) {
      cur = nxt;
      continue;
    }
    const float dx = static_cast<float>(next.x - here.x);
    const float dy = static_cast<float>(next.y - here.y);
    const double apart = std::sqrt(dx * dx + dy * dy);
    if (apart >= minimumSpacing && apart < spacing_) {
      cur = nxt;
      if (AtLeast(*cur->x, view.xMax) && cur->y && AtMost(*cur->y, view.yMax)) break;
    } else if (apart < minimumSpacing) {
      // Points closer than the minimum spacing are passed over.
      double travelled = 0.0;
      GraphPoint* reached = nxt;
      while (travelled < minimumSpacing && reached->next != nullptr && HasValue(reached->next)) {
        travelled += mapping_.PixelDistance(*reached, *reached->next);
        reached = reached->next;
      }
      if (travelled < minimumSpacing && reached->next != nullptr) reached = reached->next;
      cur = reached;
      if (AtLeast(*cur->x, view.xMax)) break;
    } else {
      nxt = ComputeGraphPoints(cur, nxt);
      if (nxt == nullptr) break;
      cur = nxt;
    }
  }
  if (cur != nullptr && cur->x && !stop_.load(std::memory_order_relaxed)) {
    ComputeGraphPoints(cur, NearestSavedRightOf(*cur->x));
  }
}

}  // namespace orbenta::graph
