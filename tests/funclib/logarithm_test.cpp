// Logarithms of extreme numbers: golden logarithms
// from Python's decimal (tools/gen_log_cases.py), the driver's exact values,
// leading zeros, errors and negative logarithms, operands with exponents, and
// the digit searches on the workers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/worker_threads.h"
#include "platform/folders.h"
#include "settings/language_item.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// ---- The driver -------------------------------------------------------------------------------

class Logarithm : public ArithmeticTest {
 protected:
  Logarithm() : saved_(App().options) {
    ProgramOptions& o = App().options;
    o.QuickRadical = false;
    o.QuickCalc = false;
    o.QuickCalcRadical = false;
    o.QuickDegree = true;
    o.ProgramMemorySizeIndex64 = 34;  // no memory prompt from the powers
    o.LogExact = 0;
    UseWorkingDigits(20);
  }
  ~Logarithm() override {
    ProgramOptions& o = App().options;
    o.QuickRadical = saved_.QuickRadical.get();
    o.QuickCalc = saved_.QuickCalc.get();
    o.QuickCalcRadical = saved_.QuickCalcRadical.get();
    o.QuickDegree = saved_.QuickDegree.get();
    o.ProgramMemorySizeIndex64 = saved_.ProgramMemorySizeIndex64.get();
    o.LogExact = saved_.LogExact.get();
    o.LogarifmThreadMethodType = saved_.LogarifmThreadMethodType.get();
  }

  // Roots, products, powers and quotients keep `precision` digits and ten more.
  void UseWorkingDigits(int32_t precision) {
    const int32_t digits = precision + 10;
    App().options.RadExact = digits;
    App().options.DivExact = digits;
    App().options.DelMoreExist = 1;
    App().options.DelMoreMuch = digits;
    App().options.DelMoreStep = digits;
  }

  std::unique_ptr<ExtNumber> Log(const char* number, const char* base, int32_t precision,
                                 int32_t baseCode = kDigitCapacity10) {
    return library_.Logarifm(Num(number, baseCode).get(), Num(base, baseCode).get(), precision, 0, OpFlagNone);
  }

  ProgramOptions saved_;
};

// The value's digits without the leading integer zeros that the digit-count
// search may leave.
std::string Value(const std::unique_ptr<ExtNumber>& number) {
  std::string text = Layout(number);
  const size_t start = text[0] == '-' ? 1 : 0;
  size_t end = start;
  while (end < text.size() && text[end] == '0') ++end;
  return text.erase(start, end - start);
}

struct GoldenLog {
  int32_t baseCode;
  const char* number;
  const char* base;
  int32_t precision;
  const char* log;
};

const GoldenLog kGoldenLogs[] = {
#include "funclib/log_cases.inc"
};

// The 200-digit cases take minutes (each fraction digit costs a root of the
// base): the logarithm benchmark checks them.
constexpr int32_t kLongLogDigits = 100;

TEST_F(Logarithm, LogarithmsMatchTheGoldenDigits) {
  for (const GoldenLog& c : kGoldenLogs) {
    if (c.precision > kLongLogDigits) continue;
    SCOPED_TRACE(std::string("log of ") + c.number + " to " + c.base + " in base code " +
                 std::to_string(c.baseCode) + " at " + std::to_string(c.precision));
    UseWorkingDigits(c.precision);
    const std::unique_ptr<ExtNumber> x = Num(c.number, c.baseCode);
    const std::unique_ptr<ExtNumber> b = Num(c.base, c.baseCode);
    const std::unique_ptr<ExtNumber> log = library_.Logarifm(x.get(), b.get(), c.precision, 0, OpFlagNone);
    EXPECT_EQ(Value(log), c.log);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->rightL, static_cast<uint64_t>(c.precision));
  }
}

const GoldenLog kSettingsLogs[] = {
#include "funclib/log_settings_cases.inc"
};

// The 50-digit cases take seconds each: the logarithm benchmark checks them.
constexpr int32_t kSettingsLogDigits = 20;

TEST_F(Logarithm, LogarithmsAtTheSettingsPrecisionKeepTheirLastDigits) {
  // Roots to no more digits than the logarithm, products uncut: the digit
  // searches must take their powers to more digits themselves. The roots of
  // the base are first cached at the settings' precision by a power of it,
  // so the searches must also pass over roots cached too short.
  for (const GoldenLog& c : kSettingsLogs) {
    if (c.precision > kSettingsLogDigits) continue;
    SCOPED_TRACE(std::string("log of ") + c.number + " to " + c.base + " at " + std::to_string(c.precision));
    App().options.RadExact = c.precision;
    App().options.DivExact = c.precision;
    App().options.DelMoreExist = 0;
    const std::unique_ptr<ExtNumber> x = Num(c.number, c.baseCode);
    const std::unique_ptr<ExtNumber> b = Num(c.base, c.baseCode);
    const std::string smallest = "0." + std::string(static_cast<size_t>(c.precision) - 1, '0') + "1";
    ASSERT_TRUE(library_.Exponent(b.get(), Num(smallest.c_str(), c.baseCode).get()));
    const std::unique_ptr<ExtNumber> log = library_.Logarifm(x.get(), b.get(), c.precision, 0, OpFlagNone);
    EXPECT_EQ(Value(log), c.log);
    EXPECT_EQ(App().options.RadExact.get(), c.precision);
  }
}

