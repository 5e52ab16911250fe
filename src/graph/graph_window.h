#pragma once

// GraphWindow: the child window in which graphs are plotted, the graph page's
// and those that scripts make. The window shows its back buffer and turns
// paints and resizes into requests; everything else is its GraphPlotter's.
// Its plotting thread starts with the window and ends before it.

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "graph/graph_plotter.h"

namespace orbenta::graph {

// The control number of the graph page's window.
inline constexpr int kGraphWindowControlId = 1052;
// The title of a window made for a script.
inline constexpr const char* kScriptGraphWindowTitle = "GraphWindow";

class GraphWindow : public QWidget, private GraphPlotterEvents {
  Q_OBJECT

 public:
  // A window with its own graph list, or with `graphs`; its plotting thread
  // starts at once and serves requests once the window is ready.
  explicit GraphWindow(QWidget* parent = nullptr, std::shared_ptr<LockedGraphList> graphs = nullptr);
  // Ends the plotting thread (a drawing in progress stops at its next step)
  // before anything it uses goes.
  ~GraphWindow() override;
  GraphWindow(const GraphWindow&) = delete;
  GraphWindow& operator=(const GraphWindow&) = delete;

  // Places the window as the graph page's child at `rect` and drops the back
  // buffer.
  bool Create(const QRect& rect, QWidget* parent);
  // Places the window for a script: its own title, `rect` inside `parent`.
  bool CreateWithOwnClass(const QRect& rect, QWidget* parent);
  void CreateMemoryDC() { plotter_.CreateMemoryDC(); }
  // Reads the client size into the plotter (every drawing takes it from there).
  void UpdateClientRect();

  GraphPlotter& Plotter() { return plotter_; }
  const GraphPlotter& Plotter() const { return plotter_; }

  // ---- Requests (any thread unless said otherwise)
  void QueueGraphCommand(int32_t code) { plotter_.QueueGraphCommand(code); }
  void DeleteScriptGraphs() { plotter_.DeleteScriptGraphs(); }
  void QueuePlotPoint(const GraphPoint& point, uint32_t colour) { plotter_.QueuePlotPoint(point, colour); }
  void DrawPlaneNow() { plotter_.DrawPlaneNow(); }
  // GUI thread: marks a redraw as asked for and repaints at once, so the
  // paint queues it.
  void RequestRedraw();
  bool RedrawRequested() const { return redrawRequested_; }

  bool StartUpdateThread() { return plotter_.StartUpdateThread(); }
  void StopUpdateThread() { plotter_.StopUpdateThread(); }
  bool RestartUpdateThread() { return plotter_.RestartUpdateThread(); }

  // ---- What the script built-ins ask of a graph window (any thread)

  // setpoint: plots the world point (x, y) in the colour word.
  void PlotPoint(double x, double y, uint32_t colour);
  // setgraphscale: the visible rectangle a..b by c..d, drawn at once on the
  // calling thread.
  void SetGraphScale(double a, double b, double c, double d);

  // The view's ranges.
  double GetXMin() const { return plotter_.View().xMin; }
  double GetYMin() const { return plotter_.View().yMin; }
  double GetXMax() const { return plotter_.View().xMax; }
  double GetYMax() const { return plotter_.View().yMax; }

 Q_SIGNALS:
  // A drawing failed; the window has shown the box that says so.
  void drawingFailed(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The back buffer goes to the screen; a redraw asked for becomes a request.
  void OnPaint();
  // A new size (not zero, not the last one) asks for a redraw at the next paint.
  void OnSize(int32_t width, int32_t height);

  // Plotting thread to GUI thread, never waiting for the GUI.
  void PictureChanged() override;
  void DrawingFailed(const std::string& text, const std::string& caption) override;
  void ShowDrawingFailure(const QString& text, const QString& caption);

  GraphPlotter plotter_;
  bool redrawRequested_ = false;  // GUI thread only
  int32_t lastWidth_ = 0;
  int32_t lastHeight_ = 0;
};

}  // namespace orbenta::graph
