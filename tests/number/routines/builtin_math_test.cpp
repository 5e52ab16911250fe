// The library's routines behind the mathematical built-ins: rounding,
// trigonometric and hyperbolic functions, list reductions, comparisons and
// digit texts. Golden values come from tools/gen_builtin_math_cases.py.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <fstream>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "number/routines/digit_texts.h"
#include "number/routines/factorials.h"
#include "number/routines/hyperbolic.h"
#include "number/routines/rounding.h"
#include "number/routines/trigonometric.h"
#include "runtime/trace_log.h"
#include "script/builtins/aggregates.h"
#include "support/recording_message_boxes.h"
#include "support/scoped_option.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

#include "number/routines/builtin_math_cases.inc"

// Forty decimals, the same count as the DivExact of 40 that the fixture sets.
constexpr const char* kTestEDigits = "2.7182818284590452353602874713526624977572";

XNumber Double(double value) {
  XNumber number;
  number.kind = __xnDoubleNumber;
  number.fNumber = value;
  return number;
}

// Sets just the value and relies on a new XNumber being a 32-bit signed integer.
XNumber Int(int32_t value) {
  XNumber number;
  number.iNumber = value;
  return number;
}

XNumber Extreme(std::string_view compact, int32_t base = kDigitCapacity10) {
  XNumber number;
  number.kind = __xnExtNumber;
  number.xtNumber = FromCompact(compact, base);
  return number;
}

double DoubleOf(const XNumber& number) {
  double value = 0.0;
  number.ToDouble(value);
  return value;
}

// Compact digits without leading integer zeros, so "0.50" and ".50" read alike.
std::string Normalised(std::string text) {
  // The minus sign is skipped and kept: "-0.50" becomes "-.50".
  const size_t start = text.starts_with('-') ? 1 : 0;
  size_t end = start;
  while (end < text.size() && text[end] == '0') ++end;
  text.erase(start, end - start);
  // A text of zeros alone loses all its digits, and "-0" leaves a bare sign. Both read as "0", so
  // the sign of zero does not matter in a comparison.
  if (text.empty() || text == "-") return "0";
  return text;
}

// A library with pi and e, 40 digits for divisions; machine numbers stay
// machine numbers unless a test switches extreme numbers on.
class BuiltinMathTest : public ArithmeticTest {
 protected:
  // Members are initialised before the body runs, so both options already have their test values
  // when LoadOptions is called.
  BuiltinMathTest() : divExact_(App().options.DivExact, 40), extreme_(App().options.EnableExtNumber, false) {
    library_.LoadOptions();
    library_.SetConstantFromText(LibraryConstants::kPi, kTestPiDigits);
    library_.SetConstantFromText(LibraryConstants::kE, kTestEDigits);
  }

  // The built-in of the name, through the built-ins' own table.
  std::unique_ptr<XNumber> Trig(const std::string& name, const XNumber& x) {
    // A misspelt name gives a null routine. Throwing here names the culprit, where a call through
    // the null pointer would crash the whole test program.
    const routines::TrigonometricRoutine routine = routines::TrigonometricRoutineOf(name);
    if (routine == nullptr) throw std::invalid_argument("no trigonometric built-in " + name);
    return routine(library_, &x, 1);
  }

  std::unique_ptr<XNumber> Hyp(const std::string& name, const XNumber& x) {
    const routines::HyperbolicRoutine routine = routines::HyperbolicRoutineOf(name);
    if (routine == nullptr) throw std::invalid_argument("no hyperbolic built-in " + name);
    return routine(library_, &x);
  }

  // Extreme numbers on, for a test that needs them.
  void UseExtremeNumbers() { App().options.EnableExtNumber = true; }

 private:
  // UseExtremeNumbers writes its option directly and remembers nothing, so putting the earlier
  // value back rests on extreme_.
  ScopedOption<int32_t> divExact_;
  ScopedOption<bool> extreme_;
};

// ---- Rounding -------------------------------------------------------------------------

TEST_F(BuiltinMathTest, RoundExtRoundsHalfUpInItsOwnBaseWithTheCarry) {
  for (const RoundExtCase& c : kRoundExtCases) {
    SCOPED_TRACE(std::string(c.digits) + " n=" + std::to_string(c.n) + " base code " + std::to_string(c.base));
    const auto x = FromCompact(c.digits, c.base);
    // The digits are noted before the call, so that a routine that rounds its argument in place is
    // caught at the end.
    const std::string before = ToCompact(*x);
    const auto rounded = routines::RoundExt(library_, x.get(), c.n);
    ASSERT_NE(rounded, nullptr);
    // Both sides are normalised because the number of leading integer zeros is not part of what is
    // being checked.
    EXPECT_EQ(Normalised(ToCompact(*rounded)), Normalised(c.expected));
    EXPECT_EQ(rounded->DigitCapacity, c.base);
    EXPECT_EQ(ToCompact(*x), before) << "the argument is read only";
  }
}

