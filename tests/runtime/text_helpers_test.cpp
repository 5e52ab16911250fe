/*
 * Checks small helpers for weekday numbers, "<NAME>" prefixes in paths, colours, swapping, seeded
 * numbers and empty texts. The tests call free functions directly and share no fixture. The colour
 * test depends on the order of its calls, because its last check expects the text that the call
 * before it produced.
 */
#include "runtime/text_helpers.h"

#include <gtest/gtest.h>

#include <set>

#include "support/scoped_env.h"

namespace orbenta {
namespace {

TEST(TextHelpers, WeekdaysAreSevenDistinctNumbersFromOneToSeven) {
  std::set<int32_t> numbers;
  for (int cWeekday = 0; cWeekday < 7; ++cWeekday) {
    const int32_t number = WeekdayNumber(cWeekday);
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 7);
    numbers.insert(number);
  }
  EXPECT_EQ(numbers.size(), 7u);
  // The count begins at Saturday, so the input 6 wraps round to 1: (6 + 1) % 7 + 1 is 1, while 0
  // gives 2 and 5 gives 7.
  EXPECT_EQ(WeekdayNumber(0), 2);  // Sunday
  EXPECT_EQ(WeekdayNumber(5), 7);  // Friday
  EXPECT_EQ(WeekdayNumber(6), 1);  // Saturday
  const int32_t today = CurrentWeekday();
  EXPECT_GE(today, 1);
  EXPECT_LE(today, 7);
}

TEST(TextHelpers, EnvironmentPrefixIsExpandedWithoutLimit) {
  const std::string longValue(5000, 'v');  // far beyond the classic 260-byte buffer
  test::ScopedEnv variable("ORBENTA_TEST_FOLDER", longValue);
  test::ScopedEnv unset("ORBENTA_TEST_UNSET", std::nullopt);
  EXPECT_EQ(ExpandEnvironmentPrefix("<ORBENTA_TEST_FOLDER>/file.txt"), longValue + "/file.txt");
  EXPECT_EQ(ExpandEnvironmentPrefix("<ORBENTA_TEST_UNSET>/x"), "/x");
  // Without a closing ">" the whole rest is taken as the name.
  EXPECT_EQ(ExpandEnvironmentPrefix("<ORBENTA_TEST_FOLDER"), longValue);
  EXPECT_EQ(ExpandEnvironmentPrefix("plain/path"), "plain/path");
  EXPECT_EQ(ExpandEnvironmentPrefix(""), "");
}

TEST(TextHelpers, ColoursAndTheirTexts) {
  const uint32_t colour = MakeColour(0x112, 0x34, 0x56);  // only the low 8 bits count
  // The first argument lands in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16).
  EXPECT_EQ(colour, 0x563412u);
  EXPECT_EQ(ColorToText(colour, 0), "18.52.86");
  EXPECT_EQ(ColorToText(colour, 1), "123456");
  EXPECT_EQ(ColorToText(0, 7), "123456");  // another format repeats the previous text
}

TEST(TextHelpers, SmallHelpers) {
  int64_t a = 1;
  int64_t b = -2;
  SwapItems(&a, &b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(SeededRandom(7), SeededRandom(7));
  EXPECT_TRUE(IsWindowsNT());
  EXPECT_TRUE(IsEmptyAnsiText(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(IsEmptyAnsiText(reinterpret_cast<const char*>(0xCDCDCDCDCDCDCDCDull)));  // a fill pattern
  EXPECT_TRUE(IsEmptyAnsiText(""));
  EXPECT_FALSE(IsEmptyAnsiText("x"));
  EXPECT_TRUE(IsEmptyWideText(static_cast<const char16_t*>(nullptr)));
  EXPECT_TRUE(IsEmptyWideText(u""));
  EXPECT_FALSE(IsEmptyWideText(u"x"));
}

}  // namespace
}  // namespace orbenta
