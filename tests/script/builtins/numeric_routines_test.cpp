// The library routines behind the numeric built-ins, on number-model values.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builtin_test_support.h"
#include "funclib/calculation_refused.h"
#include "number/library_numbers.h"
#include "number/routines/divisors_and_means.h"
#include "number/routines/factorials.h"
#include "number/routines/progressions.h"
#include "runtime/orbcoverflow_error.h"
#include "script/builtins/aggregates.h"

namespace orbenta::test {
namespace {

// Checks the numeric library routines directly, without the dispatcher, against tables of expected
// values and against rules on result kinds, errors and refusals. Table rows name a routine as
// text; the tests look that name up in a map of lambdas, build the arguments in the number form
// the routine takes, and compare the result. The fixture starts with integer overflow continuing
// in extreme numbers, and a test that needs doubles instead switches the mode first. Computations
// that could not end, or whose result could not be stored, are expected to throw
// CalculationRefused.
struct GoldenCase {
  const char* routine;
  std::vector<std::string> arguments;
  const char* expected;
  bool needsLongDivision;
};

// The rows come from an included file and must follow the field order of GoldenCase. Two tests
// share the table and split it by the long-division flag, so each row runs in exactly one of them.
const GoldenCase kGoldenCases[] = {
#include "builtin_cases.inc"
};

// Routines in doubles, divisor searches and positions: the value as text (a
// double as Python writes it).
struct TextCase {
  const char* routine;
  std::vector<std::string> arguments;
  // The text is read back as a number for routines that return a double and compared literally for
  // the others.
  const char* expected;
};

const TextCase kSearchAndDoubleCases[] = {
#include "search_and_double_cases.inc"
};

double DoubleFrom(const std::string& text) {
  if (text == "inf") return std::numeric_limits<double>::infinity();
  // Text that cannot be parsed leaves this 0 in place, so a misspelt number in the table would be
  // taken as 0 without a message.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

class NumericRoutineTest : public OperationTest {
 protected:
  ExtNumberList ExtListFrom(const std::vector<std::string>& texts) {
    ExtNumberList list;
    // Parsing goes through the library's operations, so every entry is an extreme number, even a
    // short one such as 3.
    for (const std::string& text : texts) list.push_back(ops().FromText(text, kDigitCapacity10));
    return list;
  }
  const ExtNumberOperation& ops() const { return *library_.numberOps; }

  // Integer overflow goes on in extreme numbers, so big results are exact.
  NumericRoutineTest() { Use({true, 1, 0}); }

  std::unique_ptr<XNumber> Run(const std::string& routine, const NumberList& a) {
    // The lambdas capture by reference; they are used only within this call, while both the
    // library and the map are alive.
    XFuncLib& lib = library_;
    using Routine = std::function<std::unique_ptr<XNumber>(const NumberList&)>;
    // The names ending in Term and Sum lead to one progression routine, told apart by its last
    // argument: 0 for a term, 1 for a sum. Entries that read l[1] need at least two arguments in
    // the table row.
    const std::map<std::string, Routine> routines = {
        {"Factorial", [&](const NumberList& l) { return routines::Factorial(*l[0]); }},
        {"DoubleFactorial", [&](const NumberList& l) { return routines::DoubleFactorial(*l[0]); }},
        {"MultiFactorial", [&](const NumberList& l) { return routines::MultiFactorial(*l[0], *l[1]); }},
        {"SuperFactorial", [&](const NumberList& l) { return routines::SuperFactorial(*l[0]); }},
        {"FactorialMultiply", [&](const NumberList& l) { return routines::FactorialMultiply(*l[0], *l[1]); }},
        {"Multinomial", [&](const NumberList& l) { return routines::Multinomial(lib, l); }},
        {"CountCombinations", [&](const NumberList& l) { return routines::CountCombinations(lib, *l[0], *l[1]); }},
        {"Arrangements", [&](const NumberList& l) { return routines::Arrangements(lib, *l[0], *l[1]); }},
        {"Gcd", [&](const NumberList& l) { return routines::Gcd(*l[0], *l[1]); }},
        {"Lcm", [&](const NumberList& l) { return routines::Lcm(lib, l); }},
        {"Mean", [&](const NumberList& l) { return Mean(lib, l); }},
        {"GcdByTrial", [&](const NumberList& l) { return routines::GcdByTrial(l); }},
        {"NumberLcm", [&](const NumberList& l) { return routines::NumberLcm(lib, *l[0], *l[1]); }},
        {"NumberAbs", [&](const NumberList& l) { return routines::NumberAbs(*l[0]); }},
        {"ArithmeticProgressionTerm", [&](const NumberList& l) { return routines::ArithmeticProgression(l, 0); }},
        {"ArithmeticProgressionSum", [&](const NumberList& l) { return routines::ArithmeticProgression(l, 1); }},
        {"GeometricProgressionTerm", [&](const NumberList& l) { return routines::GeometricProgression(l, 0); }},
        {"GeometricProgressionSum", [&](const NumberList& l) { return routines::GeometricProgression(l, 1); }},
    };
    // A name that is not in the map makes at() throw, so a misspelt row fails the test instead of
    // being skipped.
    return routines.at(routine)(a);
  }
};

TEST_F(NumericRoutineTest, GoldenValues) {
  for (const GoldenCase& c : kGoldenCases) {
    if (c.needsLongDivision) continue;
    SCOPED_TRACE(std::string(c.routine) + " of " + ::testing::PrintToString(c.arguments));
    const NumberList arguments = ListFrom(c.arguments);
    const std::unique_ptr<XNumber> result = Run(c.routine, arguments);
    // The result is dereferenced on the next line, so a null must end the test here.
    ASSERT_NE(result, nullptr);
    ExpectValue(library_, *result, c.expected);
    EXPECT_TRUE(TakeErrors().empty());
  }
}

TEST_F(NumericRoutineTest, RoutinesInDoublesAndDivisorSearches) {
  XFuncLib& lib = library_;
  for (const TextCase& c : kSearchAndDoubleCases) {
    const std::string routine = c.routine;
    SCOPED_TRACE(routine + " of " + ::testing::PrintToString(c.arguments));
    // Each argument is prepared in three forms, as double, extreme number and model number,
    // because the routines in this table differ in what they take.
    std::vector<double> x;
    ExtNumberList extremes;
    for (const std::string& text : c.arguments) {
      x.push_back(DoubleFrom(text));
      extremes.push_back(ops().FromText(text, kDigitCapacity10));
    }
    const NumberList numbers = ListFrom(c.arguments);
    using Doubles = std::function<double()>;
    // The entries are lambdas so that only the chosen routine runs. Calling them all while
    // building the map would read x[1] or extremes[1] for rows with a single argument.
    const std::map<std::string, Doubles> doubles = {
        {"FactorialDouble", [&] { return routines::FactorialDouble(x[0]); }},
        {"ArrangementsDouble", [&] { return routines::ArrangementsDouble(x[0], x[1]); }},
        {"CombinationsDouble", [&] { return routines::CombinationsDouble(x[0], x[1]); }},
        {"StepDownProduct", [&] { return routines::StepDownProduct(x[0]); }},
        {"TetrationDouble", [&] { return routines::TetrationDouble(x[0], static_cast<int32_t>(x[1])); }},
        {"ArithmeticProgressionDouble0", [&] { return routines::ArithmeticProgressionDouble(lib, extremes, 0); }},
        {"ArithmeticProgressionDouble1", [&] { return routines::ArithmeticProgressionDouble(lib, extremes, 1); }},
        {"GeometricProgressionDouble0", [&] { return routines::GeometricProgressionDouble(lib, extremes, 0); }},
        {"GeometricProgressionDouble1", [&] { return routines::GeometricProgressionDouble(lib, extremes, 1); }},
        {"GeometricMeanDouble", [&] { return routines::GeometricMeanDouble(lib, extremes); }},
        {"GcdByTrialDouble", [&] { return routines::GcdByTrialDouble(lib, extremes); }},
        {"LcmByTrialDouble", [&] { return routines::LcmByTrialDouble(lib, extremes); }},
    };
    using Texts = std::function<std::string()>;
    const auto text = [&](const std::unique_ptr<ExtNumber>& number) { return ops().ToText(number.get(), true); };
    const std::map<std::string, Texts> texts = {
        {"ExtAbs", [&] { return text(routines::ExtAbs(lib, extremes[0].get())); }},
        {"ExtLcm", [&] { return text(routines::ExtLcm(lib, extremes[0].get(), extremes[1].get())); }},
        {"ExtGcdByTrial", [&] { return text(routines::ExtGcdByTrial(lib, extremes)); }},
        {"ExtLcmByTrial", [&] { return text(routines::ExtLcmByTrial(lib, extremes)); }},
        {"IndexBelowFirst", [&] { return std::to_string(routines::IndexBelowFirst(numbers)); }},
        {"IndexAboveFirst", [&] { return std::to_string(routines::IndexAboveFirst(numbers)); }},
        {"IndexBelowFirstDouble", [&] { return std::to_string(routines::IndexBelowFirstDouble(lib, extremes)); }},
        {"IndexAboveFirstDouble", [&] { return std::to_string(routines::IndexAboveFirstDouble(lib, extremes)); }},
        {"ExtIndexBelowFirst", [&] { return std::to_string(routines::ExtIndexBelowFirst(lib, extremes)); }},
        {"ExtIndexAboveFirst", [&] { return std::to_string(routines::ExtIndexAboveFirst(lib, extremes)); }},
    };
    if (doubles.count(routine) != 0) {
      // Doubles are compared exactly, without tolerance. That works because Python writes a double
      // with enough digits to read the same value back, and infinity equals itself.
      EXPECT_EQ(doubles.at(routine)(), DoubleFrom(c.expected));
    } else {
      // A routine found in neither map is a mistake in the table and is caught here, before at()
      // would throw.
      ASSERT_EQ(texts.count(routine), 1u);
      EXPECT_EQ(texts.at(routine)(), c.expected);
    }
    EXPECT_TRUE(TakeErrors().empty());
  }
}

// IntLcm works in 32-bit signed integers. The last pair has the product 4292870399, above the
// limit of 2147483647, and must raise the overflow error instead of wrapping to a wrong multiple.
TEST_F(NumericRoutineTest, LeastCommonMultipleOfIntegers) {
  EXPECT_EQ(routines::IntLcm(4, 6), 12);
  EXPECT_EQ(routines::IntLcm(21, 6), 42);
  EXPECT_EQ(routines::IntLcm(0, 0), 0) << "no division by the zero divisor";
  EXPECT_EQ(routines::IntLcm(7, 0), 0);
  // 65521 and 65519 are coprime: their product leaves 32 bits.
  EXPECT_THROW(routines::IntLcm(65521, 65519), orbcoverflow_error);
}

TEST_F(NumericRoutineTest, GoldenValuesOfQuotientsBeyond64Bits) {
  for (const GoldenCase& c : kGoldenCases) {
    if (!c.needsLongDivision) continue;
    SCOPED_TRACE(std::string(c.routine) + " of " + ::testing::PrintToString(c.arguments));
    const NumberList arguments = ListFrom(c.arguments);
    const std::unique_ptr<XNumber> result = Run(c.routine, arguments);
    ASSERT_NE(result, nullptr);
    ExpectValue(library_, *result, c.expected);
    EXPECT_TRUE(TakeErrors().empty());
  }
}

TEST_F(NumericRoutineTest, AFailedQuotientGivesTheErrorValue) {
  // A geometric sum with ratio 1 divides by 0: the reported quotient's zero
  // comes back, not the dividend.
  const std::unique_ptr<XNumber> result =
      routines::GeometricProgression(ListFrom({"1.0000000001", "16", "1"}), 1);
  // The failure shows in two ways that belong together: the value is 0 and an error is recorded.
  // Without the record a caller could not tell this 0 from a real sum.
  EXPECT_EQ(Describe(*result), "int:0");
  EXPECT_FALSE(TakeErrors().empty());
}

TEST_F(NumericRoutineTest, ArgumentsKeepTheirValues) {
  const NumberList arguments = ListFrom({"7", "3"});
  // The routines take their arguments by reference, and factorial-like loops count a term down.
  // The test makes sure that this happens on a copy and that the caller's 7 and 3 survive three
  // calls in a row.
  routines::CountCombinations(library_, *arguments[0], *arguments[1]);
  routines::MultiFactorial(*arguments[0], *arguments[1]);
  routines::Gcd(*arguments[0], *arguments[1]);
  EXPECT_EQ(Describe(*arguments[0]), "int:7");
  EXPECT_EQ(Describe(*arguments[1]), "int:3");
}

TEST_F(NumericRoutineTest, ResultKindsFollowTheNumberModel) {
  // Quotients and powers of integers are doubles; products of integers stay
  // integers, and so do the counts of combinatorics, which are whole numbers.
  EXPECT_EQ(Describe(*routines::Factorial(*NumberFrom("5"))), "int:120");
  EXPECT_EQ(Describe(*routines::CountCombinations(library_, *NumberFrom("5"), *NumberFrom("2"))), "int:10");
  EXPECT_EQ(Describe(*routines::CountCombinations(library_, *NumberFrom("30"), *NumberFrom("15"))), "int:155117520");
  // The sum is (1 + 100) · 100 / 2 = 5050. It is whole, but the division makes it a double.
  EXPECT_EQ(Describe(*routines::ArithmeticProgression(ListFrom({"1", "100", "100"}), 1)), "double:5050");
  // The fourth term from 3 with ratio 2 is 3 · 2³ = 24, and the power makes it a double.
  EXPECT_EQ(Describe(*routines::GeometricProgression(ListFrom({"3", "2", "4"}), 0)), "double:24");
  EXPECT_EQ(Describe(*Mean(library_, ListFrom({"1", "2"}))), "double:1.5");
  EXPECT_EQ(Describe(*routines::GeometricMean(library_, ListFrom({"2", "8"}))), "double:4");
  // Fractions have a common divisor too: 1.5 goes into 4.5 three times and into 3 twice.
  EXPECT_EQ(Describe(*routines::Gcd(*NumberFrom("4.5"), *NumberFrom("3"))), "double:1.5");
}

TEST_F(NumericRoutineTest, IntegerOverflowInDoublesGivesTheNearestDouble) {
  // Replaces the fixture's mode, in which overflow goes on in extreme numbers. The largest
  // factorial within 64 bits is 20!, so 25! must leave the integers and arrive as a double.
  Use({true, 0, 0});
  const std::unique_ptr<XNumber> result = routines::Factorial(*NumberFrom("25"));
  ASSERT_EQ(result->kind, __xnDoubleNumber);
  // The tolerance is relative, a few units in the last place of a double, since repeated
  // multiplication may round at each step.
  EXPECT_NEAR(result->fNumber, 15511210043330985984000000.0, 15511210043330985984000000.0 * 1e-15);
}

TEST_F(NumericRoutineTest, EmptyAndShortListsGiveTheirFixedValues) {
  // An empty list gives 0 in the routines tested here, and a list with a single number gives 1 in
  // the multinomial and in both progressions. Callers therefore get a plain integer in these cases
  // and no exception.
  const NumberList none;
  EXPECT_EQ(Describe(*Mean(library_, none)), "int:0");
  EXPECT_EQ(Describe(*routines::GeometricMean(library_, none)), "int:0");
  EXPECT_EQ(Describe(*routines::Lcm(library_, none)), "int:0");
  EXPECT_EQ(Describe(*routines::Multinomial(library_, none)), "int:0");
  EXPECT_EQ(Describe(*routines::Multinomial(library_, ListFrom({"7"}))), "int:1");
  EXPECT_EQ(Describe(*routines::ArithmeticProgression(none, 0)), "int:0");
  EXPECT_EQ(Describe(*routines::ArithmeticProgression(ListFrom({"4"}), 1)), "int:1");
  EXPECT_EQ(Describe(*routines::GeometricProgression(none, 1)), "int:0");
  EXPECT_EQ(Describe(*routines::GeometricProgression(ListFrom({"4"}), 0)), "int:1");
}

TEST_F(NumericRoutineTest, EndlessComputationsAreRefused) {
  // A step of 0 or below never brings the term down to its end, and 10 - 1e-20 is still 10 in a
  // double. No positive number is a multiple of 0, so that search would not end either.
  // Progressions with two numbers lack the third and are refused, unlike the empty and one-number
  // lists, which have fixed results.
  const std::vector<std::function<void()>> refused = {
      [&] { routines::MultiFactorial(*NumberFrom("10"), *NumberFrom("0")); },
      [&] { routines::MultiFactorial(*NumberFrom("10"), *NumberFrom("-3")); },
      [&] { routines::MultiFactorial(*NumberFrom("1"), *NumberFrom("0")); },
      // A step too small to lower the term.
      [&] { routines::MultiFactorial(*NumberFrom("10"), DoubleOf(1e-20)); },
      [&] { routines::DoubleFactorial(DoubleOf(1e300)); },
      [&] { routines::Lcm(library_, ListFrom({"3", "0", "5"})); },
      [&] { routines::Lcm(library_, NumberListOf(DoubleOf(INFINITY))); },
      [&] { routines::Lcm(library_, NumberListOf(DoubleOf(NAN))); },
      // No whole candidate is a multiple of a fraction held in binary.
      [&] { routines::Lcm(library_, ListFrom({"0.3", "2"})); },
      [&] { routines::Lcm(library_, ListFrom({"6", "2.5"})); },
      [&] { routines::ExtLcmByTrial(library_, ExtListFrom({"3", "0"})); },
      [&] { routines::ExtLcmByTrial(library_, ExtListFrom({"0.3", "2"})); },
      [&] { routines::LcmByTrialDouble(library_, ExtListFrom({"4", "0.5"})); },
      [&] { routines::ArithmeticProgressionDouble(library_, ExtListFrom({"1", "2"}), 0); },
      [&] { routines::FactorialMultiply(*NumberFrom("3"), DoubleOf(INFINITY)); },
      [&] { routines::FactorialMultiply(*NumberFrom("3"), DoubleOf(1e12)); },
      [&] { routines::ArithmeticProgression(ListFrom({"1", "2"}), 0); },
      [&] { routines::GeometricProgression(ListFrom({"1", "2"}), 1); },
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    // The cases have no names, so the trace gives the position in the list, counted from 0.
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_THROW(refused[i](), CalculationRefused);
  }
}

// An extreme number of its own, whatever its length.
std::unique_ptr<XNumber> ExtremeOf(const XFuncLib& library, const std::string& text) {
  // NumberFrom turns a short text such as 7 into an int. Building the number from an extreme value
  // fixes its kind, so that even 5 tests the path for extreme numbers.
  auto number = std::make_unique<XNumber>();
  const std::unique_ptr<ExtNumber> value = library.numberOps->FromText(text, kDigitCapacity10);
  XNumber::AssignNumber(number.get(), value.get(), kArgExtNumber, false);
  return number;
}

// The factorials of an extreme number are exact extreme numbers, also where
// integers overflow into doubles (they gave a double's binary expansion).
// The values from Python's math.factorial.
TEST_F(NumericRoutineTest, FactorialsOfExtremeNumbersAreExact) {
  // The overflow setting concerns integers, so both modes must give the same exact digits when the
  // argument is an extreme number.
  for (const int32_t overflow : {0, 1}) {
    SCOPED_TRACE(overflow);
    Use({true, overflow, 0});
    struct Case {
      const char* routine;
      const char* x;
      const char* expected;
    };
    // A fraction counts up to the next whole number: 2.5 gives 6, which is 3!. Zero and negative
    // numbers give 1, the empty product. The super factorial has an extra factor x, so 3 would
    // give 3 · 1 · 2 · 6 = 36.
    const Case cases[] = {
        {"Factorial", "30", "265252859812191058636308480000000"},
        {"Factorial", "5", "120"},
        {"Factorial", "2.5", "6"},
        {"Factorial", "0", "1"},
        {"Factorial", "-3", "1"},
        // x · 1! · 2! · … · x!
        {"SuperFactorial", "10", "66586065841047365222400000000"},
        {"SuperFactorial", "25",
         "45520704525471645690819035631608537983486984362651517226074047480483207824525729067478155554935072773409544"
         "46785365491563193279136512923653192617490054483253228325568678279526358943548072751689392746826196162969600"
         "00000000000000000000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.routine) + " of " + c.x);
      const std::unique_ptr<XNumber> result = Run(c.routine, NumberListOf(*ExtremeOf(library_, c.x)));
      // The kind is checked before the digits because a small result such as 120 would read the
      // same as an integer.
      ASSERT_EQ(result->kind, __xnExtNumber) << Describe(*result);
      EXPECT_EQ(ValueText(library_, *result), c.expected);
    }
    const std::unique_ptr<XNumber> long_ = routines::Factorial(*ExtremeOf(library_, "3000"));
    const std::string digits = ValueText(library_, *long_);
    // The full value is too long to write down here, so its length and its first 20 digits stand
    // for it. A rounded result would not keep both.
    ASSERT_EQ(digits.size(), 9131U);
    EXPECT_EQ(digits.substr(0, 20), "41493596034378540855");
  }
}

// Terms beyond 64 bits: refused at once with the size, as those below are
// (they counted down for ever).
TEST_F(NumericRoutineTest, FactorialsBeyondAnyMemoryAreRefusedAtOnce) {
  // The arguments lie around the integer limits: 10 to the power 19 is above the signed 64-bit
  // range but within the unsigned one, and 10 to the power 20 is above both. Doubles and extreme
  // numbers with a fraction take the same refusal.
  const std::vector<std::function<void()>> refused = {
      [&] { routines::DoubleFactorial(*ExtremeOf(library_, "100000000000000000000")); },
      [&] { routines::DoubleFactorial(*ExtremeOf(library_, "10000000000000000000")); },
      [&] { routines::MultiFactorial(DoubleOf(1e20), *NumberFrom("3")); },
      [&] { routines::MultiFactorial(*ExtremeOf(library_, "123456789012345678901234567890.5"), *NumberFrom("7")); },
      [&] { routines::Factorial(*ExtremeOf(library_, "100000000000000000000.5")); },
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // The exception is caught by hand because its text matters: the refusal has to give the size
    // as the reason, not some other cause. Without an exception the next statement records the
    // failure and the loop goes on.
    try {
      refused[i]();
      ADD_FAILURE() << "not refused";
    } catch (const CalculationRefused& refusal) {
      EXPECT_NE(std::string(refusal.what()).find("digits, more than the memory can hold"), std::string::npos)
          << refusal.what();
    }
  }
}

TEST_F(NumericRoutineTest, DoubleFactorialOfANegativeIsTheValueItself) {
  EXPECT_EQ(Describe(*routines::DoubleFactorial(*NumberFrom("-4"))), "int:-4");
  // The next factor would be 2.5 - 2 = 0.5, which would turn the result into 1.25. The expected
  // 2.5 shows that the product ends before factors below 1.
  EXPECT_EQ(Describe(*routines::DoubleFactorial(DoubleOf(2.5))), "double:2.5");
}

TEST_F(NumericRoutineTest, TheSmallestIntHasAMagnitude) {
  // The magnitude of INT32_MIN is 2147483648, one more than an int can hold, so negating it as an
  // int would overflow. The divisor shared with 0 is that magnitude itself.
  const std::unique_ptr<XNumber> result = routines::Gcd(IntegerOf(kIntTypeInt, INT32_MIN), *NumberFrom("0"));
  EXPECT_EQ(ValueText(library_, *result), "2147483648");
}

TEST_F(NumericRoutineTest, AStoppedRunEndsTheSearchForAMultiple) {
  // The stop is set before the call, so the search ends early with 1. The true multiple of these
  // two primes is their product, 999985999949, which a trial search would take long to reach.
  SetStopped(true);
  const std::unique_ptr<XNumber> result = routines::Lcm(library_, ListFrom({"1000003", "999983"}));
  // The flag is cleared before the check, so that the stop does not outlast the one call it is
  // meant for.
  SetStopped(false);
  EXPECT_EQ(Describe(*result), "int:1");
}

TEST_F(NumericRoutineTest, ExtremeFactorial) {
  struct Case {
    const char* x;
    const char* expected;
  };
  const Case cases[] = {
      {"0", "1"},
      {"1", "1"},
      {"2", "2"},
      {"30", "265252859812191058636308480000000"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ExtNumber> x = ops().FromText(c.x, kDigitCapacity10);
    // Here the routine is called on a bare extreme number, without the number model around it. The
    // values 0, 1 and 2 cover the start of the product, and 30! is too large for 64 bits.
    const std::unique_ptr<ExtNumber> result = ExtFactorial(library_, *x);
    // A null result ends the test here, since the next line converts it to text.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ops().ToText(result.get(), true), c.expected) << c.x;
  }
}

}  // namespace
}  // namespace orbenta::test
