#pragma once

// The drawing side of a graph window, without the window: its graph list,
// view, request queue, back buffer and plotting thread. The plotting thread
// serves the queue and draws into pictures of its own; it never touches a
// widget, and it tells its window about new pictures and failures through
// GraphPlotterEvents, which the window delivers to the GUI thread.

#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "graph/graph_request_queue.h"
#include "graph/graph_sampler.h"
#include "graph/graph_view.h"
#include "graph/plane_layout.h"
#include "platform/thread.h"
#include "script/builtins/graph_list.h"

namespace orbenta::graph {

class GraphPlotterEvents {
 public:
  virtual ~GraphPlotterEvents() = default;
  // The back buffer holds a new picture. Called on the drawing thread.
  virtual void PictureChanged() = 0;
  // A drawing failed; the texts of the box that says so. Called on the
  // drawing thread, which goes on serving.
  virtual void DrawingFailed(const std::string& text, const std::string& caption) = 0;
  // Graphs are being computed: the x of the sample being computed (with the
  // digits a pixel of the view resolves) and the fraction of the view's x range behind it. At
  // most every 300 ms, on the drawing thread.
  virtual void SampleProgress(const std::string& /*xText*/, double /*fraction*/) {}
  // How far the drawing of graphs is while saved points are walked (at most
  // every 300 ms).
  virtual void DrawingProgress(double /*fraction*/) {}
  // A drawing that showed progress has ended, drawn or stopped: the progress
  // it showed goes.
  virtual void ProgressEnded() {}
  // A drawing of graphs has ended; the window may show its tool's cursor again.
  virtual void GraphsDrawn() {}
};

// What one request with code 1 draws the graphs on: the plane just drawn, the
// view it was drawn for and the graphs as they were when it started.
struct GraphDrawing {
  QImage picture;
  GraphMapping mapping;
  int32_t mode = 0;
  double spacing = 0.0;
  bool savePoints = false;      // computed points stay with their records
  bool extremeNumbers = false;  // walks over saved points compute in extreme numbers
  std::vector<std::shared_ptr<GraphRecord>> graphs;
};

// The caption of the box of a failed drawing, and of a graph that cannot be drawn.
inline constexpr const char* kDrawingErrorCaption = "Orbenta Error";
// The caption of the box of a failure while one graph is sampled.
inline constexpr const char* kPaintingErrorCaption = "Painting Error";

class GraphPlotter {
 public:
  // A plotter with its own empty graph list, or with `graphs`. Its plotting
  // thread is not started yet.
  explicit GraphPlotter(std::shared_ptr<LockedGraphList> graphs = nullptr);
  // Stops the plotting thread and drops the waiting requests.
  ~GraphPlotter();
  GraphPlotter(const GraphPlotter&) = delete;
  GraphPlotter& operator=(const GraphPlotter&) = delete;

  // Who hears of new pictures and failures; null: nobody. The events object
  // outlives every call it gets: changing it waits for a call in progress.
  void SetEvents(GraphPlotterEvents* events);

  // ---- The plotting thread

  // Starts the plotting thread unless one runs (clearing the stop flag);
  // false, with the reason in StartError, when the system gave none.
  bool StartUpdateThread();
  // Sets the stop flag and waits for the thread: a drawing in progress ends
  // at its next step. The requests still waiting are dropped (no thread
  // would serve them).
  void StopUpdateThread();
  // Stops the thread and starts a new one, which serves only what is queued
  // from then on.
  bool RestartUpdateThread();
  const std::string& StartError() const { return startError_; }

  bool Running() const { return running_.load(); }
  // The kernel id of the plotting thread; 0 while none runs.
  uint32_t ThreadId() {
    const std::lock_guard lock(workerMutex_);
    return worker_ ? worker_->Id() : 0;
  }
  bool Stopped() const { return stopped_.load(); }
  // Requests are served only while the window is ready to be drawn.
  void SetReady(bool ready);
  bool Ready() const { return ready_.load(); }
  bool DrawingGraphs() const { return drawingGraphs_.load(); }

  // ---- Requests

  void QueueGraphCommand(int32_t code);
  // Queues the deletion of the graphs scripts made so far; nothing when the
  // list is empty. Graphs added after this call stay.
  void DeleteScriptGraphs();
  // Converts the point to pixels at the current view and queues it as the
  // one pending point.
  void QueuePlotPoint(const GraphPoint& point, uint32_t colour);
  // Draws the plane at once on the calling thread, without the queue.
  void DrawPlaneNow();
  std::vector<int32_t> PendingCodes() const { return queue_.Codes(); }
  // Whether the picture misses a change of the graph list: graphs added, replaced or removed (or
  // queued for removal) since the last drawing of the graphs began, or that drawing did not end
  // (it was stopped, or the plane alone was drawn over it since).
  bool GraphsOutOfDate() const;
  // Queues a drawing of the plane and the graphs when the picture misses a change of the list (a
  // run that drew graphs has ended, a page showing the window appears).
  void DrawGraphsIfOutOfDate();
  // Waits until the thread serves nothing and nothing servable waits, at most `bound`.
  bool WaitUntilIdle(std::chrono::milliseconds bound) const;
  // The samples the graphs' formulas were computed at since the plotter was made, and the drawings
  // of all (plane and graphs) made; a request to draw all that finds its picture already drawn
  // (the same view, size, settings and graphs as the last whole drawing) makes none.
  int64_t SamplesTaken() const { return samplesTaken_.load(); }
  int64_t DrawingsMade() const { return drawingsMade_.load(); }
  // The positions of lines painted since the plotter was made, those of pictures in progress among
  // them: the painting a drawing did.
  int64_t PointsPainted() const { return pointsPainted_.load(); }
  // The clock the samplers' progress (and the pictures of lines in progress) follow; set while the
  // thread draws nothing (tests speed it up).
  void SetProgressClock(GraphSampler::Clock clock) { progressClock_ = std::move(clock); }

