/*
 * Small helpers that do not build on a common state: packing and printing colours, testing for
 * empty text, numbering weekdays and expanding a leading environment variable. The tests for empty
 * text look at the first character only, so a text that begins with a zero counts as empty
 * whatever its length.
 */
#include "runtime/text_helpers.h"

#include <cstdlib>
#include <ctime>

#include "runtime/hex_text.h"
#include "runtime/memory_pointer.h"
#include "runtime/number_text.h"

namespace orbenta {

uint32_t MakeColour(int32_t red, int32_t green, int32_t blue) {
  // Each part keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255. Red is the lowest byte:
  // 255, 128, 0 gives 0x0080FF.
  return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

std::string ColorToText(uint32_t colour, int32_t format) {
  // A format other than 0 and 1 returns the text this thread made last, empty before the first.
  thread_local std::string lastText;
  const uint8_t red = colour & 0xFF;
  const uint8_t green = (colour >> 8) & 0xFF;
  const uint8_t blue = (colour >> 16) & 0xFF;
  if (format == 0) {
    lastText = IntToAnsiText(red) + "." + IntToAnsiText(green) + "." + IntToAnsiText(blue);
  } else if (format == 1) {
    const uint8_t bytes[3] = {red, green, blue};
    lastText = BytesToHex(bytes, 3);
  }
  return lastText;
}

int32_t SeededRandom(uint32_t seed) {
  // Restarts the sequence that other callers of rand in the process draw from.
  std::srand(seed);
  return std::rand();
}

bool IsWindowsNT() { return true; }

bool IsEmptyAnsiText(const char* text) { return !IsValidPointer(text) || text[0] == '\0'; }

bool IsEmptyAnsiText(std::string_view text) { return text.empty() || text[0] == '\0'; }

bool IsEmptyWideText(const char16_t* text) { return text == nullptr || text[0] == u'\0'; }

bool IsEmptyWideText(std::u16string_view text) { return text.empty() || text[0] == u'\0'; }

int32_t WeekdayNumber(int cWeekday) {
  if (cWeekday < 0 || cWeekday > 6) {
    return 7;
  }
  const int32_t number = cWeekday + 2;  // Sunday 2 ... Friday 7
  return number > 7 ? 1 : number;       // Saturday 1
}

int32_t CurrentWeekday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr || std::mktime(&local) == static_cast<std::time_t>(-1)) {
    return 7;
  }
  return WeekdayNumber(local.tm_wday);
}

std::string ExpandEnvironmentPrefix(std::string_view text) {
  if (text.empty() || text.front() != '<') {
    return std::string(text);
  }
  const size_t close = text.find('>');
  // For "<HOME>/a" `close` is 5 and the name is the 4 characters between the brackets. Without a
  // '>' everything after '<' is the name. An unset variable adds nothing, leaving "/a".
  const std::string name(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  std::string expanded;
  if (const char* value = std::getenv(name.c_str())) {
    expanded = value;
  }
  if (close != std::string_view::npos) {
    expanded += text.substr(close + 1);
  }
  return expanded;
}

}  // namespace orbenta
