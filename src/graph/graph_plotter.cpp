#include "graph/graph_plotter.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "extnum/operation_context.h"
#include "funclib/library_threads.h"
#include "graph/axis_text.h"
#include "graph/formula_function.h"
#include "graph/formula_text.h"
#include "graph/graph_line_painter.h"
#include "graph/graph_sampler.h"
#include "graph/plane_painter.h"
#include "platform/thread_id.h"
#include "runtime/alloc_strategy.h"
#include "runtime/double_to_int.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/values/frame_owner.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"

namespace orbenta::graph {
namespace {

// The plotting thread's own stack; a graph formula may call user functions.
constexpr size_t kPlottingStackBytes = 8 * 1024 * 1024;
// A point plotted in the smoothed mode is a circle in a box this many pixels wide.
constexpr double kPlotCircleSize = 3.0;
// The error type whose text says that an operation has no value for its operand.
constexpr int32_t kErrorTypeNotApplicable = 8;

// The formula of a graph, as the graphs without value are told by.
std::string WithoutValueKey(const GraphRecord& record) {
  return record.variable + '\n' + (record.equation ? record.equation->text : std::string());
}

void Trace(std::string_view text) {
  TraceLog& trace = GlobalTraceLog();
  if (trace.Enabled()) trace.WriteConcat("MainTab2: >>UpdateGraphic: ", text);
}

int64_t PackSize(int32_t width, int32_t height) {
  return (static_cast<int64_t>(static_cast<uint32_t>(width)) << 32) | static_cast<uint32_t>(height);
}

// Registers the calling thread as the plotting thread in the lock tables and
// the library's stack store (the most recent plotting thread holds the slot).
void RegisterPlottingThread(uint32_t self) {
  GeneralLock().SetThreadSlot(kSlotPlotting, self);
  SecondLock().SetThreadSlot(kSlotPlotting, self);
  WorkerLock().SetThreadSlot(kSlotPlotting, self);
  if (LibraryThreads* threads = LibraryThreadsInstance()) threads->stackStore.SetThreadIndex(self, kSlotPlotting);
}

void UnregisterPlottingThread(uint32_t self) {
  for (LockObject* lock : {&GeneralLock(), &SecondLock(), &WorkerLock()}) {
    if (lock->SlotCount() > kSlotPlotting && lock->GetThreadSlot(kSlotPlotting) == self) {
      lock->SetThreadSlot(kSlotPlotting, 0);
    }
  }
  if (LibraryThreads* threads = LibraryThreadsInstance()) threads->stackStore.RemoveThread(self);
}

}  // namespace

GraphPlotter::GraphPlotter(std::shared_ptr<LockedGraphList> graphs)
    : graphs_(graphs ? std::move(graphs) : std::make_shared<LockedGraphList>()) {}

GraphPlotter::~GraphPlotter() {
  StopUpdateThread();
  SetEvents(nullptr);
}

void GraphPlotter::SetEvents(GraphPlotterEvents* events) {
  std::lock_guard lock(eventsMutex_);
  events_ = events;
}

// ---- The plotting thread -----------------------------------------------------------------------

bool GraphPlotter::StartUpdateThread() {
  std::lock_guard lock(workerMutex_);
  if (worker_) return true;
  auto worker = std::make_unique<platform::Thread>();
  stop_.store(false);
  stopped_.store(false);
  // Running from the start on: the thread itself may not have begun when Start returns.
  running_.store(true);
  if (!worker->Start([this] { UpdateGraphic(); }, kPlottingStackBytes)) {
    startError_ = worker->StartError();
    stopped_.store(true);
    running_.store(false);
    return false;
  }
  worker_ = std::move(worker);
  return true;
}

void GraphPlotter::StopUpdateThread() {
  std::lock_guard lock(workerMutex_);
  stop_.store(true);
  queue_.Wake();
  if (worker_) {
    worker_->Join();
    worker_.reset();
  }
  queue_.Purge();
}

bool GraphPlotter::RestartUpdateThread() {
  StopUpdateThread();
  return StartUpdateThread();
}

void GraphPlotter::SetReady(bool ready) {
  ready_.store(ready);
  queue_.Wake();
}

void GraphPlotter::UpdateGraphic() {
  stopped_.store(false);
  Trace("init");
  const uint32_t self = platform::CurrentThreadId();
  RegisterPlottingThread(self);
  {
    // Every long calculation on this thread answers the window's stop.
    const ScopedThreadStop ownStop(stop_);
    while (!stop_.load()) {
      Trace("wait event");
      const std::optional<GraphRequest> request = queue_.TakeNext(stop_, ready_);
      if (!request) break;
      Trace("get values");
      try {
        Serve(*request);
      } catch (const std::exception& error) {
        ReportFailure(error.what());
      } catch (...) {
        ReportFailure("The drawing failed for an unknown reason");
      }
      queue_.Finished();
    }
  }
  UnregisterPlottingThread(self);
  stopped_.store(true);
  running_.store(false);
}

void GraphPlotter::Serve(const GraphRequest& request) {
  // The formulas read a running script's variables: one look for the request.
  const FrameLook look;
  const int32_t mode = mode_.load();  // one mode for the whole request
  switch (request.code) {
    case kGraphDrawAll: {
      const PictureSource source = CurrentSource(mode);
      uint64_t generation = 0;
      {
        // Read before the snapshot: a graph added in between makes the picture out of date.
        std::lock_guard lock(drawnMutex_);
        drawn_ = DrawnList{source.lastAdded, source.count, false};
        if (wholePicture_ && *wholePicture_ == source) {
          // The picture shows the plane and the graphs as they are: nothing to draw again.
          Trace("picture up to date");
          break;
        }
        wholePicture_.reset();
      }
      drawingGraphs_.store(true);
      planeRequested_.store(true);
      drawingsMade_.fetch_add(1);
      const ScopedAllocStrategy strategy(kStrategyProcessHeap);
      // Every point of one drawing is computed with the settings it started
      // with, whatever the options dialog stores meanwhile.
      const OperationScope operation;
      const std::optional<PlaneLayout> plane = DrawCoordinatePlane(mode);
      {
        // A plane drawn alone over the picture from here on leaves it no whole drawing.
        std::lock_guard lock(drawnMutex_);
        generation = pictureGeneration_;
      }
      GraphDrawing drawing;
      if (plane) {
        drawing.picture = BackBuffer();
        drawing.mapping = plane->Mapping();
      }
      drawing.mode = mode;
      drawing.spacing = source.spacing;
      drawing.savePoints = source.savePoints;
      drawing.extremeNumbers = source.extremeNumbers;
      drawing.graphs = graphs_->Snapshot();
      if (DrawGraphs(drawing) && plane) {
        PictureSource drawn = source;
        drawn.view = plane->view;
        std::lock_guard lock(drawnMutex_);
        // Unless the plane alone was drawn over it meanwhile.
        if (pictureGeneration_ == generation) wholePicture_ = drawn;
      }
      Trace("draw graphs");
      break;
    }
    case kGraphDeleteScriptGraphs: {
      const std::vector<std::shared_ptr<GraphRecord>> before = graphs_->Snapshot();
      graphs_->RemoveScriptGraphs(request.lastAdded);
      // A formula of a removed graph is told again when a run draws it again.
      const std::vector<std::shared_ptr<GraphRecord>> after = graphs_->Snapshot();
      for (const std::shared_ptr<GraphRecord>& record : before) {
        if (std::find(after.begin(), after.end(), record) == after.end()) {
          reportedWithoutValue_.erase(WithoutValueKey(*record));
        }
      }
      Trace("del graphs");
      break;
    }
    case kGraphDrawPlane:
      planeRequested_.store(true);
      DrawCoordinatePlane(mode);
      Trace("update graphs");
      break;
    case kGraphPlotPoint:
      PlotPoint(request, mode);
      Trace("set pixel");
      break;
    default:
      break;
  }
}

bool GraphPlotter::DrawGraphs(GraphDrawing& drawing) {
  // A client without size draws nothing, and the flag stays set.
  if (drawing.picture.isNull()) return false;
  bool progressShown = false;
  for (const std::shared_ptr<GraphRecord>& record : drawing.graphs) {
    if (stop_.load()) break;
    if (record && record->active != 0) DrawGraph(drawing, record, progressShown);
  }
  const bool stopped = stop_.load();
  if (!stopped) drawingGraphs_.store(false);
  std::lock_guard lock(eventsMutex_);
  if (events_ != nullptr) {
    if (progressShown) events_->ProgressEnded();
    if (!stopped) events_->GraphsDrawn();
  }
  return !stopped;
}

void GraphPlotter::DrawGraph(GraphDrawing& drawing, const std::shared_ptr<GraphRecord>& record,
                             bool& progressShown) {
  GraphRecord& graph = *record;
  graph.pixelPoints.clear();
  // Points saved while saving was on are not walked once it is off: the
  // graph is computed afresh and keeps nothing.
  if (!drawing.savePoints) {
    graph.points.clear();
    graph.chainPoints.clear();
  }
  FormulaFunction function(graph);
  if (!function.Drawable()) return;
  SamplingSettings settings;
  settings.spacing = drawing.spacing;
  settings.savePoints = drawing.savePoints;
  settings.extremeNumbers = drawing.extremeNumbers;
  GraphSampler sampler(drawing.mapping, settings, stop_, graph, function);
  // The sample's x with the digits one pixel of the view resolves.
  const int32_t decimals = ResolutionDecimals(drawing.mapping.PixelStep(1.0));
  // The line as far as it is computed shows over the graphs before it: a slow graph does not
  // leave the plane empty until it is done. Each report paints only the points computed since the
  // one before: painting the whole line again each time took longer than the time between reports
  // once the line was long, and the drawing then did little but paint.
  QImage partial;
  std::size_t painted = 0;  // points of the line in `partial`
  const auto progress = [this, &drawing, &graph, &progressShown, &partial, &painted, decimals](const XNumber* x,
                                                                                            double fraction) {
    if (partial.isNull()) partial = drawing.picture;
    const std::vector<PixelPoint>& points = graph.pixelPoints;
    // From the last point painted, so that the segment that joins it is drawn.
    const std::size_t from = painted > 0 ? painted - 1 : 0;
    if (points.size() > from + 1) {
      PaintGraphLine(partial, std::vector<PixelPoint>(points.begin() + static_cast<std::ptrdiff_t>(from), points.end()),
                     graph.colour, drawing.mode);
      pointsPainted_.fetch_add(static_cast<int64_t>(points.size() - from));
      painted = points.size();
    }
    PublishPicture(partial);
    std::string text;
    if (x != nullptr) {
      double value = 0.0;
      x->ToDouble(value);
      const std::u16string wide = DecimalText(value, decimals);
      text.assign(wide.begin(), wide.end());
    }
    progressShown = true;
    std::lock_guard lock(eventsMutex_);
    if (events_ == nullptr) return;
    if (x != nullptr) {
      events_->SampleProgress(text, fraction);
    } else {
      events_->DrawingProgress(fraction);
    }
  };
  sampler.SetProgress(progress, progressClock_);
  try {
    sampler.Sample();
  } catch (const std::exception& error) {
    // The line keeps what was collected before the failure.
    ReportFailure(error.what(), kPaintingErrorCaption);
  }
  samplesTaken_.fetch_add(function.Samples());
  if (stop_.load()) {
    graph.pixelPoints.clear();
    return;
  }
  PaintGraphLine(drawing.picture, graph.pixelPoints, graph.colour, drawing.mode);
  pointsPainted_.fetch_add(static_cast<int64_t>(graph.pixelPoints.size()));
  graph.pixelPoints.clear();
  PublishPicture(drawing.picture);
  if (function.Samples() > 0 && function.Valued() == 0) ReportGraphWithoutValue(record, function.FirstError());
}

void GraphPlotter::ReportGraphWithoutValue(const std::shared_ptr<GraphRecord>& record, const std::string& error) {
  // A graph is told about once while it is listed, by its formula: the constructor's OK replaces
  // every record, and a graph it did not change is not told again, nor after a run that left it.
  if (!reportedWithoutValue_.insert(WithoutValueKey(*record)).second) return;
  std::string text = "y = ";
  text += record->equation ? ReadableFormulaText(record->equation->text) : std::string();
  text += "\r\n";
  text += error.empty() ? ApplicationErrorReporter().ErrorTypeText(kErrorTypeNotApplicable) : error;
  ReportFailure(text);
}

std::optional<PlaneLayout> GraphPlotter::DrawCoordinatePlane(int32_t mode) {
  const int32_t width = ClientWidth();
  const int32_t height = ClientHeight();
  // Without a size the request stays open for the next drawing.
  if (width <= 0 || height <= 0) return std::nullopt;
  if (!planeRequested_.load()) return std::nullopt;
  PlaneLayout layout;
  {
    std::lock_guard lock(viewMutex_);
    layout = LayOutPlane(view_, width, height);
    view_ = layout.view;
  }
  QImage picture = NewPlanePicture(width, height);
  PaintPlane(picture, layout, mode);
  PictureNoLongerWhole();
  PublishPicture(std::move(picture));
  planeRequested_.store(false);
  return layout;
}

void GraphPlotter::PictureNoLongerWhole() {
  std::lock_guard lock(drawnMutex_);
  wholePicture_.reset();
  ++pictureGeneration_;
}

GraphPlotter::PictureSource GraphPlotter::CurrentSource(int32_t mode) const {
  PictureSource source;
  source.view = View();
  source.width = ClientWidth();
  source.height = ClientHeight();
  source.mode = mode;
  source.spacing = spacing_.load();
  source.savePoints = App().options.SaveGraphicalCoordinates.get();
  source.extremeNumbers = App().options.DrawGraphicAsExtNumber.get();
  source.lastAdded = graphs_->LastAdded();
  source.count = graphs_->Count();
  return source;
}

void GraphPlotter::PlotPoint(const GraphRequest& request, int32_t mode) {
  const int32_t width = ClientWidth();
  const int32_t height = ClientHeight();
  const int32_t x = DoubleToInt32(request.plotX);
  const int32_t y = DoubleToInt32(request.plotY);
  {
    std::lock_guard lock(pictureMutex_);
    // Before any plane the point goes on a blank picture of the client's size.
    if (backBuffer_.isNull()) backBuffer_ = NewPlanePicture(width, height);
    if (backBuffer_.isNull()) return;
    if (mode == kDrawingModeGdi) {
      if (backBuffer_.valid(x, y)) backBuffer_.setPixel(x, y, ColourFromWord(request.plotColour).rgb());
    } else if (x != INT32_MIN && y != INT32_MIN) {
      QPainter painter(&backBuffer_);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.translate(0.5, 0.5);
      QPen pen(ColourFromWord(request.plotColour));
      pen.setWidthF(1.0);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QRectF(x, y, kPlotCircleSize, kPlotCircleSize));
    }
  }
  std::lock_guard lock(eventsMutex_);
  if (events_ != nullptr) events_->PictureChanged();
}

