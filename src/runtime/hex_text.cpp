/*
 * Converts between bytes and upper-case hexadecimal text, building both directions on single-digit
 * helpers; decoding accepts any input and does not report bad digits.
 */
#include "runtime/hex_text.h"

namespace orbenta {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  // Lower-case letters land here too, so "a" counts as 0, not 10.
  return 0;
}

}  // namespace

char HexDigitChar(int value) { return "0123456789ABCDEF"[value & 15]; }

std::string BytesToHex(const uint8_t* bytes, size_t count) {
  std::string hex;
  hex.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    hex.push_back(HexDigitChar(bytes[i] >> 4));
    hex.push_back(HexDigitChar(bytes[i] & 15));
  }
  return hex;
}

std::string BytesToHex(std::string_view bytes) {
  // Going through uint8_t keeps bytes of 128 and above positive where char is signed, so the shift
  // by 4 yields 0 to 15.
  return BytesToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

uint8_t HexPairToByte(char high, char low) {
  return static_cast<uint8_t>(16 * HexDigitValue(high) + HexDigitValue(low));
}

std::vector<uint8_t> HexToBytes(std::string_view text) {
  // Only the first half, rounded up, receives pairs: "41F" gives 0x41, 0xF0 and an untouched 0.
  std::vector<uint8_t> bytes(text.size(), 0);
  for (size_t i = 0; 2 * i < text.size(); ++i) {
    const char low = 2 * i + 1 < text.size() ? text[2 * i + 1] : '\0';
    bytes[i] = HexPairToByte(text[2 * i], low);
  }
  return bytes;
}

}  // namespace orbenta
