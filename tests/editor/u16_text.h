#pragma once

// The editor's text is UTF-16; the tests write theirs in ASCII.

#include <string>
#include <string_view>

namespace orbenta::test {

inline std::u16string U16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace orbenta::test
