// Graphs of real formulas drawn by the plotting thread through the expression
// engine, in both drawing modes, and what a formula without values does.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "platform/failure_capture.h"
#include "script/builtins/builtin_call.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/values/graph_point.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"
#include "graph/formula_function.h"
#include "graph/graph_plotter.h"
#include "graph/graph_sampler.h"
#include "graph/graph_test_support.h"
#include "graph/plane_painter.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/script_function_caller.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"
#include "support/patience.h"
#include "support/recording_message_boxes.h"
#include "support/recording_report_output.h"
#include "support/scoped_languages.h"
#include "support/waits.h"

namespace orbenta::graph {
namespace {

using namespace std::chrono_literals;

constexpr auto kDrawingBound = orbenta::test::Patience(30s);
constexpr uint32_t kRed = 0x0000FF;  // colour words are 0x00BBGGRR
constexpr uint32_t kGreen = 0x00C000;
constexpr uint32_t kBlue = 0xFF0000;

// The engine as the desktop program starts it: built-in names, the
// interpreter and its dispatcher, English texts; boxes and the report pane
// recorded. A plotter drawn on 800 by 600 (x from -40 to 40, y from -30 to 30).
class FormulaGraphs : public ::testing::Test {
 protected:
  FormulaGraphs()
      : previousLibrary_(FuncLibInstance()),
        previousScript_(ScriptLibraryInstance()),
        previousCaller_(FunctionCallerInstance()),
        previousExtreme_(App().options.EnableExtNumber.get()) {
    // Logarithms and other built-ins answer in extreme numbers, as with the shipped settings.
    App().options.EnableExtNumber = true;
    library_.tables.RegisterFunctionNames();
    library_.tables.RegisterColorNames();
    SetFuncLibInstance(&library_);
    SetScriptLibraryInstance(&script_);
    InstallFunctionDispatcher();
    ApplicationErrorReporter().LoadMessages();
    library_.LoadMessages();
    plotter_.SetEvents(&events_);
    plotter_.SetClientSize(800, 600);
    plotter_.SetSpacing(1.0);
    EXPECT_TRUE(plotter_.StartUpdateThread()) << plotter_.StartError();
    plotter_.SetReady(true);
  }
  ~FormulaGraphs() override {
    plotter_.StopUpdateThread();
    script_.ClearRun();
    SetFunctionCaller(previousCaller_);
    SetScriptLibraryInstance(previousScript_);
    SetFuncLibInstance(previousLibrary_);
    App().options.EnableExtNumber = previousExtreme_;
  }

  void AddGraph(const std::string& formula, uint32_t colour, bool scriptCreated = false) {
    auto record = std::make_unique<GraphRecord>();
    record->scriptCreated = scriptCreated ? 1 : 0;
    record->equation = std::make_unique<EquationItem>();
    record->equation->SetEquation(formula);
    EXPECT_EQ(record->equation->error, 0) << formula;
    record->active = 1;
    record->colour = colour;
    record->variable = "x";
    plotter_.Graphs().AppendGraph(std::move(record));
  }

  QImage Draw(int32_t mode) {
    plotter_.SetMode(mode);
    plotter_.QueueGraphCommand(kGraphDrawAll);
    EXPECT_TRUE(plotter_.WaitUntilIdle(kDrawingBound));
    return plotter_.BackBuffer();
  }

  // Whether the picture shows the colour within two pixels of world (x, y).
  static bool ShowsAt(const QImage& picture, double x, double y, uint32_t colour) {
    const double px = (x + 40.0) * 10.0;
    const double py = (30.0 - y) * 10.0;
    const QRect box(static_cast<int>(std::lround(px)) - 2, static_cast<int>(std::lround(py)) - 2, 5, 5);
    return AnyTinted(picture, box, colour);
  }

