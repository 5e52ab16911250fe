/*
 * Checks the helpers that turn option texts into numbers and back, mostly from tables of inputs.
 * Two manners of reading are held apart: ParseInt and ParseDouble take the number at the start and
 * ignore what follows, while WholeInt and WholeDouble give nullopt unless the text, apart from
 * blanks around it, is one number. FormatSingle is checked by its exact text and by reading that
 * text back. The locale test changes process-wide state and puts it back.
 */
#include "settings/option_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace orbenta {
namespace {

TEST(OptionText, IntegersReadLikeTheCLibrary) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"42", 42},        {"  -7", -7},         {"+3", 3},           {"\t\r\n 5", 5},
      {"12abc", 12},     {"abc", 0},           {"", 0},             {"-", 0},
      {"65537", 65537},  {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"1 2", 1}, {"0x10", 0},
  };
  // Reading stops at the first character that cannot continue the number, so "0x10" gives 0 from
  // its leading zero. Numbers beyond 32 bits stop at the nearest limit instead of wrapping.
  for (const Case& c : cases) {
    EXPECT_EQ(option_text::ParseInt(c.text), c.expected) << '"' << c.text << '"';
  }
}

// The options file's values are checked whole: a text that is not one number is no value.
TEST(OptionText, WholeNumbersAreTheWholeText) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {"42", 42},          {" -7 ", -7},        {"+3", 3},         {"0", 0},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt}, {"fifty", std::nullopt}, {"12abc", std::nullopt}, {"1e400", std::nullopt},
      {"", std::nullopt},  {"-", std::nullopt}, {"+-1", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(option_text::WholeInt(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(option_text::WholeDouble(" 0.01 "), 0.01);
  EXPECT_EQ(option_text::WholeDouble("-2.5"), -2.5);
  // "1e999" is refused here because it overflows a double, though ParseDouble turns the same text
  // into infinity.
  for (const char* text : {"x", "", "1e999", "nan", "inf", "0.5abc", "--1", "+-1"}) {
    EXPECT_EQ(option_text::WholeDouble(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(OptionText, FloatsReadLikeTheCLibrary) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"0.5", 0.5}, {"x", 0.0},     {"", 0.0},      {" 1e3", 1000.0}, {"-2.25", -2.25},
      {"+.5", 0.5}, {"0.01", 0.01}, {"3.5abc", 3.5}, {"1e-999", 0.0},  {"--1", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(option_text::ParseDouble(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(option_text::ParseDouble("1e999"), std::numeric_limits<double>::infinity());
}

TEST(OptionText, SinglePrecisionIsWrittenInItsShortestForm) {
  EXPECT_EQ(option_text::FormatSingle(0.01), "0.01");
  EXPECT_EQ(option_text::FormatSingle(0.5), "0.5");
  EXPECT_EQ(option_text::FormatSingle(2.0), "2");
  EXPECT_EQ(option_text::FormatSingle(1.0 / 3.0), "0.33333334");
  // The written text reads back to the same single-precision value.
  const float third = static_cast<float>(1.0 / 3.0);
  EXPECT_EQ(static_cast<float>(option_text::ParseDouble(option_text::FormatSingle(third))), third);
}

TEST(OptionText, TextsDoNotDependOnTheLocale) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer
  // behind the returned pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no German locale installed";
  }
  EXPECT_EQ(option_text::FormatSingle(0.01), "0.01");
  EXPECT_EQ(option_text::ParseDouble("0.5"), 0.5);
  // German writes the decimal sign as a comma. Getting 0 shows that reading stops at the comma
  // even under that locale.
  EXPECT_EQ(option_text::ParseDouble("0,5"), 0.0);
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace orbenta
