#pragma once

// Fixtures of the editor's window tests: an editor of a fixed size whose font
// draws without smoothing, so every glyph pixel has its run's exact colour.

#include <QApplication>
#include <QFont>
#include <QImage>

#include <memory>
#include <string>
#include <string_view>

#include "editor/u16_text.h"
#include "editor/widget/ext_edit.h"

namespace orbenta::test {

// Lines "1", "2", ... joined by CR LF.
inline std::u16string NumberedLines(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += u"\r\n";
    text += U16(std::to_string(i));
  }
  return text;
}

inline QFont TestFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(13);
  font.setStyleHint(QFont::TypeWriter);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A shown script editor of the given size with `text`, in the script mode with
// a few library names.
inline std::unique_ptr<editor::ExtEdit> MakeEditor(std::u16string_view text, int width = 400, int height = 200) {
  auto edit = std::make_unique<editor::ExtEdit>();
  edit->SetEditorFont(TestFont());
  edit->SetBuiltinNamesText(u"sin;cos;sqrt;");
  edit->SetColourNamesText(u"red;green;white;");
  edit->SetSyntaxMode(kSyntaxScript);
  edit->resize(width, height);
  edit->show();
  edit->SetText(text);
  QApplication::processEvents();
  return edit;
}

// Pixels of an image.
inline QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Whether any pixel of the rectangle has exactly this colour.
inline bool HasColour(const QImage& image, const QRect& rect, const QColor& colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

}  // namespace orbenta::test
