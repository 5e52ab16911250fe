#include "graph/graph_window.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QString>

#include "graph/plane_painter.h"
#include "platform/message_box.h"

namespace orbenta::graph {

GraphWindow::GraphWindow(QWidget* parent, std::shared_ptr<LockedGraphList> graphs)
    : QWidget(parent), plotter_(std::move(graphs)) {
  // The back buffer covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  plotter_.SetEvents(this);
  plotter_.StartUpdateThread();
}

GraphWindow::~GraphWindow() {
  plotter_.StopUpdateThread();
  plotter_.SetEvents(nullptr);
}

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

void GraphWindow::RequestRedraw() {
  redrawRequested_ = true;
  repaint();
}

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

void GraphWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateClientRect();
  OnSize(event->size().width(), event->size().height());
}

void GraphWindow::OnPaint() {
  QPainter painter(this);
  // White until the first picture.
  painter.fillRect(rect(), QColor::fromRgb(kPlaneBackground));
  plotter_.PaintBackBuffer(painter, width(), height());
  if (redrawRequested_) {
    plotter_.QueueGraphCommand(kGraphDrawAll);
    redrawRequested_ = false;
  }
}

void GraphWindow::OnSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || (width == lastWidth_ && height == lastHeight_)) return;
  lastWidth_ = width;
  lastHeight_ = height;
  redrawRequested_ = true;
}

void GraphWindow::PictureChanged() {
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void GraphWindow::DrawingFailed(const std::string& text, const std::string& caption) {
  QMetaObject::invokeMethod(
      this,
      [this, text = QString::fromStdString(text), caption = QString::fromStdString(caption)] {
        ShowDrawingFailure(text, caption);
      },
      Qt::QueuedConnection);
}

void GraphWindow::ShowDrawingFailure(const QString& text, const QString& caption) {
  platform::ShowMessageBox(text.toStdString(), caption.toStdString(), platform::MessageButtons::Ok,
                           platform::MessageIcon::Error);
  Q_EMIT drawingFailed(text);
}

}  // namespace orbenta::graph
