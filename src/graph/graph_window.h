#pragma once

// GraphWindow: the child window in which graphs are plotted, the graph page's
// and those that scripts make. The window shows its back buffer and turns
// paints and resizes into requests; everything else is its GraphPlotter's.
// Its plotting thread starts with the window and ends before it.

#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "graph/coord_info.h"
#include "graph/graph_plotter.h"

namespace orbenta::graph {

// The control number of the graph page's window.
inline constexpr int kGraphWindowControlId = 1052;
// The title of a window made for a script.
inline constexpr const char* kScriptGraphWindowTitle = "GraphWindow";

// The mouse tools of a graph window: what a left click or a drag does.
enum GraphTool : int32_t {
  kToolSelect = 0,   // nothing
  kToolZoomOut = 1,  // a click doubles the x range around the centre
  kToolZoomIn = 2,   // a click halves it
  kToolPan = 3,      // a drag moves the view
  kToolCentre = 4,   // a click puts the centre at the clicked point
  kToolCount = 5,
};

// Where the strip shows the position under the mouse.
inline constexpr QPoint kPositionTextPlace{10, 10};
// Each progress line starts this much lower than the one before.
inline constexpr int kProgressLineStep = 10;

// The cursor of a tool (the standard arrow for no tool).
QCursor ToolCursor(int32_t tool);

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
  // GUI thread: a redraw already queued needs no second one at the next paint.
  void ClearRedrawRequest() { redrawRequested_ = false; }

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

  // ---- Mouse tools (GUI thread)

  void SetTool(int32_t tool);
  int32_t Tool() const { return tool_; }
  bool Dragging() const { return dragging_; }
  // A left click at `point`: zooms, centres or starts a pan by the tool.
  void OnLButtonDown(const QPoint& point);
  void OnLButtonUp();
  // A move of the mouse: a pan step while the left button is held with the
  // pan tool; for every tool the world position goes to the main graph
  // window's strip.
  void OnMouseMove(Qt::MouseButtons buttons, const QPoint& point);
  // The current tool's cursor, or the standard arrow while graphs are drawn.
  void OnSetCursor();

  // ---- The coordinate strip (GUI thread)

  // The window's own strip; the graph page places the main window's.
  CoordInfo& Coordinates() { return *coordInfo_; }
  // A sample being computed at x (its text): "X = " and the text on a line
  // 10 pixels below the last progress line, and the progress bar.
  void OnSampleProgress(const QString& xText, double fraction);
  // The position text, shown at (x, y).
  void OnPositionText(const QString& text, int x, int y);
  // Progress lines start at the top again.
  void OnResetTextPosition();
  // How far a drawing of graphs is (the bar alone).
  void OnDrawingProgress(double fraction);
  // A drawing that showed progress has ended: the bar goes, and so do the
  // progress lines unless the mouse has put its position text there since;
  // the next progress line starts at the top.
  void OnProgressEnded();
  // The text position shared by every window's strip.
  static QPoint StripTextPosition();

  // The window whose strip shows the position under the mouse over any graph
  // window (the graph page's); without one each window shows its own.
  static void SetMainGraphWindow(GraphWindow* window);

 Q_SIGNALS:
  // A drawing failed; the window has shown the box that says so.
  void drawingFailed(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  // The back buffer goes to the screen; a redraw asked for becomes a request.
  void OnPaint();
  // A new size (not zero, not the last one) asks for a redraw at the next paint.
  void OnSize(int32_t width, int32_t height);

  // Plotting thread to GUI thread, never waiting for the GUI.
  void PictureChanged() override;
  void DrawingFailed(const std::string& text, const std::string& caption) override;
  void SampleProgress(const std::string& xText, double fraction) override;
  void DrawingProgress(double fraction) override;
  void ProgressEnded() override;
  void GraphsDrawn() override;
  void ShowDrawingFailure(const QString& text, const QString& caption);

  GraphPlotter plotter_;
  bool redrawRequested_ = false;  // GUI thread only
  int32_t lastWidth_ = 0;
  int32_t lastHeight_ = 0;

  // Mouse tools and the pan in progress (GUI thread only).
  int32_t tool_ = kToolSelect;
  QPoint dragStart_;
  QPoint dragCurrent_;
  bool dragging_ = false;
  double panXMin_ = 0.0;
  double panXMax_ = 0.0;
  double panCentreX_ = 0.0;
  double panCentreY_ = 0.0;

  // The strip: owned here until a parent takes it, which may delete it first.
  QPointer<CoordInfo> coordInfo_;
  // The strip shows this window's progress lines (GUI thread only).
  bool progressLines_ = false;
  // The tool whose cursor shows, or kNoToolCursor for the standard one.
  static constexpr int32_t kNoToolCursor = -1000;
  int32_t cursorShown_ = kNoToolCursor - 1;
};

}  // namespace orbenta::graph