void GraphPlotter::ReportFailure(const std::string& text, const char* caption) {
  std::lock_guard lock(eventsMutex_);
  if (events_ != nullptr) events_->DrawingFailed(text, caption);
}

// ---- Requests ------------------------------------------------------------------------------------

void GraphPlotter::QueueGraphCommand(int32_t code) {
  GraphRequest request{code};
  if (code == kGraphDeleteScriptGraphs) request.lastAdded = graphs_->LastAdded();
  queue_.Queue(request);
}

void GraphPlotter::DeleteScriptGraphs() {
  if (graphs_->Count() == 0) return;
  bool scriptGraphs = false;
  graphs_->VisitGraphs([&](const GraphRecord& record) { scriptGraphs = scriptGraphs || record.scriptCreated != 0; });
  if (scriptGraphs) {
    std::lock_guard lock(drawnMutex_);
    drawn_.removalQueued = true;
  }
  QueueGraphCommand(kGraphDeleteScriptGraphs);
}

bool GraphPlotter::GraphsOutOfDate() const {
  const uint64_t lastAdded = graphs_->LastAdded();
  const size_t count = graphs_->Count();
  std::lock_guard lock(drawnMutex_);
  return drawn_.removalQueued || drawn_.lastAdded != lastAdded || drawn_.count != count || !wholePicture_;
}

