/*
 * Joins a plotter that draws on its own thread to the Qt window that shows its picture. Mouse
 * tools change the plotter's view and repaint; the paint shows the back buffer as it stands and
 * then queues the drawing, whose picture comes back later as a posted update. The plotter's events
 * are posted to this window's thread, so the strip, the cursor and the message box are touched
 * only there. The strip's text position is shared by the graph windows, while the tool, the drag
 * and the view belong to each one.
 */
#include "graph/graph_window.h"

#include <QEnterEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QString>

#include <array>

#include "graph/axis_text.h"
#include "graph/plane_painter.h"
#include "platform/message_box.h"
#include "ui/thread_handoff.h"

namespace orbenta::graph {
namespace {

// The cursors' pictures (one 32-pixel square per tool, in tool order) and
// the point of each that the click means.
constexpr int kCursorSize = 32;
// Indexed by tool number, like the squares of the picture, so both must keep the order of
// GraphTool.
constexpr std::array<QPoint, kToolCount> kCursorHotSpots = {
    QPoint(9, 4), QPoint(13, 13), QPoint(13, 13), QPoint(16, 16), QPoint(16, 16)};

// The window that shows the position under the mouse, and the text position
// of every strip (GUI thread only).
QPointer<GraphWindow> gMainGraphWindow;
QPoint gStripTextPosition;

// The world position under the mouse, with the digits one pixel of the view resolves.
QString PositionText(const GraphMapping& mapping, const QPoint& point) {
  const double x = mapping.PixelToX(point.x());
  const double y = mapping.PixelToY(point.y());
  // The size of one pixel chooses the decimals, not the size of the coordinate: 80 world units
  // across 800 pixels make a step of 0.1. Each axis passes its own step, since their scales can
  // differ.
  return QStringLiteral("X = ") +
         QString::fromStdU16String(DecimalText(x, ResolutionDecimals(mapping.PixelStep(1.0)))) +
         QStringLiteral(", Y =  ") +
         QString::fromStdU16String(DecimalText(y, ResolutionDecimals(mapping.PixelStepY(1.0))));
}

}  // namespace

// Cuts one square out of the strip picture: tool 3 starts at pixel 3 * 32 = 96. The resource path
// is also the cache key, so later calls find the loaded strip there while the cache holds it. A
// tool out of range or a picture that did not load gives the arrow.
QCursor ToolCursor(int32_t tool) {
  if (tool < 0 || tool >= kToolCount) return QCursor(Qt::ArrowCursor);
  const QString path = QStringLiteral(":/res/graph_cursors.png");
  QPixmap strip;
  if (!QPixmapCache::find(path, &strip)) {
    strip.load(path);
    QPixmapCache::insert(path, strip);
  }
  if (strip.isNull()) return QCursor(Qt::ArrowCursor);
  const QPoint hotSpot = kCursorHotSpots[static_cast<size_t>(tool)];
  return QCursor(strip.copy(tool * kCursorSize, 0, kCursorSize, kCursorSize), hotSpot.x(), hotSpot.y());
}

GraphWindow::GraphWindow(QWidget* parent, std::shared_ptr<LockedGraphList> graphs)
    : QWidget(parent), plotter_(std::move(graphs)), coordInfo_(new CoordInfo) {
  // The back buffer covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button reach the window too: the strip follows the mouse.
  setMouseTracking(true);
  // The receiver is set before the thread starts, so even the thread's first event finds it.
  plotter_.SetEvents(this);
  plotter_.StartUpdateThread();
  // cursorShown_ starts at a value that is neither kNoToolCursor nor a tool of GraphTool, so this
  // first call does set a cursor.
  OnSetCursor();
}

// The thread ends first, because until then it may still report to this window; only then is the
// receiver taken away.
GraphWindow::~GraphWindow() {
  plotter_.StopUpdateThread();
  plotter_.SetEvents(nullptr);
  // A strip no window took goes with its graph window.
  if (coordInfo_ && coordInfo_->parent() == nullptr) delete coordInfo_.data();
}

// Changing the parent hides a Qt widget, hence the show() at the end. The geometry is set before
// UpdateClientRect, which reads the new width and height.
bool GraphWindow::Create(const QRect& rect, QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("graphWindow%1").arg(kGraphWindowControlId));
  setGeometry(rect);
  CreateMemoryDC();
  UpdateClientRect();
  show();
  return true;
}

bool GraphWindow::CreateWithOwnClass(const QRect& rect, QWidget* parent) {
  setParent(parent);
  setWindowTitle(QString::fromLatin1(kScriptGraphWindowTitle));
  setGeometry(rect);
  CreateMemoryDC();
  UpdateClientRect();
  show();
  return true;
}

void GraphWindow::UpdateClientRect() { plotter_.SetClientSize(width(), height()); }

// The flag goes first because repaint() paints before it returns and OnPaint reads the flag. A
// hidden window does not paint, so there the flag waits for the next paint.
void GraphWindow::RequestRedraw() {
  redrawRequested_ = true;
  repaint();
}

