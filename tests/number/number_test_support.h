/*
 * Builds numbers of the number model straight from their fields, so that a test gets an exact kind
 * and width without passing through a conversion. The fixture swaps the global interpreter pointer
 * for its own object on construction and puts the previous one back on destruction. A test can set
 * that object's stop flag to see how running code reacts.
 */
#pragma once

// Test helpers for numbers of the number model.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "extnum/ext_test_support.h"
#include "number/number_record.h"
#include "script/interp/script_library.h"

namespace orbenta::test {

// The value is cut to 64 bits and then to the width of the type: 4294967295 as kIntTypeInt is
// stored as -1. The two long types are 32 bits wide here.
inline XNumber IntegerOf(int32_t type, __int128 value) {
  XNumber number;
  number.intType = type;
  const auto bits = static_cast<uint64_t>(value);
  switch (type) {
    case kIntTypeInt: number.iNumber = static_cast<int32_t>(bits); break;
    case kIntTypeUInt: number.uiNumber = static_cast<uint32_t>(bits); break;
    case kIntTypeLong: number.lNumber = static_cast<int32_t>(bits); break;
    case kIntTypeULong: number.ulNumber = static_cast<uint32_t>(bits); break;
    case kIntTypeInt64: number.i64Number = static_cast<int64_t>(bits); break;
    case kIntTypeUInt64: number.ui64Number = bits; break;
  }
  return number;
}

inline XNumber DoubleOf(double value) {
  XNumber number;
  number.kind = __xnDoubleNumber;
  number.fNumber = value;
  return number;
}

// The parts are stored unreduced, with the sign apart: -(1/2) is 0, 1, 2, -1.
inline XNumber FractionOf(int32_t whole, int32_t numerator, int32_t denominator, int32_t sign) {
  XNumber number;
  number.kind = __xnIntFraction;
  number.fraction = std::make_unique<IntFraction>();
  number.fraction->whole = whole;
  number.fraction->numerator = numerator;
  number.fraction->denominator = denominator;
  number.fraction->sign = sign;
  return number;
}

// An extreme number in the notation of ext_test_support.h.
inline XNumber ExtremeOf(std::string_view text, int32_t baseCode = kDigitCapacity10) {
  XNumber number;
  number.kind = __xnExtNumber;
  number.xtNumber = Num(text, baseCode);
  return number;
}

// Publishes a library object and an interpreter object for the duration of a test.
class NumberTest : public LibraryTest {
 protected:
  NumberTest() : previousInterpreter_(ScriptLibraryInstance()) { SetScriptLibraryInstance(&interpreter_); }
  ~NumberTest() override { SetScriptLibraryInstance(previousInterpreter_); }

  void SetStopped(bool stopped) { interpreter_.stop.store(stopped ? 1 : 0); }

  ScriptLibrary interpreter_;

 private:
  ScriptLibrary* previousInterpreter_;
};

}  // namespace orbenta::test