TEST_F(BuiltinMathTest, RoundExtKeepsTheFractionLengthAndGrowsANewLeadingDigit) {
  // Rounding 9.96 to one digit carries through both nines and gives 10.00. The integer part grows
  // to two digits, while the fraction keeps its two places, now filled with zeros.
  const auto x = FromCompact("9.96", kDigitCapacity10);
  const auto rounded = routines::RoundExt(library_, x.get(), 1);
  EXPECT_EQ(rounded->LeftL(), 2u);
  EXPECT_EQ(rounded->rightL, 2u);
  EXPECT_EQ(rounded->sign, 1);
}

TEST_F(BuiltinMathTest, RoundExtRoundsAtTheValuesPositionWhenTheNumberHasAnExponent) {
  // 1.2345 x 10^2 = 123.45: one fraction digit of the value is 123.5.
  auto x = FromCompact("1.2345", kDigitCapacity10);
  // With an exponent of 2, the first fraction digit of the value 123.45 is the third fraction
  // digit stored. Rounding must therefore act there and leave the exponent as it is.
  x->mantissaType = __mantissaNormal;
  x->mantissa = 2;
  const auto rounded = routines::RoundExt(library_, x.get(), 1);
  EXPECT_EQ(ToCompact(*rounded), "1.2350");
  EXPECT_EQ(rounded->mantissa, 2);
}

TEST_F(BuiltinMathTest, RoundExtOfANumberWithoutADigitBaseIsAnError) {
  auto x = FromCompact("1.5", kDigitCapacity10);
  // Without a digit base there is no half to round at, so this must raise an error rather than
  // return a number. A null argument is told apart by its own exception type.
  x->DigitCapacity = kDigitCapacityNoBase;
  EXPECT_THROW(routines::RoundExt(library_, x.get(), 0), DigitBaseError);
  EXPECT_THROW(routines::RoundExt(library_, nullptr, 0), std::bad_alloc);
}

TEST_F(BuiltinMathTest, RoundOfADoubleRoundsHalfAwayFromZeroAtNDigits) {
  for (const RoundDoubleCase& c : kRoundDoubleCases) {
    SCOPED_TRACE(std::to_string(c.value) + " n=" + std::to_string(c.n));
    const auto rounded = routines::Round(library_, Double(c.value), c.n);
    ASSERT_EQ(rounded->kind, __xnDoubleNumber);
    EXPECT_EQ(rounded->fNumber, c.expected);
  }
  // NaN equals nothing, itself included, so it needs isnan. Infinity has no digits to round and
  // comes back unchanged.
  EXPECT_TRUE(std::isnan(routines::Round(library_, Double(std::nan("")), 2)->fNumber));
  EXPECT_EQ(routines::Round(library_, Double(INFINITY), 2)->fNumber, INFINITY);
}

TEST_F(BuiltinMathTest, RoundOfOtherKinds) {
  // An integer keeps its value and width; a negative n rounds integer places.
  auto seven = routines::Round(library_, Int(7), 2);
  EXPECT_EQ(seven->kind, __xnIntNumber);
  EXPECT_EQ(seven->IntegerValue(), 7);
  // With n = -2 the unit is 100: 1250 lies halfway and goes up to 1300, while -1249 is nearer to
  // -1200.
  EXPECT_EQ(routines::Round(library_, Int(1250), -2)->IntegerValue(), 1300);
  EXPECT_EQ(routines::Round(library_, Int(-1249), -2)->IntegerValue(), -1200);
  XNumber big;
  big = static_cast<uint64_t>(0);
  big.intType = kIntTypeInt64;
  // Nine thousand million does not fit in 32 bits, so a result narrowed to int would show up as a
  // different value.
  big.i64Number = 9000000000LL;
  auto kept = routines::Round(library_, big, 0);
  EXPECT_EQ(kept->intType, kIntTypeInt64);
  EXPECT_EQ(kept->IntegerValue(), 9000000000LL);
  // The largest signed 64-bit value ends in 807, so rounding to tens goes up to ...810, past what
  // the type holds. The result changes its kind to double instead of wrapping.
  big.i64Number = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(routines::Round(library_, big, -1)->kind, __xnDoubleNumber) << "9223372036854775810 needs more than 64 bits";

  // An extreme number through RoundExt.
  auto extreme = routines::Round(library_, Extreme("2.449"), 2);
  ASSERT_EQ(extreme->kind, __xnExtNumber);
  EXPECT_EQ(ToCompact(*extreme->xtNumber), "2.450");

  // A fraction exactly: 2 1/3 to two digits is 2 33/100; -(1/2) to none is -1.
  XNumber fraction;
  fraction.kind = __xnIntFraction;
  fraction.fraction = std::make_unique<IntFraction>();
  *fraction.fraction = IntFraction();
  fraction.fraction->whole = 2;
  fraction.fraction->numerator = 1;
  fraction.fraction->denominator = 3;
  fraction.fraction->sign = 1;
  auto r = routines::Round(library_, fraction, 2);
  ASSERT_EQ(r->kind, __xnIntFraction);
  // 2 1/3 is 233.33 hundredths, which rounds to 233 hundredths, or 2 and 33/100.
  EXPECT_EQ(r->fraction->whole, 2);
  EXPECT_EQ(r->fraction->numerator, 33);
  EXPECT_EQ(r->fraction->denominator, 100);
  // The same object is reused, so all four parts are set again. One half lies exactly on the
  // boundary and goes away from zero: the whole becomes 1, the numerator 0, and the sign stays -1.
  fraction.fraction->whole = 0;
  fraction.fraction->numerator = 1;
  fraction.fraction->denominator = 2;
  fraction.fraction->sign = -1;
  r = routines::Round(library_, fraction, 0);
  EXPECT_EQ(r->fraction->whole, 1);
  EXPECT_EQ(r->fraction->numerator, 0);
  EXPECT_EQ(r->fraction->sign, -1);
}

