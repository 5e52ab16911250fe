/*
 * Converts engine text between the ANSI code page, UTF-16 and UTF-8, and offers small buffer
 * helpers beside it. The conversions without a code page argument depend on GetAnsiCodePage, which
 * settles the page once for the process. Long texts go through ConvertInLines, which cuts them
 * after line breaks and can give up between pieces.
 */
#include "runtime/text_conversion.h"

#include <cstring>
#include <optional>

#include "platform/code_page.h"
#include "runtime/number_text.h"
#include "runtime/registry_helper.h"

namespace orbenta {
namespace {

constexpr std::string_view kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
constexpr std::string_view kCodePageValue = "ACP";

}  // namespace

int32_t GetAnsiCodePage() {
  // A function-local static is initialised once even when several threads arrive together; a later
  // change in the registry is not noticed.
  static const int32_t codePage = [] {
    RegistryHelper registry;
    if (std::optional<std::string> acp = registry.ReadString(HKEY_LOCAL_MACHINE, kCodePageKey, kCodePageValue)) {
      // Text that gives no number becomes 0, which fails the test below and leads to the locale's
      // code page.
      const int32_t configured = LeadingIntInRange(*acp).value_or(0);
      if (configured > 0 && platform::IsCodePageSupported(configured)) {
        return configured;
      }
    }
    return platform::LocaleCodePage();
  }();
  return codePage;
}

std::string WideToAnsi(std::u16string_view text) { return platform::FromUtf16(text, GetAnsiCodePage()); }

std::string WideToAnsi(std::u16string_view text, int32_t codePage) { return platform::FromUtf16(text, codePage); }

std::u16string AnsiToWide(std::string_view text) { return platform::ToUtf16(text, GetAnsiCodePage()); }

std::u16string AnsiToWide(std::string_view text, int32_t codePage) { return platform::ToUtf16(text, codePage); }

namespace {

// About this many characters are converted between two looks at the stop.
constexpr std::size_t kConversionPiece = 256 * 1024;

// `text` converted piece by piece, each piece ending after a line break (the
// last one at the text's end).
template <typename To, typename From, typename Convert>
std::optional<To> ConvertInLines(From text, const std::function<bool()>& stopRequested, Convert convert) {
  To converted;
  // Only a first guess: the result may need more units than the source, and the string then grows.
  converted.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    // Asked before each piece, the first included; an empty text never gets here and gives an
    // empty result.
    if (stopRequested && stopRequested()) return std::nullopt;
    std::size_t end = text.size();
    if (text.size() - start > kConversionPiece) {
      // The search begins a full piece ahead, so a piece is longer than kConversionPiece unless it
      // is the last. In 600'000 characters with breaks at 300'000 and 590'000, the pieces end at
      // 300'001, 590'001 and 600'000. Without a further break the whole rest is one piece, however
      // long.
      const std::size_t lineEnd = text.find(static_cast<typename From::value_type>('\n'), start + kConversionPiece);
      if (lineEnd != From::npos) end = lineEnd + 1;
    }
    converted += convert(text.substr(start, end - start));
    start = end;
  }
  return converted;
}

}  // namespace

std::optional<std::u16string> AnsiToWideInLines(std::string_view text, const std::function<bool()>& stopRequested) {
  return ConvertInLines<std::u16string>(text, stopRequested, [](std::string_view piece) { return AnsiToWide(piece); });
}

std::optional<std::string> WideToAnsiInLines(std::u16string_view text, const std::function<bool()>& stopRequested) {
  return ConvertInLines<std::string>(text, stopRequested, [](std::u16string_view piece) { return WideToAnsi(piece); });
}

std::optional<std::string> AnsiThroughWideInLines(std::string text, const std::function<bool()>& stopRequested) {
  // On this path `stopRequested` is not asked, so a text is returned even when a stop is pending.
  if (platform::RoundTripsUnchanged(text, GetAnsiCodePage())) return text;
  const std::optional<std::u16string> wide = AnsiToWideInLines(text, stopRequested);
  if (!wide) return std::nullopt;
  // `wide` owns its characters, so the source can be released before the second conversion
  // allocates its result.
  text = std::string();  // room for the converted text
  return WideToAnsiInLines(*wide, stopRequested);
}

bool WideToAnsiInto(std::u16string_view text, std::string& buffer) {
  buffer = WideToAnsi(text);
  return true;
}

bool AnsiToWideInto(std::string_view text, std::u16string& buffer) {
  buffer = AnsiToWide(text);
  return true;
}

std::string AnsiToUtf8(std::string_view text) {
  // With UTF-8 as the ANSI code page both sides have the same encoding, and the detour through
  // UTF-16 is spared.
  if (GetAnsiCodePage() == platform::kCodePageUtf8) {
    return std::string(text);
  }
  return platform::FromUtf16(AnsiToWide(text), platform::kCodePageUtf8);
}

std::string Utf8ToAnsi(std::string_view text) {
  if (GetAnsiCodePage() == platform::kCodePageUtf8) {
    return std::string(text);
  }
  return WideToAnsi(platform::ToUtf16(text, platform::kCodePageUtf8));
}

std::string DuplicateAnsiText(std::string_view text) { return std::string(text); }

void CopyAnsiTextInto(std::string& buffer, std::string_view text) { buffer.assign(text); }

void AppendAnsiText(std::string& text, std::string_view addition) { text.append(addition); }

std::string NewAnsiBuffer(size_t n) { return std::string(n + 2, '\0'); }

std::u16string NewWideBuffer(size_t n) { return std::u16string(n + 2, u'\0'); }

std::string CopyToNewBuffer(const char* bytes, size_t count) {
  // The buffer's size is count + 2, so 3 bytes give a string of size 5 ending in two zeros. Null
  // `bytes` leaves it all zeros.
  std::string buffer = NewAnsiBuffer(count);
  if (bytes != nullptr && count > 0) {
    std::memcpy(buffer.data(), bytes, count);
  }
  return buffer;
}

void FillChars(std::string& text, char character, size_t count) {
  if (count == 0) {
    // An empty text, or one starting with a zero byte, gives 0 here and stays as it is.
    count = std::strlen(text.c_str());
  }
  if (text.size() < count) {
    text.resize(count);
  }
  // Characters beyond `count` are kept: "abcdef" filled with '*' for 3 becomes "***def".
  std::memset(text.data(), character, count);
}

}  // namespace orbenta
