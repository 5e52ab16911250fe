#include "runtime/text_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/code_page.h"

namespace orbenta {
namespace {

TEST(TextConversion, AnsiCodePageIsOneThisSystemConverts) {
  const int32_t codePage = GetAnsiCodePage();
  EXPECT_TRUE(platform::IsCodePageSupported(codePage)) << codePage;
  EXPECT_EQ(GetAnsiCodePage(), codePage);  // read once
  EXPECT_EQ(AnsiToWide("plain text"), u"plain text");
  EXPECT_EQ(WideToAnsi(u"plain text"), "plain text");
}

TEST(TextConversion, EmptyTextsStayEmpty) {
  EXPECT_EQ(WideToAnsi(u""), "");
  EXPECT_EQ(AnsiToWide(""), u"");
}

TEST(TextConversion, MultiByteResultsAreSizedByTheConverter) {
  // Six characters need twelve bytes in UTF-8: nothing may be cut at six.
  EXPECT_EQ(WideToAnsi(u"Привет", platform::kCodePageUtf8), "Привет");
  std::string into = "previous contents";
  EXPECT_TRUE(WideToAnsiInto(u"Ünïcödé", into));
  EXPECT_EQ(AnsiToWide(into), u"Ünïcödé");
}

// A long text converted in pieces of whole lines is the text converted
// whole; a stop between two pieces gives nothing.
TEST(TextConversion, LongTextsConvertInPiecesOfLinesThatAStopEnds) {
  std::u16string wide;
  for (int line = 0; wide.size() < 3 * 1024 * 1024; ++line) {
    wide += u"строка " + std::u16string(static_cast<size_t>(line % 50), u'ж') + u" line\r\n";
  }
  wide += u"no line break at the end: ü";
  const std::string ansi = WideToAnsi(wide);
  const std::optional<std::string> inLines = WideToAnsiInLines(wide, [] { return false; });
  ASSERT_TRUE(inLines.has_value());
  EXPECT_TRUE(*inLines == ansi);
  const std::optional<std::u16string> back = AnsiToWideInLines(ansi, {});
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == AnsiToWide(ansi));
  EXPECT_EQ(AnsiToWideInLines("", [] { return true; }), std::u16string());

  int looks = 0;
  EXPECT_FALSE(WideToAnsiInLines(wide, [&looks] { return ++looks == 3; }).has_value());
  EXPECT_EQ(looks, 3);
  EXPECT_FALSE(AnsiToWideInLines(ansi, [] { return true; }).has_value());
}

// ANSI text through wide text and back, in the process's code page: what the
// two conversions give, whether they are done or known to change nothing.
TEST(TextConversion, AnsiThroughWideIsTheTwoConversions) {
  std::string lines;
  while (lines.size() < 3 * 1024 * 1024) lines += "x = x + 1; // \xC3\xBC \xD0\x96\r\n";
  const std::string texts[] = {
      "",
      "t = \"Gr\xC3\xBC\xC3\x9F\xC3\xA9\";\n",
      "t = \"\xCF\xF0\xE8\xE2\xE5\xF2\";\n",  // windows-1251 bytes
      "a\xFF" "b\xC0\x80\n",
      lines,
      lines + "\xE2\x82",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::optional<std::string> through = AnsiThroughWideInLines(text, [] { return false; });
    ASSERT_TRUE(through.has_value());
    EXPECT_TRUE(*through == WideToAnsi(AnsiToWide(text)));
  }
  // A stop ends a conversion that is done; a text that needs none is there at once.
  const std::string broken = lines + "\xFF";
  if (!platform::RoundTripsUnchanged(broken, GetAnsiCodePage())) {
    EXPECT_FALSE(AnsiThroughWideInLines(broken, [] { return true; }).has_value());
  }
  if (platform::RoundTripsUnchanged(lines, GetAnsiCodePage())) {
    EXPECT_TRUE(AnsiThroughWideInLines(lines, [] { return true; }) == lines);
  }
}

TEST(TextConversion, HighBytesRoundTripInSingleByteCodePages) {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) {
    bytes.push_back(static_cast<char>(b));
  }
  for (int32_t codePage : {1251, 1252}) {
    EXPECT_EQ(WideToAnsi(AnsiToWide(bytes, codePage), codePage), bytes) << codePage;
  }
  std::u16string wide;
  EXPECT_TRUE(AnsiToWideInto("abc", wide));
  EXPECT_EQ(wide, u"abc");
}

TEST(TextConversion, CopiesAndBuffers) {
  EXPECT_EQ(DuplicateAnsiText("copy"), "copy");
  std::string buffer = "old";
  CopyAnsiTextInto(buffer, "new");
  EXPECT_EQ(buffer, "new");
  std::string text = "Hello";
  AppendAnsiText(text, ", world");
  EXPECT_EQ(text, "Hello, world");
  EXPECT_EQ(NewAnsiBuffer(3), std::string(5, '\0'));
  EXPECT_EQ(NewWideBuffer(1), std::u16string(3, u'\0'));
  EXPECT_EQ(CopyToNewBuffer("abcdef", 3), std::string("abc\0\0", 5));

  std::string fill = "abcd";
  FillChars(fill, 'x', 2);
  EXPECT_EQ(fill, "xxcd");
  FillChars(fill, 'y', 0);  // the text's own length
  EXPECT_EQ(fill, "yyyy");
  FillChars(fill, 'z', 6);  // longer than the text: it grows instead of overrunning
  EXPECT_EQ(fill, "zzzzzz");
}

}  // namespace
}  // namespace orbenta
