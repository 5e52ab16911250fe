// The library's operations on number values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/operation_test_support.h"
#include "runtime/number_text.h"
#include "settings/app_context.h"

namespace orbenta::test {
namespace {

class NumberOperations : public OperationTest {};

TEST_F(NumberOperations, InfinitiesShowTheMarkerAndNaNsDoNot) {
  // The redo of an infinite double looks for this marker in the double's text.
  EXPECT_NE(DoubleToAnsiText(std::numeric_limits<double>::infinity()).find("#INF"), std::string::npos);
  EXPECT_NE(DoubleToAnsiText(-std::numeric_limits<double>::infinity()).find("#INF"), std::string::npos);
  EXPECT_EQ(DoubleToAnsiText(std::numeric_limits<double>::quiet_NaN()).find("#INF"), std::string::npos);
  EXPECT_EQ(DoubleToAnsiText(-std::numeric_limits<double>::quiet_NaN()).find("#INF"), std::string::npos);
  EXPECT_EQ(DoubleToAnsiText(1.7e308).find("#INF"), std::string::npos);
}

TEST_F(NumberOperations, FiniteDoubleResultsStayDoubles) {
  XFuncLib& library = FuncLib();
  const XNumber two = IntegerOf(kIntTypeInt, 2);
  const XNumber ten = IntegerOf(kIntTypeInt, 10);
  EXPECT_EQ(Describe(*NumberExponent(library, two, ten, 0)), "double:1024");
  EXPECT_EQ(Describe(*NumberExponent(library, DoubleOf(2.25), DoubleOf(0.5), 0)), "double:1.5");
  EXPECT_EQ(Describe(*NumberRadical(library, IntegerOf(kIntTypeInt, 9), two, 0)), "double:3");
  const auto cubeRoot = NumberRadical(library, IntegerOf(kIntTypeInt, 27), IntegerOf(kIntTypeInt, 3), 0);
  EXPECT_EQ(cubeRoot->kind, __xnDoubleNumber);
  EXPECT_NEAR(cubeRoot->fNumber, 3.0, 1e-15);
  EXPECT_EQ(Describe(*NumberRadical(library, IntegerOf(kIntTypeInt, -8), IntegerOf(kIntTypeInt, 3), 0)),
            "double:nan");
  EXPECT_EQ(Describe(*NumberRadical(library, IntegerOf(kIntTypeInt, -4), two, 0)), "double:nan");
  const auto log = NumberLogarifm(library, IntegerOf(kIntTypeInt, 8), two, 0);
  EXPECT_EQ(log->kind, __xnDoubleNumber);
  EXPECT_NEAR(log->fNumber, 3.0, 1e-15);
  // A base of 1 and the value 1: 0 / 0 is a NaN, kept.
  const XNumber one = IntegerOf(kIntTypeInt, 1);
  EXPECT_EQ(Describe(*NumberLogarifm(library, one, one, 0)), "double:nan");
}

// A value or a base of 0 or below has no logarithm, whatever its kind: the
// error value, one calculation error and the run stopped.
TEST_F(NumberOperations, ALogarithmOfZeroOrBelowIsTheErrorValueWithAReportedError) {
  XFuncLib& library = FuncLib();
  const XNumber two = IntegerOf(kIntTypeInt, 2);
  const XNumber eight = IntegerOf(kIntTypeInt, 8);
  struct Case {
    XNumber x;
    XNumber base;
    int32_t message;
  };
  const Case cases[] = {
      {IntegerOf(kIntTypeInt, -8), two, kMessageLogarithmOfZero},
      {IntegerOf(kIntTypeInt, 0), two, kMessageLogarithmOfZero},
      {DoubleOf(0.0), two, kMessageLogarithmOfZero},
      {DoubleOf(-0.5), two, kMessageLogarithmOfZero},
      {ExtremeOf("0"), two, kMessageLogarithmOfZero},
      {ExtremeOf("-1^400"), two, kMessageLogarithmOfZero},
      {eight, DoubleOf(-2), kMessageLogarithmBase},
      {eight, IntegerOf(kIntTypeInt, 0), kMessageLogarithmBase},
      {ExtremeOf("-3"), ExtremeOf("-3"), kMessageLogarithmBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.x) + " to the base " + Describe(c.base));
    SetStopped(false);
    const auto log = NumberLogarifm(library, c.x, c.base, 0);
    EXPECT_EQ(log->marked, 1);
    EXPECT_EQ(Describe(*log), "error");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2:" + library.MessageText(c.message)});
    EXPECT_EQ(interpreter_.stop.load(), 1);
  }
  SetStopped(false);
}

TEST_F(NumberOperations, ExtremeOperandsTakeTheLongOperation) {
  XFuncLib& library = FuncLib();
  const XNumber extreme = ExtremeOf("10.5");
  const XNumber three = IntegerOf(kIntTypeInt, 3);
  EXPECT_EQ(Describe(*NumberSummation(library, extreme, three)), "ext:13.5");
  EXPECT_EQ(Describe(*NumberSubtraction(library, three, extreme)), "ext:-7.5");
  EXPECT_EQ(Describe(*NumberMultiplication(library, extreme, DoubleOf(0.5))), "ext:5.25");
  // Without an extreme operand the four still take the long operation.
  EXPECT_EQ(Describe(*NumberSummation(library, three, IntegerOf(kIntTypeInt64, 10000000000))),
            "ext:10000000003");
  EXPECT_EQ(Describe(extreme), "ext:10.5");
  EXPECT_EQ(Describe(three), "int:3");
  EXPECT_EQ(three.xtNumber, nullptr);
}

TEST_F(NumberOperations, ExtremeDivisionTakesTheLongDivision) {
  XFuncLib& library = FuncLib();
  EXPECT_EQ(Describe(*NumberDivide(library, ExtremeOf("1"), IntegerOf(kIntTypeInt, 3), 5, 0)), "ext:.33333");
  EXPECT_EQ(Describe(*NumberDivide(library, IntegerOf(kIntTypeInt, -7), ExtremeOf("2"), 5, 0)), "ext:-3.5");
  EXPECT_TRUE(TakeErrors().empty());

  // By zero: a calculation error is reported and the answer is a zero, never a made-up value.
  const auto byZero = NumberDivide(library, ExtremeOf("1"), IntegerOf(kIntTypeInt, 0), 0, 0);
  ASSERT_NE(byZero->xtNumber, nullptr);
  EXPECT_EQ(byZero->xtNumber->sign, 0);
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, 2), "2:");
}

