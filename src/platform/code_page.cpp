#include "platform/code_page.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace orbenta::platform {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
constexpr char kUnmappableByte = '?';
constexpr char16_t kPrivateUseBase = 0xF700;  // undefined bytes whose Latin-1 twin is taken

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf16Host = "UTF-16LE";
#else
constexpr const char* kUtf16Host = "UTF-16BE";
#endif

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// ---- UTF-8, done here: it is the common case and needs no tables ----

// The character at `i` of well-formed UTF-8: its value and length; false for
// a byte that starts none (an overlong form, a surrogate, a value above
// U+10FFFF, a cut or broken sequence).
bool DecodeUtf8At(std::string_view text, size_t i, char32_t& cp, size_t& length) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    length = 1;
    return true;
  }
  char32_t minimum = 0;
  length = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  }
  bool valid = length > 0 && i + length <= text.size();
  for (size_t k = 1; valid && k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    valid = (b & 0xC0) == 0x80;
    cp = (cp << 6) | (b & 0x3F);
  }
  return valid && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool IsWellFormedUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // Runs of ASCII, the bulk of a script, eight bytes at a time.
    while (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i >= text.size()) break;
    char32_t cp = 0;
    size_t length = 0;
    if (!DecodeUtf8At(text, i, cp, length)) return false;
    i += length;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  // A sequence of n bytes gives at most n units (four bytes give two), a broken byte one: the text's
  // size bounds the result, which is written in place and cut to its length.
  std::u16string out(text.size(), u'\0');
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out[units++] = static_cast<char16_t>(byte);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t length = 0;
    if (!DecodeUtf8At(text, i, cp, length)) {
      out[units++] = kReplacementChar;
      ++i;  // resynchronise on the next byte
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out[units++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[units++] = static_cast<char16_t>(cp);
    }
    i += length;
  }
  out.resize(units);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacementChar;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// ---- iconv handles, one set per thread (an iconv_t must not be shared) ----

