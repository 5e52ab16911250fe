#pragma once

// The search of the find and replace commands over an editor's whole text (UTF-16 units, CR LF
// between lines): forward from a start offset to the end of the text, never around.

#include <string_view>

namespace orbenta::app {

// The first occurrence of `find` at or after `start`; -1 when there is none or the start lies
// beyond the end of the text. With `matchCase` letters must match exactly, otherwise upper and
// lower case are the same letter.
int FindInText(std::u16string_view text, std::u16string_view find, int start, bool matchCase);

// A whole-word hit of `length` units at `position`: the units before and after it are both the
// blank U+0020. The start and the end of the text count as no blank, and so do tabs and line
// breaks.
bool IsWholeWordHit(std::u16string_view text, int position, int length);

}  // namespace orbenta::app
