#pragma once

// A fixture for the arithmetic of numbers: the overflow settings chosen per
// test and restored afterwards, an empty error list, and a short description
// of a number's kind, width and value.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "number/number_test_support.h"
#include "runtime/cpu_throttle.h"
#include "script/values/script_error_reporter.h"
#include "settings/app_context.h"

namespace orbenta::test {

// "int:5", "uint64:18446744073709551615", "double:3.5", "double:-0", "double:inf",
// "frac:w,n,d,s" (",overflow" when flagged), "ext:" and the extreme number in
// the notation of the extreme-number tests, "error" for the error value.
inline std::string Describe(const XNumber& number) {
  if (number.marked != 0) return "error";
  switch (number.kind) {
    case __xnIntNumber: {
      static const char* const kWidths[] = {"int", "uint", "long", "ulong", "int64", "uint64"};
      const __int128 value = number.IntegerValue();
      std::string digits;
      auto magnitude = value < 0 ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
      do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
      } while (magnitude != 0);
      const bool known = number.intType >= 0 && number.intType <= 5;
      return std::string(known ? kWidths[number.intType] : "?") + ":" + (value < 0 ? "-" : "") + digits;
    }
    case __xnDoubleNumber: {
      if (std::isnan(number.fNumber)) return "double:nan";
      if (std::isinf(number.fNumber)) return number.fNumber > 0 ? "double:inf" : "double:-inf";
      char buffer[64];
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, number.fNumber);
      return "double:" + std::string(buffer, written.ptr);
    }
    case __xnIntFraction: {
      if (!number.fraction) return "frac:null";
      const IntFraction& f = *number.fraction;
      return "frac:" + std::to_string(f.whole) + "," + std::to_string(f.numerator) + "," +
             std::to_string(f.denominator) + "," + std::to_string(f.sign) + (f.overflow != 0 ? ",overflow" : "");
    }
    case __xnExtNumber:
      return "ext:" + (number.xtNumber ? Layout(*number.xtNumber) : std::string("null"));
    default:
      return "kind?";
  }
}

// The overflow settings of one test.
struct OverflowSetup {
  bool extreme = true;     // EnableExtNumber
  int32_t intIndex = 0;    // overflowIntIndex: 0 doubles, 1 extreme numbers, 2 nothing
  int32_t doubleIndex = 0;  // overflowDoubleIndex: 0 extreme numbers, 1 nothing
};

class OperationTest : public NumberTest {
 protected:
  OperationTest()
      : saved_(App().options),
        previousThrottle_(GlobalCpuThrottle().Threshold()) {
    GlobalCpuThrottle().SetThreshold(std::numeric_limits<int64_t>::max());
    App().options.DivExact = 20;
    App().options.LogExact = 20;
    App().options.RadExact = 20;
    Use({});
    ApplicationErrorReporter().ClearErrorRecords();
  }
  ~OperationTest() override {
    App().options.EnableExtNumber = saved_.EnableExtNumber;
    App().options.overflowIntIndex = saved_.overflowIntIndex;
    App().options.overflowDoubleIndex = saved_.overflowDoubleIndex;
    App().options.DivExact = saved_.DivExact;
    App().options.LogExact = saved_.LogExact;
    App().options.RadExact = saved_.RadExact;
    GlobalCpuThrottle().SetThreshold(previousThrottle_);
    ApplicationErrorReporter().ClearErrorRecords();
  }

  static void Use(const OverflowSetup& setup) {
    App().options.EnableExtNumber = setup.extreme;
    App().options.overflowIntIndex = setup.intIndex;
    App().options.overflowDoubleIndex = setup.doubleIndex;
  }

  // left op right through CalculateNumber with an XNumber right operand.
  static std::unique_ptr<XNumber> Calculate(XNumber& left, XNumber& right, double operation) {
    auto slot = std::make_unique<XNumber>();
    XNumber::CalculateNumber(slot, &left, &right, kArgXNumber, operation, true);
    return slot;
  }

  // The texts of the collected records; the list is emptied.
  static std::vector<std::string> TakeErrors() {
    std::vector<std::string> texts;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      texts.push_back(std::to_string(record.type) + ":" + record.text.value_or(""));
    });
    ApplicationErrorReporter().ClearErrorRecords();
    return texts;
  }

 private:
  struct SavedOptions {
    explicit SavedOptions(const ProgramOptions& options)
        : EnableExtNumber(options.EnableExtNumber),
          overflowIntIndex(options.overflowIntIndex),
          overflowDoubleIndex(options.overflowDoubleIndex),
          DivExact(options.DivExact),
          LogExact(options.LogExact),
          RadExact(options.RadExact) {}
    bool EnableExtNumber;
    int32_t overflowIntIndex;
    int32_t overflowDoubleIndex;
    int32_t DivExact;
    int32_t LogExact;
    int32_t RadExact;
  };
  SavedOptions saved_;
  int64_t previousThrottle_;
};

}  // namespace orbenta::test
