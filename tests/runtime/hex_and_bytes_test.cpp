/*
 * These tests fix the exact results of the hex and byte-packing helpers, including odd lengths,
 * unknown digits and ranges outside a buffer. Most compare against constants worked out by hand;
 * the round trip runs all 256 byte values through both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/byte_packing.h"
#include "runtime/hex_text.h"

namespace orbenta {
namespace {

TEST(HexText, BytesRoundTripThroughHex) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  const std::string hex = BytesToHex(bytes);
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  // Two digits per byte: position 504 is where byte 252, or FC, starts.
  EXPECT_EQ(hex.substr(504), "FCFDFEFF");
  const std::vector<uint8_t> back = HexToBytes(hex);
  ASSERT_EQ(back.size(), hex.size());  // a buffer as long as the text, zero after the bytes
  EXPECT_EQ(std::string(back.begin(), back.begin() + 256), bytes);
  EXPECT_EQ(std::count(back.begin() + 256, back.end(), 0), 256);
}

TEST(HexText, DigitsAndPairs) {
  EXPECT_EQ(HexDigitChar(0), '0');
  EXPECT_EQ(HexDigitChar(9), '9');
  EXPECT_EQ(HexDigitChar(10), 'A');
  EXPECT_EQ(HexDigitChar(15), 'F');
  // A is 10 x 16 = 160, and the question mark, no hex digit, adds 0.
  EXPECT_EQ(HexPairToByte('A', '?'), 160);
  EXPECT_EQ(HexPairToByte('F', 'F'), 255);
  EXPECT_EQ(HexPairToByte('a', '1'), 1);  // lower-case letters count 0
  EXPECT_EQ(HexToBytes("ABC")[1], 0xC0);  // an odd last digit pairs with zero
  EXPECT_EQ(BytesToHex(nullptr, 0), "");
}

TEST(BytePacking, IntegersAndBytes) {
  EXPECT_EQ(IntToBytes(0x11223344u), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
  const uint8_t little[] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(BytesToInt(little), 0x11223344u);
  const uint8_t row[] = {0xAA, 0x01, 0x02, 0xBB};
  // The bytes used are those at indexes 1 and 2, low byte first: 0x01 + 0x02 x 256 = 0x0201.
  EXPECT_EQ(BytesToIntAt(row, 0, 2), 0x0201u);
  // Bytes 1 to 3 of 11 22 33 44 move to the front, and the last place keeps its 44.
  EXPECT_EQ(IntToShiftedBytes(0x11223344u, 1, 3), (std::vector<uint8_t>{0x22, 0x33, 0x44, 0x44}));
  EXPECT_EQ(ShiftIntBytes(0x11223344u, 1, 3), 0x22334444u);
  EXPECT_EQ(ShiftIntBytes(0x11223344u, 0, 3), 0x11223344u);
  EXPECT_EQ(IntToShiftedBytes(0x11223344u, 1, 1), (std::vector<uint8_t>{0x22, 0x22}));  // fewer bytes than an int
  std::vector<uint8_t> buffer = {1, 2, 3, 4, 5};
  // Indexes 2 to 4, the last included, move to the front; the places behind them keep their old
  // values.
  ShiftBytesLeft(buffer, 2, 4);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{3, 4, 5, 4, 5}));
  ShiftBytesLeft(buffer, 2, 9);  // outside the buffer: untouched
  EXPECT_EQ(buffer, (std::vector<uint8_t>{3, 4, 5, 4, 5}));
}

}  // namespace
}  // namespace orbenta