TEST_F(BuiltinMathTest, TruncateWithRoundUpRoundsAnExtremeNumberHalfUp) {
  XNumber a = Extreme("12.5");
  // Truncate changes the number itself and returns nothing used here, so the result is read from
  // the same object. The magnitude is what gets rounded: 12.49 drops to 12 and the sign is kept.
  a.Truncate(true);
  EXPECT_EQ(ToCompact(*a.xtNumber), "13");
  XNumber b = Extreme("-12.49");
  b.Truncate(true);
  EXPECT_EQ(ToCompact(*b.xtNumber), "-12");
}

// ---- Trigonometric functions ----------------------------------------------------------------

TEST_F(BuiltinMathTest, DoublePathUsesTheMachineFunctions) {
  // The option selects between the machine functions and the series. It is set explicitly here, so
  // the test does not depend on the default.
  ScopedOption<bool> doubles(App().options.ExtremeTrigonometric, false);
  const double pi = std::acos(-1.0);
  struct Case {
    const char* function;
    double x;
    double expected;
  } cases[] = {
      {"sin", 0, 0},
      {"sin", 1, std::sin(1.0)},
      {"cos", 2, std::cos(2.0)},
      {"tan", 0.5, std::tan(0.5)},
      {"cotan", 0.5, 1 / std::tan(0.5)},
      {"sec", 0.5, 1 / std::cos(0.5)},
      {"cosec", 0.5, 1 / std::sin(0.5)},
      {"arcsin", 0.5, std::asin(0.5)},
      {"arccos", 0.5, std::acos(0.5)},
      {"arctan", 2, std::atan(2.0)},
      {"arccotan", 0, pi / 2},
      {"arcsec", 1, 0},
      {"arcsec", -1, pi},
      {"arcsec", 2, pi / 3},
      {"arccosec", 1, pi / 2},
      {"arccosec", -1, -pi / 2},
      {"arccosec", 2, pi / 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + "(" + std::to_string(c.x) + ")");
    const auto r = Trig(c.function, Double(c.x));
    // The tolerance allows a few units in the last place, since a reciprocal or a complement may
    // be rounded in a different order than in the expected value.
    EXPECT_NEAR(DoubleOf(*r), c.expected, 1e-15);
  }
  for (const char* outside : {"arcsin", "arccos", "arcsec", "arccosec"}) {
    SCOPED_TRACE(outside);
    // The domains are opposite: arcsin and arccos have no value beyond 1, so 2 is tried, while
    // arcsec and arccosec have none between -1 and 1, so 0.5 is tried.
    const double x = std::string(outside) == "arcsec" || std::string(outside) == "arccosec" ? 0.5 : 2;
    const auto r = Trig(outside, Double(x));
    ASSERT_EQ(r->kind, __xnDoubleNumber);
    EXPECT_TRUE(std::isnan(r->fNumber)) << "outside its domain a function has no value";
  }
  EXPECT_THROW(routines::Sine(library_, nullptr, 1), std::bad_alloc);
}

TEST_F(BuiltinMathTest, SeriesPathSumsTheGivenNumberOfTerms) {
  // This switch is set in the tests that look at partial sums or at logged steps. The two tests
  // with huge arguments leave it alone.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
  for (const SeriesCase& c : kSeriesCases) {
    SCOPED_TRACE(std::string(c.function) + "(" + std::to_string(c.x) + "), N=" + std::to_string(c.terms));
    ScopedOption<int32_t> terms(App().options.TrigonometricExact, c.terms);
    const auto r = Trig(c.function, Double(c.x));
    // The allowed error grows with the argument, as rounding errors do: it is 4e-15 up to |x| = 1
    // and 4e-14 at x = 10.
    EXPECT_NEAR(DoubleOf(*r), c.expected, 4e-15 * std::max(1.0, std::fabs(c.x)));
  }
}

