/*
 * Reads the picture file anew at each paint, so a changed imagePath shows at the next repaint.
 */
#include "app/image_load_pic.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace orbenta::app {

ImageLoadPic::ImageLoadPic(QWidget* parent) : QWidget(parent) {}

void ImageLoadPic::DrawImage(QPainter& painter) const {
  QImage image;
  // A missing file and one Qt cannot decode both leave the image null and end in the text below.
  if (QFileInfo(imagePath).isFile()) image.load(imagePath);
  if (!image.isNull()) {
    painter.drawImage(QPoint(0, 0), image);
    return;
  }
  painter.fillRect(rect(), Qt::white);
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(20);
  painter.setFont(font);
  painter.setPen(QColor(255, 0, 0));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("NO IMAGE"));
}

void ImageLoadPic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawImage(painter);
}

}  // namespace orbenta::app
