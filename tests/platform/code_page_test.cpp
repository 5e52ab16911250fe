#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

#include <optional>

namespace orbenta::platform {
namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

TEST(CodePage, EveryByteOfSingleByteCodePagesRoundTrips) {
  for (int32_t codePage : {1250, 1251, 1252, 1253, 1257, 866, 20866, 28591, 28593, 28595}) {
    if (!IsCodePageSupported(codePage)) {
      continue;  // not every iconv build has every table
    }
    SCOPED_TRACE(codePage);
    EXPECT_TRUE(IsSingleByteCodePage(codePage));
    const std::u16string wide = ToUtf16(AllBytes(), codePage);
    ASSERT_EQ(wide.size(), 256u);  // one character per byte, undefined bytes included
    EXPECT_EQ(FromUtf16(wide, codePage), AllBytes());
  }
}

TEST(CodePage, SingleByteCodePagesMapTheirLetters) {
  ASSERT_TRUE(IsCodePageSupported(1251));
  // "Привет" in windows-1251
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  EXPECT_EQ(ToUtf16(cp1251, 1251), u"Привет");
  EXPECT_EQ(FromUtf16(u"Привет", 1251), cp1251);
  // Undefined bytes of windows-1252 stand for the C1 characters of the same value.
  EXPECT_EQ(ToUtf16("\x81\x8D\x90", 1252), std::u16string(u"\u0081\u008D\u0090"));
  EXPECT_EQ(ToUtf16("\x80", 1252), u"€");
  // A character the code page cannot write becomes "?"; a surrogate pair is one character.
  EXPECT_EQ(FromUtf16(u"a€Ωb", 1251), "a\x88?b");
  EXPECT_EQ(FromUtf16(u"x\U0001F600y", 1252), "x?y");
}

TEST(CodePage, Utf8ConvertsWholeCharactersAndReplacesBrokenBytes) {
  EXPECT_EQ(ToUtf16("Привет", kCodePageUtf8), u"Привет");
  EXPECT_EQ(FromUtf16(u"Привет", kCodePageUtf8), "Привет");
  EXPECT_EQ(FromUtf16(u"\U0001F600", kCodePageUtf8), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80", kCodePageUtf8), u"\U0001F600");
  // Invalid, overlong and cut sequences: one replacement character per bad byte.
  EXPECT_EQ(ToUtf16("a\xFF" "b", kCodePageUtf8), u"a\uFFFDb");
  EXPECT_EQ(ToUtf16("\xC0\x80", kCodePageUtf8), u"\uFFFD\uFFFD");
  EXPECT_EQ(ToUtf16("x\xE2\x82", kCodePageUtf8), u"x\uFFFD\uFFFD");
  // A lone surrogate has no UTF-8 form.
  EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xD800)), kCodePageUtf8), "\xEF\xBF\xBD");
}

TEST(CodePage, MultiByteCodePagesAreNeverCut) {
  // More bytes than characters: the output is sized by the converter.
  const std::u16string text = u"日本語のテキスト";
  for (int32_t codePage : {kCodePageUtf8, 932, 936, 949}) {
    if (!IsCodePageSupported(codePage)) {
      continue;
    }
    SCOPED_TRACE(codePage);
    EXPECT_FALSE(IsSingleByteCodePage(codePage));
    const std::string bytes = FromUtf16(text, codePage);
    EXPECT_GT(bytes.size(), text.size());
    EXPECT_EQ(ToUtf16(bytes, codePage), text);
  }
  if (IsCodePageSupported(932)) {
    EXPECT_EQ(ToUtf16("a\x82", 932), u"a\uFFFD");  // a lead byte cut off at the end
  }
}

