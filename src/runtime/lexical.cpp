/*
 * Classifies parser tokens by scanning their bytes once, and decodes quoted strings into their
 * values. The three tests only answer yes or no, and UnquoteText does not call them: it takes any
 * text and makes the best of unclosed strings and unknown escapes. Both string functions treat a
 * backslash followed by digits as one escape covering the whole run. No state is kept between
 * calls.
 */
#include "runtime/lexical.h"

#include <cstdint>

namespace orbenta {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The low 8 bits of a run of decimal digits, as atoi would give them for a
// run that fits; longer runs keep counting modulo 256 instead of overflowing.
uint8_t LowByteOfDigits(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits) {
    // Masking at every step leaves the low byte right, since higher bits cannot flow back down:
    // for "300" the value goes 3, 30, then 300 & 0xFF = 44.
    value = (value * 10 + static_cast<uint32_t>(c - '0')) & 0xFF;
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

bool IsNumberText(std::string_view text, bool allowPoint) {
  const bool longerThanOne = text.size() > 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // This checks characters, not the shape of a number: with allowPoint "1.2.3" and "-." pass,
    // while a lone "-" or "." fails on the length test.
    const bool accepted = IsDigit(c) || (c == '-' && i == 0 && longerThanOne) || (c == '.' && allowPoint && longerThanOne);
    if (!accepted) {
      return false;
    }
  }
  return true;
}

bool IsIdentifierText(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!(IsLetter(c) || c == '_' || (i > 0 && IsDigit(c)))) {
      return false;
    }
  }
  return true;
}

bool IsQuotedText(std::string_view text) {
  // Keeps an empty or all-blank text from passing, as the loop ends without a failure for those.
  bool sawString = false;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c != '"') {
      return false;
    }
    sawString = true;
    ++i;
    bool closed = false;
    while (i < text.size()) {
      // Stepping over the escaped character keeps \" from closing the string. A backslash as the
      // very last character moves i to the end, so the string counts as unclosed.
      if (text[i] == '\\') {
        ++i;
        if (i < text.size() && IsDigit(text[i])) {
          while (i < text.size() && IsDigit(text[i])) {
            ++i;
          }
        } else if (i < text.size()) {
          ++i;
        }
        continue;
      }
      if (text[i] == '"') {
        closed = true;
        ++i;
        break;
      }
      ++i;
    }
    if (!closed) {
      return false;
    }
  }
  return sawString;
}

std::string UnquoteText(std::string_view text) {
  // Whatever stands before the first quote is ignored, and so is all that follows the closing one.
  const size_t open = text.find_first_of("\"'");
  if (open == std::string_view::npos) {
    return {};
  }
  const char quote = text[open];
  std::string value;
  size_t i = open + 1;
  while (i < text.size() && text[i] != quote) {
    // A backslash that ends the text has nothing to escape and is copied as a plain character.
    // Starting end at i + 1 makes sure the loop moves on in that case.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      // The plain characters up to the next quote or backslash go in at once.
      size_t end = i + 1;
      while (end < text.size() && text[end] != quote && text[end] != '\\') ++end;
      value.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    const char next = text[i + 1];
    if (IsDigit(next)) {
      size_t end = i + 1;
      while (end < text.size() && IsDigit(text[end])) {
        ++end;
      }
      const uint8_t byte = LowByteOfDigits(text.substr(i + 1, end - i - 1));
      // The low byte decides, so \256 ends the value just as \0 does.
      if (byte == 0) {
        return value;  // a zero byte ends the text
      }
      value.push_back(static_cast<char>(byte));
      i = end;
      continue;
    }
    switch (next) {
      case '"': value.push_back('"'); break;
      case '\'': value.push_back('\''); break;
      case '\\': value.push_back('\\'); break;
      case '?': value.push_back('?'); break;
      case 'n': value.push_back('\n'); break;
      case 'r': value.push_back('\r'); break;
      case 't': value.push_back('\t'); break;
      default:
        // An unknown escape keeps its backslash: \q stays two characters.
        value.push_back('\\');
        value.push_back(next);
    }
    i += 2;
  }
  // Stop at a zero byte of the text itself, as the text would end there.
  const size_t zero = value.find('\0');
  if (zero != std::string::npos) {
    value.resize(zero);
  }
  return value;
}

}  // namespace orbenta
