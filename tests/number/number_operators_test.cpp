/*
 * Exercises the arithmetic operators of XNumber. A binary operator computes into a result record
 * owned by its left operand and returns a plain pointer to it, while a compound form moves the
 * outcome into the left operand and leaves no result behind. Both depend on two pieces of shared
 * state: the stop flag, which suppresses the computation, and the installed function library,
 * which carries out sums of extreme numbers. A second fixture swaps in a library that raises the
 * flag in the middle of a sum, to cover a stop that arrives after the operator has begun.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "number/operation_test_support.h"

namespace orbenta::test {
namespace {

class NumberOperators : public OperationTest {};

TEST_F(NumberOperators, EveryRightOperandKindReachesTheDispatch) {
  XNumber seven = IntegerOf(kIntTypeInt, 7);
  IntFraction half;
  half.numerator = 1;
  half.denominator = 2;
  half.sign = 1;
  const auto ten = Num("10");
  XNumber two = IntegerOf(kIntTypeInt, 2);
  // Each answer is described at once: the next operator on `seven` replaces it.
  auto check = [](XNumber* answer, const char* expected, const char* what) {
    EXPECT_EQ(Describe(*answer), expected) << what;
  };
  check(seven + half, "frac:7,1,2,1", "7 + 1/2");
  check(seven + *ten, "ext:17", "7 + extreme 10");
  check(seven + two, "int:9", "7 + 2");
  check(seven + 2, "int:9", "7 + int 2");
  check(seven + 0.5, "double:7.5", "7 + 0.5");
  // 3000000000 as an int is 3000000000 - 4294967296 = -1294967296, and adding 7 gives the expected
  // value. In the same way 4294967295 counts as -1 below, so that sum is 6.
  check(seven + 3000000000u, "int:-1294967289", "7 + unsigned 3000000000 as an int");
  check(seven + XLong{-8}, "int:-1", "7 + long -8");
  check(seven + XULong{4294967295u}, "int:6", "7 + unsigned long 4294967295 as an int");
  check(seven - half, "frac:6,1,2,1", "7 - 1/2");
  check(seven - *ten, "ext:-3", "7 - extreme 10");
  check(seven - two, "int:5", "7 - 2");
  check(seven - 2, "int:5", "7 - int 2");
  check(seven - 0.5, "double:6.5", "7 - 0.5");
  check(seven * half, "frac:3,1,2,1", "7 * 1/2");
  check(seven * *ten, "ext:70", "7 * extreme 10");
  check(seven * two, "int:14", "7 * 2");
  check(seven * 2, "int:14", "7 * int 2");
  check(seven * 0.5, "double:3.5", "7 * 0.5");
  check(seven / half, "frac:14,0,1,1", "7 / 1/2");
  // Two integers divide into a double, so the half is not lost.
  check(seven / two, "double:3.5", "7 / 2");
  check(seven / 2, "double:3.5", "7 / int 2");
  check(seven / 0.5, "double:14", "7 / 0.5");
  // A zero fraction has the sign 0, not 1.
  check(seven % half, "frac:0,0,1,0", "7 % 1/2");
  check(seven % two, "int:1", "7 % 2");
  check(seven % 2, "int:1", "7 % int 2");
  check(seven % 2.5, "double:2", "7 % 2.5");
  check(seven ^ two, "double:49", "7 ^ 2");
  check(seven ^ 2, "double:49", "7 ^ int 2");
  check(seven ^ 0.5, "double:2.6457513110645907", "7 ^ 0.5");
  EXPECT_EQ(Describe(seven), "int:7");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(NumberOperators, TheAnswerBelongsToTheLeftOperandUntilItsNextOperator) {
  XNumber a = IntegerOf(kIntTypeInt, 6);
  XNumber b = IntegerOf(kIntTypeInt, 4);
  XNumber* first = a + b;
  EXPECT_EQ(first, a.result.get());
  EXPECT_EQ(Describe(*first), "int:10");
  // From here on the pointer first must not be read, because this operator replaces the record it
  // points to.
  XNumber* second = a * b;
  EXPECT_EQ(second, a.result.get());
  EXPECT_EQ(Describe(*second), "int:24");
  // The previous answer may be the right operand: it is released only after use.
  XNumber* third = a - *a.result;
  // The right operand was the previous answer: 6 - 24 = -18, and the next line then computes 6 +
  // -18 = -12.
  EXPECT_EQ(Describe(*third), "int:-18");
  XNumber* fourth = a + *a.result;
  EXPECT_EQ(Describe(*fourth), "int:-12");
  XNumber* negated = -a;
  EXPECT_EQ(Describe(*negated), "int:-6");
  EXPECT_EQ(Describe(a), "int:6");
}

TEST_F(NumberOperators, TheLeftOperandMayBeItsOwnRightOperand) {
  XNumber x = IntegerOf(kIntTypeInt, 5);
  EXPECT_EQ(Describe(*(x * x)), "int:25");
  x -= x;
  EXPECT_EQ(Describe(x), "int:0");
  // The compound form also drops the 25 left by the multiplication above.
  EXPECT_EQ(x.result, nullptr);
  XNumber big = IntegerOf(kIntTypeInt, 2147483647);
  // The sum 4294967294 does not fit an int, so the number widens to 64 bits instead of wrapping.
  big += big;
  EXPECT_EQ(Describe(big), "int64:4294967294");
}

TEST_F(NumberOperators, CompoundFormsChangeTheLeftOperand) {
  XNumber x = IntegerOf(kIntTypeInt, 7);
  XNumber two = IntegerOf(kIntTypeInt, 2);
  x += two;
  EXPECT_EQ(Describe(x), "int:9");
  x -= 4;
  EXPECT_EQ(Describe(x), "int:5");
  // A double operand turns the integer into a double, and the number stays one through the integer
  // operands that follow: 15 / 2 = 7.5, 7.5 % 2 = 1.5 and 1.5 ^ 2 = 2.25.
  x *= 3.0;
  EXPECT_EQ(Describe(x), "double:15");
  x /= 2;
  EXPECT_EQ(Describe(x), "double:7.5");
  x %= 2;
  EXPECT_EQ(Describe(x), "double:1.5");
  x ^= 2;
  EXPECT_EQ(Describe(x), "double:2.25");
  IntFraction third;
  third.numerator = 1;
  third.denominator = 3;
  third.sign = 1;
  XNumber y = IntegerOf(kIntTypeInt, 1);
  y -= third;
  EXPECT_EQ(Describe(y), "frac:0,2,3,1");
  EXPECT_EQ(y.result, nullptr);
}

TEST_F(NumberOperators, AFailedCompoundOperationLeavesTheLeftOperandAlone) {
  XNumber hex = ExtremeOf("F", kDigitCapacity16);
  XNumber decimal = ExtremeOf("1");
  hex += decimal;  // different digit bases: the operation has no answer
  EXPECT_EQ(Describe(hex), "ext:F");
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2:The operation on extreme numbers gave no result"});
}

TEST_F(NumberOperators, WhileStoppedNothingIsComputed) {
  XNumber a = IntegerOf(kIntTypeInt, 6);
  XNumber b = IntegerOf(kIntTypeInt, 4);
  XNumber* previous = a + b;
  SetStopped(true);
  // A stopped operator returns the address of the left operand itself, not of a.result, and the
  // earlier answer survives. Callers cannot assume that the returned pointer is the result record.
  EXPECT_EQ(a - b, &a);
  EXPECT_EQ(a * 2, &a);
  EXPECT_EQ(-a, &a);
  EXPECT_EQ(a.result.get(), previous);
  EXPECT_EQ(Describe(*a.result), "int:10");
  a += b;
  a *= 3;
  EXPECT_EQ(Describe(a), "int:6");
  SetStopped(false);
  EXPECT_TRUE(TakeErrors().empty());
}

// A library whose sums stop the run half-way, as a Stop pressed during a long
// operation does.
class StoppingLibrary : public XFuncLib {
 public:
  explicit StoppingLibrary(ScriptLibrary& interpreter) : interpreter_(interpreter) {}
  std::unique_ptr<ExtNumber> Summation(const ExtNumber* a, const ExtNumber* b, int32_t flags) override {
    auto sum = XFuncLib::Summation(a, b, flags);
    // The flag goes up only after the real sum is complete, so the operator receives a valid
    // answer and must still notice the stop.
    interpreter_.stop = 1;
    return sum;
  }

 private:
  ScriptLibrary& interpreter_;
};

class StoppedDuringTheOperation : public OperationTest {
 protected:
  // The base fixture is built first, so interpreter_ exists when stopping_ binds to it. The
  // current library is saved before the body replaces it.
  StoppedDuringTheOperation() : stopping_(interpreter_), previous_(FuncLibInstance()) {
    SetFuncLibInstance(&stopping_);
  }
  // The body runs before the members are destroyed, so the installed pointer never outlasts
  // stopping_. The flag raised by the sum is cleared as well.
  ~StoppedDuringTheOperation() override {
    SetFuncLibInstance(previous_);
    SetStopped(false);
  }

  StoppingLibrary stopping_;
  // Not owned; kept only to be installed again.
  XFuncLib* previous_;
};

// The sum 11 is discarded and an integer zero takes its place, with no error reported.
TEST_F(StoppedDuringTheOperation, TheAnswerIsTheIntegerZero) {
  XNumber a = ExtremeOf("5");
  XNumber b = ExtremeOf("6");
  XNumber* answer = a + b;
  EXPECT_EQ(answer, a.result.get());
  EXPECT_EQ(Describe(*answer), "int:0");
  EXPECT_TRUE(TakeErrors().empty());
}

// Here the zero must not reach the operand, or a stop would destroy the value 5.
TEST_F(StoppedDuringTheOperation, ACompoundFormKeepsItsLeftOperand) {
  XNumber a = ExtremeOf("5");
  XNumber b = ExtremeOf("6");
  a += b;
  EXPECT_EQ(Describe(a), "ext:5");
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(NumberOperators, NegatedCopiesKeepKindAndWidth) {
  struct Case {
    XNumber number;
    const char* negated;
  };
  Case cases[] = {
      {IntegerOf(kIntTypeInt64, 7), "int64:-7"},
      {IntegerOf(kIntTypeInt, -2147483647 - 1), "int:-2147483648"},
      {IntegerOf(kIntTypeUInt, 5), "uint:4294967291"},
      {DoubleOf(0.0), "double:-0"},
      {DoubleOf(-2.5), "double:2.5"},
      {FractionOf(2, 1, 3, 1), "frac:2,1,3,-1"},
      {ExtremeOf("-12.5"), "ext:12.5"},
  };
  // The reference is not const because unary minus stores its answer in the operand's result. The
  // value itself must stay as it was.
  for (Case& c : cases) {
    const std::string before = Describe(c.number);
    EXPECT_EQ(Describe(*XNumber::NegatedCopy(c.number)), c.negated) << before;
    EXPECT_EQ(Describe(*(-c.number)), c.negated) << before;
    EXPECT_EQ(Describe(c.number), before);
  }
}

TEST_F(NumberOperators, StepsChangeTheNumberAndReturnAnIndependentCopy) {
  XNumber five = IntegerOf(kIntTypeInt, 5);
  const XNumber six = ++five;
  EXPECT_EQ(Describe(five), "int:6");
  EXPECT_EQ(Describe(six), "int:6");
  XNumber extreme = ExtremeOf("10");
  const XNumber nine = --extreme;
  EXPECT_EQ(Describe(extreme), "ext:09");  // the decrement keeps the leading zero digit
  ASSERT_NE(nine.xtNumber, nullptr);
  EXPECT_NE(nine.xtNumber.get(), extreme.xtNumber.get());
  XNumber widest = IntegerOf(kIntTypeUInt, 4294967295u);
  // A step keeps the width and wraps around.
  ++widest;
  EXPECT_EQ(Describe(widest), "uint:0");
  SetStopped(true);
  ++five;  // steps do not read the stop flag
  SetStopped(false);
  EXPECT_EQ(Describe(five), "int:7");
}

}  // namespace
}  // namespace orbenta::test