  // Whether a pixel of the box is white tinted at least a quarter of the way
  // toward the colour (a smoothed line one pixel wide covers a pixel only in
  // part); the grid's greys, the black axes and the labels are not.
  static bool AnyTinted(const QImage& picture, const QRect& box, uint32_t colour) {
    const QColor wanted = ColourFromWord(colour);
    const int want[3] = {wanted.red(), wanted.green(), wanted.blue()};
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        if (!picture.valid(x, y)) continue;
        const QColor pixel = picture.pixelColor(x, y);
        const int have[3] = {pixel.red(), pixel.green(), pixel.blue()};
        // Each channel the colour lacks is pulled down, and stays below the
        // channels the colour has by a fifth of their distance in it.
        bool tinted = true;
        for (int low = 0; low < 3; ++low) {
          if (want[low] >= 128) continue;
          tinted = tinted && 255 - have[low] >= (255 - want[low]) / 4;
          for (int high = 0; high < 3; ++high) {
            if (want[high] >= 128) tinted = tinted && have[high] - have[low] >= (want[high] - want[low]) / 5;
          }
        }
        if (tinted) return true;
      }
    }
    return false;
  }

  std::vector<std::string> Failures() { return events_.failures; }

  orbenta::test::ScopedLanguages languages_{orbenta::test::ShippedLanguage("english.xml")};
  XFuncLib library_;
  ScriptLibrary script_;
  orbenta::test::ScopedRecordingMessageBoxes boxes_;
  orbenta::test::ScopedRecordingReportOutput output_;
  test::RecordingEvents events_;
  GraphPlotter plotter_;

 private:
  XFuncLib* previousLibrary_;
  ScriptLibrary* previousScript_;
  FunctionCaller* previousCaller_;
  bool previousExtreme_;
};