TEST_F(NumberOperations, ExtremeRootsTakeTheRootDriver) {
  XFuncLib& library = FuncLib();
  EXPECT_EQ(Describe(*NumberRadical(library, ExtremeOf("8"), IntegerOf(kIntTypeInt, 3), 0)), "ext:2");
  EXPECT_EQ(Describe(*NumberRadical(library, ExtremeOf("-8"), IntegerOf(kIntTypeInt, 3), 0)), "ext:-2");
  EXPECT_EQ(Describe(*NumberRadical(library, ExtremeOf("6.25"), DoubleOf(2.0), 0)), "ext:2.5");
}

TEST_F(NumberOperations, TheLongOperationMayGiveNoAnswer) {
  XFuncLib& library = FuncLib();
  const auto sum = NumberSummation(library, ExtremeOf("F", kDigitCapacity16), ExtremeOf("1"));
  EXPECT_EQ(sum->kind, __xnExtNumber);
  EXPECT_EQ(sum->xtNumber, nullptr);
}

TEST_F(NumberOperations, ExtremeLogarithmsTakeTheLogarithmDriver) {
  XFuncLib& library = FuncLib();
  const int32_t saved = App().options.LogExact;
  App().options.LogExact = 3;
  library.LoadOptions();  // as at the start of a run
  EXPECT_EQ(Describe(*NumberLogarifm(library, ExtremeOf("1000"), IntegerOf(kIntTypeInt, 2), 0)), "ext:9.965");
  EXPECT_EQ(Describe(*NumberLogarifm(library, ExtremeOf("0.5"), IntegerOf(kIntTypeInt, 10), 0)), "ext:-0.301");
  // The number model's logarithm operator hands extreme operands over as well.
  XNumber left = ExtremeOf("1000");
  XNumber right = IntegerOf(kIntTypeInt, 2);
  EXPECT_EQ(Describe(*Calculate(left, right, XNumberOperation::kLogarithm)), "ext:9.965");
  EXPECT_EQ(Describe(left), "ext:1000");
  App().options.LogExact = saved;
  library.LoadOptions();
  EXPECT_TRUE(TakeErrors().empty());

  // log_1 5 is infinite in doubles; computed again on extreme numbers, a base
  // of 1 is a calculation error with a zero answered.
  const auto baseOne = NumberLogarifm(library, IntegerOf(kIntTypeInt, 5), IntegerOf(kIntTypeInt, 1), 0);
  ASSERT_EQ(baseOne->kind, __xnExtNumber);
  ASSERT_NE(baseOne->xtNumber, nullptr);
  EXPECT_EQ(baseOne->xtNumber->sign, 0);
  const std::vector<std::string> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].substr(0, 2), "2:");
}

