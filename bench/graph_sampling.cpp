// Every graph of the examples as the graph page draws it: those of examples/graphs.orbscr (and
// of Help: x ^ 2 + 1) on the page's starting view, x from -40 to 40; those of the pictures of
// tools/screenshots.sh (a wave, a parabola, 1/x and tan x with their poles) on theirs, x from -10
// to 10; and tan x over the starting view. Each is sampled through the expression engine
// (graph::GraphSampler over graph::FormulaFunction) and its line painted into the plane's picture
// of kWidth by kHeight pixels, as the plotting thread draws a graph, with the engine started as
// orbenta-run starts it and the settings it ships with (a spacing of 0.01 pixels). Side by side:
// "fine", sampled as finely as that spacing asks (points 0.01 pixels apart, steps down to 1e-4
// pixel widths), and "bounded", as the sampler does (points no closer than the picture shows).
// Each run checks that the graph was sampled, that its samples gave numbers and that its line has
// points; a bounded run checks that its line, painted alone, covers the fine one's pixels and
// only those, within a pixel. "samples" is the formula evaluations per drawing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extnum/operation_context.h"
#include "graph/formula_function.h"
#include "graph/graph_line_painter.h"
#include "graph/graph_sampler.h"
#include "graph/plane_layout.h"
#include "graph/plane_painter.h"
#include "runtime/alloc_strategy.h"
#include "script/expr/syntax/equation_item.h"
#include "script/interp/engine_startup.h"
#include "settings/app_context.h"

namespace {

using namespace orbenta;

// The graph page's plane in the pictures of tools/screenshots.sh.
constexpr int32_t kWidth = 914;
constexpr int32_t kHeight = 515;
// The page's starting view and the pictures' view: x from -half to half.
constexpr double kStartingHalfWidth = 40.0;
constexpr double kPictureHalfWidth = 10.0;

struct Graph {
  const char* name;
  const char* formula;  // as the script hands it to setformula
  uint32_t colour;      // 0x00BBGGRR
  double halfWidth;
};

const Graph kGraphs[] = {
    {"example-parabola", "x ^ 2 + 1", 0x0000FF, kStartingHalfWidth},
    {"example-wave", "sin(x) * 3", 0xFF0000, kStartingHalfWidth},
    {"example-reciprocal", "1 / x", 0x00C000, kStartingHalfWidth},
    {"tangent", "tan(x)", 0x0000FF, kStartingHalfWidth},
    {"picture-wave", "sin(x) * 3", 0x0000FF, kPictureHalfWidth},
    {"picture-parabola", "x ^ 2 / 4 - 5", 0x00C000, kPictureHalfWidth},
    {"picture-reciprocal", "1 / x", 0xFF0000, kPictureHalfWidth},
    {"picture-tangent", "tan(x)", 0x0000FF, kPictureHalfWidth},
};

// The fine sampling: no least spacing, steps down to the sampler's former least.
constexpr double kFineStepPixels = 1e-4;

// The fine line of each graph, painted alone, once its benchmark has run.
std::map<std::string, QImage> fineLines;

// The line alone on a white picture: the pixels it paints.
QImage LineAlone(const std::vector<PixelPoint>& points, uint32_t colour, int32_t mode) {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  graph::PaintGraphLine(picture, points, colour, mode);
  return picture;
}

bool Painted(const QImage& picture, int x, int y) {
  const QRgb pixel = picture.pixel(x, y);
  // Anti-aliasing's faintest edges are left out.
  return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 3 * 255 - 96;
}

// The painted pixels of `a` (the edge columns left out: a line starts and ends at its first and
// last sample inside them) that have no painted pixel of `b` within one pixel.
int64_t PixelsWithoutCounterpart(const QImage& a, const QImage& b) {
  int64_t missing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 1; x + 1 < kWidth; ++x) {
      if (!Painted(a, x, y)) continue;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          found = ny >= 0 && ny < kHeight && Painted(b, nx, ny);
        }
      }
      if (!found) ++missing;
    }
  }
  return missing;
}

