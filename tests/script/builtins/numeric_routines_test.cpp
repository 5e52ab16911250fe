// The library routines behind the numeric built-ins, on number-model values.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builtin_test_support.h"
#include "script/builtins/calculation_refused.h"

namespace orbenta::test {
namespace {

struct GoldenCase {
  const char* routine;
  std::vector<std::string> arguments;
  const char* expected;
  bool needsLongDivision;
};

const GoldenCase kGoldenCases[] = {
#include "builtin_cases.inc"
};

class NumericRoutineTest : public OperationTest {
 protected:
  // Integer overflow goes on in extreme numbers, so big results are exact.
  NumericRoutineTest() { Use({true, 1, 0}); }

  std::unique_ptr<XNumber> Run(const std::string& routine, const NumberList& a) {
    XFuncLib& lib = library_;
    using Routine = std::function<std::unique_ptr<XNumber>(const NumberList&)>;
    const std::map<std::string, Routine> routines = {
        {"Factorial", [&](const NumberList& l) { return lib.Factorial(*l[0]); }},
        {"DoubleFactorial", [&](const NumberList& l) { return lib.DoubleFactorial(*l[0]); }},
        {"MultiFactorial", [&](const NumberList& l) { return lib.MultiFactorial(*l[0], *l[1]); }},
        {"SuperFactorial", [&](const NumberList& l) { return lib.SuperFactorial(*l[0]); }},
        {"FactorialMultiply", [&](const NumberList& l) { return lib.FactorialMultiply(*l[0], *l[1]); }},
        {"Multinomial", [&](const NumberList& l) { return lib.Multinomial(l); }},
        {"CountCombinations", [&](const NumberList& l) { return lib.CountCombinations(*l[0], *l[1]); }},
        {"Arrangements", [&](const NumberList& l) { return lib.Arrangements(*l[0], *l[1]); }},
        {"Gcd", [&](const NumberList& l) { return lib.Gcd(*l[0], *l[1]); }},
        {"Lcm", [&](const NumberList& l) { return lib.Lcm(l); }},
        {"Mean", [&](const NumberList& l) { return lib.Mean(l); }},
        {"ArithmeticProgressionTerm", [&](const NumberList& l) { return lib.ArithmeticProgression(l, 0); }},
        {"ArithmeticProgressionSum", [&](const NumberList& l) { return lib.ArithmeticProgression(l, 1); }},
        {"GeometricProgressionTerm", [&](const NumberList& l) { return lib.GeometricProgression(l, 0); }},
        {"GeometricProgressionSum", [&](const NumberList& l) { return lib.GeometricProgression(l, 1); }},
    };
    return routines.at(routine)(a);
  }
};

TEST_F(NumericRoutineTest, GoldenValues) {
  for (const GoldenCase& c : kGoldenCases) {
    if (c.needsLongDivision) continue;
    SCOPED_TRACE(std::string(c.routine) + " of " + ::testing::PrintToString(c.arguments));
    const NumberList arguments = ListFrom(c.arguments);
    const std::unique_ptr<XNumber> result = Run(c.routine, arguments);
    ASSERT_NE(result, nullptr);
    ExpectValue(library_, *result, c.expected);
    EXPECT_TRUE(TakeErrors().empty());
  }
}

TEST_F(NumericRoutineTest, GoldenValuesOfQuotientsBeyond64Bits) {
  if (!LongDivisionAvailable(library_)) GTEST_SKIP() << "the long division is not built yet";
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
      library_.GeometricProgression(ListFrom({"1.0000000001", "16", "1"}), 1);
  EXPECT_EQ(Describe(*result), "int:0");
  EXPECT_FALSE(TakeErrors().empty());
}

TEST_F(NumericRoutineTest, ArgumentsKeepTheirValues) {
  const NumberList arguments = ListFrom({"7", "3"});
  library_.CountCombinations(*arguments[0], *arguments[1]);
  library_.MultiFactorial(*arguments[0], *arguments[1]);
  library_.Gcd(*arguments[0], *arguments[1]);
  EXPECT_EQ(Describe(*arguments[0]), "int:7");
  EXPECT_EQ(Describe(*arguments[1]), "int:3");
}

TEST_F(NumericRoutineTest, ResultKindsFollowTheNumberModel) {
  // Quotients and powers of integers are doubles; products of integers stay integers.
  EXPECT_EQ(Describe(*library_.Factorial(*NumberFrom("5"))), "int:120");
  EXPECT_EQ(Describe(*library_.CountCombinations(*NumberFrom("5"), *NumberFrom("2"))), "double:10");
  EXPECT_EQ(Describe(*library_.ArithmeticProgression(ListFrom({"1", "100", "100"}), 1)), "double:5050");
  EXPECT_EQ(Describe(*library_.GeometricProgression(ListFrom({"3", "2", "4"}), 0)), "double:24");
  EXPECT_EQ(Describe(*library_.Mean(ListFrom({"1", "2"}))), "double:1.5");
  EXPECT_EQ(Describe(*library_.GeometricMean(ListFrom({"2", "8"}))), "double:4");
  EXPECT_EQ(Describe(*library_.Gcd(*NumberFrom("4.5"), *NumberFrom("3"))), "double:1.5");
}

TEST_F(NumericRoutineTest, IntegerOverflowInDoublesGivesTheNearestDouble) {
  Use({true, 0, 0});
  const std::unique_ptr<XNumber> result = library_.Factorial(*NumberFrom("25"));
  ASSERT_EQ(result->kind, __xnDoubleNumber);
  EXPECT_NEAR(result->fNumber, 15511210043330985984000000.0, 15511210043330985984000000.0 * 1e-15);
}

TEST_F(NumericRoutineTest, EmptyAndShortListsGiveTheirFixedValues) {
  const NumberList none;
  EXPECT_EQ(Describe(*library_.Mean(none)), "int:0");
  EXPECT_EQ(Describe(*library_.GeometricMean(none)), "int:0");
  EXPECT_EQ(Describe(*library_.Lcm(none)), "int:0");
  EXPECT_EQ(Describe(*library_.Multinomial(none)), "int:0");
  EXPECT_EQ(Describe(*library_.Multinomial(ListFrom({"7"}))), "int:1");
  EXPECT_EQ(Describe(*library_.ArithmeticProgression(none, 0)), "int:0");
  EXPECT_EQ(Describe(*library_.ArithmeticProgression(ListFrom({"4"}), 1)), "int:1");
  EXPECT_EQ(Describe(*library_.GeometricProgression(none, 1)), "int:0");
  EXPECT_EQ(Describe(*library_.GeometricProgression(ListFrom({"4"}), 0)), "int:1");
}

TEST_F(NumericRoutineTest, EndlessComputationsAreRefused) {
  const std::vector<std::function<void()>> refused = {
      [&] { library_.MultiFactorial(*NumberFrom("10"), *NumberFrom("0")); },
      [&] { library_.MultiFactorial(*NumberFrom("10"), *NumberFrom("-3")); },
      [&] { library_.MultiFactorial(*NumberFrom("1"), *NumberFrom("0")); },
      // A step too small to lower the term.
      [&] { library_.MultiFactorial(*NumberFrom("10"), DoubleOf(1e-20)); },
      [&] { library_.DoubleFactorial(DoubleOf(1e300)); },
      [&] { library_.Lcm(ListFrom({"3", "0", "5"})); },
      [&] { library_.Lcm(NumberListOf(DoubleOf(INFINITY))); },
      [&] { library_.Lcm(NumberListOf(DoubleOf(NAN))); },
      // No whole candidate is a multiple of a fraction held in binary.
      [&] { library_.Lcm(ListFrom({"0.3", "2"})); },
      [&] { library_.Lcm(ListFrom({"6", "2.5"})); },
      [&] { library_.FactorialMultiply(*NumberFrom("3"), DoubleOf(INFINITY)); },
      [&] { library_.FactorialMultiply(*NumberFrom("3"), DoubleOf(1e12)); },
      [&] { library_.ArithmeticProgression(ListFrom({"1", "2"}), 0); },
      [&] { library_.GeometricProgression(ListFrom({"1", "2"}), 1); },
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_THROW(refused[i](), CalculationRefused);
  }
}

TEST_F(NumericRoutineTest, DoubleFactorialOfANegativeIsTheValueItself) {
  EXPECT_EQ(Describe(*library_.DoubleFactorial(*NumberFrom("-4"))), "int:-4");
  EXPECT_EQ(Describe(*library_.DoubleFactorial(DoubleOf(2.5))), "double:2.5");
}

TEST_F(NumericRoutineTest, TheSmallestIntHasAMagnitude) {
  const std::unique_ptr<XNumber> result = library_.Gcd(IntegerOf(kIntTypeInt, INT32_MIN), *NumberFrom("0"));
  EXPECT_EQ(ValueText(library_, *result), "2147483648");
}

TEST_F(NumericRoutineTest, AStoppedRunEndsTheSearchForAMultiple) {
  SetStopped(true);
  const std::unique_ptr<XNumber> result = library_.Lcm(ListFrom({"1000003", "999983"}));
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
    const std::unique_ptr<ExtNumber> result = library_.ExtFactorial(*x);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ops().ToText(result.get(), true), c.expected) << c.x;
  }
}

}  // namespace
}  // namespace orbenta::test
