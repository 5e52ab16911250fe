/*
 * Converts between 32-bit integers and bytes with plain shifts, so the host's byte order plays no
 * part. Packing puts the high byte first while BytesToInt takes the last byte as highest, so the
 * two are not inverses: 0x01020304 packs to 01 02 03 04 and reads back as 0x04030201.
 */
#include "runtime/byte_packing.h"

#include <algorithm>

namespace orbenta {

std::array<uint8_t, 4> IntToBytes(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

uint32_t BytesToInt(const uint8_t* bytes) { return BytesToIntAt(bytes, -1, 4); }

uint32_t BytesToIntAt(const uint8_t* bytes, int32_t index, int32_t count) {
  uint32_t value = 0;
  for (int32_t i = count; i >= 1; --i) {
    value = (value << 8) | bytes[index + i];
  }
  return value;
}

std::vector<uint8_t> IntToShiftedBytes(uint32_t value, int32_t shift, int32_t last) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max(last + 1, 0)), 0);
  const std::array<uint8_t, 4> bytes = IntToBytes(value);
  std::copy_n(bytes.begin(), std::min(buffer.size(), bytes.size()), buffer.begin());
  ShiftBytesLeft(buffer, shift, last);
  return buffer;
}

// With shift 1 and last 3, 0x01020304 becomes the bytes 02 03 04 04, since the vacated tail keeps
// its old byte, giving 0x02030404.
uint32_t ShiftIntBytes(uint32_t value, int32_t shift, int32_t last) {
  uint32_t result = 0;
  for (uint8_t byte : IntToShiftedBytes(value, shift, last)) {
    result = (result << 8) | byte;
  }
  return result;
}

void ShiftBytesLeft(std::vector<uint8_t>& buffer, int32_t shift, int32_t last) {
  if (shift <= 0 || last < shift || static_cast<size_t>(last) >= buffer.size()) {
    return;
  }
  const std::vector<uint8_t> copy(buffer.begin() + shift, buffer.begin() + last + 1);
  std::copy(copy.begin(), copy.end(), buffer.begin());
}

}  // namespace orbenta
