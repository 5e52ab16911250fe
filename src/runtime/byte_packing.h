#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orbenta {

// Packing of 32-bit integers into bytes; big-endian means the most
// significant byte first.

// The four big-endian bytes of the value.
std::array<uint8_t, 4> IntToBytes(uint32_t value);

// Four bytes as an unsigned integer, the last byte most significant.
uint32_t BytesToInt(const uint8_t* bytes);

// The `count` bytes after `index` (index + 1 .. index + count) as an unsigned
// integer, the last byte most significant (only the low 32 bits are kept).
uint32_t BytesToIntAt(const uint8_t* bytes, int32_t index, int32_t count);

// last + 1 bytes: the big-endian bytes of the value (as many as fit), then
// bytes shift..last moved down to 0..last - shift.
std::vector<uint8_t> IntToShiftedBytes(uint32_t value, int32_t shift, int32_t last);

// The bytes of IntToShiftedBytes read back as a big-endian integer (low 32 bits).
uint32_t ShiftIntBytes(uint32_t value, int32_t shift, int32_t last);

// Moves bytes shift..last of the buffer down to 0..last - shift; the bytes
// above keep their values. Ranges outside the buffer are not touched.
void ShiftBytesLeft(std::vector<uint8_t>& buffer, int32_t shift, int32_t last);

}  // namespace orbenta