void GraphPlotter::DrawGraphsIfOutOfDate() {
  if (GraphsOutOfDate()) QueueGraphCommand(kGraphDrawAll);
}

void GraphPlotter::QueuePlotPoint(const GraphPoint& point, uint32_t colour) {
  if (!point.x || !point.y) return;
  const GraphMapping mapping = Mapping();
  queue_.QueuePoint(mapping.XToPixel(*point.x), mapping.YToPixel(*point.y), colour);
}

void GraphPlotter::DrawPlaneNow() {
  planeRequested_.store(true);
  DrawCoordinatePlane(mode_.load());
}

bool GraphPlotter::WaitUntilIdle(std::chrono::milliseconds bound) const {
  return queue_.WaitUntilIdle(ready_, bound);
}

// ---- Shared state ----------------------------------------------------------------------------------

void GraphPlotter::SetClientSize(int32_t width, int32_t height) {
  clientSize_.store(PackSize(std::max(width, 0), std::max(height, 0)));
}

int32_t GraphPlotter::ClientWidth() const { return static_cast<int32_t>(clientSize_.load() >> 32); }

int32_t GraphPlotter::ClientHeight() const {
  return static_cast<int32_t>(static_cast<uint32_t>(clientSize_.load() & 0xFFFFFFFF));
}

