/*
 * Converts between the settings' font record and QFont. The way there and back is not exact: a
 * positive height returns negative, and the width returns as 0.
 */
#include "ui/qt_font.h"

#include <algorithm>
#include <cmath>

#include "ui/qt_text.h"

namespace orbenta::ui {

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kLightestWeight = 1;
constexpr int kHeaviestWeight = 1000;

}  // namespace

QFont FontFromLogFont(const LogFont& font) {
  QFont result(ToQString(font.FaceName()));
  if (font.height != 0) result.setPixelSize(std::abs(font.height));
  if (font.weight > 0) {
    // QFont takes weights from 1 to 1000 only; a record weight of 0 or less keeps Qt's default.
    result.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, kLightestWeight, kHeaviestWeight)));
  }
  result.setItalic(font.italic != 0);
  result.setUnderline(font.underline != 0);
  result.setStrikeOut(font.strikeOut != 0);
  return result;
}

LogFont LogFontFromFont(const QFont& font, int pixelsPerInch, const LogFont& base) {
  LogFont record = base;
  if (font.pixelSize() > 0) {
    record.height = -font.pixelSize();
  } else {
    // A font sized in points has a pixelSize of -1. At 96 pixels per inch, 10 points give 960 / 72
    // = 13.33, stored as -13.
    record.height = -static_cast<int32_t>(std::lround(font.pointSizeF() * pixelsPerInch / kPointsPerInch));
  }
  record.width = 0;
  record.weight = static_cast<int32_t>(font.weight());
  record.italic = font.italic() ? 1 : 0;
  record.underline = font.underline() ? 1 : 0;
  record.strikeOut = font.strikeOut() ? 1 : 0;
  record.SetFaceName(ToU16(font.family()));
  return record;
}

}  // namespace orbenta::ui