// A text said to come back unchanged does; one said not to, in UTF-8, comes
// back with replacements.
TEST(CodePage, RoundTripsUnchangedTellsTextsThatComeBackAsTheyWere) {
  const std::string longAscii(1000, 'a');
  struct Case {
    std::string text;
    int32_t codePage;
    bool unchanged;
  };
  const Case cases[] = {
      {"", kCodePageUtf8, true},
      {"x = x + 1;\n", kCodePageUtf8, true},
      {"t = \"Привет\"; // \xF0\x9F\x98\x80 and \xEF\xBF\xBF\n", kCodePageUtf8, true},
      {"\xEF\xBB\xBFx = 1;", kCodePageUtf8, true},  // a byte order mark is a character
      {"a\xFF" "b", kCodePageUtf8, false},
      {"\xC0\x80", kCodePageUtf8, false},          // overlong
      {"\xED\xA0\x80", kCodePageUtf8, false},      // a surrogate
      {"\xF4\x90\x80\x80", kCodePageUtf8, false},  // above U+10FFFF
      {"x\xE2\x82", kCodePageUtf8, false},          // cut at the end
      {"\xD0\x9F\xD1", kCodePageUtf8, false},      // cut after a whole character
      // A broken byte after runs of ASCII of every length up to two words.
      {longAscii + "\x80", kCodePageUtf8, false},
      {longAscii.substr(0, 7) + "\xE2\x82\xAC" + longAscii.substr(0, 9) + "\x80" + longAscii, kCodePageUtf8, false},
      {AllBytes(), 1251, true},
      {AllBytes(), 1252, true},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", 932, false},  // other multi-byte code pages convert
  };
  for (const Case& c : cases) {
    if (!IsCodePageSupported(c.codePage)) continue;
    SCOPED_TRACE(testing::Message() << c.codePage << " " << testing::PrintToString(c.text));
    EXPECT_EQ(RoundTripsUnchanged(c.text, c.codePage), c.unchanged);
    const std::string back = FromUtf16(ToUtf16(c.text, c.codePage), c.codePage);
    if (c.unchanged) {
      EXPECT_EQ(back, c.text);
    } else if (c.codePage == kCodePageUtf8) {
      EXPECT_NE(back, c.text);
    }
  }
  for (size_t ascii = 0; ascii <= 17; ++ascii) {
    SCOPED_TRACE(ascii);
    EXPECT_FALSE(RoundTripsUnchanged(longAscii.substr(0, ascii) + "\xC3", kCodePageUtf8));
    EXPECT_TRUE(RoundTripsUnchanged(longAscii.substr(0, ascii) + "\xC3\xBC", kCodePageUtf8));
  }
}

TEST(CodePage, CharsetNamesMapToCodePages) {
  struct Case {
    const char* charset;
    int32_t codePage;
  };
  const Case cases[] = {{"UTF-8", 65001}, {"utf8", 65001},        {"CP1251", 1251},     {"windows-1252", 1252},
                        {"ISO-8859-1", 28591}, {"ISO-8859-5", 28595}, {"ISO-8859-15", 28605}, {"KOI8-R", 20866},
                        {"ANSI_X3.4-1968", 20127}, {"EUC-JP", 51932}, {"Klingon", 0},      {"CP", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOfCharset(c.charset), c.codePage) << c.charset;
  }
  EXPECT_EQ(CharsetOfCodePage(65001), "UTF-8");
  EXPECT_EQ(CharsetOfCodePage(28595), "ISO-8859-5");
  EXPECT_EQ(CharsetOfCodePage(1251), "CP1251");
  EXPECT_EQ(CharsetOfCodePage(12345), "");
  EXPECT_FALSE(IsCodePageSupported(-1));
}

// A locale name that says UTF-8, or the C locale, decides the code page without the locale's
// files; any other leaves it to the installed locale. Where the system has the locale, its own
// character set agrees.
TEST(CodePage, ALocaleNameDecidesTheCodePageOnlyWhereItSaysUtf8OrIsTheCLocale) {
  const struct {
    const char* name;
    std::optional<int32_t> codePage;
  } kCases[] = {
      {"", kCodePageUtf8},           {"C", kCodePageUtf8},
      {"POSIX", kCodePageUtf8},      {"C.UTF-8", kCodePageUtf8},
      {"C.utf8", kCodePageUtf8},     {"en_US.UTF-8", kCodePageUtf8},
      {"ru_RU.utf8@latin", kCodePageUtf8}, {"xx_YY.Utf_8", kCodePageUtf8},
      {"en_US", std::nullopt},       {"de_DE@euro", std::nullopt},
      {"ru_RU.KOI8-R", std::nullopt}, {"ru_RU.CP1251", std::nullopt},
      {"en_US.ISO-8859-1", std::nullopt}, {"C@utf8", std::nullopt},
      {"/usr/lib/locale/x.UTF-8", std::nullopt}, {"en_US.", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CodePageOfLocaleName(c.name), c.codePage) << c.name;
    if (!c.codePage || *c.name == '\0') continue;
    locale_t locale = ::newlocale(LC_CTYPE_MASK, c.name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) continue;  // not installed here: counted as UTF-8
    const int32_t installed = CodePageOfCharset(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    // Plain ASCII, or a character set without a number, counts as UTF-8.
    EXPECT_EQ(installed == 0 || installed == 20127 ? kCodePageUtf8 : installed, *c.codePage) << c.name;
  }
}

TEST(CodePage, UnknownCodePagesConvertWithTheLocaleCodePage) {
  EXPECT_NE(LocaleCodePage(), 0);
  EXPECT_TRUE(IsCodePageSupported(LocaleCodePage()));
  EXPECT_EQ(ToUtf16("plain", 12345), u"plain");
  EXPECT_EQ(ToUtf16("plain", 0), ToUtf16("plain", LocaleCodePage()));
}

}  // namespace
}  // namespace orbenta::platform
