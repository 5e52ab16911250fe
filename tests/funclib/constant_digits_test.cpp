// The digits of pi and e that check the digit files: the ones the program holds, and the kernels'
// beyond them.

#include <gtest/gtest.h>

#include <string>

#include "funclib/constant_digits.h"

namespace orbenta::test {
namespace {

struct ConstantCase {
  const char* name;
  LibraryConstants::Constant which;
};

constexpr ConstantCase kConstants[] = {{"pi", LibraryConstants::kPi}, {"e", LibraryConstants::kE}};

TEST(ConstantDigits, TheHeldDigitsAreTheKernelsDigits) {
  for (const ConstantCase& c : kConstants) {
    SCOPED_TRACE(c.name);
    const std::string computed = ComputedDigitText(c.which, kHeldFractionDigits);
    EXPECT_EQ(HeldDigitText(c.which), computed);
    // Fewer digits are a cut of them, more are computed; the text is the same either way.
    for (const int64_t count : {int64_t{0}, int64_t{1}, int64_t{50}, kHeldFractionDigits - 1, kHeldFractionDigits,
                                kHeldFractionDigits + 1, kHeldFractionDigits + 40}) {
      SCOPED_TRACE(count);
      EXPECT_EQ(ConstantDigitText(c.which, count), ComputedDigitText(c.which, count));
    }
  }
}

// A digit file is checked as far as it is used: within the held digits and beyond them.
TEST(ConstantDigits, AWrongDigitIsFoundWhereverItIs) {
  const int64_t length = kHeldFractionDigits + 200;
  struct Case {
    int64_t digit;    // the fraction digit made wrong (from 1), 0 for none
    int64_t checked;  // how many fraction digits are checked
    const char* fault;
  };
  const Case cases[] = {
      {0, length, nullptr},
      {7, 50, "fraction digit 7 is not that of "},
      {kHeldFractionDigits, length, "fraction digit 1100 is not that of "},
      {kHeldFractionDigits + 1, length, "fraction digit 1101 is not that of "},
      {kHeldFractionDigits + 150, length, "fraction digit 1250 is not that of "},
      {kHeldFractionDigits + 150, kHeldFractionDigits + 100, nullptr},  // beyond what is checked
      {length, 1000, nullptr},
  };
  for (const ConstantCase& constant : kConstants) {
    const std::string sound = ComputedDigitText(constant.which, length);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(constant.name) + " digit " + std::to_string(c.digit) + " checked " +
                   std::to_string(c.checked));
      std::string text = sound;
      if (c.digit > 0) {
        char& digit = text[static_cast<size_t>(1 + c.digit)];
        digit = digit == '0' ? '1' : '0';
      }
      const std::optional<DigitFileFault> fault = CheckDigitText(text, constant.which, c.checked);
      if (c.fault == nullptr) {
        EXPECT_FALSE(fault) << fault->english;
      } else {
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->english, c.fault + std::string(constant.name));
      }
    }
  }
}

// Every byte that is no digit is found, wherever it stands, also among digits looked at many at a
// time: the bytes next to the digits ('/', ':'), the other bytes of the digits' column (0x3A to
// 0x3F), high bytes (negative as signed bytes), and a byte that carries when 6 is added to it.
TEST(ConstantDigits, AByteThatIsNoDigitIsFoundWhereverItIs) {
  const std::string sound = ComputedDigitText(LibraryConstants::kPi, 60);
  const char strangers[] = {'/', ':', '?', ' ', 'A', '\x80', '\xB9', '\xFA', '\0'};
  for (size_t place = 0; place < sound.size(); ++place) {
    if (place == 1) continue;  // the point
    for (const char stranger : strangers) {
      SCOPED_TRACE("byte " + std::to_string(place + 1) + " " + std::to_string(static_cast<unsigned char>(stranger)));
      std::string text = sound;
      text[place] = stranger;
      const std::optional<DigitFileFault> fault = CheckDigitText(text, LibraryConstants::kPi, 60);
      ASSERT_TRUE(fault);
      EXPECT_EQ(fault->english, "byte " + std::to_string(place + 1) + " is not a digit");
    }
  }
}

}  // namespace
}  // namespace orbenta::test
