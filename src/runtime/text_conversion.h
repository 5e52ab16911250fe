#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orbenta {

// Engine text is 8-bit text in the ANSI code page; wide text is UTF-16.

// The ANSI code page: the value "ACP" of the machine key
// "SYSTEM\CurrentControlSet\Control\Nls\CodePage" when it names a code page
// this system can convert, else the locale's code page (UTF-8 on an ordinary
// system). Read once and kept for the life of the process.
int32_t GetAnsiCodePage();

// Conversions between the ANSI code page and wide text. The output is sized
// by the converter: nothing is cut. An empty text gives an empty text. The
// overloads with a code page convert with that page instead.
std::string WideToAnsi(std::u16string_view text);
std::string WideToAnsi(std::u16string_view text, int32_t codePage);
std::u16string AnsiToWide(std::string_view text);
std::u16string AnsiToWide(std::string_view text, int32_t codePage);

// The same for a long text (a script of megabytes), in pieces of whole lines
// with `stopRequested` asked between them; none once it answers true. A line
// break never falls inside a character of an ANSI code page or of UTF-16, so
// the pieces convert as the whole text would.
std::optional<std::u16string> AnsiToWideInLines(std::string_view text, const std::function<bool()>& stopRequested);
std::optional<std::string> WideToAnsiInLines(std::u16string_view text, const std::function<bool()>& stopRequested);
// ANSI text as AnsiToWideInLines and then WideToAnsiInLines give it back
// (what is not valid in the code page replaced): the text itself, neither
// copied nor converted, when the two would change nothing.
std::optional<std::string> AnsiThroughWideInLines(std::string text, const std::function<bool()>& stopRequested);

// Convert into the caller's string, replacing what it held; always true.
bool WideToAnsiInto(std::u16string_view text, std::string& buffer);
bool AnsiToWideInto(std::string_view text, std::u16string& buffer);

// UTF-8, the text of message boxes and file names, from and to ANSI text.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Copies and buffers.
std::string DuplicateAnsiText(std::string_view text);
void CopyAnsiTextInto(std::string& buffer, std::string_view text);
// Replaces `text` by `text` followed by `addition`.
void AppendAnsiText(std::string& text, std::string_view addition);
// n + 2 zero bytes / wide characters.
std::string NewAnsiBuffer(size_t n);
std::u16string NewWideBuffer(size_t n);
// NewAnsiBuffer(count) holding a copy of the first count bytes.
std::string CopyToNewBuffer(const char* bytes, size_t count);
// Writes `count` copies of `character` from the start of the text, growing it
// when it is shorter; count 0 means the text's length up to its first zero byte.
void FillChars(std::string& text, char character, size_t count);

}  // namespace orbenta