// Both coordinates must be filled in: GraphMapping treats a point that lacks either one as outside
// the view.
void GraphWindow::PlotPoint(double x, double y, uint32_t colour) {
  GraphPoint point;
  point.x = std::make_unique<XNumber>();
  *point.x = x;
  point.y = std::make_unique<XNumber>();
  *point.y = y;
  plotter_.QueuePlotPoint(point, colour);
}

void GraphWindow::SetGraphScale(double a, double b, double c, double d) {
  plotter_.SetRanges(a, b, c, d);
  plotter_.DrawPlaneNow();
}

void GraphWindow::paintEvent(QPaintEvent*) { OnPaint(); }

void GraphWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

void GraphWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp();
  QWidget::mouseReleaseEvent(event);
}

void GraphWindow::mouseMoveEvent(QMouseEvent* event) {
  // Nothing reports the start of a drawing to this window, so the moves are what notice it; its
  // end comes through GraphsDrawn.
  OnSetCursor();
  OnMouseMove(event->buttons(), event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void GraphWindow::enterEvent(QEnterEvent* event) {
  OnSetCursor();
  QWidget::enterEvent(event);
}

// ---- Mouse tools ---------------------------------------------------------------------------------

void GraphWindow::SetTool(int32_t tool) {
  // A number outside GraphTool is harmless here: ToolCursor answers with the arrow and a click
  // falls to the default case.
  tool_ = tool;
  OnSetCursor();
}

// During a drawing kNoToolCursor stands in for the tool. A tool chosen meanwhile is kept in tool_,
// and its cursor appears with the first call after the drawing.
void GraphWindow::OnSetCursor() {
  // The cursor is set again only when it changes: this runs at every move.
  const int32_t shown = plotter_.DrawingGraphs() ? kNoToolCursor : tool_;
  if (shown == cursorShown_) return;
  cursorShown_ = shown;
  if (shown == kNoToolCursor) {
    unsetCursor();
  } else {
    setCursor(ToolCursor(tool_));
  }
}

void GraphWindow::OnLButtonDown(const QPoint& point) {
  switch (tool_) {
    case kToolZoomOut:
      // A view of -40..40 around 0 has width 80 and becomes -80..80. xMin is mirrored from the new
      // xMax, so the centre ends in the middle even if it was not there before.
      plotter_.ChangeView([](GraphView& view) {
        const double width = view.xMax - view.xMin;
        view.xMax = view.centreX + width;
        view.xMin = view.centreX - (view.xMax - view.centreX);
      });
      RequestRedraw();
      break;
    case kToolZoomIn:
      // A quarter of the width goes to each side: -40..40 gives 20 and becomes -20..20. The y
      // range is left alone, as the drawing derives it.
      plotter_.ChangeView([](GraphView& view) {
        const double quarter = (view.xMax - view.xMin) / 4.0;
        view.xMax = view.centreX + quarter;
        view.xMin = view.centreX - quarter;
      });
      RequestRedraw();
      break;
    case kToolPan: {
      // The view at the press is kept so that each move is computed from it; adding step to step
      // would pile up rounding errors.
      const GraphView view = plotter_.View();
      dragStart_ = point;
      dragging_ = true;
      panXMax_ = view.xMax;
      panXMin_ = view.xMin;
      panCentreX_ = view.centreX;
      panCentreY_ = view.centreY;
      break;
    }
    case kToolCentre: {
      // Taken before the change, since the clicked pixel has its meaning in the view still on
      // show.
      const GraphMapping mapping = plotter_.Mapping();
      plotter_.ChangeView([&](GraphView& view) {
        // The distances to both edges are kept, so the scale stays: with -40..40 around 0, a click
        // at x = 10 gives -30..50.
        const double left = view.centreX - view.xMin;
        const double right = view.xMax - view.centreX;
        view.centreX = mapping.PixelToX(point.x());
        view.centreY = mapping.PixelToY(point.y());
        view.xMin = view.centreX - left;
        view.xMax = view.centreX + right;
      });
      RequestRedraw();
      break;
    }
    default:
      break;
  }
}

void GraphWindow::OnLButtonUp() { dragging_ = false; }

void GraphWindow::OnMouseMove(Qt::MouseButtons buttons, const QPoint& point) {
  const GraphMapping mapping = plotter_.Mapping();
  if (tool_ == kToolPan) {
    if (buttons.testFlag(Qt::LeftButton) && dragging_) {
      dragCurrent_ = point;
      // Only the difference of two positions counts, so the mapping's edge cancels out and it does
      // not matter that the view has moved since the press. At 0.1 units per pixel, 50 pixels are
      // 5 units.
      const double dx = mapping.PixelToX(dragCurrent_.x()) - mapping.PixelToX(dragStart_.x());
      const double dy = mapping.PixelToY(dragCurrent_.y()) - mapping.PixelToY(dragStart_.y());
      plotter_.ChangeView([&](GraphView& view) {
        view.xMin = panXMin_ + dx;
        view.xMax = panXMax_ + dx;
        view.centreX = panCentreX_ + dx;
        view.centreY = panCentreY_ + dy;
      });
      RequestRedraw();
    } else {
      // A move without the left button ends a drag whose release never reached this window.
      dragging_ = false;
    }
  }
  // The pointer turns null when the main window is destroyed, and the text then goes to this
  // window's own strip. The position itself is always computed with this window's mapping.
  GraphWindow* target = gMainGraphWindow ? gMainGraphWindow.data() : this;
  target->OnResetTextPosition();
  target->OnPositionText(PositionText(mapping, point), kPositionTextPlace.x(), kPositionTextPlace.y());
}

// ---- The coordinate strip ------------------------------------------------------------------------

void GraphWindow::OnSampleProgress(const QString& xText, double fraction) {
  if (!coordInfo_) return;
  coordInfo_->SetProgress(fraction);
  // The step is added before the text is shown: after a reset the lines stand at 10, 20, 30 and so
  // on.
  gStripTextPosition = QPoint(kPositionTextPlace.x(), gStripTextPosition.y() + kProgressLineStep);
  coordInfo_->SetText(QStringLiteral("X = ") + xText, gStripTextPosition.x(), gStripTextPosition.y());
  progressLines_ = true;
}

void GraphWindow::OnPositionText(const QString& text, int x, int y) {
  gStripTextPosition = QPoint(x, y);
  progressLines_ = false;
  if (coordInfo_) coordInfo_->SetText(text, x, y);
}

void GraphWindow::OnProgressEnded() {
  if (!coordInfo_) return;
  coordInfo_->SetProgress(0.0);
  // Only OnSampleProgress sets the flag and a position text clears it, so the mouse's text
  // survives the end of a drawing.
  if (!progressLines_) return;
  progressLines_ = false;
  OnResetTextPosition();
  coordInfo_->SetText(QString(), kPositionTextPlace.x(), kPositionTextPlace.y());
}

// Zero rather than kPositionTextPlace, because OnSampleProgress adds its step first and so starts
// at 10.
void GraphWindow::OnResetTextPosition() { gStripTextPosition = QPoint(0, 0); }

void GraphWindow::OnDrawingProgress(double fraction) {
  if (coordInfo_) coordInfo_->SetProgress(fraction);
}

QPoint GraphWindow::StripTextPosition() { return gStripTextPosition; }

void GraphWindow::SetMainGraphWindow(GraphWindow* window) { gMainGraphWindow = window; }

void GraphWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The plotter learns the new size before OnSize marks the redraw that will use it.
  UpdateClientRect();
  OnSize(event->size().width(), event->size().height());
}

void GraphWindow::OnPaint() {
  QPainter painter(this);
  // White until the first picture.
  painter.fillRect(rect(), QColor::fromRgb(kPlaneBackground));
  plotter_.PaintBackBuffer(painter, width(), height());
  // Queued once and then cleared: the finished picture causes another paint, which would otherwise
  // queue a drawing again without end.
  if (redrawRequested_) {
    plotter_.QueueGraphCommand(kGraphDrawAll);
    redrawRequested_ = false;
  }
}

void GraphWindow::OnSize(int32_t width, int32_t height) {
  // An empty size is not remembered, so a window that shrinks to nothing and returns to its old
  // size asks for no new drawing.
  if (width <= 0 || height <= 0 || (width == lastWidth_ && height == lastHeight_)) return;
  lastWidth_ = width;
  lastHeight_ = height;
  redrawRequested_ = true;
}

void GraphWindow::PictureChanged() {
  ui::PostToThreadOf(this, [this] { update(); });
}

void GraphWindow::DrawingFailed(const std::string& text, const std::string& caption) {
  // The texts are captured as copies, since the references may be gone by the time the posted call
  // runs.
  ui::PostToThreadOf(
      this,
      [this, text = QString::fromStdString(text), caption = QString::fromStdString(caption)] {
        ShowDrawingFailure(text, caption);
      });
}

void GraphWindow::SampleProgress(const std::string& xText, double fraction) {
  ui::PostToThreadOf(
      this, [this, text = QString::fromStdString(xText), fraction] { OnSampleProgress(text, fraction); });
}

void GraphWindow::DrawingProgress(double fraction) {
  ui::PostToThreadOf(this, [this, fraction] { OnDrawingProgress(fraction); });
}

void GraphWindow::ProgressEnded() {
  ui::PostToThreadOf(this, [this] { OnProgressEnded(); });
}

void GraphWindow::GraphsDrawn() {
  // Brings the tool's cursor back even if the mouse is not moving.
  ui::PostToThreadOf(this, [this] { OnSetCursor(); });
}

void GraphWindow::ShowDrawingFailure(const QString& text, const QString& caption) {
  platform::ShowMessageBox(text.toStdString(), caption.toStdString(), platform::MessageButtons::Ok,
                           platform::MessageIcon::Error);
  Q_EMIT drawingFailed(text);
}

}  // namespace orbenta::graph