TEST_F(NumberOperations, PowersBeyondTheDoublesAreComputedOnExtremeNumbers) {
  XFuncLib& library = FuncLib();
  const XNumber ten = IntegerOf(kIntTypeInt, 10);
  const XNumber big = IntegerOf(kIntTypeInt, 400);
  const std::string tenToThe400 = "ext:1" + std::string(400, '0');
  EXPECT_EQ(Describe(*NumberExponent(library, ten, big, 0)), tenToThe400);
  EXPECT_EQ(Describe(*NumberExponent(library, ExtremeOf("-1.5"), IntegerOf(kIntTypeInt, 3), 0)), "ext:-3.375");

  // Through the operators: 10 ^ 400 overflows the doubles and is computed
  // again on extreme numbers.
  XNumber left = ten;
  XNumber right = big;
  EXPECT_EQ(Describe(*(left ^ right)), tenToThe400);
  EXPECT_TRUE(TakeErrors().empty());
}

// A fractional power is a product of roots cut toward zero; every digit up to
// the root precision must still be right (values from Python's decimal, cut).
TEST_F(NumberOperations, FractionalPowersAreRightToTheRootPrecision) {
  XFuncLib& library = FuncLib();
  ASSERT_EQ(App().options.RadExact, 20);
  const int32_t savedRadical = App().options.RadExact.get();
  const int32_t savedDivision = App().options.DivExact.get();
  App().options.RadExact = 20;
  App().options.DivExact = 20;  // the reciprocal of a negative power
  struct Case {
    const char* base;
    const char* exponent;  // in the notation of the extreme-number tests
    const char* digits;    // the power cut after 20 fraction digits, trailing zeros dropped
  };
  const Case cases[] = {
      {"2", ".5", "1.41421356237309504880"},   {"2", "1.5", "2.82842712474619009760"},
      {"10", ".25", "1.77827941003892280122"}, {"3", ".3", "1.39038917031590934048"},
      {"2", "-.5", ".7071067811865475244"},     {"7", "2.125", "62.49328223606425018391"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    const auto power = NumberExponent(library, ExtremeOf(c.base), ExtremeOf(c.exponent), 0);
    const std::string described = Describe(*power);
    const std::string expected = std::string("ext:") + c.digits;
    EXPECT_EQ(described.substr(0, expected.size()), expected) << described;
  }
  // The raised precision lasts only while the power runs.
  EXPECT_EQ(App().options.RadExact.get(), 20);
  App().options.RadExact = savedRadical;
  App().options.DivExact = savedDivision;
}

}  // namespace
}  // namespace orbenta::test
