// The graph page's graphs as its pictures show them (a wave, a parabola and 1/x with its pole,
// x from -10 to 10; tan x with its poles over the starting view, x from -40 to 40) on the page's
// plane of kWidth by kHeight pixels, each sampled through the expression engine
// (graph::GraphSampler over graph::FormulaFunction) and its line painted into the plane's
// picture, as the plotting thread draws a graph, in both drawing modes. The engine is started as
// orbenta-run starts it, with the settings it ships with (in a settings folder of the
// benchmark's own). Each run checks that the graph was sampled, that its samples gave numbers
// and that its line has points; "samples" is the formula evaluations per drawing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <cstdio>
#include <filesystem>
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
constexpr double kHalfWidth = 10.0;

struct Graph {
  const char* formula;
  uint32_t colour;  // 0x00BBGGRR
  double halfWidth = kHalfWidth;
};

// The formulas as the screenshots' script hands them to setformula.
const Graph kWave{"sin(x) * 3", 0x0000FF};
const Graph kParabola{"x ^ 2 / 4 - 5", 0x00C000};
const Graph kReciprocal{"1 / x", 0xFF0000};
// Poles every pi over the page's starting view, x from -40 to 40.
const Graph kTangent{"tan(x)", 0x0000FF, 40.0};

void BM_SampleAndDraw(benchmark::State& state, const Graph& graph, int32_t mode) {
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
  for (const auto& [name, graph] : {std::pair{"wave", &kWave}, std::pair{"parabola", &kParabola},
                                    std::pair{"reciprocal", &kReciprocal}, std::pair{"tangent", &kTangent}}) {
    for (const auto& [modeName, mode] : {std::pair{"gdi+", graph::kDrawingModeGdiPlus},
                                         std::pair{"gdi", graph::kDrawingModeGdi}}) {
      benchmark::RegisterBenchmark((std::string("SampleAndDraw/") + name + "/" + modeName).c_str(),
                                   [graph, mode](benchmark::State& state) { BM_SampleAndDraw(state, *graph, mode); })
          ->Unit(benchmark::kMillisecond);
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
