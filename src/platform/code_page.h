#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta::platform {

// Code pages are named by their classic numbers (1251, 1252, 28591 for
// ISO-8859-1, 20866 for KOI8-R, 65001 for UTF-8); iconv does the work.
inline constexpr int32_t kCodePageUtf8 = 65001;

// The code page of the environment's locale (LC_CTYPE of LANG/LC_*), without
// touching the process locale. The C locale and character sets without a
// number count as UTF-8.
int32_t LocaleCodePage();

// The code page a locale name decides by itself, as LocaleCodePage would find
// it: UTF-8 for "", "C" and "POSIX" and for a name whose character set is
// UTF-8 ("C.UTF-8", "en_US.utf8@euro"); none for a name whose character set
// only the installed locale tells ("en_US", "ru_RU.KOI8-R").
std::optional<int32_t> CodePageOfLocaleName(std::string_view name);

// Maps an iconv/locale character-set name ("UTF-8", "CP1251", "ISO-8859-5",
// "KOI8-R") to its code page; 0 when it has none.
int32_t CodePageOfCharset(std::string_view charset);

// The iconv name of a code page, or "" when iconv does not know it.
std::string CharsetOfCodePage(int32_t codePage);

bool IsCodePageSupported(int32_t codePage);

// Conversions between 8-bit text in a code page and UTF-16. Output is sized by
// the converter, so nothing is cut. Code page 0 or an unsupported one means
// LocaleCodePage().
//  - Single-byte code pages: every byte 0x00-0xFF converts and comes back
//    unchanged; a byte the code page leaves undefined stands for U+0080..U+00FF
//    of the same value (or a private-use character when that one is taken).
//  - Multi-byte code pages: an invalid or cut sequence becomes U+FFFD.
//  - A character the code page cannot write becomes "?".
std::u16string ToUtf16(std::string_view text, int32_t codePage);
std::string FromUtf16(std::u16string_view text, int32_t codePage);

// True when every byte of the code page stands for one character on its own.
bool IsSingleByteCodePage(int32_t codePage);

// True when ToUtf16 and then FromUtf16 give the text back unchanged, which
// is known without converting: always in a single-byte code page; in UTF-8
// when the text is well-formed (no byte a replacement character would take
// the place of). False for other multi-byte code pages.
bool RoundTripsUnchanged(std::string_view text, int32_t codePage);

}  // namespace orbenta::platform
