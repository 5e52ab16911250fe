#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace orbenta {

// Exchanges two 64-bit cells.
template <typename Cell>
void SwapItems(Cell* a, Cell* b) {
  static_assert(sizeof(Cell) == 8, "SwapItems exchanges 64-bit cells");
  std::swap(*a, *b);
}

// red + 256 x green + 65536 x blue, each component its low 8 bits.
uint32_t MakeColour(int32_t red, int32_t green, int32_t blue);

// Format 0: "r.g.b" in decimal; format 1: "RRGGBB" in upper-case hex. Any
// other format gives the text of the calling thread's previous call.
std::string ColorToText(uint32_t colour, int32_t format);

// Seeds the C library's generator and returns its first number.
int32_t SeededRandom(uint32_t seed);

// The platform test of the classic code paths; this system always takes the NT path.
bool IsWindowsNT();

// True for a null or invalid pointer (IsValidPointer) and for an empty text.
bool IsEmptyAnsiText(const char* text);
bool IsEmptyAnsiText(std::string_view text);
bool IsEmptyWideText(const char16_t* text);
bool IsEmptyWideText(std::u16string_view text);

// Weekday number of the current local date: Saturday 1, Sunday 2, Monday 3 ...
// Friday 7; 7 when the date cannot be read.
int32_t CurrentWeekday();
// The same numbering for the C library's weekday (Sunday 0 .. Saturday 6).
int32_t WeekdayNumber(int cWeekday);

// "<NAME>rest" gives the value of the environment variable NAME (empty when
// unset) followed by rest; any other text is returned as it is.
std::string ExpandEnvironmentPrefix(std::string_view text);

}  // namespace orbenta