TEST_F(FormulaGraphs, RealFormulasAreDrawnThroughTheirPointsInBothModes) {
  AddGraph("sin(x) * 10", kRed);
  AddGraph("x^2 - 2", kGreen);
  AddGraph("1/x", kBlue);
  const struct {
    uint32_t colour;
    std::function<double(double)> f;
    std::vector<double> xs;
  } curves[] = {
      {kRed, [](double x) { return std::sin(x) * 10.0; }, {-35, -20.5, -3, 1.5, 4, 7, 22, 38}},
      {kGreen, [](double x) { return x * x - 2.0; }, {-5.2, -3, -1, 0, 0.5, 2, 4, 5.4}},
      {kBlue, [](double x) { return 1.0 / x; }, {-38, -10, -2, -0.5, 0.5, 1, 3, 30}},
  };
  for (const int32_t mode : {kDrawingModeGdi, kDrawingModeGdiPlus}) {
    const QImage picture = Draw(mode);
    ASSERT_EQ(picture.size(), QSize(800, 600));
    for (const auto& curve : curves) {
      for (const double x : curve.xs) {
        EXPECT_TRUE(ShowsAt(picture, x, curve.f(x), curve.colour))
            << "mode " << mode << " colour " << std::hex << curve.colour << std::dec << " at x = " << x;
      }
    }
    // Off the curves the plane shows: sin's colour is nowhere near world (0, 20).
    EXPECT_FALSE(ShowsAt(picture, 0.0, 20.0, kRed));
    EXPECT_FALSE(plotter_.DrawingGraphs());
  }
  EXPECT_TRUE(Failures().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(output_.Lines().empty());
}

TEST_F(FormulaGraphs, ADrawingOfAllWithNothingChangedSamplesNothingAndEveryChangeDrawsAgain) {
  AddGraph("sin(x) * 10", kRed);
  AddGraph("x^2 - 2", kGreen);
  const QImage first = Draw(kDrawingModeGdiPlus);
  const int64_t firstSamples = plotter_.SamplesTaken();
  ASSERT_GT(firstSamples, 1000);
  ASSERT_EQ(plotter_.DrawingsMade(), 1);
  // A page shown again, a dialog closed over the window: the picture is kept as it is.
  for (int again = 0; again < 3; ++again) EXPECT_EQ(Draw(kDrawingModeGdiPlus), first);
  EXPECT_EQ(plotter_.SamplesTaken(), firstSamples);
  EXPECT_EQ(plotter_.DrawingsMade(), 1);
  EXPECT_FALSE(plotter_.GraphsOutOfDate());

  const struct {
    const char* change;
    std::function<void()> make;
    int32_t mode;
  } changes[] = {
      {"a pan",
       [&] {
         plotter_.ChangeView([](GraphView& view) {
           view.xMin += 2;
           view.xMax += 2;
           view.centreX += 2;
         });
       },
       kDrawingModeGdiPlus},
      {"a zoom",
       [&] {
         plotter_.ChangeView([](GraphView& view) {
           view.xMin /= 2;
           view.xMax /= 2;
         });
       },
       kDrawingModeGdiPlus},
      {"a new size", [&] { plotter_.SetClientSize(700, 500); }, kDrawingModeGdiPlus},
      {"the other drawing mode", [] {}, kDrawingModeGdi},
      {"another point spacing", [&] { plotter_.SetSpacing(2.0); }, kDrawingModeGdi},
      {"another graph", [&] { AddGraph("x / 2", kBlue); }, kDrawingModeGdi},
      {"the constructor's OK",
       [&] {
         std::vector<std::unique_ptr<GraphRecord>> copies;
         for (const std::shared_ptr<GraphRecord>& graph : plotter_.Graphs().Snapshot()) {
           copies.push_back(std::make_unique<GraphRecord>());
           copies.back()->CopyFrom(*graph);
         }
         plotter_.Graphs().ReplaceGraphs(std::move(copies));
       },
       kDrawingModeGdi},
      {"the plane alone drawn over the picture", [&] { plotter_.DrawPlaneNow(); }, kDrawingModeGdi},
      {"a dropped back buffer", [&] { plotter_.CreateMemoryDC(); }, kDrawingModeGdi},
  };
  for (const auto& c : changes) {
    const int64_t before = plotter_.SamplesTaken();
    c.make();
    Draw(c.mode);
    const int64_t drawn = plotter_.SamplesTaken();
    EXPECT_GT(drawn, before) << c.change << " draws the graphs again";
    Draw(c.mode);
    EXPECT_EQ(plotter_.SamplesTaken(), drawn) << "after " << c.change << ", a second request draws nothing";
  }
  EXPECT_TRUE(Failures().empty());
}

TEST_F(FormulaGraphs, ALineInProgressIsShownBeforeItIsDone) {
  // A clock that moves a millisecond each time it is read: the sampler's progress, and with it a
  // picture of the line so far, comes every three hundred samples or so.
  auto ticks = std::make_shared<std::atomic<int64_t>>(0);
  plotter_.SetProgressClock([ticks] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ticks->fetch_add(1))); });
  std::mutex picturesMutex;
  std::vector<QImage> pictures;
  events_.onPicture = [&] {
    const QImage picture = plotter_.BackBuffer();
    std::lock_guard lock(picturesMutex);
    pictures.push_back(picture);
  };
  AddGraph("tan(x)", kRed);
  const QImage done = Draw(kDrawingModeGdiPlus);
  events_.onPicture = nullptr;
  const auto redPixels = [](const QImage& picture) {
    int red = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        red += pixel.red() - std::max(pixel.green(), pixel.blue()) > 60 ? 1 : 0;
      }
    }
    return red;
  };
  const int whole = redPixels(done);
  ASSERT_GT(whole, 1000);
  ASSERT_GE(pictures.size(), 3u) << "the plane, pictures in progress, the whole line";
  EXPECT_EQ(redPixels(pictures.front()), 0) << "the plane comes first";
  std::vector<int> shown;
  for (size_t i = 1; i + 1 < pictures.size(); ++i) shown.push_back(redPixels(pictures[i]));
  ASSERT_FALSE(shown.empty());
  EXPECT_GT(shown.front(), 0) << "part of the line";
  EXPECT_LT(shown.front(), whole);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "each picture shows more of the line";
}

