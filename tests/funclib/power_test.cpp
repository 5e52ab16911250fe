// Powers of extreme numbers: golden powers from Python's decimal
// (tools/gen_power_cases.py), zeros, ones and signs, exponent parts, the hint,
// the memory check, exponents too large to compute, the integer methods and
// the radix digits, stopping.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "funclib/calculation_refused.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/power_test_support.h"
#include "number/number_record.h"
#include "number/routines/powers.h"
#include "platform/folders.h"
#include "settings/language_item.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {
namespace {

// A library that records the layouts of the operands of every product.
class ProductLog : public XFuncLib {
 public:
  std::unique_ptr<ExtNumber> Multiplication(const ExtNumber* a, const ExtNumber* b, int32_t flags) override {
    products.push_back(Layout(*a) + " * " + Layout(*b));
    if (beforeProduct) beforeProduct();
    return XFuncLib::Multiplication(a, b, flags);
  }
  std::vector<std::string> products;
  std::function<void()> beforeProduct;
};

// A library whose products are never cut.
class UncutProducts : public XFuncLib {
 public:
  std::unique_ptr<ExtNumber> Multiplication(const ExtNumber* a, const ExtNumber* b, int32_t flags) override {
    return XFuncLib::Multiplication(a, b, flags | OpFlagNoCut);
  }
};

class Power : public ArithmeticTest {
 protected:
  Power() {
    App().options.DivExact = 20;
    App().options.RadExact = 20;
  }

  std::unique_ptr<ExtNumber> Pow(const char* base, const char* exponent, int32_t baseCode = kDigitCapacity10) {
    return library_.Exponent(Num(base, baseCode).get(), Num(exponent, baseCode).get());
  }

  // Whether two numbers have the same value (their layouts may differ in
  // exponent form).
  bool SameValue(const std::unique_ptr<ExtNumber>& a, const char* b) {
    return a && ops().Compare(a.get(), Num(b).get()) == kExtEqual;
  }

  std::vector<SeenRecord> Errors() {
    std::vector<SeenRecord> errors;
    for (const SeenRecord& record : Warnings()) {
      if (record.type == kErrorRecordCalculationError) errors.push_back(record);
    }
    return errors;
  }

  PowerOptions options_;
};

struct PowerGoldenCase {
  const char* base;
  const char* exponent;
  int32_t baseCode;
  int32_t method;  // 0 repeated multiplication, 1 squaring, 2 base-100 digits
  int32_t cut;
  int32_t much;
  int32_t step;
  const char* expected;
};

const PowerGoldenCase kPowerGoldenCases[] = {
#include "funclib/power_cases.inc"
};

TEST_F(Power, PowersMatchDecimal) {
  for (const PowerGoldenCase& c : kPowerGoldenCases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent + " in base code " + std::to_string(c.baseCode) +
                 " by method " + std::to_string(c.method));
    App().options.QuickDegree = c.method == 1;
    App().options.QuickCalc = c.method == 2;
    App().options.QuickCalcDegree = c.method == 2;
    App().options.DelMoreExist = c.cut;
    App().options.DelMoreMuch = c.much;
    App().options.DelMoreStep = c.step;
    const auto base = Num(c.base, c.baseCode);
    const auto exponent = Num(c.exponent, c.baseCode);
    const auto power = library_.Exponent(base.get(), exponent.get());
    EXPECT_EQ(Layout(power), c.expected);
    EXPECT_EQ(Layout(base), c.base);  // the operands are read only
    EXPECT_EQ(Layout(exponent), c.exponent);
    EXPECT_EQ(script_.stop.load(), 0);
    Warnings();
  }
}

struct NegativeCase {
  const char* base;
  const char* exponent;
  int32_t divExact;
  const char* expected;
};

const NegativeCase kNegativeCases[] = {
#include "funclib/power_negative_cases.inc"
};

