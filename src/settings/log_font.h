#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbenta {

// The print font as the options file stores it: the 92-byte logical-font record of the original
// platform, field for field. The engine only keeps and persists it; the desktop program turns it
// into a real font.
struct LogFont {
  static constexpr std::size_t kByteSize = 92;
  static constexpr std::size_t kFaceNameLength = 32;  // UTF-16 code units, zero-padded
  // The reference device whose pixels `height` and `width` count.
  static constexpr int32_t kReferencePixelsPerInch = 96;

  int32_t height = 0;  // negative: character height in pixels of the reference device
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::array<char16_t, kFaceNameLength> faceName{};

  // The record in memory order, little-endian.
  std::array<uint8_t, kByteSize> ToBytes() const;
  // Bytes beyond `size` count as 0, so a short record still gives a whole font.
  static LogFont FromBytes(const uint8_t* bytes, std::size_t size);

  std::u16string FaceName() const;
  // Cut to 31 code units so the name always keeps its terminating zero.
  void SetFaceName(std::u16string_view name);

  bool operator==(const LogFont&) const = default;
};

// The print font a fresh settings record starts with: Times New Roman, 12 points on a reference
// screen of 96 pixels per inch.
LogFont DefaultPrintFont();

}  // namespace orbenta
