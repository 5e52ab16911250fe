#pragma once

// Helpers for the tests of the built-in routines: numbers from texts, a
// number's value as an exact decimal text, and a check of a result against an
// exact expected value.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "number/operation_test_support.h"

namespace orbenta::test {

// A number as scripts write it: up to 9 characters an int or a double, longer
// texts an extreme number.
inline std::unique_ptr<XNumber> NumberFrom(const std::string& text) {
  auto number = std::make_unique<XNumber>();
  XNumber::AssignNumber(number.get(), text.c_str(), kArgText, false);
  return number;
}

inline NumberList ListFrom(const std::vector<std::string>& texts) {
  NumberList list;
  for (const std::string& text : texts) list.push_back(NumberFrom(text));
  return list;
}

inline NumberList NumberListOf(const XNumber& number) {
  NumberList list;
  list.push_back(std::make_unique<XNumber>(number));
  return list;
}

// The value in decimal: an integer in full, an extreme number by its text,
// a double by its shortest text; "error" for the error value.
inline std::string ValueText(const XFuncLib& library, const XNumber& number) {
  if (number.marked != 0) return "error";
  switch (number.kind) {
    case __xnIntNumber:
      return Describe(number).substr(Describe(number).find(':') + 1);
    case __xnExtNumber:
      return number.xtNumber ? library.numberOps->ToText(number.xtNumber.get(), true) : std::string("null");
    case __xnDoubleNumber: {
      char buffer[64];
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, number.fNumber);
      return std::string(buffer, written.ptr);
    }
    default:
      return Describe(number);
  }
}

// An exact integer must come back exactly (an int or an extreme number; a
// double only while it holds every digit); any other value may be a double
// within a relative 1e-14 of it.
inline void ExpectValue(const XFuncLib& library, const XNumber& result, const std::string& expected) {
  const bool integral = expected.find('.') == std::string::npos;
  const size_t digits = expected.size() - (expected[0] == '-' ? 1 : 0);
  if (result.kind == __xnDoubleNumber && !(integral && digits > 15)) {
    double want = 0.0;
    std::from_chars(expected.data(), expected.data() + expected.size(), want);
    EXPECT_NEAR(result.fNumber, want, std::fabs(want) * 1e-14) << "expected " << expected;
    return;
  }
  EXPECT_EQ(ValueText(library, result), expected) << Describe(result);
}

}  // namespace orbenta::test
