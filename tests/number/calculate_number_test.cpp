/*
 * Runs XNumber arithmetic over pairs of operand kinds and overflow settings and compares the text
 * of each result, kind included, with a written expectation. Most tests fill a table of cases and
 * hand it to the fixture, which applies the setting, calculates and requires that no error was
 * reported. The rest call the calculation directly to look at what a result text does not show:
 * operands widened in place, precisions, error bounds, reported failures and log lines. Overflow
 * settings, the stop flag and the mantissa option live outside the operands, so tests set them
 * before calculating and put back the flag and the option afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "funclib/operation_codes.h"
#include "funclib/xfunclib.h"
#include "number/digit_errors.h"
#include "number/operation_test_support.h"
#include "runtime/trace_log.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

using Op = double;
constexpr Op kAdd = XNumberOperation::kAdd;
constexpr Op kSub = XNumberOperation::kSubtract;
constexpr Op kMul = XNumberOperation::kMultiply;
constexpr Op kDiv = XNumberOperation::kDivide;
constexpr Op kPow = XNumberOperation::kPower;
constexpr Op kMod = XNumberOperation::kModulo;
constexpr Op kLogarithm = XNumberOperation::kLogarithm;

// The parameter is 128 bits wide so that one signature takes both the smallest int64 and the
// largest uint64 without a sign change on the way in.
XNumber Int(__int128 value) { return IntegerOf(kIntTypeInt, value); }
XNumber UInt(__int128 value) { return IntegerOf(kIntTypeUInt, value); }
XNumber Long(__int128 value) { return IntegerOf(kIntTypeLong, value); }
XNumber ULong(__int128 value) { return IntegerOf(kIntTypeULong, value); }
XNumber Int64(__int128 value) { return IntegerOf(kIntTypeInt64, value); }
XNumber UInt64(__int128 value) { return IntegerOf(kIntTypeUInt64, value); }

// Held as __int128 for the same reason: as uint64_t and int64_t, kUInt64Max and kInt64Min could
// not share a signed type.
constexpr __int128 kInt32Min = std::numeric_limits<int32_t>::min();
constexpr __int128 kInt64Max = std::numeric_limits<int64_t>::max();
constexpr __int128 kInt64Min = std::numeric_limits<int64_t>::min();
constexpr __int128 kUInt64Max = std::numeric_limits<uint64_t>::max();

// The fields are: extreme numbers on, what an integer overflow leads to, what a double overflow
// leads to. In the cases below an integer overflow is redone in doubles for 0, in extreme numbers
// for 1 and not at all for 2, while a double overflow is redone in extreme numbers for 0 and not
// at all for 1.
const OverflowSetup kDefault{};
const OverflowSetup kExtremeOff{false, 0, 0};
const OverflowSetup kIntInDoubles{true, 0, 0};
const OverflowSetup kIntInExtreme{true, 1, 0};
const OverflowSetup kIntNoRedo{true, 2, 0};
const OverflowSetup kDoubleNoRedo{true, 0, 1};

// One row of a table. The expectation starts with the kind or integer subtype, as in "int64:8", so
// a right value in the wrong width fails too. For fractions the parts are whole, numerator,
// denominator and sign: "frac:3,1,4,1" is 3 1/4.
struct Case {
  const char* what;
  XNumber left;
  XNumber right;
  Op op;
  OverflowSetup setup;
  std::string expected;
};

class Dispatch : public OperationTest {
 protected:
  // The cases come by non-const reference because a calculation may widen its operands in place.
  // An empty error list is part of the check, so rows whose result is meant to report an error
  // need a loop of their own.
  void Check(std::vector<Case>& cases) {
    for (Case& c : cases) {
      Use(c.setup);
      EXPECT_EQ(Describe(*Calculate(c.left, c.right, c.op)), c.expected) << c.what;
      EXPECT_TRUE(TakeErrors().empty()) << c.what;
    }
  }
};

// The result subtype depends on the order of the operands, not just on the pair: uint + int gives
// int64, while int + uint gives uint. Swapping the operands of a row therefore changes what it
// tests.
TEST_F(Dispatch, IntegersTakeTheWidthOfTheSubtypeTable) {
  std::vector<Case> cases;
  cases.push_back({"int 5 + int 3", Int(5), Int(3), kAdd, kDefault, "int:8"});
  cases.push_back({"uint 5 + int 3", UInt(5), Int(3), kAdd, kDefault, "int64:8"});
  cases.push_back({"int 5 + uint 3", Int(5), UInt(3), kAdd, kDefault, "uint:8"});
  cases.push_back({"long 10 + uint 3", Long(10), UInt(3), kAdd, kDefault, "long:13"});
  cases.push_back({"ulong 10 - long 3", ULong(10), Long(3), kSub, kDefault, "ulong:7"});
  cases.push_back({"long 5 * int 3", Long(5), Int(3), kMul, kDefault, "int64:15"});
  cases.push_back({"int64 5 - uint64 3", Int64(5), UInt64(3), kSub, kDefault, "uint64:2"});
  cases.push_back({"uint64 5 + int 3", UInt64(5), Int(3), kAdd, kDefault, "uint64:8"});
  // The sum -5 is taken modulo 2^32: 4294967296 - 5 = 4294967291. This counts as the subtype's
  // normal result, not as an overflow.
  cases.push_back({"int -10 + uint 5 wraps into uint", Int(-10), UInt(5), kAdd, kDefault, "uint:4294967291"});
  cases.push_back({"int 7 / int 2", Int(7), Int(2), kDiv, kDefault, "double:3.5"});
  // Long with int64 divides as integers and only then becomes a double, so 7 / 2 gives 3 and -7 /
  // 2 gives -3, cut toward zero. Int with int64, two rows down, keeps the fraction and gives 3.5.
  cases.push_back({"long 7 / int64 2 is the integer quotient", Long(7), Int64(2), kDiv, kDefault, "double:3"});
  cases.push_back({"long -7 / int64 2", Long(-7), Int64(2), kDiv, kDefault, "double:-3"});
  cases.push_back({"int 7 / int64 2", Int(7), Int64(2), kDiv, kDefault, "double:3.5"});
  cases.push_back({"uint 4294967295 / int 2", UInt(4294967295), Int(2), kDiv, kDefault, "double:2147483647.5"});
  cases.push_back({"int 7 % int 2", Int(7), Int(2), kMod, kDefault, "int:1"});
  cases.push_back({"int -7 % int 2", Int(-7), Int(2), kMod, kDefault, "int:-1"});
  // Signed arithmetic matters here: with -2 read as an unsigned 32-bit value the divisor would be
  // 4294967294 and the remainder 7 instead of 1.
  cases.push_back({"uint 7 % int -2 in signed 64 bits", UInt(7), Int(-2), kMod, kDefault, "int64:1"});
  cases.push_back({"int 2 ^ int 10", Int(2), Int(10), kPow, kDefault, "double:1024"});
  cases.push_back({"int 2 ^ int -1", Int(2), Int(-1), kPow, kDefault, "double:0.5"});
  // An unsigned base takes the integer path, which has no fractions to offer: the result is 1,
  // where the signed row above gives 0.5.
  cases.push_back({"uint 2 ^ int -1: an exponent below 1 gives 1", UInt(2), Int(-1), kPow, kDefault, "double:1"});
  Check(cases);
}

// An integer result that only outgrows 32 bits moves to 64 bits and is no overflow. The setting
// comes into play when 64 bits do not hold it either, or when the divisor is zero.
TEST_F(Dispatch, OverflowingIntegersAreWidenedOrReported) {
  std::vector<Case> cases;
  cases.push_back({"int 2147483647 + int 1", Int(2147483647), Int(1), kAdd, kDefault, "int64:2147483648"});
  cases.push_back({"int -50000 * int -50000", Int(-50000), Int(-50000), kMul, kDefault, "int64:2500000000"});
  // The exact difference -2 lies below the range of unsigned numbers of any width, so widening
  // cannot help. The next two rows take the same operands through the other settings.
  cases.push_back({"uint 3 - uint 5, no recomputation", UInt(3), UInt(5), kSub, kIntNoRedo, "int:0"});
  cases.push_back({"uint 3 - uint 5 in doubles", UInt(3), UInt(5), kSub, kIntInDoubles, "double:-2"});
  cases.push_back({"uint 3 - uint 5 in extreme numbers", UInt(3), UInt(5), kSub, kIntInExtreme, "ext:-2"});
  cases.push_back({"int64 max + 1, no recomputation", Int64(kInt64Max), Int64(1), kAdd, kIntNoRedo, "int:0"});
  // The sum is 2^63, a power of two, so the double holds it exactly and the text shows every
  // digit.
  cases.push_back({"int64 max + 1 in doubles", Int64(kInt64Max), Int64(1), kAdd, kIntInDoubles,
                   "double:9223372036854775808"});
  cases.push_back({"int64 max + 1 in extreme numbers", Int64(kInt64Max), Int64(1), kAdd, kIntInExtreme,
                   "ext:9223372036854775808"});
  cases.push_back({"int 1 / int 0 in doubles", Int(1), Int(0), kDiv, kIntInDoubles, "double:inf"});
  cases.push_back({"int 1 / int 0, no recomputation", Int(1), Int(0), kDiv, kIntNoRedo, "int:0"});
  // With extreme numbers off there is no widening either: 2147483647 + 1 stays in 32 bits and
  // comes out as -2147483648.
  cases.push_back({"extreme numbers off: int 2147483647 + 1 wraps", Int(2147483647), Int(1), kAdd, kExtremeOff,
                   "int:-2147483648"});
  cases.push_back({"extreme numbers off: int64 max + 1 wraps", Int64(kInt64Max), Int64(1), kAdd, kExtremeOff,
                   "int64:-9223372036854775808"});
  cases.push_back({"extreme numbers off: int 1 / int 0", Int(1), Int(0), kDiv, kExtremeOff, "double:inf"});
  Check(cases);
}

// Widening is written back into the operands, so a caller that uses them again sees the new
// subtype. Operands whose result fits, such as 5 and -3, keep theirs.
TEST_F(Dispatch, WideningKeepsTheOperandsWidened) {
  XNumber a = Int(2147483647);
  XNumber b = Int(1);
  EXPECT_EQ(Describe(*Calculate(a, b, kAdd)), "int64:2147483648");
  EXPECT_EQ(Describe(a), "int64:2147483647");
  EXPECT_EQ(Describe(b), "int64:1");
  XNumber c = Int(5);
  XNumber d = Int(-3);
  Calculate(c, d, kSub);
  EXPECT_EQ(Describe(c), "int:5");
  EXPECT_EQ(Describe(d), "int:-3");
  XNumber e = UInt(3);
  XNumber f = UInt(5);
  // The last argument selects the operation, here the subtraction 3 - 5. Both operands are already
  // 64 bits wide when the error is returned, so a failed check changes them as well.
  EXPECT_EQ(XNumber::check_overflow(&e, &f, -1), kMathErrorInteger);
  EXPECT_EQ(Describe(e), "uint64:3");
  EXPECT_EQ(Describe(f), "uint64:5");
  XNumber g = UInt(3);
  XNumber h = Long(-5);
  EXPECT_EQ(XNumber::check_overflow(&g, &h, 2), kMathErrorNone);  // 3 × -5 fits; no widening
  XNumber i = UInt(3000000000);
  XNumber j = Long(2);
  EXPECT_EQ(XNumber::check_overflow(&i, &j, 2), kMathErrorNone);
  EXPECT_EQ(Describe(i), "int64:3000000000");  // unsigned beside a long becomes signed 64-bit
  EXPECT_EQ(Describe(j), "int64:2");
  // 1 + 4294967295 passes 32 bits but the left operand has 64 already, so its subtype stays as it
  // is.
  XNumber k = Int64(1);
  XNumber l = UInt(4294967295);
  EXPECT_EQ(XNumber::check_overflow(&k, &l, 1), kMathErrorNone);
  EXPECT_EQ(Describe(k), "int64:1");
}

// The quotient of the smallest value and -1 is one above the largest value, for example 2147483648
// for int. C++ leaves that remainder undefined, and on x86 the division instruction traps, so the
// answer 0 has to come without dividing in that width.
TEST_F(Dispatch, RemaindersOfTheSmallestValueNeverTrap) {
  std::vector<Case> cases;
  cases.push_back({"int min % int -1", Int(kInt32Min), Int(-1), kMod, kDefault, "int:0"});
  cases.push_back({"extreme numbers off: int min % int -1", Int(kInt32Min), Int(-1), kMod, kExtremeOff, "int:0"});
  cases.push_back({"long min % long -1", Long(kInt32Min), Long(-1), kMod, kDefault, "long:0"});
  cases.push_back({"int64 min % int64 -1", Int64(kInt64Min), Int64(-1), kMod, kDefault, "int64:0"});
  // In unsigned 64 bits -1 becomes 18446744073709551615, the same value as the dividend, so it
  // divides once and leaves 0.
  cases.push_back({"uint64 max % int -1 in unsigned 64 bits", UInt64(kUInt64Max), Int(-1), kMod, kDefault,
                   "uint64:0"});
  // With extreme numbers off, an extreme operand beside an int gives an int remainder, so the
  // smallest int can reach the division by -1 this way too, as in the next row.
  cases.push_back({"extreme numbers off: extreme 7 % int 2", ExtremeOf("7"), Int(2), kMod, kExtremeOff, "int:1"});
  cases.push_back({"extreme numbers off: extreme -2147483648 % int -1", ExtremeOf("-2147483648"), Int(-1), kMod,
                   kExtremeOff, "int:0"});
  Check(cases);
}

// A remainder by zero is the division by zero of every kind and every
// overflow setting: the library's error "Division by zero", the run stopped
// and a zero that is no value (the machine numbers gave 0 or a NaN).
TEST_F(Dispatch, ARemainderByZeroIsADivisionByZeroForEveryKind) {
  // Built from the library's own message, so the test follows the wording in use instead of fixing
  // a copy of it.
  const std::string divisionByZero = "2:" + FuncLib().MessageText(kMessageDivisionByZero);
  std::vector<Case> cases;
  cases.push_back({"int 7 % int 0, no recomputation", Int(7), Int(0), kMod, kIntNoRedo, "ext:~"});
  cases.push_back({"int 7 % int 0 in doubles", Int(7), Int(0), kMod, kIntInDoubles, "ext:~"});
  cases.push_back({"extreme numbers off: int 7 % int 0", Int(7), Int(0), kMod, OverflowSetup{false, 2, 0}, "ext:~"});
  cases.push_back({"int64 min % int64 0", Int64(kInt64Min), Int64(0), kMod, kIntNoRedo, "ext:~"});
  // Negative zero compares equal to zero, so it has to count as a zero divisor like any other.
  cases.push_back({"double 7.5 % double -0", DoubleOf(7.5), DoubleOf(-0.0), kMod, kDefault, "ext:~"});
  cases.push_back({"int 7 % double 0", Int(7), DoubleOf(0.0), kMod, kDefault, "ext:~"});
  cases.push_back({"3 1/2 % 0 in doubles", FractionOf(3, 1, 2, 1), Int(0), kMod, kIntInDoubles, "ext:~"});
  // This zero has a denominator of 0 as well; it must be recognised as the value zero and not
  // rejected as a malformed fraction.
  cases.push_back({"int 7 % fraction 0", Int(7), FractionOf(0, 0, 0, 0), kMod, kDefault, "ext:~"});
  cases.push_back({"extreme numbers off: extreme 7 % int 0", ExtremeOf("7"), Int(0), kMod,
                   OverflowSetup{false, 0, 0}, "ext:~"});
  cases.push_back({"extreme 7 % extreme 0", ExtremeOf("7"), ExtremeOf("0"), kMod, kDefault, "ext:~"});
  for (Case& c : cases) {
    Use(c.setup);
    // The previous case left the run stopped, and a stopped run reports nothing, so without this
    // reset only the first case would produce its error.
    SetStopped(false);
    EXPECT_EQ(Describe(*Calculate(c.left, c.right, c.op)), c.expected) << c.what;
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{divisionByZero}) << c.what;
    EXPECT_EQ(interpreter_.stop.load(), 1) << c.what;
  }
  // Clears the stop that the last case leaves behind.
  SetStopped(false);
}

// One rule for every kind: the quotient is cut toward zero and the remainder
// has the dividend's sign (-7 % 2 is -1, 7 % -2 is 1).
TEST_F(Dispatch, TheRemainderHasTheDividendsSignForEveryKind) {
  std::vector<Case> cases;
  cases.push_back({"int -7 % int 2", Int(-7), Int(2), kMod, kDefault, "int:-1"});
  cases.push_back({"int 7 % int -2", Int(7), Int(-2), kMod, kDefault, "int:1"});
  cases.push_back({"int64 -7 % int64 -2", Int64(-7), Int64(-2), kMod, kDefault, "int64:-1"});
  cases.push_back({"double -7.5 % int 2", DoubleOf(-7.5), Int(2), kMod, kDefault, "double:-1.5"});
  // -3 1/2 holds -2 once, cut toward zero, and leaves -1 1/2: whole 1, numerator 1, denominator 2,
  // sign -1.
  cases.push_back({"-3 1/2 % int 2", FractionOf(3, 1, 2, -1), Int(2), kMod, kDefault, "frac:1,1,2,-1"});
  cases.push_back({"3 1/2 % int -2", FractionOf(3, 1, 2, 1), Int(-2), kMod, kDefault, "frac:1,1,2,1"});
  cases.push_back({"extreme -7 % int 2", ExtremeOf("-7"), Int(2), kMod, kDefault, "ext:-1"});
  cases.push_back({"extreme 7 % int -2", ExtremeOf("7"), Int(-2), kMod, kDefault, "ext:1"});
  cases.push_back({"extreme -7.5 % extreme -2", ExtremeOf("-7.5"), ExtremeOf("-2"), kMod, kDefault, "ext:-1.5"});
  cases.push_back({"int -7 % extreme 2", Int(-7), ExtremeOf("2"), kMod, kDefault, "ext:-1"});
  // -6 is divisible by 2, so the remainder is an extreme zero. Its text is the same as that of the
  // failed remainders above; what tells them apart is that Check finds no error here.
  cases.push_back({"extreme -6 % int 2", ExtremeOf("-6"), Int(2), kMod, kDefault, "ext:~"});
  Check(cases);
}

// Powers of 64-bit bases are found exactly and then handed back as doubles. When the power does
// not fit, the setting decides, and with no recomputation the result is a zero whose subtype
// follows the pair of operands.
TEST_F(Dispatch, IntegerPowersAreExactOrOverflow) {
  std::vector<Case> cases;
  cases.push_back({"long -2 ^ int 2", Long(-2), Int(2), kPow, kDefault, "double:4"});
  cases.push_back({"long -2 ^ int 3", Long(-2), Int(3), kPow, kDefault, "double:-8"});
  // (-2)^63 is exactly the smallest int64, so it still fits. The positive 2^63 of an int64 base,
  // further down, is one too large and overflows.
  cases.push_back({"int64 -2 ^ int 63", Int64(-2), Int(63), kPow, kDefault, "double:-9223372036854775808"});
  cases.push_back({"int64 -3 ^ uint 3", Int64(-3), UInt(3), kPow, kDefault, "double:-27"});
  // The limit depends on the base's sign: 2^63 fits unsigned 64 bits, and an unsigned base
  // overflows only from 2^64 on, as the next row shows.
  cases.push_back({"uint 2 ^ int 63", UInt(2), Int(63), kPow, kDefault, "double:9223372036854775808"});
  cases.push_back({"ulong 2 ^ int 64 in doubles", ULong(2), Int(64), kPow, kIntInDoubles,
                   "double:18446744073709551616"});
  cases.push_back({"ulong 2 ^ int 64, no recomputation", ULong(2), Int(64), kPow, kIntNoRedo, "int64:0"});
  cases.push_back({"int64 2 ^ int 63 in doubles", Int64(2), Int(63), kPow, kIntInDoubles,
                   "double:9223372036854775808"});
  cases.push_back({"int64 2 ^ int64 63, no recomputation", Int64(2), Int64(63), kPow, kIntNoRedo, "int64:0"});
  cases.push_back({"int64 7 ^ int 0", Int64(7), Int(0), kPow, kDefault, "double:1"});
  cases.push_back({"int64 0 ^ int 5", Int64(0), Int(5), kPow, kDefault, "double:0"});
  // A huge exponent is no overflow in itself. It is odd, so the result is -1, and the size of the
  // power is what counts.
  cases.push_back({"int64 -1 ^ int 2147483647", Int64(-1), Int(2147483647), kPow, kDefault, "double:-1"});
  cases.push_back({"ulong 3 ^ uint64 5", ULong(3), UInt64(5), kPow, kDefault, "double:243"});
  cases.push_back({"ulong 3 ^ uint64 50, no recomputation", ULong(3), UInt64(50), kPow, kIntNoRedo, "uint64:0"});
  // 3^50 is about 7.18 × 10^23, beyond the largest uint64 of about 1.8 × 10^19, so it is redone in
  // doubles and rounded to their precision.
  cases.push_back({"uint64 3 ^ int64 50 in doubles", UInt64(3), Int64(50), kPow, kIntInDoubles,
                   "double:7.178979876918526e+23"});
  // Two plain ints give their power in doubles. 10^400 passes the largest double, about 1.8 ×
  // 10^308, and the result is infinity here and in the next row.
  cases.push_back({"extreme numbers off: int 10 ^ int 400", Int(10), Int(400), kPow, kExtremeOff, "double:inf"});
  cases.push_back({"int 10 ^ int 400, no recomputation", Int(10), Int(400), kPow, kDoubleNoRedo, "double:inf"});
  Check(cases);
}

TEST_F(Dispatch, DoublesAndTheDoubleOverflowSetting) {
  // A sum of 309 digits, 40 written out and 269 zeros. The tail 21958… is there because the double
  // nearest to 1e308 is slightly more than 10^308, and the recomputation starts from the double.
  const std::string twoE308 = "ext:2000000000000000021958127258880910834810" + std::string(269, '0');
  std::vector<Case> cases;
  cases.push_back({"double 7 / double 2", DoubleOf(7), DoubleOf(2), kDiv, kDefault, "double:3.5"});
  cases.push_back({"int 7 + double 0.5", Int(7), DoubleOf(0.5), kAdd, kDefault, "double:7.5"});
  cases.push_back({"double 2.5 % int 2", DoubleOf(2.5), Int(2), kMod, kDefault, "double:0.5"});
  cases.push_back({"double -7.5 % double 2", DoubleOf(-7.5), DoubleOf(2), kMod, kDefault, "double:-1.5"});
  cases.push_back({"fraction 1/2 * double 3", FractionOf(0, 1, 2, 1), DoubleOf(3), kMul, kDefault, "double:1.5"});
  // A double overflow that is not recomputed gives 0, while with extreme numbers off the same sum,
  // three rows down, gives infinity.
  cases.push_back({"double 1e308 + double 1e308, no recomputation", DoubleOf(1e308), DoubleOf(1e308), kAdd,
                   kDoubleNoRedo, "double:0"});
  cases.push_back({"double 1e308 + double 1e308 in extreme numbers", DoubleOf(1e308), DoubleOf(1e308), kAdd,
                   kDefault, twoE308});
  // 1/49 is about 0.0204 and far from any range limit, yet it is treated like a double overflow:
  // with recomputation off the result is 0.
  cases.push_back({"double 1 / double 49, no recomputation", DoubleOf(1), DoubleOf(49), kDiv, kDoubleNoRedo,
                   "double:0"});
  cases.push_back({"extreme numbers off: double 1e308 + double 1e308", DoubleOf(1e308), DoubleOf(1e308), kAdd,
                   kExtremeOff, "double:inf"});
  cases.push_back({"double 2 ^ double 0.5", DoubleOf(2), DoubleOf(0.5), kPow, kDefault,
                   "double:1.4142135623730951"});
  Check(cases);
}

// One extreme operand is enough to make the result extreme, on either side and beside an int or a
// double. With extreme numbers off the same sums and products come out as doubles.
TEST_F(Dispatch, ExtremeOperands) {
  std::vector<Case> cases;
  cases.push_back({"extreme 10 + int 1", ExtremeOf("10"), Int(1), kAdd, kDefault, "ext:11"});
  cases.push_back({"int 1 - extreme 10", Int(1), ExtremeOf("10"), kSub, kDefault, "ext:-9"});
  cases.push_back({"extreme 2 * extreme 3.5", ExtremeOf("2"), ExtremeOf("3.5"), kMul, kDefault, "ext:7"});
  cases.push_back({"double 0.5 + extreme 1", DoubleOf(0.5), ExtremeOf("1"), kAdd, kDefault, "ext:1.5"});
  cases.push_back({"extreme numbers off: extreme 10 + int 1", ExtremeOf("10"), Int(1), kAdd, kExtremeOff,
                   "double:11"});
  cases.push_back({"extreme numbers off: extreme 1.5 * double 3", ExtremeOf("1.5"), DoubleOf(3), kMul, kExtremeOff,
                   "double:4.5"});
  Check(cases);
}

// The division, root and logarithm digits of an extreme number (setexact).
XNumber WithDigits(const char* text, int32_t division, int32_t root, int32_t logarithm) {
  // ExtremeOf supplies an extreme number, so xtNumber is there to be written to. The digits are
  // set on that number itself, which is why they travel with it through copies and results.
  XNumber number = ExtremeOf(text);
  number.xtNumber->divPrecision = division;
  number.xtNumber->rootPrecision = root;
  number.xtNumber->logPrecision = logarithm;
  return number;
}

// Gives the digits in the order division/root/logarithm. It also works for values that are not
// extreme, for which the text is "0/0/0".
std::string DigitsOf(const XNumber& number) {
  const ExactDigits digits = ExactDigitsOf(number);
  return std::to_string(digits.division) + "/" + std::to_string(digits.root) + "/" + std::to_string(digits.logarithm);
}

TEST_F(Dispatch, ResultsCarryTheLargerOfTheOperandsPrecisions) {
  struct PrecisionCase {
    const char* what;
    XNumber left;
    XNumber right;
    Op op;
    const char* digits;
  };
  std::vector<PrecisionCase> cases;
  cases.push_back({"sum with an int", WithDigits("2", 30, 0, 5), Int(1), kAdd, "30/0/5"});
  cases.push_back({"int minus it", Int(1), WithDigits("2", 30, 0, 5), kSub, "30/0/5"});
  // The maximum is taken for each field separately, not from the operand that is more precise
  // overall: 30 over 10, 20 over 0 and 5 over 0 give 30/20/5.
  cases.push_back({"field by field", WithDigits("2", 30, 0, 5), WithDigits("3", 10, 20, 0), kMul, "30/20/5"});
  cases.push_back({"quotient", WithDigits("1", 0, 7, 0), WithDigits("3", 12, 0, 0), kDiv, "12/7/0"});
  cases.push_back({"power", WithDigits("2", 0, 0, 9), Int(3), kPow, "0/0/9"});
  cases.push_back({"remainder", WithDigits("7", 4, 0, 0), Int(3), kMod, "4/0/0"});
  cases.push_back({"a double operand", DoubleOf(0.5), WithDigits("1", 8, 0, 0), kAdd, "8/0/0"});
  cases.push_back({"none", ExtremeOf("2"), Int(3), kAdd, "0/0/0"});
  for (PrecisionCase& c : cases) {
    const auto result = Calculate(c.left, c.right, c.op);
    EXPECT_EQ(DigitsOf(*result), c.digits) << c.what;
  }
  // A quotient is computed with the division digits the operands carry.
  XNumber third = WithDigits("1", 30, 0, 0);
  XNumber three = Int(3);
  EXPECT_EQ(Describe(*Calculate(third, three, kDiv)), "ext:." + std::string(30, '3'));
  // Also beside an integer when the value lies outside the doubles, where
  // the pre-check sends the quotient to be redone on extreme numbers.
  XNumber tiny = WithDigits(("0." + std::string(400, '0') + "1").c_str(), 30, 0, 0);
  // The dividend is 10^-401, so a third of it has 401 zeros after the point before the first 3.
  // With the 5 characters of "ext:." the threes start at position 406.
  const std::string tinyThird = Describe(*Calculate(tiny, three, kDiv));
  EXPECT_EQ(tinyThird.substr(0, 406), "ext:." + std::string(401, '0'));
  // The 30 digits count from the first digit that is not zero. Counted from the point, they would
  // all be zeros and the quotient would be lost.
  EXPECT_GE(tinyThird.size() - 406, 30u) << tinyThird;
  EXPECT_EQ(tinyThird.find_first_not_of('3', 406), std::string::npos) << tinyThird;
  XNumber huge = WithDigits(("1" + std::string(400, '0')).c_str(), 30, 0, 0);
  // Here the 30 digits are fraction digits: 400 threes stand before the point and 30 after it.
  EXPECT_EQ(Describe(*Calculate(huge, three, kDiv)), "ext:" + std::string(400, '3') + "." + std::string(30, '3'));
}

// A quotient that goes on beyond its digits carries the bound of its cut,
// and what is computed from it the bound its operands make; the quotient of
// such a number keeps few digits below its dividend's bound (a series of
// quotients does not grow by the dividend's digits at every step).
TEST_F(Dispatch, CutQuotientsCarryTheirBoundsAndKeepFewDigitsBelowThem) {
  XNumber one = WithDigits("1", 100, 0, 0);
  XNumber divisor = Int(239);
  XNumber quotient = *Calculate(one, divisor, kDiv);
  ASSERT_EQ(quotient.kind, __xnExtNumber);
  // 1/239 is cut toward zero, so the true value lies above the stored one, which side 1 records.
  // Multiplying by -3 turns the side round, and so does subtracting the quotient from 1.
  EXPECT_EQ(quotient.xtNumber->error.side, 1);
  EXPECT_GE(quotient.xtNumber->error.place, 100);
  XNumber minusThree = Int(-3);
  XNumber negated = *Calculate(quotient, minusThree, kMul);
  EXPECT_EQ(negated.xtNumber->error.side, -1);
  EXPECT_EQ(negated.xtNumber->error.place, quotient.xtNumber->error.place);
  XNumber unit = Int(1);
  XNumber difference = *Calculate(unit, quotient, kSub);
  EXPECT_EQ(difference.xtNumber->error.side, -1);
  XNumber eight = Int(8);
  XNumber exact = *Calculate(one, eight, kDiv);
  // 1/8 ends at 0.125, well within the 100 digits, so nothing is cut and no bound is recorded.
  EXPECT_TRUE(exact.xtNumber->error.Exact());
  // With the first quotient this makes 51 divisions by 239. If every step added another 100 digits
  // the number would pass 5000 digits, far over the limit checked below.
  for (int i = 0; i < 50; ++i) quotient = *Calculate(quotient, divisor, kDiv);
  // 239^51 has 122 digits: the bound lies near place 100 + 119, where the
  // quotient's digits end too.
  EXPECT_LT(quotient.xtNumber->rightL, 400u);
  EXPECT_GT(quotient.xtNumber->rightL, 200u);
}

// A power or logarithm of a number with a bound carries a bound of its own:
// the base's through the exponent, the exponent's through the base's
// logarithm. Where the change may reach half the power nothing is known, and
// a negative base to an exponent that may lie beside a whole one has no
// power there. A power of exact numbers cut to its digits carries its cut.
TEST_F(Dispatch, PowersAndLogarithmsCarryTheBoundsOfTheirOperands) {
  XNumber one = WithDigits("1", 100, 0, 0);
  XNumber three = Int(3);
  XNumber third = *Calculate(one, three, kDiv);
  XNumber minusOne = Int(-1);
  XNumber minusThird = *Calculate(third, minusOne, kMul);
  // One division digit gives a deliberately rough quotient, used below as an exponent whose bound
  // is too wide for the power to be known.
  XNumber tenth = WithDigits("1", 1, 0, 0);
  XNumber roughThird = *Calculate(tenth, three, kDiv);  // 0.3, within 0.1
  XNumber two = Int(2);
  XNumber minusTwo = Int(-2);
  XNumber ten = Int(10);
  XNumber large = Int(100000);
  XNumber half = WithDigits("0.5", 0, 0, 0);
  XNumber nearTwo = WithDigits("2", 0, 0, 0);
  // Units, place and side: the true value lies within 1.0 × 10^-50 of 2, and side 0 leaves open in
  // which direction.
  nearTwo.xtNumber->error = DigitError{1.0, 50, 0};
  // Rows point to their operands so that several can share one number. A calculation that changed
  // an operand would therefore pass the change on to later rows.
  struct BoundCase {
    const char* what;
    XNumber* left;
    XNumber* right;
    double op;
    bool known;
    int64_t fewestPlace;  // the bound lies at this fraction digit or below
  };
  const BoundCase cases[] = {
      // Past the first digits its bound leaves: (1/3)^2 within 3e-101 (the
      // other results are cut to their 20 or 30 digits).
      {"third ^ 2", &third, &two, kPow, true, 100},
      {"(-third) ^ 2", &minusThird, &two, kPow, true, 100},
      {"third ^ -2", &third, &minusTwo, kPow, true, 20},
      {"2 ^ third", &two, &third, kPow, true, 30},
      {"third ^ third", &third, &third, kPow, true, 30},
      {"log of third to base 10", &third, &ten, kLogarithm, true, 20},
      {"log of 10 to base third", &ten, &third, kLogarithm, true, 20},
      {"2 ^ 0.5, exact operands: its own cut", &two, &half, kPow, true, 20},
      {"(-third) ^ (2 within 1e-50): no power beside the exponent", &minusThird, &nearTwo, kPow, false, 0},
      {"100000 ^ (0.3 within 0.1): a change beyond half", &large, &roughThird, kPow, false, 0},
  };
  // For the last row, the exponent 0.3 within 0.1 puts the power anywhere from 100000^0.2 = 10 to
  // 100000^0.4 = 100, around a computed value of about 31.6. Such a result is neither exact nor
  // known, which is why both are checked.
  for (const BoundCase& c : cases) {
    const XNumber result = *Calculate(*c.left, *c.right, c.op);
    ASSERT_EQ(result.kind, __xnExtNumber) << c.what;
    const DigitError& error = result.xtNumber->error;
    EXPECT_FALSE(error.Exact()) << c.what;
    EXPECT_EQ(error.Known(), c.known) << c.what;
    if (c.known) {
      EXPECT_GE(error.place, c.fewestPlace) << c.what;
    }
  }
  // A power of exact numbers that ends within its digits is exact.
  XNumber four = WithDigits("4", 0, 0, 0);
  // The root of 4 is 2 and ends within its digits, in contrast to the root of 2 in the table,
  // which has to be cut.
  EXPECT_TRUE(Calculate(four, half, kPow)->xtNumber->error.Exact());
}

// A number with a bound shows the digits that every value within it shares:
// carries and borrows of the bound's ends through runs of nines and zeros
// end the digits where they stop, on either side and sign.
TEST_F(Dispatch, ABoundedNumberShowsTheDigitsItsEndsShare) {
  // The error is given as units, place and side. Side 0 moves the value both ways, 1 only upward
  // and -1 only downward.
  struct Case {
    const char* digits;
    DigitError error;
    const char* shown;
  };
  // In the first row 5 units at place 11 give the ends 0.12399999991 and 0.12400000001, which
  // share only 0.12. In the fifth, side 1 gives 0.12345678912 to 0.12345678915, so one digit more
  // is shown than in the fourth, whose lower end is 0.12345678909.
  const Case cases[] = {
      {"0.12399999996", {5, 11, 0}, "0.12"},
      {"0.12300000004", {5, 11, 0}, "0.12"},
      {"-0.12399999996", {5, 11, 0}, "-0.12"},
      {"0.12345678912", {3, 11, 0}, "0.123456789"},
      {"0.12345678912", {3, 11, 1}, "0.1234567891"},
      {"0.12345678912", {3, 11, -1}, "0.123456789"},
      {"2.13000000001", {2, 11, -1}, "2.1"},
      {"2.30000000001", {2, 11, -1}, "2"},
      {"7.9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999996",
       {5, 88, 0}, "8"},
      {"7.5999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999996",
       {5, 88, 0}, "7"},
      {"7.5999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999996",
       {5, 88, -1}, "7.599999999999999999999999999999999999999999999999999999999999999999999999999999999999999"},
      {"31.41592653589793238462643383279502884197169399375105820974944592307816406286208998628034825",
       {7, 80, 0}, "31.415926535897932384626433832795028841971693993751058209749445923078164062862"},
      {"31.41592653589793238462643383279502884197169399375105820974944592307816406286208998628034825",
       {1e25, 80, 0}, "31.41592653589793238462643383279502884197169399375105820974944"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ExtNumber> number = NumberOps().FromText(c.digits, kDigitCapacity10);
    number->error = c.error;
    EXPECT_EQ(NumberOps().ToText(CertainDigits(*number).get()), c.shown) << c.digits << " within " << c.error.units;
  }
}

// Each way of copying is tried separately: copy construction, assignment from an XNumber,
// assignment from a bare extreme number, and the negated copy. A path that dropped the digits
// would make later quotients fall back to other precisions.
TEST_F(Dispatch, CopiesCarryThePrecisions) {
  const XNumber original = WithDigits("2.5", 30, 20, 10);
  const XNumber copy(original);
  EXPECT_EQ(DigitsOf(copy), "30/20/10");
  XNumber assigned;
  assigned = original;
  EXPECT_EQ(DigitsOf(assigned), "30/20/10");
  assigned = *original.xtNumber;
  EXPECT_EQ(DigitsOf(assigned), "30/20/10");
  const auto negated = XNumber::NegatedCopy(original);
  EXPECT_EQ(DigitsOf(*negated), "30/20/10");
  EXPECT_EQ(Describe(*negated), "ext:-2.5");
  // A value of another kind carries none.
  assigned = 4;
  // The variable held 30/20/10 just before, so this also shows that assigning an int leaves no old
  // digits behind.
  EXPECT_EQ(DigitsOf(assigned), "0/0/0");
}

// Fractions stay exact and reduced as long as their parts fit: 1/2 + 1/3 = 5/6, and -1/2 / -1/4 =
// 2, written as whole 2 with 0/1. Overflow follows the integer setting, and without recomputation
// the result is a fraction marked as overflowed.
TEST_F(Dispatch, ExactFractionsAndTheirOverflow) {
  std::vector<Case> cases;
  cases.push_back({"1/2 + 1/3", FractionOf(0, 1, 2, 1), FractionOf(0, 1, 3, 1), kAdd, kDefault, "frac:0,5,6,1"});
  cases.push_back({"int 1 + 1/2", Int(1), FractionOf(0, 1, 2, 1), kAdd, kDefault, "frac:1,1,2,1"});
  cases.push_back({"-1/2 / -1/4", FractionOf(0, 1, 2, -1), FractionOf(0, 1, 4, -1), kDiv, kDefault,
                   "frac:2,0,1,1"});
  cases.push_back({"3 1/2 % int 2", FractionOf(3, 1, 2, 1), Int(2), kMod, kDefault, "frac:1,1,2,1"});
  cases.push_back({"fraction 2147483647 + 1 in doubles", FractionOf(2147483647, 0, 0, 1), FractionOf(1, 0, 0, 1),
                   kAdd, kIntInDoubles, "double:2147483648"});
  cases.push_back({"fraction 2147483647 + 1, no recomputation", FractionOf(2147483647, 0, 0, 1),
                   FractionOf(1, 0, 0, 1), kAdd, kIntNoRedo, "frac:0,0,0,0,overflow"});
  cases.push_back({"1/2 / fraction 0 in doubles", FractionOf(0, 1, 2, 1), FractionOf(0, 0, 0, 0), kDiv,
                   kIntInDoubles, "double:inf"});
  // 10000000000 is too large for the whole part of a fraction, so the operand overflows before
  // anything is added; the double redo still keeps the half.
  cases.push_back({"int64 10000000000 + 1/2 in doubles", Int64(10000000000), FractionOf(0, 1, 2, 1), kAdd,
                   kIntInDoubles, "double:10000000000.5"});
  cases.push_back({"int64 10000000000 + 1/2, no recomputation", Int64(10000000000), FractionOf(0, 1, 2, 1), kAdd,
                   kIntNoRedo, "frac:0,0,0,0,overflow"});
  cases.push_back({"extreme numbers off: 1/2 + 1/4", FractionOf(0, 1, 2, 1), FractionOf(0, 1, 4, 1), kAdd,
                   kExtremeOff, "frac:0,3,4,1"});
  Check(cases);
}

TEST_F(Dispatch, AnOperandMarkedExtremeOnOverflowMakesEveryErrorADoubleOverflow) {
  struct MarkedCase {
    const char* what;
    XNumber left;
    XNumber right;
    Op op;
    bool markLeft;
    OverflowSetup setup;
    const char* expected;
  };
  // In these rows the integer setting is 0, which alone would redo the overflow in doubles. The
  // mark, on the left or the right operand, hands the decision to the double setting instead: not
  // recomputed for 1, extreme numbers for 0.
  MarkedCase cases[] = {
      {"int64 max + 1, double overflow not recomputed", Int64(kInt64Max), Int64(1), kAdd, true, OverflowSetup{true, 0, 1},
       "int:0"},
      {"int64 max + 1, double overflow in extreme numbers", Int64(kInt64Max), Int64(1), kAdd, false,
       OverflowSetup{true, 0, 0}, "ext:9223372036854775808"},
      {"fraction overflow, double overflow not recomputed", FractionOf(2147483647, 0, 0, 1), FractionOf(1, 0, 0, 1),
       kAdd, true, OverflowSetup{true, 0, 1}, "frac:0,0,0,0,overflow"},
  };
  for (MarkedCase& c : cases) {
    (c.markLeft ? c.left : c.right).extremeOnOverflow = 1;
    Use(c.setup);
    EXPECT_EQ(Describe(*Calculate(c.left, c.right, c.op)), c.expected) << c.what;
    EXPECT_TRUE(TakeErrors().empty()) << c.what;
  }
}

TEST_F(Dispatch, ExponentsAreFoldedIntoDigitsWhenAnOperandIsMarked) {
  // 1e308 + 1e308 recomputed on numbers whose exponents are kept apart.
  App().options.mantissaType = __mantissaNormal;
  XNumber a = DoubleOf(1e308);
  XNumber b = DoubleOf(1e308);
  a.extremeOnOverflow = 1;
  const auto sum = Calculate(a, b, kAdd);
  // Put back before the first assertion, since a failed ASSERT leaves the test at once and the
  // option would stay changed for later tests.
  App().options.mantissaType = __mantissaNone;
  ASSERT_EQ(sum->kind, __xnExtNumber);
  // The option was set to keep exponents apart, yet the result must hold plain digits because an
  // operand was marked.
  EXPECT_EQ(sum->xtNumber->mantissaType, __mantissaNone);
  EXPECT_EQ(Describe(*sum), "ext:2000000000000000021958127258880910834810" + std::string(269, '0'));
}

TEST_F(Dispatch, FailuresGiveTheErrorValueAndAreReportedWithTheirOwnText) {
  // F is read in base 16 and 1 in base 10. The result of the failed sum is an integer kind, not an
  // extreme number, so callers must not reach for xtNumber after a failure.
  XNumber hex = ExtremeOf("F", kDigitCapacity16);
  XNumber decimal = ExtremeOf("1");
  const auto sum = Calculate(hex, decimal, kAdd);  // different digit bases: no answer
  EXPECT_EQ(Describe(*sum), "error");
  EXPECT_EQ(sum->kind, __xnIntNumber);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2:The operation on extreme numbers gave no result"});

  XNumber odd = Int(5);
  // No kind has this number; it forces the branch for unknown operands, which must report a text
  // different from that of a failed operation.
  odd.kind = static_cast<XNumberType>(7);
  XNumber one = Int(1);
  EXPECT_EQ(Describe(*Calculate(odd, one, kAdd)), "error");
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2:CalculateNumber: an operand of an unknown kind"});
}

TEST_F(Dispatch, NothingIsReportedWhileTheRunIsBeingStopped) {
  XNumber hex = ExtremeOf("F", kDigitCapacity16);
  XNumber decimal = ExtremeOf("1");
  SetStopped(true);
  const auto sum = Calculate(hex, decimal, kAdd);
  // Cleared before the assertions so that the flag does not outlast the calculation it is meant
  // for.
  SetStopped(false);
  EXPECT_EQ(Describe(*sum), "ext:~");  // the operators replace it by the integer zero
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Dispatch, RawRightOperandsAreCopiedNotChanged) {
  XNumber left = Int(2147483647);
  const int32_t one = 1;
  auto slot = std::make_unique<XNumber>();
  // The right operand is a raw pointer and the tag after it tells how to read it, so the two must
  // match. The sum needs 64 bits, and since the int behind the pointer cannot be widened in place,
  // a copy has to be.
  XNumber::CalculateNumber(slot, &left, &one, kArgInt, kAdd, false);
  EXPECT_EQ(Describe(*slot), "int64:2147483648");
  IntFraction quarter;
  quarter.numerator = 1;
  quarter.denominator = 4;
  quarter.sign = 1;
  XNumber three = Int(3);
  XNumber::CalculateNumber(slot, &three, &quarter, kArgFraction, kAdd, false);
  EXPECT_EQ(Describe(*slot), "frac:3,1,4,1");
  // 3 + 1/4 gives the whole part 3 in the result only; the caller's fraction still has 0 there.
  EXPECT_EQ(quarter.whole, 0);
  const auto ten = Num("10");
  XNumber::CalculateNumber(slot, &three, ten.get(), kArgExtNumber, kMul, false);
  EXPECT_EQ(Describe(*slot), "ext:30");
  // The extreme number still belongs to the caller after the product, with its digits unchanged.
  EXPECT_EQ(Layout(*ten), "10");
}

TEST_F(Dispatch, MissingOperandsAreBadAllocationsAndLeaveTheResultAlone) {
  XNumber left = Int(1);
  auto slot = std::make_unique<XNumber>();
  // A recognisable value, to show that a call that throws has not written to the result first.
  slot->iNumber = 42;
  EXPECT_THROW(XNumber::CalculateNumber(slot, &left, nullptr, kArgInt, kAdd, false), std::bad_alloc);
  EXPECT_EQ(slot->iNumber, 42);
  EXPECT_THROW(XNumber::CalculateNumber(slot, nullptr, &left, kArgXNumber, kAdd, true), std::bad_alloc);
  std::unique_ptr<XNumber> empty;
  // An empty result pointer is refused in the same way: the slot must already hold an XNumber,
  // because the calculation does not create one for the caller.
  EXPECT_THROW(XNumber::CalculateNumber(empty, &left, &left, kArgXNumber, kAdd, true), std::bad_alloc);
}

// The number model's own lines of the execution log, without the time stamp.
std::vector<std::string> NumberModelTrace(const std::string& file) {
  // Read as binary so that line ends arrive as written; a carriage return is then removed by hand,
  // which makes the comparison the same on every platform.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Drops everything up to the first space, the time stamp. In a line without a space find gives
    // npos, npos + 1 wraps to 0, and the line is kept whole.
    const std::string text = line.substr(line.find(' ') + 1);
    if (text.rfind("XNumber: CalculateNumber", 0) == 0 || text.rfind("XNumber: check_overflow", 0) == 0 ||
        text.rfind("XNumber: operator", 0) == 0) {
      texts.push_back(text);
    }
  }
  return texts;
}

// Compares the exact order of the steps, so adding, removing or rewording a log line in the
// calculation means changing this list too.
TEST_F(Dispatch, WritesItsStepsToTheExecutionLog) {
  TempDir folder("orbenta-number-trace");
  TraceLog& log = GlobalTraceLog();
  log.SetFolder(folder.path().string() + "/");
  log.SetSizeLimit(1 << 20);
  log.Init(1);
  log.SetEnabled(true);
  XNumber a = Int(2147483647);
  XNumber b = Int(1);
  // Only the log matters, so the product is dropped. Going through the operator adds its start and
  // finish lines around the calculation; the sum below is called directly and has none.
  a * b;
  XNumber c = DoubleOf(1e308);
  XNumber d = DoubleOf(1e308);
  // The sum passes the largest double, so this call takes the recomputing path and logs its longer
  // list of steps, while the product 2147483647 fits and ends with "no matherror".
  Calculate(c, d, kAdd);
  // Switched off before the file is read, so that nothing more is added to it and later tests do
  // not log into a folder made for this one.
  log.SetEnabled(false);
  const std::vector<std::string> expected = {
      "XNumber: operator*(XNumber&) : start",
      "XNumber: CalculateNumber: init",
      "XNumber: CalculateNumber: get values",
      "XNumber: CalculateNumber: start check_overflow",
      "XNumber: check_overflow...: init",
      "XNumber: check_overflow...: get 1:1",
      "XNumber: check_overflow...: get 1:2",
      "XNumber: check_overflow...: f",
      "XNumber: CalculateNumber: finish check_overflow",
      "XNumber: CalculateNumber: calculating, no matherror",
      "XNumber: operator*(XNumber&) : finish",
      "XNumber: CalculateNumber: init",
      "XNumber: CalculateNumber: get values",
      "XNumber: CalculateNumber: start check_overflow",
      "XNumber: check_overflow...: init",
      "XNumber: check_overflow...: get 2:1",
      "XNumber: check_overflow...: get 2:4",
      "XNumber: CalculateNumber: finish check_overflow",
      "XNumber: CalculateNumber: calculating, exist matherror",
      "XNumber: CalculateNumber: calculating, overflowDoubleIndex=0",
      "XNumber: CalculateNumber: calculating, get values",
      "XNumber: CalculateNumber: calculating, start",
      "XNumber: CalculateNumber: calculating, finish",
      "XNumber: CalculateNumber: calculating, del variables",
      "XNumber: CalculateNumber: calculating",
  };
  EXPECT_EQ(NumberModelTrace(log.CurrentFileName()), expected);
}

}  // namespace
}  // namespace orbenta::test