void BM_SampleAndDraw(benchmark::State& state, const Graph& graph, bool fine, int32_t mode) {
  GraphRecord record;
  record.equation = std::make_unique<EquationItem>();
  record.equation->SetEquation(graph.formula);
  if (record.equation->error != 0) {
    state.SkipWithError("the formula does not parse");
    return;
  }
  record.active = 1;
  record.colour = graph.colour;
  record.variable.assign(1, 'x');

  graph::GraphView view;
  view.xMin = -graph.halfWidth;
  view.xMax = graph.halfWidth;
  const graph::PlaneLayout plane = graph::LayOutPlane(view, kWidth, kHeight);
  graph::SamplingSettings settings;
  settings.spacing = App().options.DencityGraph.get();
  settings.savePoints = App().options.SaveGraphicalCoordinates.get();
  settings.extremeNumbers = App().options.DrawGraphicAsExtNumber.get();
  if (fine) {
    settings.finestSpacing = 0.0;
    settings.minimumStep = kFineStepPixels;
  }
  const std::atomic<bool> stop{false};
  // The plotting thread's allocation strategy and one operation for the drawing.
  const ScopedAllocStrategy strategy(kStrategyProcessHeap);
  const OperationScope operation;

  QImage picture = graph::NewPlanePicture(kWidth, kHeight);
  graph::PaintPlane(picture, plane, mode);
  int64_t samples = 0;
  for (auto _ : state) {
    record.pixelPoints.clear();
    record.points.clear();
    record.chainPoints.clear();
    graph::FormulaFunction function(record);
    graph::GraphSampler sampler(plane.Mapping(), settings, stop, record, function);
    sampler.Sample();
    const size_t points = record.pixelPoints.size();
    graph::PaintGraphLine(picture, record.pixelPoints, record.colour, mode);
    if (function.Samples() == 0 || function.Valued() == 0 || points == 0) {
      state.SkipWithError(("no line: " + function.FirstError()).c_str());
      return;
    }
    samples = function.Samples();
  }
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["points"] = static_cast<double>(record.pixelPoints.size());

  const QImage alone = LineAlone(record.pixelPoints, record.colour, mode);
  const std::string key = std::string(graph.name) + "/" + std::to_string(mode);
  if (fine) {
    fineLines[key] = alone;
    return;
  }
  const auto reference = fineLines.find(key);
  if (reference == fineLines.end()) return;
  const int64_t lost = PixelsWithoutCounterpart(reference->second, alone);
  const int64_t added = PixelsWithoutCounterpart(alone, reference->second);
  state.counters["lost_pixels"] = static_cast<double>(lost);
  state.counters["added_pixels"] = static_cast<double>(added);
  if (lost != 0 || added != 0) {
    state.SkipWithError(("the line differs from the fine one by more than a pixel: " + std::to_string(lost) +
                         " pixels lost, " + std::to_string(added) + " added")
                            .c_str());
  }
}

// A settings folder of the benchmark's own: the engine writes its registry there.
std::filesystem::path settingsHome;

bool StartTheEngine() {
  char pattern[] = "/tmp/bench_graph_sampling.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  settingsHome = pattern;
  setenv("XDG_CONFIG_HOME", (settingsHome / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (settingsHome / "data").c_str(), 1);
  return StartEngine(App()) == EngineStart::kStarted;
}

}  // namespace

int main(int argc, char** argv) {
  // Labels of the plane need fonts: a Qt application without a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  if (!StartTheEngine()) {
    std::fputs("bench_graph_sampling: the engine did not start\n", stderr);
    return 1;
  }
  for (const Graph& graph : kGraphs) {
    for (const auto& [modeName, mode] : {std::pair{"gdi+", graph::kDrawingModeGdiPlus},
                                         std::pair{"gdi", graph::kDrawingModeGdi}}) {
      for (const bool fine : {true, false}) {
        const std::string name =
            std::string("SampleAndDraw/") + graph.name + "/" + modeName + (fine ? "/fine" : "/bounded");
        benchmark::RegisterBenchmark(name.c_str(), [&graph, fine, mode](benchmark::State& state) {
          BM_SampleAndDraw(state, graph, fine, mode);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseCalculationEngine();
  std::error_code error;
  std::filesystem::remove_all(settingsHome, error);
  return 0;
}
