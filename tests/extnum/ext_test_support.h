#pragma once

// Test helpers for extreme numbers.
//
// Notation (both directions), exact to the digit:
//   [~|-] integer-digits [. fraction-digits] [^exp | ^^exp]
// - "~" is sign 0, "-" sign -1, nothing sign 1.
// - Bases 10 and 16 write one character per digit (0-9, A-F); bases 256 and
//   65536 write each digit as "[n]".
// - ".5" has no integer digits, "0.5" has the integer digit 0; an empty text
//   has no digits at all.
// - "^e" is an int exponent (kind 2); "^^e" an extreme exponent (kind 3) whose
//   decimal text may be of any length; its record is in the number's base.
// - Layout() writes "^^" followed by the exponent record's own layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "settings/app_context.h"

namespace orbenta::test {

inline int64_t TestBase(int32_t baseCode) {
  static const int64_t bases[] = {10, 16, 256, 65536};
  return bases[baseCode];
}

// A decimal text (optionally "-") as an integer record in a base, by long
// division of the decimal digits; independent of the code under test.
inline std::unique_ptr<ExtNumber> DecimalToRecord(std::string_view text, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::string decimal(text);
  const int64_t base = TestBase(baseCode);
  DigitArray digits;
  while (decimal.find_first_not_of('0') != std::string::npos) {
    std::string quotient;
    int64_t remainder = 0;
    for (char c : decimal) {
      remainder = remainder * 10 + (c - '0');
      quotient.push_back(static_cast<char>('0' + remainder / base));
      remainder %= base;
    }
    digits.insert(digits.begin(), ExtDigit(remainder));
    decimal = quotient;
  }
  number->SetLeftL(digits.size());
  number->MutableLeft() = std::move(digits);
  number->sign = number->LeftL() == 0 ? 0 : (negative ? -1 : 1);
  return number;
}

inline std::unique_ptr<ExtNumber> Num(std::string_view text, int32_t baseCode = kDigitCapacity10) {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = baseCode;
  number->sign = 1;
  size_t i = 0;
  if (i < text.size() && (text[i] == '~' || text[i] == '-')) {
    number->sign = text[i] == '~' ? 0 : -1;
    ++i;
  }
  auto readDigits = [&](DigitArray& out) {
    while (i < text.size()) {
      const char c = text[i];
      if (c == '[') {
        const size_t close = text.find(']', i);
        out.push_back(std::stoll(std::string(text.substr(i + 1, close - i - 1))));
        i = close + 1;
      } else if (c >= '0' && c <= '9') {
        out.push_back(c - '0');
        ++i;
      } else if (c >= 'A' && c <= 'F') {
        out.push_back(c - 'A' + 10);
        ++i;
      } else {
        break;
      }
    }
  };
  readDigits(number->MutableLeft());
  number->SetLeftL(number->Left().size());
  if (i < text.size() && text[i] == '.') {
    ++i;
    readDigits(number->right.Mutable());
    number->rightL = number->right.size();
  }
  if (i < text.size() && text[i] == '^') {
    if (i + 1 < text.size() && text[i + 1] == '^') {
      number->mantissaType = __mantissaExtreme;
      number->mantissaExt = DecimalToRecord(text.substr(i + 2), baseCode);
    } else {
      number->mantissaType = __mantissaNormal;
      number->mantissa = std::stoi(std::string(text.substr(i + 1)));
    }
    i = text.size();
  }
  if (i != text.size()) throw std::invalid_argument("bad test number: " + std::string(text));
  return number;
}

inline std::string DigitText(int64_t digit, int32_t baseCode) {
  if (baseCode <= kDigitCapacity16 && digit >= 0 && digit < TestBase(baseCode)) {
    return std::string(1, "0123456789ABCDEF"[digit]);
  }
  return "[" + std::to_string(digit) + "]";
}

inline std::string Layout(const ExtNumber& number) {
  std::string text = number.sign == 0 ? "~" : (number.sign < 0 ? "-" : "");
  const int32_t base = number.DigitCapacity >= 0 && number.DigitCapacity <= 3 ? number.DigitCapacity : 3;
  for (uint64_t i = 0; i < number.LeftL(); ++i) text += DigitText(number.Left().at(i), base);
  if (number.rightL > 0) {
    text += '.';
    for (uint64_t i = 0; i < number.rightL; ++i) text += DigitText(number.right.at(i), base);
  }
  if (number.mantissaType == __mantissaNormal) {
    text += "^" + std::to_string(number.mantissa);
  } else if (number.mantissaType == __mantissaExtreme) {
    text += "^^" + (number.mantissaExt ? Layout(*number.mantissaExt) : std::string("null"));
  } else if (number.mantissaType != __mantissaNone) {
    text += "^?" + std::to_string(number.mantissaType);
  }
  return text;
}

inline std::string Layout(const std::unique_ptr<ExtNumber>& number) {
  return number ? Layout(*number) : std::string("null");
}

// Publishes a fresh library object for the duration of a test, with the
// settings record at its construction values; the settings are put back
// afterwards.
class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() : previous_(FuncLibInstance()), savedOptions_(App().options) {
    App().options = ProgramOptions();
    SetFuncLibInstance(&library_);
  }
  ~LibraryTest() override {
    SetFuncLibInstance(previous_);
    App().options = savedOptions_;
  }

  const ExtNumberOperation& ops() const { return *library_.numberOps; }

  XFuncLib library_;

 private:
  XFuncLib* previous_;
  ProgramOptions savedOptions_;
};

}  // namespace orbenta::test