struct IconvCloser {
  void operator()(void* handle) const { ::iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

iconv_t OpenIconv(const std::string& to, const std::string& from) {
  thread_local std::map<std::pair<std::string, std::string>, IconvHandle> handles;
  auto found = handles.find({to, from});
  if (found == handles.end()) {
    iconv_t handle = ::iconv_open(to.c_str(), from.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) {
      return handle;
    }
    found = handles.emplace(std::make_pair(to, from), IconvHandle(handle)).first;
  }
  auto handle = static_cast<iconv_t>(found->second.get());
  ::iconv(handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  return handle;
}

bool IconvAvailable(const std::string& charset) {
  iconv_t handle = ::iconv_open(kUtf16Host, charset.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    return false;
  }
  ::iconv_close(handle);
  return true;
}

// ---- single-byte code pages: a 256-entry table and its reverse ----

struct SingleByteTable {
  std::array<char16_t, 256> toWide{};
  std::unordered_map<char16_t, unsigned char> fromWide;
};

// Null when the code page has multi-byte sequences.
std::shared_ptr<const SingleByteTable> BuildSingleByteTable(const std::string& charset) {
  iconv_t handle = ::iconv_open(kUtf16Host, charset.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    return nullptr;
  }
  auto table = std::make_shared<SingleByteTable>();
  std::array<bool, 256> defined{};
  bool singleByte = true;
  for (int byte = 0; byte < 256 && singleByte; ++byte) {
    ::iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char16_t out[4] = {};
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    const size_t result = ::iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1) && errno == EINVAL) {
      singleByte = false;  // a lead byte waiting for more
    } else if (result != static_cast<size_t>(-1) && outLeft == sizeof(out) - sizeof(char16_t)) {
      table->toWide[static_cast<size_t>(byte)] = out[0];
      defined[static_cast<size_t>(byte)] = true;
    }
  }
  ::iconv_close(handle);
  if (!singleByte) {
    return nullptr;
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (defined[static_cast<size_t>(byte)]) {
      table->fromWide.emplace(table->toWide[static_cast<size_t>(byte)], static_cast<unsigned char>(byte));
    }
  }
  // Undefined bytes get a character of their own, so that they survive a round trip.
  for (int byte = 0; byte < 256; ++byte) {
    if (defined[static_cast<size_t>(byte)]) {
      continue;
    }
    char16_t stand = static_cast<char16_t>(byte);
    if (table->fromWide.count(stand) != 0) {
      stand = static_cast<char16_t>(kPrivateUseBase + byte);
    }
    table->toWide[static_cast<size_t>(byte)] = stand;
    table->fromWide.emplace(stand, static_cast<unsigned char>(byte));
  }
  return table;
}

struct CodePageInfo {
  int32_t codePage = kCodePageUtf8;
  std::string charset = "UTF-8";
  std::shared_ptr<const SingleByteTable> singleByte;  // null for UTF-8 and multi-byte pages
};

// Resolves a requested code page to one that works; cached for the process.
const CodePageInfo& ResolveShared(int32_t codePage) {
  static std::mutex mutex;  // guards `cache`; entries are never removed, so references stay valid
  static std::map<int32_t, std::unique_ptr<CodePageInfo>> cache;
  std::lock_guard lock(mutex);
  auto found = cache.find(codePage);
  if (found != cache.end()) {
    return *found->second;
  }
  auto info = std::make_unique<CodePageInfo>();
  std::string charset = codePage == 0 ? std::string() : CharsetOfCodePage(codePage);
  if (charset.empty()) {
    const int32_t locale = LocaleCodePage();
    charset = CharsetOfCodePage(locale);
    info->codePage = locale;
  } else {
    info->codePage = codePage;
  }
  if (charset.empty() || UpperAscii(charset) == "UTF-8") {
    info->codePage = kCodePageUtf8;
    info->charset = "UTF-8";
  } else {
    info->charset = charset;
    info->singleByte = BuildSingleByteTable(charset);
  }
  return *cache.emplace(codePage, std::move(info)).first->second;
}

// Most threads convert with one code page all the time: remember the last one
// without taking the shared cache's lock.
const CodePageInfo& Resolve(int32_t codePage) {
  thread_local int32_t lastCodePage = 0;
  thread_local const CodePageInfo* lastInfo = nullptr;
  if (lastInfo == nullptr || lastCodePage != codePage) {
    lastInfo = &ResolveShared(codePage);
    lastCodePage = codePage;
  }
  return *lastInfo;
}

std::u16string MultiByteToUtf16(std::string_view text, const std::string& charset) {
  iconv_t handle = OpenIconv(kUtf16Host, charset);
  std::u16string out;
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    return Utf8ToUtf16(text);
  }
  out.reserve(text.size() + 8);
  char* inPtr = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char16_t chunk[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof(chunk);
    const size_t result = ::iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(chunk, (sizeof(chunk) - outLeft) / sizeof(char16_t));
    if (result == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        continue;
      }
      // EILSEQ (invalid) or EINVAL (cut at the end): one replacement, skip one byte.
      out.push_back(kReplacementChar);
      ++inPtr;
      --inLeft;
      ::iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string Utf16ToMultiByte(std::u16string_view text, const std::string& charset) {
  iconv_t handle = OpenIconv(charset, kUtf16Host);
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    return Utf16ToUtf8(text);
  }
  std::string out;
  out.reserve(text.size() * 2 + 8);
  char* inPtr = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(char16_t);
  char chunk[512];
  auto flush = [&](char* outPtr) { out.append(chunk, static_cast<size_t>(outPtr - chunk)); };
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    const size_t result = ::iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
    flush(outPtr);
    if (result == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        continue;
      }
      // A character the code page cannot write (or a broken surrogate): one "?".
      const char16_t unit = *reinterpret_cast<const char16_t*>(inPtr);
      size_t skip = sizeof(char16_t);
      if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 2 * sizeof(char16_t)) {
        const char16_t next = *reinterpret_cast<const char16_t*>(inPtr + sizeof(char16_t));
        if (next >= 0xDC00 && next <= 0xDFFF) {
          skip = 2 * sizeof(char16_t);
        }
      }
      out.push_back(kUnmappableByte);
      inPtr += std::min(skip, inLeft);
      inLeft -= std::min(skip, inLeft);
    }
  }
  // Return to the initial shift state for stateful encodings.
  char* outPtr = chunk;
  size_t outLeft = sizeof(chunk);
  ::iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
  flush(outPtr);
  return out;
}

}  // namespace