TEST_F(BuiltinMathTest, SeriesPathWithOneTermGivesTheFirstTerm) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
  // With one term each series stops at its first summand: x for sine, arctangent and arcsine, and
  // 1 for cosine. The results are therefore exact and can be compared for equality.
  ScopedOption<int32_t> terms(App().options.TrigonometricExact, 1);
  auto sine = Trig("sin", Int(1));
  EXPECT_EQ(sine->kind, __xnDoubleNumber);
  EXPECT_EQ(sine->fNumber, 1.0);
  EXPECT_EQ(DoubleOf(*Trig("cos", Double(0.7))), 1.0);
  EXPECT_EQ(DoubleOf(*Trig("arctan", Double(0.7))), 0.7);
  EXPECT_EQ(DoubleOf(*Trig("arcsin", Double(0.7))), 0.7);
  // Outside the domain the series has no value, however few its terms.
  for (const char* outside : {"arcsin", "arccos"}) {
    // The domain check must hold for every kind of argument, so an integer, a negative double and
    // an extreme number are each tried.
    for (const XNumber& x : {Int(2), Double(-1.5), Extreme("2")}) {
      SCOPED_TRACE(outside);
      EXPECT_TRUE(std::isnan(DoubleOf(*Trig(outside, x))));
    }
  }
  // Complements: pi/2 minus the series, pi being the library's.
  EXPECT_NEAR(DoubleOf(*Trig("arccos", Int(0))), std::acos(-1.0) / 2, 1e-15);
  // At x = 0 the inner series adds nothing, so what remains is pi/2 itself.
  EXPECT_NEAR(DoubleOf(*Trig("arccotan", Int(0))), std::acos(-1.0) / 2, 1e-15);
}

TEST_F(BuiltinMathTest, SeriesPathReducesHugeAndNegativeArgumentsByWholeTurns) {
  ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
  ScopedOption<int32_t> terms(App().options.TrigonometricExact, 30);
  // A double whose 2 pi steps would never change it finishes, with a value.
  for (double x : {1e300, -1e300, 1e17, -123456789.0}) {
    SCOPED_TRACE(x);
    const double s = DoubleOf(*Trig("sin", Double(x)));
    const double c = DoubleOf(*Trig("cos", Double(x)));
    // The reduced angle of such a large double depends on how precise pi is, so the test asks just
    // that sine and cosine belong to one and the same angle.
    EXPECT_NEAR(s * s + c * c, 1.0, 1e-12);
  }
  // This argument spans about 19.6 million turns, and any error in 2 pi counts that many times.
  // Hence the tolerance of 1e-7, far wider than in the tests with small arguments.
  EXPECT_NEAR(DoubleOf(*Trig("sin", Double(-123456789.0))), std::sin(-123456789.0), 1e-7);
}

TEST_F(BuiltinMathTest, SeriesPathReducesAHugeExtremeArgumentByWholeTurns) {
  ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
  ScopedOption<int32_t> terms(App().options.TrigonometricExact, 30);
  // An extreme argument: 10^30 + 1 radians, reduced in extreme numbers.
  UseExtremeNumbers();
  // sin(10^30 + 1) from Python's decimal at 100 digits.
  XNumber huge = Extreme("1000000000000000000000000000001");
  EXPECT_NEAR(DoubleOf(*Trig("sin", huge)), -0.8867375728580341, 1e-9);
  EXPECT_EQ(ToCompact(*huge.xtNumber), "1000000000000000000000000000001") << "the argument is read only";
}

TEST_F(BuiltinMathTest, SeriesPathReturnsThePartialSumWhenStopped) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
  // More terms than could ever run here: only the stop ends the series.
  ScopedOption<int32_t> terms(App().options.TrigonometricExact, std::numeric_limits<int32_t>::max());
  // The stop has to come from another thread, because the test's own thread is busy inside the
  // series. After 50 milliseconds the sum has long settled, so the partial value can be compared
  // closely.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    script_.stop = 1;
  });
  // 7 pi / 6 folds to s - pi and its sum is negated at the end; a stopped
  // series returns its partial sum as it is: +0.5, not -0.5.
  const auto r = Trig("sin", Double(3.665191429188092));
  // The join comes before the reset. In the other order a late stopper could set the flag again
  // after it was cleared, and would still be using the fixture.
  stopper.join();
  script_.stop = 0;
  // 7 pi / 6 less pi is pi / 6, whose sine is 0.5. Getting the positive value shows that the final
  // change of sign was skipped.
  EXPECT_NEAR(DoubleOf(*r), 0.5, 1e-12);
}