GraphView GraphPlotter::View() const {
  std::lock_guard lock(viewMutex_);
  return view_;
}

void GraphPlotter::SetView(const GraphView& view) {
  std::lock_guard lock(viewMutex_);
  view_ = view;
}

void GraphPlotter::ChangeView(const std::function<void(GraphView&)>& change) {
  std::lock_guard lock(viewMutex_);
  change(view_);
}

void GraphPlotter::SetRanges(double xMin, double xMax, double yMin, double yMax) {
  std::lock_guard lock(viewMutex_);
  view_.xMin = xMin;
  view_.xMax = xMax;
  view_.yMin = yMin;
  view_.yMax = yMax;
}

GraphMapping GraphPlotter::Mapping() const {
  const int64_t size = clientSize_.load();
  return GraphMapping(View(), static_cast<int32_t>(size >> 32),
                      static_cast<int32_t>(static_cast<uint32_t>(size & 0xFFFFFFFF)));
}

// ---- Back buffer --------------------------------------------------------------------------------------

void GraphPlotter::PaintBackBuffer(QPainter& painter, int32_t width, int32_t height) const {
  std::lock_guard lock(pictureMutex_);
  if (backBuffer_.isNull()) return;
  painter.drawImage(QPoint(0, 0), backBuffer_, QRect(0, 0, width, height));
}

QImage GraphPlotter::BackBuffer() const {
  std::lock_guard lock(pictureMutex_);
  return backBuffer_;
}

void GraphPlotter::CreateMemoryDC() {
  PictureNoLongerWhole();
  std::lock_guard lock(pictureMutex_);
  backBuffer_ = QImage();
}

void GraphPlotter::PublishPicture(QImage picture) {
  {
    std::lock_guard lock(pictureMutex_);
    backBuffer_.swap(picture);
  }
  std::lock_guard lock(eventsMutex_);
  if (events_ != nullptr) events_->PictureChanged();
}

}  // namespace orbenta::graph
