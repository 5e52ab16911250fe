#pragma once

// The picture control of the About box: paints an image file at its own size from the control's
// top left corner, or "NO IMAGE" when there is no picture to paint.

#include <QString>
#include <QWidget>

class QPainter;

namespace orbenta::app {

class ImageLoadPic : public QWidget {
  Q_OBJECT

 public:
  explicit ImageLoadPic(QWidget* parent = nullptr);

  // The full path of the picture file; set by the owner before the control paints.
  QString imagePath;

  // Paints the picture, or on a white ground "NO IMAGE" in red when the file is missing or is no
  // picture.
  void DrawImage(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orbenta::app
