#pragma once

// The settings' font record (LogFont: a pixel height on a reference display, a weight of 100 to
// 900, a face name) as a QFont and back.

#include <QFont>

#include "settings/log_font.h"

namespace orbenta::ui {

// The font a record describes. A negative height is the character height in pixels; a positive
// one the cell height, taken as the pixel size too; 0 keeps Qt's default size.
QFont FontFromLogFont(const LogFont& font);

// The record of a font on a display of `pixelsPerInch`, keeping the fields Qt has no word for
// (character set, precisions, quality, pitch) from `base`.
LogFont LogFontFromFont(const QFont& font, int pixelsPerInch, const LogFont& base);

}  // namespace orbenta::ui