// The library's lines of the execution log, without their time stamps.
std::vector<std::string> LibraryTraceLines(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a carriage return before the line feed is still there
    // and has to be removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts the time stamp at the first space. In a line without a space, find gives npos, and npos
    // + 1 wraps to 0, so the whole line is kept.
    const std::string text = line.substr(line.find(' ') + 1);
    // Lines that other parts of the program write to the same log are dropped, so they cannot
    // upset the comparison.
    if (text.starts_with("XFuncLib: ")) texts.push_back(text);
  }
  return texts;
}

TEST_F(BuiltinMathTest, TrigonometricFunctionsWriteTheirStepsToTheExecutionLog) {
  const funclib_detail::ScopedOnKernels digitLoops(false);
  TempDir folder("orbenta-trig-trace");
  TraceLog& log = GlobalTraceLog();
  // Folder, size limit and Init are settled before logging is enabled, so the first line already
  // goes to the temporary folder.
  log.SetFolder(folder.path().string() + "/");
  log.SetSizeLimit(1 << 20);
  log.Init(1);
  log.SetEnabled(true);
  const XNumber half = Double(0.5);
  {
    // The inner block limits the option to the first group of calls, and the next block chooses
    // the series for its own.
    ScopedOption<bool> doubles(App().options.ExtremeTrigonometric, false);
    for (const char* name : {"sin", "cos", "tan", "cotan", "sec", "cosec", "arcsin", "arccos", "arctan", "arccotan",
                             "arcsec", "arccosec"}) {
      // The name is compared as a std::string, because comparing two char pointers would compare
      // addresses. These two functions get 2, as 0.5 lies outside their domain.
      Trig(name, name == std::string("arcsec") || name == std::string("arccosec") ? Double(2) : half);
    }
  }
  {
    ScopedOption<bool> series(App().options.ExtremeTrigonometric, true);
    ScopedOption<int32_t> terms(App().options.TrigonometricExact, 3);
    for (const char* name : {"sin", "cos", "arccos", "arccotan"}) Trig(name, half);
  }
  // Logging ends before the file is read, so nothing is added while the lines are compared.
  log.SetEnabled(false);
  // The order shows which function calls which: the tangent runs sine and then cosine, and the
  // cotangent the other way round. The secant, arcsecant and arccosecant write no closing line, so
  // none may be added to this list for them.
  const std::vector<std::string> expected = {
      // Doubles.
      "XFuncLib: Sine (0.5) : init", "XFuncLib: Sine: calculation", "XFuncLib: Sine: finish",
      "XFuncLib: Cosine (0.5) : init", "XFuncLib: Cosine: finish",
      "XFuncLib: Tangent (0.5) : init",
      "XFuncLib: Sine (0.5) : init", "XFuncLib: Sine: calculation", "XFuncLib: Sine: finish",
      "XFuncLib: Cosine (0.5) : init", "XFuncLib: Cosine: finish",
      "XFuncLib: Tangent: finish",
      "XFuncLib: Cotangent (0.5) : init",
      "XFuncLib: Cosine (0.5) : init", "XFuncLib: Cosine: finish",
      "XFuncLib: Sine (0.5) : init", "XFuncLib: Sine: calculation", "XFuncLib: Sine: finish",
      "XFuncLib: Cotangent: finish",
      "XFuncLib: Secant (0.5) : init",
      "XFuncLib: Cosine (0.5) : init", "XFuncLib: Cosine: finish",
      "XFuncLib: Cosecant (0.5) : init",
      "XFuncLib: Sine (0.5) : init", "XFuncLib: Sine: calculation", "XFuncLib: Sine: finish",
      "XFuncLib: Cosecant: finish",
      "XFuncLib: ArcSinus (0.5) : init", "XFuncLib: ArcSinus: finish",
      "XFuncLib: ArcCosinus (0.5) : init", "XFuncLib: ArcCosinus: finish",
      "XFuncLib: ArcTangent (0.5) : init", "XFuncLib: ArcTangent: finish",
      "XFuncLib: ArcCotangent (0.5) : init", "XFuncLib: ArcCotangent: finish",
      "XFuncLib: ArcSecant (2) : init",
      "XFuncLib: ArcCosecant (2) : init",
      // Series: sine and cosine write no closing line; the complements run
      // their inner function whole.
      "XFuncLib: Sine (0.5) : init", "XFuncLib: Sine: ExtremeTrigonometric",
      "XFuncLib: Cosine (0.5) : init",
      "XFuncLib: ArcCosinus (0.5) : init",
      "XFuncLib: ArcSinus (0.5) : init", "XFuncLib: ArcSinus: finish",
      "XFuncLib: ArcCosinus: finish",
      "XFuncLib: ArcCotangent (0.5) : init",
      "XFuncLib: ArcTangent (0.5) : init", "XFuncLib: ArcTangent: finish",
      "XFuncLib: ArcCotangent: finish",
  };
  EXPECT_EQ(LibraryTraceLines(log.CurrentFileName()), expected);
}

