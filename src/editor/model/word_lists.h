#pragma once

// The word lists of the editor's syntax modes, each word followed by ";". In
// the script mode the constants and built-in names are the library's colour
// and function names, which the host hands to the editor.

#include <string>
#include <string_view>

namespace orbenta {

extern const std::u16string_view kCKeywords;
extern const std::u16string_view kCppKeywords;
extern const std::u16string_view kCppConstants;
extern const std::u16string_view kJScriptKeywords;
extern const std::u16string_view kJScriptConstants;
extern const std::u16string_view kSqlKeywords;
extern const std::u16string_view kSqlConstants;
extern const std::u16string_view kScriptKeywords;

// For every tag t, in order, "<t>", "</t>" and "<t", then "<", "/>" and ">".
const std::u16string& HtmlKeywords();

}  // namespace orbenta
