#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbenta {

// A copy without leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);

// The next token of `text` from `position`, or nullopt once the position has
// reached the end. With `wholeSeparator` the separator string is matched as a
// whole; otherwise each of its characters is a separator, and the one chosen
// is the first character, in the order of the separator string, that occurs
// at or after the position ("a;b,c" split by ",;" gives "a;b" then "c"). The
// position moves past the token and its separator. An empty separator string
// matches nowhere, so the rest of the text is one token.
std::optional<std::string> NextToken(std::string_view text, std::string_view separators, size_t& position,
                                     bool wholeSeparator);
std::optional<std::u16string> NextTokenW(std::u16string_view text, std::u16string_view separators,
                                         size_t& position, bool wholeSeparator);

// Appends every NextToken of the text to `list`.
void SplitText(std::vector<std::string>& list, std::string_view text, std::string_view separators,
               bool wholeSeparator);

// The texts in order, each followed by the separator when `withSeparators`
// is set, plainly joined when it is not.
std::string JoinStringList(const std::vector<std::string>& list, std::string_view separator, bool withSeparators);

// The texts with the separator between them (not after the last).
std::string JoinWithSeparator(std::vector<std::string> list, std::string_view separator);

}  // namespace orbenta
