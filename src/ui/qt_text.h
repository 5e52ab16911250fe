#pragma once

// Crossings between the engine's texts (8-bit ANSI, UTF-16 wide text) and QString.

#include <QString>

#include <string>
#include <string_view>

#include "runtime/text_conversion.h"

namespace orbenta::ui {

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// ANSI text of the engine (the configured code page) as a QString.
inline QString AnsiToQString(std::string_view text) { return ToQString(AnsiToWide(text)); }

inline std::string QStringToAnsi(const QString& text) { return WideToAnsi(ToU16(text)); }

// UTF-8 text (message boxes, paths) as a QString.
inline QString Utf8ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace orbenta::ui