TEST_F(Logarithm, ExactValuesAndTheDigitCount) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  struct Case {
    const char* number;
    const char* base;
    int32_t precision;
    int32_t baseCode;
    const char* log;  // Layout: leading zeros of the digit-count search kept
  };
  const Case cases[] = {
      // One is 0 in every base; a number equal to its base is exactly 1.
      {"1", "2", 5, kDigitCapacity10, "~"},
      {"1", "7.25", 5, kDigitCapacity10, "~"},
      {"10", "10", 5, kDigitCapacity10, "1"},
      {"7.25", "7.25", 5, kDigitCapacity10, "1"},
      {"2", "2", 5, kDigitCapacity10, "1"},
      // 10^10: the count estimate 1, 10^1 below, 10^10 equal: exactly 10.
      {"10000000000", "10", 5, kDigitCapacity10, "10"},
      // log_2 10^9: the count estimate 5 and the search leave two leading zeros.
      {"1000000000", "2", 3, kDigitCapacity10, "0029.897"},
      // log_2 1000: one integer digit, 9.
      {"1000", "2", 4, kDigitCapacity10, "9.9657"},
      // An integer logarithm that is not a power of the digit base: its
      // fraction digits all come out 0.
      {"8", "2", 3, kDigitCapacity10, "3.000"},
      // Precision 0 with LogExact 0: the integer part only.
      {"1000", "2", 0, kDigitCapacity10, "9"},
      // Base 256: a zero digit after an exact power is found from candidate 1
      // by halving the step (the plain step went to -30).
      {"[1][0][0]", "[2]", 3, kDigitCapacity256, "[16].[0][0][0]"},
      {"[1][0]", "[2]", 2, kDigitCapacity256, "[8].[0][0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("log of ") + c.number + " to " + c.base);
    EXPECT_EQ(Layout(Log(c.number, c.base, c.precision, c.baseCode)), c.log);
  }
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(Logarithm, TwentyDigitNumbersStartTheCountFromTheEstimate) {
  // The count estimate 20 div 2 would first raise e to 10^9; the search
  // starts from the two digits an estimate in doubles gives instead.
  const std::unique_ptr<ExtNumber> e = Num("2.718281828459045235360287471352");
  const std::unique_ptr<ExtNumber> x = Num("98765432109876543210");
  EXPECT_EQ(Value(library_.Logarifm(x.get(), e.get(), 5, 0, OpFlagNone)), "46.03927");
  // A base just above 1 asks for a count of one per digit of the number.
  EXPECT_EQ(Value(Log("100000000000000000000", "1.5", 3)), "113.577");
}

TEST_F(Logarithm, BasesAndNumbersWithoutALogarithmAreCalculationErrors) {
  struct Case {
    const char* number;
    const char* base;
    const char* text;
  };
  auto previous = std::move(App().language);
  App().language = std::make_unique<CLanguageItem>();
  ASSERT_NE(App().language->Load(platform::ProgramFolder() / "Data" / "Languages" / "english.xml"), 0);
  library_.LoadMessages();
  const Case cases[] = {
      {"10", "0", "Logarithm: the base must be above 0 and other than 1"},
      {"10", "-2", "Logarithm: the base must be above 0 and other than 1"},
      {"10", "1", "Logarithm: the base must be above 0 and other than 1"},
      {"1", "1", "Logarithm: the base must be above 0 and other than 1"},
      {"0", "10", "Logarithm: only a number above 0 has a logarithm"},
      {"-5", "10", "Logarithm: only a number above 0 has a logarithm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("log of ") + c.number + " to " + c.base);
    script_.stop = 0;
    const std::unique_ptr<ExtNumber> log = Log(c.number, c.base, 5);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->sign, 0);
    ASSERT_TRUE(log->source);
    EXPECT_EQ(log->source->codes, (std::vector<int32_t>{-3, 0}));
    ASSERT_EQ(log->source->operands.size(), 2u);
    EXPECT_EQ(Layout(*log->source->operands[1]), c.base);
    EXPECT_EQ(script_.stop.load(), 1);
    const std::vector<SeenRecord> errors = Warnings();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].type, kErrorRecordCalculationError);
    EXPECT_EQ(errors[0].text, c.text);
  }
  App().language = std::move(previous);
}