// ---- Hyperbolic functions -----------------------------------------------------------------

TEST_F(BuiltinMathTest, HyperbolicFunctionsMatchTheirDefinitions) {
  for (const HyperbolicCase& c : kHyperbolicCases) {
    SCOPED_TRACE(std::string(c.function) + "(" + std::to_string(c.x) + ")");
    const auto r = Hyp(c.function, Double(c.x));
    // Absolute up to an expected value of 1 and relative above it, because the hyperbolic
    // functions grow quickly and a fixed tolerance would be too strict for large results.
    EXPECT_NEAR(DoubleOf(*r), c.expected, 2e-14 * std::max(1.0, std::fabs(c.expected)));
  }
  // The expected values are ln(1 + sqrt 2) for arcsinh(1) and ln((1 + sqrt 5) / 2) for
  // arccosech(2). Integer arguments are used here, since the table above passes doubles.
  EXPECT_NEAR(DoubleOf(*Hyp("arcsinh", Int(1))), 0.881373587019543, 1e-14);
  EXPECT_NEAR(DoubleOf(*Hyp("arccosech", Int(2))), 0.481211825059603, 1e-14);
  EXPECT_EQ(DoubleOf(*Hyp("sinh", Int(0))), 0.0);
  EXPECT_EQ(DoubleOf(*Hyp("cosh", Int(0))), 1.0);
}

TEST_F(BuiltinMathTest, InverseHyperbolicFunctionsOutsideTheirDomainGiveNaN) {
  // Real results need |x| < 1 for arctanh, |x| > 1 for arccotanh, x >= 1 for arccosh and 0 < x <=
  // 1 for arcsech. Each entry breaks one of these, and the answer must be a NaN double, not an
  // exception.
  for (auto [name, x] : std::vector<std::pair<std::string, double>>{{"arctanh", 2},
                                                                   {"arctanh", -3},
                                                                   {"arccotanh", 0.5},
                                                                   {"arccosh", 0.5},
                                                                   {"arccosh", -2},
                                                                   {"arcsech", 2},
                                                                   {"arcsech", -0.5}}) {
    SCOPED_TRACE(name + "(" + std::to_string(x) + ")");
    const auto r = Hyp(name, Double(x));
    ASSERT_EQ(r->kind, __xnDoubleNumber);
    EXPECT_TRUE(std::isnan(r->fNumber)) << DoubleOf(*r);
  }
}

TEST_F(BuiltinMathTest, ArcHyperbolicSineOfAnExtremeArgumentIsADouble) {
  // The fixture keeps extreme numbers off, and the argument's own kind does not carry over to the
  // result. fNumber can then be read directly.
  const auto r = Hyp("arcsinh", Extreme("1"));
  EXPECT_EQ(r->kind, __xnDoubleNumber);
  EXPECT_NEAR(r->fNumber, 0.881373587019543, 1e-14);
}

// ---- Lists -----------------------------------------------------------------------------------

NumberList ListOf(std::vector<XNumber> values) {
  NumberList list;
  // The list holds owning pointers, so each number is copied into an object of its own.
  for (XNumber& value : values) list.push_back(std::make_unique<XNumber>(value));
  return list;
}

TEST_F(BuiltinMathTest, ListReductions) {
  EXPECT_EQ(DoubleOf(*SumAll(library_, ListOf({}))), 0);
  EXPECT_EQ(DoubleOf(*SumAll(library_, ListOf({Int(1), Int(2), Int(3)}))), 6);
  EXPECT_EQ(DoubleOf(*SumAll(library_, ListOf({Int(1), Double(2.5), Extreme("0.25")}))), 3.75);
  EXPECT_EQ(DoubleOf(*MultiplyAll(library_, ListOf({Int(2), Int(3), Int(4)}))), 24);
  // The product of no numbers is 0 here, not the mathematical 1. The empty sum is 0 too.
  EXPECT_EQ(DoubleOf(*MultiplyAll(library_, ListOf({}))), 0);
  // The median drawn to the third side is half of sqrt(2*9 + 2*16 - 25) = 5, so 2.5. Exactly three
  // sides are needed, and two are refused.
  EXPECT_EQ(DoubleOf(*TriangleMedian(library_, ListOf({Int(3), Int(4), Int(5)}))), 2.5);
  EXPECT_THROW(TriangleMedian(library_, ListOf({Int(3), Int(4)})), std::invalid_argument);
  }