int32_t CodePageOfCharset(std::string_view charset) {
  const std::string name = UpperAscii(charset);
  static const std::map<std::string, int32_t> named = {
      {"UTF-8", 65001},        {"UTF8", 65001},       {"KOI8-R", 20866},     {"KOI8-U", 21866},
      {"SHIFT_JIS", 932},      {"SJIS", 932},         {"GBK", 936},          {"GB2312", 936},
      {"BIG5", 950},           {"EUC-KR", 51949},     {"EUC-JP", 51932},     {"GB18030", 54936},
      {"IBM866", 866},         {"TIS-620", 874},      {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605},
      {"ANSI_X3.4-1968", 20127}, {"ASCII", 20127},    {"US-ASCII", 20127}};
  if (auto found = named.find(name); found != named.end()) {
    return found->second;
  }
  auto numberAfter = [&](std::string_view prefix) -> int32_t {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
      return 0;
    }
    int32_t value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9' || value > 100000) {
        return 0;
      }
      value = value * 10 + (name[i] - '0');
    }
    return value;
  };
  if (int32_t n = numberAfter("ISO-8859-"); n >= 1 && n <= 9) {
    return 28590 + n;
  }
  if (int32_t n = numberAfter("WINDOWS-"); n > 0) {
    return n;
  }
  if (int32_t n = numberAfter("CP"); n > 0) {
    return n;
  }
  return 0;
}

std::string CharsetOfCodePage(int32_t codePage) {
  std::string name;
  switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: name = "ASCII"; break;
    case 20866: name = "KOI8-R"; break;
    case 21866: name = "KOI8-U"; break;
    case 28603: name = "ISO-8859-13"; break;
    case 28605: name = "ISO-8859-15"; break;
    case 51932: name = "EUC-JP"; break;
    case 51949: name = "EUC-KR"; break;
    case 54936: name = "GB18030"; break;
    default:
      if (codePage >= 28591 && codePage <= 28599) {
        name = "ISO-8859-" + std::to_string(codePage - 28590);
      } else if (codePage > 0) {
        name = "CP" + std::to_string(codePage);
      }
  }
  if (name.empty() || !IconvAvailable(name)) {
    return {};
  }
  return name;
}

bool IsCodePageSupported(int32_t codePage) { return !CharsetOfCodePage(codePage).empty(); }

std::optional<int32_t> CodePageOfLocaleName(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return kCodePageUtf8;  // ASCII, counted as UTF-8
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || name.find('/') != std::string_view::npos) return std::nullopt;
  const std::string_view charset = name.substr(dot + 1, name.find('@', dot) - (dot + 1));
  std::string normal;
  for (const char c : charset) {
    if (c != '-' && c != '_') normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A UTF-8 locale that is not installed counts as UTF-8 too.
  if (normal == "utf8") return kCodePageUtf8;
  return std::nullopt;
}

int32_t LocaleCodePage() {
  static const int32_t codePage = [] {
    // The locale's files are read only when its name leaves the character set open.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(variable);
      if (name != nullptr && *name != '\0') break;
      name = nullptr;
    }
    if (const std::optional<int32_t> named = CodePageOfLocaleName(name == nullptr ? "" : name)) return *named;
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
      return kCodePageUtf8;  // an unknown LANG: glibc would fall back to C; we use UTF-8
    }
    const std::string charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    const int32_t found = CodePageOfCharset(charset);
    // Plain ASCII is what the C locale reports; UTF-8 is its superset and what an ordinary system uses.
    if (found == 0 || found == 20127 || CharsetOfCodePage(found).empty()) {
      return kCodePageUtf8;
    }
    return found;
  }();
  return codePage;
}

bool IsSingleByteCodePage(int32_t codePage) { return Resolve(codePage).singleByte != nullptr; }

bool RoundTripsUnchanged(std::string_view text, int32_t codePage) {
  const CodePageInfo& info = Resolve(codePage);
  if (info.singleByte) return true;
  return info.codePage == kCodePageUtf8 && IsWellFormedUtf8(text);
}

std::u16string ToUtf16(std::string_view text, int32_t codePage) {
  const CodePageInfo& info = Resolve(codePage);
  if (info.singleByte) {
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      out[i] = info.singleByte->toWide[static_cast<unsigned char>(text[i])];
    }
    return out;
  }
  if (info.codePage == kCodePageUtf8) {
    return Utf8ToUtf16(text);
  }
  return MultiByteToUtf16(text, info.charset);
}

std::string FromUtf16(std::u16string_view text, int32_t codePage) {
  const CodePageInfo& info = Resolve(codePage);
  if (info.singleByte) {
    std::string out(text.size(), '\0');
    size_t written = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      auto found = info.singleByte->fromWide.find(text[i]);
      if (found != info.singleByte->fromWide.end()) {
        out[written++] = static_cast<char>(found->second);
        continue;
      }
      // A surrogate pair is one character and gets one "?".
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF) {
        ++i;
      }
      out[written++] = kUnmappableByte;
    }
    out.resize(written);
    return out;
  }
  if (info.codePage == kCodePageUtf8) {
    return Utf16ToUtf8(text);
  }
  return Utf16ToMultiByte(text, info.charset);
}

}  // namespace orbenta::platform
