/*
 * Recolours the toolbar strip pixel by pixel, for the normal and the disabled buttons.
 */
#include "ui/toolbar_images.h"

#include <cmath>

namespace orbenta::ui {

void ReplaceButtonFace(QImage& image, QColor face) {
  // In an indexed image setPixel would take a palette index, not a colour.
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb faceRgb = face.rgba();
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) == (kToolbarKeyColour | 0xFF000000u)) image.setPixel(x, y, faceRgb);
    }
  }
}

QImage MakeDisabledImage(const QImage& image, QColor face, QColor shadow) {
  QImage disabled = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb faceRgb = face.rgba();
  for (int x = 0; x < disabled.width(); ++x) {
    for (int y = 0; y < disabled.height(); ++y) {
      const QRgb pixel = disabled.pixel(x, y);
      // The comparison includes alpha, so `face` must be the very colour, transparency included,
      // that the background was given.
      if (pixel != faceRgb) disabled.setPixel(x, y, LightenTowards(shadow.rgb(), pixel));
    }
  }
  return disabled;
}

QRgb LightenTowards(QRgb shadow, QRgb pixel) {
  // Integer division by 3 first, then the floating-point division.
  const double b = static_cast<double>((qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3) / 255.0;
  // Sums up to 2 also divide to 0, so (1, 1, 0) gives the shadow just as black does.
  if (!(b > 0.0 && b <= 1.0)) return qRgba(qRed(shadow), qGreen(shadow), qBlue(shadow), qAlpha(pixel));
  // A pixel of (100, 100, 101) has b = 100 / 255 = 0.392; a shadow channel of 128 then gives
  // floor(0.392 * 127 + 128) = 177.
  const auto channel = [b](int s) { return static_cast<int>(std::floor(b * (255 - s) + s)); };
  return qRgba(channel(qRed(shadow)), channel(qGreen(shadow)), channel(qBlue(shadow)), qAlpha(pixel));
}

}  // namespace orbenta::ui