TEST_F(BuiltinMathTest, FactorialInDoubles) {
  for (const FactorialDoubleCase& c : kFactorialDoubleCases) {
    SCOPED_TRACE(c.x);
    const double r = routines::FactorialDouble(c.x);
    // Infinity is compared for equality, because the difference of two infinities is NaN and a
    // tolerance check would fail.
    if (std::isinf(c.expected)) {
      EXPECT_EQ(r, c.expected);
    } else {
      // Products past 2^53 round at every factor.
      EXPECT_NEAR(r, c.expected, c.expected * 1e-13);
    }
  }
  EXPECT_TRUE(std::isnan(routines::FactorialDouble(std::nan(""))));
}

TEST_F(BuiltinMathTest, FactorialOfTheSumOverTheProduct) {
  for (const FactorialRatioCase& c : kFactorialRatioCases) {
    std::vector<XNumber> numbers;
    for (const char* text : c.items) numbers.push_back(Extreme(text));
    // The pointers are collected in a second loop, once the vector is complete. Taken while it was
    // still growing, they could be left dangling when its elements are relocated.
    std::vector<const ExtNumber*> items;
    for (const XNumber& number : numbers) items.push_back(number.xtNumber.get());
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.items.begin(), c.items.end())));
    const double r = SumFactorialRatio(library_, items);
    // A relative tolerance is useless at these two values: it would be zero for 0 and infinite for
    // infinity. They must match exactly.
    if (std::isinf(c.expected) || c.expected == 0.0) {
      EXPECT_EQ(r, c.expected);
    } else {
      EXPECT_NEAR(r, c.expected, std::fabs(c.expected) * 1e-13);
    }
  }
  // A null entry inside the list is refused with the same exception that other routines here throw
  // for a null argument.
  const ExtNumber* missing[] = {nullptr};
  EXPECT_THROW(SumFactorialRatio(library_, missing), std::bad_alloc);
}

// ---- Comparisons ------------------------------------------------------------------------------

TEST_F(BuiltinMathTest, CompareAndCompareDigits) {
  struct Case {
    XNumber a;
    XNumber b;
    int32_t n;  // -1000: whole comparison
    // The code is 0 for less, 1 for equal and 2 for greater. NaN against 7 gives 0 as well, so 0
    // alone does not prove an ordering.
    uint8_t expected;
  };
  std::vector<Case> cases;
  cases.push_back({Int(2), Double(2.5), -1000, 0});
  cases.push_back({Int(2), Int(10), -1000, 0});
  cases.push_back({Int(10), Int(2), -1000, 2});
  cases.push_back({Int(7), Int(7), -1000, 1});
  cases.push_back({Double(NAN), Int(7), -1000, 0});
  cases.push_back({Extreme("1.5"), Int(1), -1000, 2});
  // Digits are cut off, not rounded: at three places both numbers are 1.234 and equal, at four
  // they are 1.2345 and 1.2349.
  cases.push_back({Double(1.23456), Double(1.23499), 3, 1});
  cases.push_back({Double(1.23456), Double(1.23499), 4, 0});
  // Cut to one digit toward minus infinity, -1.25 becomes -1.3, which is less than -1.2. The
  // extreme pair below has the same values but is cut to -1.2 on both sides and comes out equal.
  cases.push_back({Double(-1.25), Double(-1.2), 1, 0});  // doubles cut toward minus infinity
  cases.push_back({Extreme("-1.25"), Extreme("-1.2"), 1, 1});  // extreme numbers toward zero
  cases.push_back({Extreme("1.23456"), Extreme("1.23499"), 3, 1});
  cases.push_back({Extreme("1.23456"), Extreme("1.23499"), 4, 0});
  cases.push_back({Extreme("2.9"), Extreme("2.1"), 0, 2});  // n = 0 compares them whole
  cases.push_back({Double(2.9), Double(2.1), 0, 1});        // doubles at their floors
  cases.push_back({Int(5), Int(6), 3, 0});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Case& c = cases[i];
    // The marker -1000 stands for no digit count used in the cases, so it can select the
    // comparison without digits.
    const uint8_t code = c.n == -1000 ? CompareNumbers(library_, c.a, c.b) : CompareNumberDigits(library_, c.a, c.b, c.n);
    EXPECT_EQ(code, c.expected);
  }
}

// ---- Digit texts ----------------------------------------------------------------------------

