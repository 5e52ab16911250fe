/*
 * Paints a strip with a progress bar and lines of text over it. The setters store their values and
 * ask for a repaint; paintEvent later hands the area inside the frame to Paint, which reads the
 * stored state and changes none of it.
 */
#include "graph/coord_info.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orbenta::graph {

CoordInfo::CoordInfo(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("coordInfo%1").arg(kCoordInfoControlId));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
}

void CoordInfo::Create(const QRect& rect, QWidget* parent) {
  setParent(parent);
  setGeometry(rect);
  // setParent hides the widget, so it has to be shown again.
  show();
}

void CoordInfo::SetProgress(double fraction) {
  progress_ = fraction;
  update();
}

void CoordInfo::SetText(const QString& text, int x, int y) {
  text_ = text;
  textX_ = x;
  textY_ = y;
  update();
}

void CoordInfo::Paint(QPainter& painter, const QRect& rect) const {
  painter.fillRect(rect, palette().window());
  // A fraction outside 0..1 (a sample left of the view) paints no more than the strip.
  const double fraction = std::isfinite(progress_) ? std::clamp(progress_, 0.0, 1.0) : 0.0;
  // Cut to whole pixels: a fraction of 0.333 of 200 gives 66.
  const int barWidth = static_cast<int>(rect.width() * fraction);
  if (barWidth > 0) painter.fillRect(QRect(rect.left(), rect.top(), barWidth, rect.height()), QColor::fromRgb(kCoordInfoProgressColour));
  QFont font(QString::fromLatin1(kCoordInfoFontFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kCoordInfoFontPoints);
  painter.setFont(font);
  painter.setPen(QColor::fromRgb(kCoordInfoTextColour));
  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(font, painter.device());
  int top = rect.top() + textY_;
  for (const QString& line : text_.split(QStringLiteral("\r\n"))) {
    // drawText takes the baseline, so the ascent is added to make textY_ the top of the first
    // line.
    painter.drawText(QPoint(rect.left() + textX_, top + metrics.ascent()), line);
    top += metrics.height() + kCoordInfoLineGap;
  }
}

void CoordInfo::paintEvent(QPaintEvent* event) {
  {
    // This painter must end before QFrame::paintEvent opens its own: a widget takes one painter at
    // a time.
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    Paint(painter, contentsRect());
  }
  QFrame::paintEvent(event);
}

}  // namespace orbenta::graph