TEST_F(FormulaGraphs, APictureInProgressPaintsOnlyWhatWasComputedSinceTheLastOne) {
  // A clock that moves a second each time it is read: a picture in progress after every sample,
  // as when painting the line takes longer than the time between pictures (a long line, a slow
  // build). Painting the whole line each time would paint some points times samples / 2. A small
  // window: each picture is a copy of it.
  auto ticks = std::make_shared<std::atomic<int64_t>>(0);
  plotter_.SetProgressClock([ticks] { return std::chrono::steady_clock::time_point(std::chrono::seconds(ticks->fetch_add(1))); });
  plotter_.SetClientSize(200, 150);
  std::atomic<int64_t> pictures{0};
  events_.onPicture = [&] { pictures.fetch_add(1); };
  AddGraph("sin(x) * 3", kRed);
  const QImage done = Draw(kDrawingModeGdiPlus);
  events_.onPicture = nullptr;
  const int64_t samples = plotter_.SamplesTaken();
  ASSERT_GT(samples, 300);
  EXPECT_GT(pictures.load(), samples / 2) << "a picture after every sample or so";
  // Each point once in progress (and the one before each picture's first again), once at the end.
  EXPECT_LE(plotter_.PointsPainted(), 4 * samples);
  EXPECT_TRUE(AnyTinted(done, done.rect(), kRed));
}

