#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

// Two upper-case hexadecimal digits per byte, high half first.
std::string BytesToHex(const uint8_t* bytes, size_t count);
std::string BytesToHex(std::string_view bytes);

// "0".."9" for 0..9, "A".."F" for 10..15.
char HexDigitChar(int value);

// 16 x value(high) + value(low); "0"-"9" count 0-9, "A"-"F" 10-15, anything else 0.
uint8_t HexPairToByte(char high, char low);

// A zero-filled buffer as long as the text; byte i is the pair at 2i (an odd
// last digit pairs with a zero).
std::vector<uint8_t> HexToBytes(std::string_view text);

}  // namespace orbenta