TEST_F(BuiltinMathTest, DigitTextsOfNumbersOfEveryKind) {
  UseExtremeNumbers();
  for (const DigitTextCase& c : kDigitTextCases) {
    SCOPED_TRACE(c.decimal);
    std::vector<XNumber> forms;
    // A text of 20 characters may still pass 2^64 - 1, so the value is checked as well as the
    // length. Just the numbers that fit are also tried as an unsigned 64-bit integer.
    if (std::strlen(c.decimal) <= 20 && std::stold(c.decimal) < 18446744073709551616.0L) {
      XNumber integer;
      integer.intType = kIntTypeUInt64;
      integer.ui64Number = std::stoull(c.decimal);
      forms.push_back(std::move(integer));
    }
    XNumber extreme;
    extreme.kind = __xnExtNumber;
    extreme.xtNumber = ops().FromText(c.decimal, kDigitCapacity10);
    forms.push_back(std::move(extreme));
    // The texts may not depend on how the number is stored, so both forms must give the same
    // digits.
    for (const XNumber& number : forms) {
      SCOPED_TRACE(number.kind);
      EXPECT_EQ(routines::NumberToHex(number), c.hex);
      EXPECT_EQ(routines::NumberToBin(number), c.bin);
    }
    const std::string_view hex = c.hex;
    // Fifteen hex digits are at most 60 bits. Reading back is checked as a double, against the
    // decimal text converted the same way.
    if (hex.size() <= 15) {
      EXPECT_EQ(DoubleOf(*routines::HexToNumber(c.hex)), std::stod(c.decimal));
      EXPECT_EQ(routines::HexToDouble(c.hex), std::stod(c.decimal));
      EXPECT_EQ(DoubleOf(*routines::BinToNumber(c.bin)), std::stod(c.decimal));
    }
    const double asDouble = std::stod(c.decimal);
    // Below 2^53 a double holds every integer exactly. Above it the decimal may already have been
    // rounded, and the digits would be those of a neighbouring number.
    if (asDouble < 0x1p53) {
      EXPECT_EQ(routines::DoubleToHex(asDouble), c.hex);
      EXPECT_EQ(routines::DoubleToBin(asDouble), c.bin);
    }
  }
}

TEST_F(BuiltinMathTest, DigitTextsOfNegativesDropTheSign) {
  EXPECT_EQ(routines::NumberToHex(Int(-255)), "FF");
  EXPECT_EQ(routines::NumberToBin(Int(-5)), "101");
  // The two routes differ for negative fractions. NumberToHex cuts 255.9 to 255 and gives FF,
  // while DoubleToHex first floors -255.5 to -256 and gives 100.
  EXPECT_EQ(routines::NumberToHex(Double(-255.9)), "FF") << "the integer part of the magnitude";
  EXPECT_EQ(routines::NumberToHex(Extreme("-4096.5")), "1000");
  EXPECT_EQ(routines::DoubleToHex(-255.5), "100") << "the magnitude of the floor";
  // The floor of -0.5 is -1, so the text is "1" and not "0".
  EXPECT_EQ(routines::DoubleToBin(-0.5), "1");
  EXPECT_EQ(routines::DoubleToHex(255.9), "FF");
  // 2^70 is 4 times 16^17, a 4 followed by 17 zeros. It needs more than 64 bits, so the digits
  // cannot come from a conversion to a machine integer.
  EXPECT_EQ(routines::DoubleToHex(std::ldexp(1.0, 70)), "400000000000000000");
  EXPECT_EQ(routines::DoubleToHex(0.0), "0");
}

TEST_F(BuiltinMathTest, DigitTextsReadBack) {
  // Letter case and leading zeros make no difference when reading.
  for (const char* text : {"ff", "FF", "0FF"}) EXPECT_EQ(DoubleOf(*routines::HexToNumber(text)), 255) << text;
  EXPECT_EQ(routines::BinToDouble("1010"), 10.0);
  EXPECT_EQ(routines::HexToDouble("1a"), 26.0);
  EXPECT_EQ(DoubleOf(*routines::HexToNumber("")), 0);
  // A sign, a letter beyond F, a prefix and a leading space are each refused. The readers accept
  // digits alone, unlike strtol, which would take some of these.
  for (const char* bad : {"-FF", "1G", "0x10", " 1"}) {
    EXPECT_THROW(routines::HexToNumber(bad), std::invalid_argument) << bad;
    EXPECT_THROW(routines::HexToDouble(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(routines::BinToNumber("102"), std::invalid_argument);
  // Infinity and NaN have no digits to write, so they are refused instead of giving a made-up
  // text.
  EXPECT_THROW(routines::NumberToHex(Double(INFINITY)), std::invalid_argument);
  EXPECT_THROW(routines::DoubleToBin(NAN), std::invalid_argument);
}

TEST_F(BuiltinMathTest, Percentages) {
  EXPECT_EQ(DoubleOf(*routines::NumberPercent(Double(0.25))), 25);
  // The number comes first and the percentage second: 200 * 15 / 100 = 30.
  EXPECT_EQ(DoubleOf(*routines::NumberPercentOf(Int(200), Int(15))), 30);
}

}  // namespace
}  // namespace orbenta::test
