/*
 * Looks up operator priorities and turns operator tokens into codes. A token of one to three
 * characters is packed into an integer and compared with a table of packed spellings, built once
 * on the first lookup; a longer token is compared as text with the spellings that did not fit.
 */
#include "script/expr/syntax/operator_codes.h"

#include <array>

#include "script/values/operator_table.h"

namespace orbenta {

uint8_t OperatorPriority(int32_t code) { return OperatorRowOf(code).priority; }

namespace {

// A spelling of up to three characters as one number: its length and its characters.
constexpr uint32_t SpellingKey(std::string_view spelling) {
  // The length fills the low byte and the characters the bytes above it: "+=" gives 0x003D2B02.
  uint32_t key = static_cast<uint32_t>(spelling.size());
  for (size_t i = 0; i < spelling.size(); ++i) key |= uint32_t{static_cast<unsigned char>(spelling[i])} << (8 * (i + 1));
  return key;
}

constexpr size_t kLongestSpelling = 3;

}  // namespace

std::optional<int32_t> OperatorCodeOf(std::string_view token) {
  static const std::array<uint32_t, kLastOperatorCode + 1> keys = [] {
    std::array<uint32_t, kLastOperatorCode + 1> made{};
    for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
      const std::string_view spelling = OperatorSpelling(code);
      // Zero marks a spelling too long to pack; a non-empty token never has key 0, since its
      // length is in the key.
      made[static_cast<size_t>(code)] = spelling.size() <= kLongestSpelling ? SpellingKey(spelling) : 0;
    }
    return made;
  }();
  if (token.empty() || token.size() > kLongestSpelling) {
    // Every spelling is short; a longer one is compared as written.
    for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode && !token.empty(); ++code) {
      if (keys[static_cast<size_t>(code)] == 0 && OperatorSpelling(code) == token) return code;
    }
    return std::nullopt;
  }
  const uint32_t key = SpellingKey(token);
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    // If two codes shared a spelling, the lower code would win.
    if (keys[static_cast<size_t>(code)] == key) return code;
  }
  return std::nullopt;
}

bool IsPrefixOperatorCode(int32_t code) { return code == kOperatorAdd || code == kOperatorSubtract || code == kOperatorNot; }

}  // namespace orbenta