  // ---- State shared with the window and the built-ins

  LockedGraphList& Graphs() const { return *graphs_; }
  const std::shared_ptr<LockedGraphList>& GraphsShared() const { return graphs_; }

  void SetClientSize(int32_t width, int32_t height);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;

  GraphView View() const;
  void SetView(const GraphView& view);
  // Changes the view in one step, so a plane drawn meanwhile is not undone.
  void ChangeView(const std::function<void(GraphView&)>& change);
  // Sets the visible rectangle (the plane drawing then derives the y range
  // from the x range and the client's aspect).
  void SetRanges(double xMin, double xMax, double yMin, double yMax);
  // The current view at the current client size.
  GraphMapping Mapping() const;

  void SetMode(int32_t mode) { mode_.store(mode); }
  int32_t Mode() const { return mode_.load(); }
  void SetSpacing(double spacing) { spacing_.store(spacing); }
  double Spacing() const { return spacing_.load(); }

  // ---- Back buffer

  // Paints the back buffer's width by height pixels at (0, 0); nothing while
  // there is no picture.
  void PaintBackBuffer(QPainter& painter, int32_t width, int32_t height) const;
  // A copy of the back buffer (null before the first drawing).
  QImage BackBuffer() const;
  // Drops the back buffer: the next drawing starts a new one.
  void CreateMemoryDC();

 private:
  // Draws the active graphs over the plane of a request with code 1, in
  // order, each shown as soon as it is complete, and clears the
  // drawing-graphs flag when done. A graph whose formula gives no value
  // anywhere in the view says so once while it is listed (a run that
  // removes it and draws it again tells it again); the others are drawn
  // all the same.
  // Answers whether every graph was drawn (neither stopped nor without a picture).
  bool DrawGraphs(GraphDrawing& drawing);
  // Samples and paints one graph into the drawing's picture.
  void DrawGraph(GraphDrawing& drawing, const std::shared_ptr<GraphRecord>& record, bool& progressShown);
  // Reports that a graph gives no value in the view, once per graph.
  void ReportGraphWithoutValue(const std::shared_ptr<GraphRecord>& record, const std::string& error);
  // Makes `picture` the back buffer and tells the window.
  void PublishPicture(QImage picture);
  void UpdateGraphic();
  void Serve(const GraphRequest& request);
  // Draws the plane while a plane is asked for and the client has a size;
  // answers the layout drawn.
  std::optional<PlaneLayout> DrawCoordinatePlane(int32_t mode);
  void PlotPoint(const GraphRequest& request, int32_t mode);
  void ReportFailure(const std::string& text, const char* caption = kDrawingErrorCaption);

  std::shared_ptr<LockedGraphList> graphs_;
  GraphRequestQueue queue_;

  std::mutex workerMutex_;  // guards worker_ and startError_; held while the thread starts or stops
  std::unique_ptr<platform::Thread> worker_;
  std::string startError_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> drawingGraphs_{false};
  std::atomic<bool> planeRequested_{false};
  std::atomic<int32_t> mode_{1};
  std::atomic<double> spacing_{1.0};
  std::atomic<int64_t> clientSize_{0};  // width in the high half, height in the low half

  mutable std::mutex viewMutex_;  // guards view_
  GraphView view_;

  mutable std::mutex pictureMutex_;  // guards backBuffer_
  QImage backBuffer_;

  std::mutex eventsMutex_;  // guards events_ and is held while an event is delivered
  GraphPlotterEvents* events_ = nullptr;

  // What a picture of the plane and all graphs is drawn from.
  struct PictureSource {
    GraphView view;  // as the plane drawing leaves it
    int32_t width = 0;
    int32_t height = 0;
    int32_t mode = 0;
    double spacing = 0.0;
    bool savePoints = false;
    bool extremeNumbers = false;
    uint64_t lastAdded = 0;
    size_t count = 0;
    bool operator==(const PictureSource&) const = default;
  };
  // The source of a drawing of all that starts now, `mode` its drawing mode.
  PictureSource CurrentSource(int32_t mode) const;

  // The list as the last drawing of the graphs found it, whether graphs were queued for removal
  // since, and the source of the back buffer while it is a whole drawing of all (none while a
  // drawing is under way, after a stopped one, and once the plane alone was drawn over it);
  // guarded by drawnMutex_.
  struct DrawnList {
    uint64_t lastAdded = 0;
    size_t count = 0;
    bool removalQueued = false;
  };
  mutable std::mutex drawnMutex_;
  DrawnList drawn_;
  std::optional<PictureSource> wholePicture_;
  uint64_t pictureGeneration_ = 0;  // counts the pictures that were not whole
  // Drops wholePicture_: the back buffer no longer shows a whole drawing.
  void PictureNoLongerWhole();

  GraphSampler::Clock progressClock_ = &std::chrono::steady_clock::now;
  std::atomic<int64_t> samplesTaken_{0};
  std::atomic<int64_t> pointsPainted_{0};
  std::atomic<int64_t> drawingsMade_{0};

  // The formulas (variable and text) whose lack of value was reported, kept while the graphs stay
  // (a run removing its graphs drops theirs); only the plotting thread, one at a time, uses it.
  std::unordered_set<std::string> reportedWithoutValue_;
};

}  // namespace orbenta::graph