TEST_F(Logarithm, NumbersAndBasesBetweenZeroAndOneGiveNegativeLogarithms) {
  // The exact cases; the inexact ones are among the golden logarithms.
  EXPECT_EQ(Value(Log("0.125", "2", 3)), "-3.000");
  EXPECT_EQ(Value(Log("8", "0.5", 3)), "-3.000");
  EXPECT_EQ(Value(Log("0.25", "0.5", 2)), "2.00");
  EXPECT_EQ(Value(Log("0.01", "10", 2)), "-2.00");
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(Logarithm, OperandsWithExponentsGoThroughTheDigitBase) {
  App().options.LogExact = 12;
  // 5E3 to the base 1E1: (log 5 + 3) / 1.
  EXPECT_EQ(Value(Log("5^3", "1^1", 0)), "3.698970004336");
  // 1E2 to the base 10: exactly 2.
  EXPECT_EQ(Value(Log("1^2", "10", 0)), "2");
  // 2E5 to the base 4: log_10(200000) / log_10(4).
  EXPECT_EQ(Value(Log("2^5", "4", 0)), "8.804820237218");
}

TEST_F(Logarithm, TheOperandsAreNotChanged) {
  for (const auto& [number, base] : {std::pair{"7.123456789^3", "2.5^1"}, std::pair{"1000", "2"},
                                     std::pair{"0.3", "0.5"}}) {
    const std::unique_ptr<ExtNumber> x = Num(number);
    const std::unique_ptr<ExtNumber> b = Num(base);
    App().options.DelMoreStep = 2;  // the alignment of two exponents cuts to this
    ASSERT_TRUE(library_.Logarifm(x.get(), b.get(), 3, 0, OpFlagNone));
    EXPECT_EQ(Layout(x), number);
    EXPECT_EQ(Layout(b), base);
  }
}

TEST_F(Logarithm, StopsAndDifferentDigitBasesGiveNoAnswer) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  EXPECT_EQ(Layout(library_.Logarifm(Num("10").get(), Num("2", kDigitCapacity16).get(), 3, 0, OpFlagNone)),
            "null");
  script_.stop = 1;
  EXPECT_EQ(Layout(Log("1000", "2", 3)), "null");
  script_.stop = 0;
  // A stop during the digits ends the logarithm at its next poll.
  int products = 0;
  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().options.RadExact = 20;
  spy.beforeMultiplication = [&] {
    if (++products == 5) script_.stop = 1;
  };
  EXPECT_EQ(Layout(spy.Logarifm(Num("3").get(), Num("2").get(), 10, 0, OpFlagNone)), "null");
}

// ---- Digits on the workers ----------------------------------------------------------------------

class LogarithmOnWorkers : public Logarithm {
 protected:
  LogarithmOnWorkers() { App().options.UsingThreads = 1; }

  // The workers serve the digit searches.
  const funclib_detail::ScopedOnKernels digitLoops_{false};

  ScopedWorkers workers_{library_, 6};
};

TEST_F(LogarithmOnWorkers, EveryWorkerCountGivesTheDirectLogarithm) {
  struct Case {
    const char* number;
    const char* base;
    int32_t precision;
    int32_t baseCode;
  };
  const Case cases[] = {
      {"2", "10", 8, kDigitCapacity10},
      {"1000000000", "2", 5, kDigitCapacity10},  // integer digits with leading zeros
      {"1.01", "10", 6, kDigitCapacity10},       // zero fraction digits first
      {"[1][1]", "[2]", 2, kDigitCapacity256},
  };
  for (const Case& c : cases) {
    App().options.IsLogarifmThreads = 0;
    const std::string direct = Layout(Log(c.number, c.base, c.precision, c.baseCode));
    App().options.IsLogarifmThreads = 1;
    for (int32_t method : {0, 1}) {
      for (int32_t workers : {1, 2, 4}) {
        SCOPED_TRACE(std::string("log of ") + c.number + " by method " + std::to_string(method) + " on " +
                     std::to_string(workers) + " workers");
        App().options.LogarifmThreadMethodType = method;
        App().options.LogarifmThreads = workers;
        EXPECT_EQ(Layout(Log(c.number, c.base, c.precision, c.baseCode)), direct);
        EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
      }
    }
  }
}

TEST_F(LogarithmOnWorkers, MoreLogarithmWorkersThanThePoolHasStillEnd) {
  App().options.IsLogarifmThreads = 1;
  App().options.LogarifmThreads = 50;
  EXPECT_EQ(Value(Log("2", "10", 6)), ".301029");
  WorkerBatch busy(library_.threads.Workers(), 6, 6);
  ASSERT_EQ(busy.size(), 6);
  EXPECT_EQ(Value(Log("3", "10", 6)), ".477121");
}

}  // namespace
}  // namespace orbenta::test
