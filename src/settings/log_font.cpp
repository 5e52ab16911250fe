/*
 * Turns the print-font record into a fixed little-endian byte layout and back, and builds the
 * default font. Both directions walk the fields in the same order with a moving pointer, so a
 * field added, resized or moved in one must change in the other, along with kByteSize.
 */
#include "settings/log_font.h"

#include <algorithm>

namespace orbenta {

namespace {

constexpr int32_t kDefaultPrintPoints = 12;
constexpr uint8_t kDefaultCharSet = 1;  // "default character set" of the font record

// Shifts the unsigned bit pattern, lowest byte first, so the host's byte order plays no part: -16
// gives F0 FF FF FF.
void PutInt32(uint8_t* out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt32(const uint8_t* in) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

}  // namespace

// The parts fill the array exactly: 5 * 4 + 8 + 32 * 2 = 92 bytes.
std::array<uint8_t, LogFont::kByteSize> LogFont::ToBytes() const {
  std::array<uint8_t, kByteSize> bytes{};
  uint8_t* out = bytes.data();
  for (int32_t value : {height, width, escapement, orientation, weight}) {
    PutInt32(out, value);
    out += 4;
  }
  for (uint8_t value : {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
                        pitchAndFamily}) {
    *out++ = value;
  }
  for (char16_t unit : faceName) {
    *out++ = static_cast<uint8_t>(unit & 0xFF);
    *out++ = static_cast<uint8_t>(unit >> 8);
  }
  return bytes;
}

LogFont LogFont::FromBytes(const uint8_t* bytes, std::size_t size) {
  // The zeroed copy lets the reads below run without bounds checks; input past 92 bytes is
  // ignored.
  std::array<uint8_t, kByteSize> whole{};
  std::copy_n(bytes, std::min(size, kByteSize), whole.begin());
  const uint8_t* in = whole.data();
  LogFont font;
  for (int32_t* field : {&font.height, &font.width, &font.escapement, &font.orientation,
                         &font.weight}) {
    *field = GetInt32(in);
    in += 4;
  }
  for (uint8_t* field : {&font.italic, &font.underline, &font.strikeOut, &font.charSet,
                         &font.outPrecision, &font.clipPrecision, &font.quality,
                         &font.pitchAndFamily}) {
    *field = *in++;
  }
  for (char16_t& unit : font.faceName) {
    unit = static_cast<char16_t>(in[0] | (in[1] << 8));
    in += 2;
  }
  return font;
}

std::u16string LogFont::FaceName() const {
  // Without a zero unit, find gives the end and all 32 units are the name.
  const auto end = std::find(faceName.begin(), faceName.end(), u'\0');
  return std::u16string(faceName.begin(), end);
}

void LogFont::SetFaceName(std::u16string_view name) {
  // Clears the old name's tail, which ToBytes and operator== would still see.
  faceName.fill(u'\0');
  std::copy_n(name.begin(), std::min(name.size(), kFaceNameLength - 1), faceName.begin());
}

// The height is -(12 * 96 / 72) = -16; multiplying first keeps the integer division exact.
LogFont DefaultPrintFont() {
  LogFont font;
  // A point size becomes a negative pixel height on the reference device (72 points per inch).
  font.height = -(kDefaultPrintPoints * LogFont::kReferencePixelsPerInch / 72);
  font.charSet = kDefaultCharSet;
  font.SetFaceName(u"Times New Roman");
  return font;
}

}  // namespace orbenta
