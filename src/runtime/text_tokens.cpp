/*
 * Splits texts into tokens and joins lists back into texts. Both NextToken forms share one
 * template that works on a position owned by the caller; SplitText passes the same position again
 * and again until no token is left. The two join functions differ in whether a separator also
 * follows the last text.
 */
#include "runtime/text_tokens.h"

#include <algorithm>

namespace orbenta {
namespace {

template <typename Char>
std::optional<std::basic_string<Char>> NextTokenOf(std::basic_string_view<Char> text,
                                                   std::basic_string_view<Char> separators, size_t& position,
                                                   bool wholeSeparator) {
  using View = std::basic_string_view<Char>;
  // A separator at the very end leaves the position at the end, so "a;" gives "a" and no empty
  // token after it.
  if (position >= text.size()) {
    return std::nullopt;
  }
  size_t end = View::npos;
  size_t separatorLength = 1;
  if (wholeSeparator) {
    // Searching for an empty string would match at the position itself and never move on, so
    // SplitText would loop for ever.
    if (!separators.empty()) {
      end = text.find(separators, position);
    }
    separatorLength = separators.size();
  } else {
    for (Char separator : separators) {
      end = text.find(separator, position);
      if (end != View::npos) {
        break;
      }
    }
  }
  if (end == View::npos) {
    end = text.size();
  }
  std::basic_string<Char> token(text.substr(position, end - position));
  // Without a match, end is already the text's size, and adding the separator length would pass
  // it; the minimum keeps the position in range.
  position = std::min(end + separatorLength, text.size());
  return token;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> NextToken(std::string_view text, std::string_view separators, size_t& position,
                                     bool wholeSeparator) {
  return NextTokenOf<char>(text, separators, position, wholeSeparator);
}

std::optional<std::u16string> NextTokenW(std::u16string_view text, std::u16string_view separators,
                                         size_t& position, bool wholeSeparator) {
  return NextTokenOf<char16_t>(text, separators, position, wholeSeparator);
}

void SplitText(std::vector<std::string>& list, std::string_view text, std::string_view separators,
               bool wholeSeparator) {
  size_t position = 0;
  // The loop tests whether a token exists, not whether it has text, so "a,,b" split by "," appends
  // "a", "" and "b".
  while (std::optional<std::string> token = NextToken(text, separators, position, wholeSeparator)) {
    list.push_back(std::move(*token));
  }
}

std::string JoinStringList(const std::vector<std::string>& list, std::string_view separator, bool withSeparators) {
  std::string joined;
  for (const std::string& item : list) {
    joined += item;
    if (withSeparators) {
      joined += separator;
    }
  }
  return joined;
}

std::string JoinWithSeparator(std::vector<std::string> list, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += list[i];
  }
  return joined;
}

}  // namespace orbenta
