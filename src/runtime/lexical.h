#pragma once

#include <string>
#include <string_view>

namespace orbenta {

// Token tests of the parsers. They work byte by byte; bytes of 128 and above
// are neither digits nor letters.

// Every character is a digit, a minus sign at the first position (when the
// text is longer than one character), or, with allowPoint, a point anywhere
// (when the text is longer than one character). The empty text passes.
bool IsNumberText(std::string_view text, bool allowPoint);

// Letters A-Z and a-z, underscores, and digits anywhere but first; not empty.
bool IsIdentifierText(std::string_view text);

// One or more double-quoted strings with only blanks and tabs between and
// around them; inside a string a backslash escapes a run of digits or one character.
bool IsQuotedText(std::string_view text);

// The value of the first quoted string (opened by " or ', closed by the same
// quote or the end of the text), with its escapes replaced: \" \' \\ \? \n \r
// \t, and \<decimal digits> for the byte of that number's low 8 bits. Any
// other escape stays as written. A byte 0 from an escape ends the value. A text
// without a quote gives an empty text.
std::string UnquoteText(std::string_view text);

}  // namespace orbenta