TEST_F(Power, NegativeExponentsGiveTheReciprocalToTheDivisionPrecision) {
  for (const NegativeCase& c : kNegativeCases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    App().options.DivExact = c.divExact;
    const auto exponent = Num(c.exponent);
    EXPECT_EQ(Layout(library_.Exponent(Num(c.base).get(), exponent.get())), c.expected);
    EXPECT_EQ(Layout(exponent), c.exponent);
  }
}

TEST_F(Power, ZerosAndOnes) {
  struct Case {
    const char* base;
    const char* exponent;
    const char* expected;
  };
  const Case cases[] = {
      {"0", "0", "~"},   {"~", "~", "~"},    {"0", "5", "~"},       {".000", "3", "~"},
      {"7", "0", "1"},   {"-7.5", "~", "1"}, {"1", "123.45", "1"},  {"1", "-3", "1"},
      {"1", ".5", "1"},  {"1.0", "7", "1"},  {"12.5", "1", "12.5"}, {"-3", "1.0", "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    EXPECT_EQ(Layout(Pow(c.base, c.exponent)), c.expected);
  }
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(Power, ZeroToANegativePowerIsACalculationError) {
  for (const char* exponent : {"-2", "-.5"}) {
    SCOPED_TRACE(exponent);
    script_.stop = 0;
    const auto power = Pow("0", exponent);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->sign, 0);
    EXPECT_EQ(power->LeftL() + power->rightL, 0u);
    ASSERT_NE(power->source, nullptr);
    EXPECT_EQ(power->source->codes, (std::vector<int32_t>{3, 0}));
    ASSERT_EQ(power->source->operands.size(), 2u);
    EXPECT_EQ(Layout(*power->source->operands[1]), exponent);
    EXPECT_EQ(script_.stop.load(), 1);
    EXPECT_EQ(Errors().size(), 1u);
  }
}

// An exponent beyond an int meets the limit every power has, the memory its digits need, and is
// refused with their count (it was refused by the int range, without the size).
TEST_F(Power, AnExponentBeyondAnIntIsRefusedByTheSizeOfItsPower) {
  struct Case {
    const char* base;
    const char* exponent;
  };
  const Case cases[] = {
      {"2", "10000000000"},      // beyond an int
      {"3", "1^^12"},            // an exponent part that makes it beyond an int
      {"-7", "-99999999999"},
      {".0005", "1000000000"},   // more zeros after the point than an int counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    script_.stop = 0;
    try {
      Pow(c.base, c.exponent);
      ADD_FAILURE() << "not refused";
    } catch (const CalculationRefused& refusal) {
      EXPECT_THAT(refusal.what(), ::testing::StartsWith("The power would have about "));
      EXPECT_THAT(refusal.what(), ::testing::EndsWith(" digits, more than the memory can hold"));
    }
    EXPECT_TRUE(Errors().empty());
  }
}

// Integer powers are weighed against the memory, as fractional ones are: a
// power that cannot be held is refused with its size, one that can is made
// (a limit of 500 000 digits refused them, while x^(n + 0.5) was computed).
TEST_F(Power, APowerIsRefusedByTheMemoryItNeeds) {
  struct Case {
    const char* base;
    const char* exponent;
  };
  const Case refused[] = {
      {"123456789", "2000000000"},           // 1.6e10 integer digits
      {"1000000000", "2000000000"},          // the zero digits alone
      {".123456789", "2000000000"},          // fraction digits when nothing is cut
      {"123456789", "2000000000.5"},         // the same on the real-function kernels
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    try {
      Pow(c.base, c.exponent);
      ADD_FAILURE() << "not refused";
    } catch (const CalculationRefused& refusal) {
      EXPECT_THAT(refusal.what(), ::testing::StartsWith("The power would have about 1."));
      EXPECT_THAT(refusal.what(), ::testing::EndsWith("e10 digits, more than the memory can hold"));
    }
  }
  // 511 751 digits; the digits from Python.
  const std::unique_ptr<ExtNumber> power = Pow("2", "1700000");
  ASSERT_NE(power, nullptr);
  ASSERT_EQ(power->LeftL(), 511751u);
  std::string digits;
  for (uint64_t i = 0; i < power->LeftL(); ++i) digits.push_back(static_cast<char>('0' + power->Left()[i].value));
  EXPECT_EQ(digits.substr(0, 20), "98317033915524509635");
  EXPECT_EQ(digits.substr(digits.size() - 20), "72030019319419109376");
  EXPECT_TRUE(Errors().empty());
}

// x^(m/q) of a whole x and a small q, long enough to be the q-th root of
// x^m: every digit as Python's integer root of x^m · 10^(20q) gives it
// (digit count, first 20 and last 30 of the digits without the point).
TEST_F(Power, LongPowersOfSmallFractionsAreRootsOfWholePowers) {
  struct Case {
    const char* base;
    const char* exponent;
    size_t digits;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"833168", "12345.5", 73115, "25356155650602905698", "530406473253490472667036938614"},
      {"7", "3000.25", 2556, "32018025986974479819", "667550488827382332986035980005"},
      {"123456789", "1000.125", 8113, "33605978206840559287", "537654305221933713916537645023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    const std::unique_ptr<ExtNumber> power = Pow(c.base, c.exponent);
    ASSERT_NE(power, nullptr);
    std::string digits;
    for (uint64_t i = 0; i < power->LeftL(); ++i) digits.push_back(static_cast<char>('0' + power->Left()[i].value));
    for (uint64_t i = 0; i < power->rightL; ++i) digits.push_back(static_cast<char>('0' + power->right[i].value));
    ASSERT_EQ(power->rightL, 20u);
    ASSERT_EQ(digits.size(), c.digits);
    EXPECT_EQ(digits.substr(0, 20), c.first);
    EXPECT_EQ(digits.substr(digits.size() - 30), c.last);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(Power, APowerCutToZeroEndsEarly) {
  // A million steps would not end in a test's time; the cut product is zero
  // after a few dozen.
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 10;
  App().options.DelMoreStep = 10;
  EXPECT_EQ(Layout(Pow(".5", "1000000")), "~");
  App().options.QuickDegree = true;
  EXPECT_EQ(Layout(Pow(".5", "1000000")), "~");
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(Power, TheCallersOperandsKeepEveryDigit) {
  // Both operands with exponent parts are aligned and cut for the power;
  // the caller's numbers are not.
  App().options.DelMoreMuch = 2;
  App().options.DelMoreStep = 1;
  const auto base = Num("123.456789^0");
  const auto exponent = Num("3^0");
  App().options.DelMoreExist = 1;
  library_.Exponent(base.get(), exponent.get());
  EXPECT_EQ(Layout(base), "123.456789^0");
  EXPECT_EQ(Layout(exponent), "3^0");
}

TEST_F(Power, ExponentPartsKeepTheValue) {
  struct Case {
    const char* base;
    const char* exponent;
    const char* expected;
  };
  const Case cases[] = {
      {"25^0", "2^0", "625"},
      {"25^0", "2", "625"},
      {"5^3", "3", "125000000000"},
      {"5^3", "3^0", "125000000000"},
      {"5", "3^1", "931322574615478515625"},
      {"5^^3", "2^^0", "25000000"},
      {"5^^3", "2", "25000000"},
      {"12^-1", "2^0", "1.44"},
      {"-2^1", "3^0", "-8000"},
      {"2^1", "-2^0", ".0025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    const auto power = Pow(c.base, c.exponent);
    EXPECT_TRUE(SameValue(power, c.expected)) << Layout(power);
  }
}

TEST_F(Power, TheHintServesOnlyWhereItGivesThePowerExactly) {
  // The hint claims 2^3 = 9, so a power that uses it shows it.
  ExtNumberTriple hint;
  hint.root = Num("9");
  hint.number = Num("2");
  hint.degree = Num("3");
  EXPECT_EQ(Layout(library_.Exponent(Num("2").get(), Num("5").get(), -1, &hint)), "36");
  // Without useHint -1 it is not read.
  EXPECT_EQ(Layout(library_.Exponent(Num("2").get(), Num("5").get(), 0, &hint)), "32");

  // Other bases and exponents: (b / B)^N × P × B^(e - N) is not b^e.
  hint.root = Num("8");
  EXPECT_EQ(Layout(library_.Exponent(Num("3").get(), Num("5").get(), -1, &hint)), "243");
  EXPECT_EQ(Layout(library_.Exponent(Num("2").get(), Num("2").get(), -1, &hint)), "4");
  // The same exponent with another base would need the inexact 10 / 3.
  hint.root = Num("27");
  hint.number = Num("3");
  EXPECT_EQ(Layout(library_.Exponent(Num("10").get(), Num("3").get(), -1, &hint)), "1000");
}

TEST_F(Power, TheMemoryCheckAsksBeforeAPowerAndNoStopsTheRun) {
  ScopedRecordingMessageBoxes boxes;
  auto previous = std::move(App().language);
  App().language = std::make_unique<CLanguageItem>();
  ASSERT_NE(App().language->Load(platform::ProgramFolder() / "Data" / "Languages" / "english.xml"), 0);
  library_.LoadMessages();

  App().options.ProgramMemorySizeIndex64 = 0;  // 512 KiB: below what the process has used
  boxes->QueueAnswer(platform::MessageAnswer::No);
  EXPECT_EQ(Pow("2", "10"), nullptr);
  EXPECT_EQ(script_.stop.load(), 1);
  const auto asked = boxes->Boxes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(asked[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(asked[0].caption, "Very large power");
  EXPECT_EQ(asked[0].text, "The power 2 ^ 10 may need more memory than the program may use. Compute it anyway?");

  script_.stop = 0;
  boxes->Clear();
  boxes->QueueAnswer(platform::MessageAnswer::Yes);
  EXPECT_EQ(Layout(Pow("2", "10")), "1024");
  EXPECT_EQ(boxes->Boxes().size(), 1u);

  // The whole physical memory is allowed: no question.
  boxes->Clear();
  App().options.UseMoreMemory = true;
  EXPECT_EQ(Layout(Pow("2", "10")), "1024");
  EXPECT_TRUE(boxes->Boxes().empty());
  // Short cuts for 0 and 1 never ask.
  App().options.UseMoreMemory = false;
  EXPECT_EQ(Layout(Pow("2", "0")), "1");
  EXPECT_TRUE(boxes->Boxes().empty());
  App().language = std::move(previous);
}

TEST_F(Power, RepeatedMultiplicationWarnsAndCutsEveryStep) {
  // Products that keep their digits, so that the step's own cut shows.
  UncutProducts library;
  ScopedLibrary published(library);
  App().options.DelMoreExist = 1;
  App().options.DelMoreMuch = 3;
  App().options.DelMoreStep = 8;
  const auto tenth = Num(".1");
  EXPECT_EQ(Layout(library.StepExponent(tenth.get(), Num("5").get(), 0)), ".00001");
  auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].type, kErrorRecordPrecisionWarning);
  EXPECT_EQ(warnings[0].value, 7);
  EXPECT_EQ(warnings[0].number, ".00001");

  // Cut to three digits the product is 0.000 after the fourth step and stays 0.
  App().options.DelMoreStep = 3;
  EXPECT_EQ(Layout(library.StepExponent(tenth.get(), Num("5").get(), 0)), "~");
  EXPECT_EQ(Layout(library.StepExponent(tenth.get(), Num("4").get(), 0)), ".000");
  Warnings();
  // No cut asked: the digits stay.
  EXPECT_EQ(Layout(library.StepExponent(tenth.get(), Num("5").get(), OpFlagNoCut)), ".00001");
  EXPECT_TRUE(Warnings().empty());

  EXPECT_EQ(Layout(library.StepExponent(tenth.get(), Num("~").get(), 0)), "1");
  EXPECT_EQ(Layout(library.StepExponent(Num("12.5").get(), Num("1").get(), 0)), "12.5");
}

class PowerMethods : public Power {};

TEST_F(PowerMethods, SquaringMultipliesTheResultByTheSquaresOfTheOneBits) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  ProductLog library;
  ScopedLibrary published(library);
  // 13 = 1101 in binary: the result takes b, b^4 and b^8; no square is made
  // after the last bit.
  EXPECT_EQ(Layout(library.QuickExponent(Num("2").get(), Num("13").get())), "8192");
  EXPECT_EQ(library.products,
            (std::vector<std::string>{"1 * 2", "2 * 2", "4 * 4", "2 * 16", "16 * 16", "32 * 256"}));
}

TEST_F(PowerMethods, TheBase100DigitMethodRaisesDigitByDigit) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  ProductLog library;
  ScopedLibrary published(library);
  App().options.QuickCalc = true;
  App().options.QuickCalcDegree = true;
  // b^12345 = ((b^1)^100 × b^23)^100 × b^45: 1 + 100 + 23 + 1 + 100 + 45 + 1 products.
  const auto power = library.Exponent(Num("2").get(), Num("12345").get());
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(library.products.size(), 271u);
  // An exponent that is mostly zeros takes the ordinary way.
  library.products.clear();
  library.Exponent(Num("2").get(), Num("1000").get());
  EXPECT_EQ(library.products.size(), 1000u);
}

TEST_F(Power, RepeatedMultiplicationAndSquaringAgree) {
  std::mt19937 random(20261214);
  for (int32_t baseCode : {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256}) {
    const int64_t base = TestBase(baseCode);
    for (int round = 0; round < 25; ++round) {
      auto number = std::make_unique<ExtNumber>();
      number->DigitCapacity = baseCode;
      number->sign = random() % 3 == 0 ? -1 : 1;
      const int integerDigits = static_cast<int>(random() % 4);
      const int fractionDigits = static_cast<int>(random() % 3);
      for (int i = 0; i < integerDigits; ++i) number->MutableLeft().push_back(static_cast<int64_t>(random() % base));
      for (int i = 0; i < fractionDigits; ++i) number->right.push_back(static_cast<int64_t>(random() % base));
      if (integerDigits + fractionDigits == 0) {
        number->MutableLeft().push_back(1 + static_cast<int64_t>(random() % (base - 1)));
      }
      number->SetLeftL(number->Left().size());
      number->rightL = number->right.size();
      const auto exponent = ops().FromInt(static_cast<int32_t>(random() % 60), baseCode);
      SCOPED_TRACE(Layout(*number) + " ^ " + Layout(*exponent));
      auto step = library_.StepExponent(number.get(), exponent.get(), 0);
      auto quick = library_.QuickExponent(number.get(), exponent.get());
      ASSERT_NE(step, nullptr);
      ASSERT_NE(quick, nullptr);
      DelNulls(step.get());
      DelNulls(quick.get());
      EXPECT_EQ(Layout(step), Layout(quick));
    }
  }
}

TEST_F(Power, RadixDigitsLeastSignificantFirst) {
  struct Case {
    const char* number;
    const char* radix;
    std::vector<std::string> digits;
  };
  const Case cases[] = {
      {"12345", "100", {"45", "23", "1"}},
      {"100", "100", {"~", "1"}},
      {"10012", "100", {"12", "~", "1"}},
      {"7", "100", {"7"}},
      {"255.75", "16", {"15", "15"}},
      {"1024", "2", {"~", "~", "~", "~", "~", "~", "~", "~", "~", "~", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " in radix " + c.radix);
    std::vector<std::unique_ptr<ExtNumber>> digits;
    const auto divisions = library_.ToRadixDigits(Num(c.number).get(), Num(c.radix).get(), digits);
    ASSERT_NE(divisions, nullptr);
    EXPECT_EQ(ops().ToInt(divisions.get()), static_cast<int32_t>(c.digits.size()) - 1);
    std::vector<std::string> seen;
    for (const auto& digit : digits) {
      auto copy = ops().Copy(digit.get());
      DelNulls(copy.get());
      seen.push_back(Layout(copy));
    }
    EXPECT_EQ(seen, c.digits);
  }
  std::vector<std::unique_ptr<ExtNumber>> digits;
  EXPECT_THROW(library_.ToRadixDigits(Num("5").get(), Num("1").get(), digits), std::domain_error);
}

TEST_F(Power, TheTowerOfPowersGroupsToTheRight) {
  auto integer = [](int32_t value) {
    XNumber number;
    number.iNumber = value;
    return number;
  };
  struct Case {
    int32_t x;
    int32_t n;
    double expected;
  };
  // 2^(2^2) is 16; (2^2)^2 would be 16 as well, but 2^(2^(2^2)) is 65536, not 256.
  const Case cases[] = {{2, 0, 2}, {2, 1, 2}, {2, 2, 4}, {2, 3, 16}, {2, 4, 65536}, {3, 3, 7625597484987.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " tower of " + std::to_string(c.n));
    const XNumber x = integer(c.x);
    const XNumber n = integer(c.n);
    const auto tower = routines::Tetration(&x, &n);
    ASSERT_NE(tower, nullptr);
    double value = 0;
    tower->ToDouble(value);
    EXPECT_EQ(value, c.expected);
  }
  // 5^(5^5) leaves the doubles and is computed on extreme numbers: 2 185 digits.
  const bool extreme = App().options.EnableExtNumber;
  const int32_t doubleIndex = App().options.overflowDoubleIndex;
  App().options.EnableExtNumber = true;
  App().options.overflowDoubleIndex = 0;
  const XNumber five = integer(5);
  const XNumber three = integer(3);
  const auto tower = routines::Tetration(&five, &three);
  ASSERT_NE(tower, nullptr);
  ASSERT_EQ(tower->kind, __xnExtNumber);
  ASSERT_NE(tower->xtNumber, nullptr);
  const std::string digits = Layout(*tower->xtNumber);
  EXPECT_EQ(digits.size(), 2185u);
  EXPECT_EQ(digits.substr(0, 30), "191101259794547752035640455970");
  EXPECT_EQ(digits.substr(digits.size() - 10), "0908203125");
  EXPECT_EQ(script_.stop.load(), 0);
  App().options.EnableExtNumber = extreme;
  App().options.overflowDoubleIndex = doubleIndex;
}

TEST_F(Power, AnExactFractionIsRaisedByItsValue) {
  auto half = std::make_unique<ExtNumber>();
  half->sign = 1;
  half->fraction = std::make_unique<ExtFraction>(ExtFraction{"1", "2", 1, 1});
  half->ownsFraction = 1;
  EXPECT_EQ(Layout(library_.Exponent(half.get(), Num("2").get())), ".25");
}

TEST_F(Power, AStoppedRunGivesNoPower) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  script_.stop = 1;
  EXPECT_EQ(Pow("3", "7"), nullptr);
  EXPECT_EQ(library_.StepExponent(Num("3").get(), Num("7").get(), 0), nullptr);
  script_.stop = 0;

  SpyLibrary spy;
  ScopedLibrary published(spy);
  int products = 0;
  spy.beforeMultiplication = [&] {
    if (++products == 5) script_.stop = 1;
  };
  EXPECT_EQ(spy.Exponent(Num("3").get(), Num("50").get()), nullptr);
  EXPECT_EQ(products, 5);
  script_.stop = 0;
  products = 0;
  App().options.QuickDegree = true;
  EXPECT_EQ(spy.Exponent(Num("3").get(), Num("50").get()), nullptr);
  EXPECT_EQ(products, 5);
}

TEST_F(Power, AWorkersShareShowsAFrameOfThePower) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  RecordFramesOfThisThread(spy);
  std::vector<StackFrame> seen;
  spy.beforeMultiplication = [&] { seen = spy.threads.stackStore.CopyStack(); };
  EXPECT_EQ(Layout(spy.ExponentStep(Num("2").get(), Num("3").get())), "8");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].op, kOperationExponent);
  EXPECT_TRUE(spy.threads.stackStore.CopyStack().empty());
}

}  // namespace
}  // namespace orbenta::test