TEST_F(FormulaGraphs, SamplesOutsideTheDomainBreakTheLineWithoutABox) {
  // A square root has no value left of 0; a built-in that fails there does not
  // stop the line where it has values either.
  AddGraph("x^0.5 * 5", kRed);
  AddGraph("noc(x, 4) + 10 * (x - x)", kBlue);
  const QImage picture = Draw(kDrawingModeGdiPlus);
  for (const double x : {0.5, 2.0, 10.0, 35.0}) EXPECT_TRUE(ShowsAt(picture, x, std::sqrt(x) * 5.0, kRed)) << x;
  EXPECT_FALSE(AnyTinted(picture, QRect(0, 0, 398, 600), kRed)) << "nothing where the root has no value";
  EXPECT_TRUE(Failures().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(output_.Lines().empty());
}

TEST_F(FormulaGraphs, AFormulaWithoutAnyValueSaysSoOnceAndTheOthersStillDraw) {
  AddGraph("noc(0.3, x)", kGreen);  // fails at every x with the built-in's own error
  AddGraph("1/(x - x)", kBlue);     // a division by zero everywhere
  AddGraph("x + q", kBlue);         // an unknown name: a formula, no number, no error
  AddGraph("sin(x) * 10", kRed);
  const QImage picture = Draw(kDrawingModeGdiPlus);
  EXPECT_TRUE(ShowsAt(picture, 1.5, std::sin(1.5) * 10.0, kRed)) << "the graph after them is drawn";
  const std::vector<std::string> failures = Failures();
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "Orbenta Error: y = noc(0.3, x)\r\nCalculation error: The least common multiple needs "
                          "whole numbers",
                          "Orbenta Error: y = 1/(x - x)\r\nDivision by zero",
                          "Orbenta Error: y = x + q\r\nthe operation cannot be applied to this value.",
                      }));
  // Later drawings say nothing more about the same graphs.
  Draw(kDrawingModeGdi);
  EXPECT_EQ(Failures().size(), 3u);
  // Their errors reached neither the report, the screen nor the run.
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(output_.Lines().empty());
  EXPECT_EQ(ApplicationErrorReporter().ErrorRecordCount(), 0u);
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(FormulaGraphs, AGraphWithoutValueIsToldOnceWhileItIsListedNotAtEveryRedrawOrRun) {
  AddGraph("ln(0 - x * x - 1)", kGreen);
  AddGraph("sin(x) * 10", kRed);
  Draw(kDrawingModeGdiPlus);
  ASSERT_EQ(Failures().size(), 1u);
  EXPECT_EQ(Failures()[0].rfind("Orbenta Error: y = ln(0 - x * x - 1)\r\n", 0), 0u) << Failures()[0];
  // A zoom and a pan redraw: nothing more is told.
  plotter_.ChangeView([](GraphView& view) {
    view.xMin = -10.0;
    view.xMax = 10.0;
  });
  Draw(kDrawingModeGdiPlus);
  plotter_.ChangeView([](GraphView& view) {
    view.xMin += 3.5;
    view.xMax += 3.5;
    view.centreX += 3.5;
  });
  Draw(kDrawingModeGdi);
  EXPECT_EQ(Failures().size(), 1u);
  // The constructor's OK hands over new records of the same formulas: still nothing; a changed
  // formula is told once.
  std::vector<std::unique_ptr<GraphRecord>> copies;
  for (const std::shared_ptr<GraphRecord>& graph : plotter_.Graphs().Snapshot()) {
    copies.push_back(std::make_unique<GraphRecord>());
    copies.back()->CopyFrom(*graph);
  }
  plotter_.Graphs().ReplaceGraphs(std::move(copies));
  Draw(kDrawingModeGdiPlus);
  EXPECT_EQ(Failures().size(), 1u);
  AddGraph("ln(0 - x * x - 2)", kBlue);
  Draw(kDrawingModeGdiPlus);
  Draw(kDrawingModeGdiPlus);
  EXPECT_EQ(Failures().size(), 2u);
  // A new run (the plotting thread starts again) that changes no graph: the constructor's OK
  // after it, with nothing changed, tells nothing again.
  ASSERT_TRUE(plotter_.RestartUpdateThread());
  std::vector<std::unique_ptr<GraphRecord>> unchanged;
  for (const std::shared_ptr<GraphRecord>& graph : plotter_.Graphs().Snapshot()) {
    unchanged.push_back(std::make_unique<GraphRecord>());
    unchanged.back()->CopyFrom(*graph);
  }
  plotter_.Graphs().ReplaceGraphs(std::move(unchanged));
  Draw(kDrawingModeGdiPlus);
  EXPECT_EQ(Failures().size(), 2u);
  // A graph a run draws is told once; the next run removes it and draws it again: told once more.
  AddGraph("ln(0 - x * x - 3)", kRed, true);
  Draw(kDrawingModeGdiPlus);
  EXPECT_EQ(Failures().size(), 3u);
  ASSERT_TRUE(plotter_.RestartUpdateThread());
  plotter_.DeleteScriptGraphs();
  EXPECT_TRUE(plotter_.WaitUntilIdle(kDrawingBound));
  AddGraph("ln(0 - x * x - 3)", kRed, true);
  Draw(kDrawingModeGdiPlus);
  ASSERT_EQ(Failures().size(), 4u);
  EXPECT_EQ(Failures()[3].rfind("Orbenta Error: y = ln(0 - x * x - 3)\r\n", 0), 0u) << Failures()[3];
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// A formula evaluated by a substitution of its own at every sample, under a failure capture.
class SubstitutedFormula : public GraphFunction {
 public:
  explicit SubstitutedFormula(const GraphRecord& record) : record_(record) {}

  std::unique_ptr<XNumber> Evaluate(const XNumber& x) override {
    ++samples;
    platform::FailureCapture failure;
    std::unique_ptr<VariableItem> item;
    {
      const platform::ScopedFailureCapture capture(failure);
      try {
        item = CalcValue(*record_.equation, record_.variable, x);
      } catch (const std::exception& error) {
        failure.Fail(error.what());
      }
    }
    const XNumber* number = failure.Failed() ? nullptr : NumberOfItem(item.get());
    if (number == nullptr || number->marked != 0) return nullptr;
    if (number->kind == __xnDoubleNumber && !std::isfinite(number->fNumber)) return nullptr;
    ++valued;
    return std::make_unique<XNumber>(*number);
  }

  int64_t samples = 0;
  int64_t valued = 0;

 private:
  const GraphRecord& record_;
};

// The positions and the x and y of each kept point, as bits: equal lines have equal ones.
std::vector<uint32_t> LineBits(const GraphRecord& record) {
  std::vector<uint32_t> bits;
  for (const PixelPoint& pixel : record.pixelPoints) {
    bits.push_back(std::bit_cast<uint32_t>(pixel.x));
    bits.push_back(std::bit_cast<uint32_t>(pixel.y));
  }
  for (const std::unique_ptr<GraphPoint>& point : record.points) {
    for (const XNumber* number : {point->x.get(), point->y.get()}) {
      std::string text = "none";
      if (number != nullptr) number->GetValue(text);
      for (const char c : text) bits.push_back(static_cast<uint8_t>(c));
      bits.push_back(number != nullptr ? static_cast<uint32_t>(number->kind) : 99u);
    }
  }
  return bits;
}

TEST_F(FormulaGraphs, EverySampleIsTheValueASubstitutionGivesForIt) {
  VariableItem three;
  three.value = std::make_unique<XVariable>();
  *three.value = 3;
  script_.globals.AddItem("a", &three);
  const char* formulas[] = {"sin(x) * 3", "x ^ 2 / 4 - 5", "1 / x",      "x^0.5 * 5",
                            "a * x - 1",  "1/(x - x)",     "abs(x) - a", "(x > 0) * 4 - 2 + (x > 5) * x"};
  // 120 by 90 pixels, x from -10 to 10: drawn, then drawn again over the points it saved in
  // extreme numbers, which the formula computes by substitution itself.
  GraphView view;
  view.xMin = -10.0;
  view.xMax = 10.0;
  view.yMin = -7.5;
  view.yMax = 7.5;
  const GraphMapping mapping(view, 120, 90);
  const std::atomic<bool> stop{false};
  for (const char* formula : formulas) {
    GraphRecord compiled;
    compiled.equation = std::make_unique<EquationItem>();
    compiled.equation->SetEquation(formula);
    compiled.variable = "x";
    GraphRecord substituted;
    substituted.CopyFrom(compiled);
    for (const bool save : {false, true, true}) {
      SamplingSettings settings;
      settings.spacing = 0.5;
      settings.savePoints = save;
      settings.extremeNumbers = save;
      FormulaFunction function(compiled);
      SubstitutedFormula reference(substituted);
      for (auto [record, f] : {std::pair<GraphRecord*, GraphFunction*>{&compiled, &function},
                               std::pair<GraphRecord*, GraphFunction*>{&substituted, &reference}}) {
        record->pixelPoints.clear();
        GraphSampler(mapping, settings, stop, *record, *f).Sample();
      }
      if (!save) {
        EXPECT_GT(reference.samples, 0) << formula;
      }
      EXPECT_EQ(function.Samples(), reference.samples) << formula << " saving " << save;
      EXPECT_EQ(function.Valued(), reference.valued) << formula << " saving " << save;
      EXPECT_EQ(LineBits(compiled), LineBits(substituted)) << formula << " saving " << save;
    }
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(FormulaGraphs, AStopEndsALongDrawingBetweenTwoSamples) {
  // A spacing far below a pixel refines every graph to the finest step: a few
  // milliseconds a graph. Thousands of them make a drawing of some seconds,
  // still going when the wait below sees it begun on a busy machine.
  plotter_.SetSpacing(1e-9);
  for (int32_t i = 0; i < 3000; ++i) AddGraph("sin(x * 3) * 25 + " + std::to_string(i % 50), kRed);
  plotter_.QueueGraphCommand(kGraphDrawAll);
  ASSERT_TRUE(QTest::qWaitFor([this] { return plotter_.DrawingGraphs(); }, orbenta::test::kPatienceMs));
  EXPECT_TRUE(plotter_.DrawingGraphs()) << "still sampling";
  const auto start = std::chrono::steady_clock::now();
  plotter_.StopUpdateThread();
  EXPECT_LT(std::chrono::steady_clock::now() - start, orbenta::test::Patience(5s));
  EXPECT_FALSE(plotter_.Running());
  EXPECT_TRUE(Failures().empty());
}

}  // namespace
}  // namespace orbenta::graph
