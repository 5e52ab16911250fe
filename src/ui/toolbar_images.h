#pragma once

// The toolbar's normal and disabled images, made from one strip whose background is the key
// colour RGB(192, 192, 192).

#include <QColor>
#include <QImage>
#include <QRgb>

namespace orbenta::ui {

inline constexpr QRgb kToolbarKeyColour = qRgb(192, 192, 192);

// Every pixel of exactly the key colour becomes `face` (the button face, or transparent).
void ReplaceButtonFace(QImage& image, QColor face);

// A lightened, shadow-tinted copy for the disabled buttons: every pixel that differs from `face`
// becomes LightenTowards(shadow, pixel); pixels of the face colour stay.
QImage MakeDisabledImage(const QImage& image, QColor face, QColor shadow);

// The disabled form of one pixel. b = floor((r + g + b) / 3) / 255; when 0 < b <= 1 each channel
// is floor(b * (255 - s) + s) with s that channel of the shadow, so bright pixels come out near
// white and dark ones near the shadow; a black pixel gives the shadow colour itself. The pixel's
// alpha is kept.
QRgb LightenTowards(QRgb shadow, QRgb pixel);

}  // namespace orbenta::ui
