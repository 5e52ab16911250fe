#pragma once

// The search of the find and replace commands over an editor's whole text (UTF-16 units, CR LF
// between lines): forward from a start offset to the end of the text, never around.

#include <string_view>

namespace orbenta::app {

// The first occurrence of `find` at or after `start`; -1 when there is none or the start lies
// beyond the end of the text. With `matchCase` letters must match exactly, otherwise upper and
// lower case are the same letter.
int FindInText(std::u16string_view text, std::u16string_view find, int start, bool matchCase);

// Whether the unit can be part of a name of the script language: a letter or a digit of any
// alphabet, "_", or half of a character beyond the first 65 536.
bool IsNameUnit(char16_t unit);

// A whole-word hit of `length` units at `position`: neither the unit before it nor the unit after
// it can be part of a name (the start and the end of the text count as such units). An empty hit
// is no word.
bool IsWholeWordHit(std::u16string_view text, int position, int length);

}  // namespace orbenta::app
