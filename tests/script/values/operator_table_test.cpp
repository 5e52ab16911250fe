/*
 * Compares the quick operator steps on MachineNumber values with the number model, which works on
 * XNumber records. The usual path is to form edge operands, look up the row of an operator code
 * with OperatorRowOf, run its machine step, then give the same operands to the model through
 * RecordOf and read its answer back. A step that returns false leaves the pair to the model, so
 * several tests pin down the refusals as well as the answers. Overflow results depend on
 * EnableExtNumber and overflowIntIndex, which the tests set through ScopedOption.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "number/overflow_predicates.h"
#include "script/values/machine_number.h"
#include "script/values/operator_table.h"
#include "script/values/values_test_support.h"
#include "settings/app_context.h"
#include "support/scoped_option.h"

namespace orbenta::test {
namespace {

class OperatorRows : public ValuesTest {};

using Family = OperatorFamily;

// One expected table entry: an operator code, the family it belongs to, and the code of the plain
// operator behind it.
struct FamilyRow {
  int32_t code;
  Family family;
  int32_t plain;
};

// The plain code equals the code itself except in the compound rows, where it names the operator
// to apply before storing: kOperatorAddAssign leads to kOperatorAdd.
const FamilyRow kFamilies[] = {
    {kOperatorAssign, Family::kAssign, kOperatorAssign},
    {kOperatorComma, Family::kComma, kOperatorComma},
    {kOperatorEqual, Family::kTruth, kOperatorEqual},
    {kOperatorLess, Family::kTruth, kOperatorLess},
    {kOperatorGreater, Family::kTruth, kOperatorGreater},
    {kOperatorLessOrEqual, Family::kTruth, kOperatorLessOrEqual},
    {kOperatorGreaterOrEqual, Family::kTruth, kOperatorGreaterOrEqual},
    {kOperatorNot, Family::kNot, kOperatorNot},
    {kOperatorNotEqual, Family::kTruth, kOperatorNotEqual},
    {kOperatorAdd, Family::kValue, kOperatorAdd},
    {kOperatorSubtract, Family::kValue, kOperatorSubtract},
    {kOperatorMultiply, Family::kValue, kOperatorMultiply},
    {kOperatorDivide, Family::kValue, kOperatorDivide},
    {kOperatorRemainder, Family::kValue, kOperatorRemainder},
    {kOperatorPower, Family::kValue, kOperatorPower},
    {kOperatorUnused, Family::kNone, kOperatorUnused},
    {kOperatorApostrophe, Family::kNone, kOperatorApostrophe},
    {kOperatorDollar, Family::kNone, kOperatorDollar},
    {kOperatorIncrement, Family::kStep, kOperatorIncrement},
    {kOperatorDecrement, Family::kStep, kOperatorDecrement},
    {kOperatorAddAssign, Family::kCompound, kOperatorAdd},
    {kOperatorSubtractAssign, Family::kCompound, kOperatorSubtract},
    {kOperatorMultiplyAssign, Family::kCompound, kOperatorMultiply},
    {kOperatorDivideAssign, Family::kCompound, kOperatorDivide},
    {kOperatorPowerAssign, Family::kCompound, kOperatorPower},
    {kOperatorBitAnd, Family::kValue, kOperatorBitAnd},
    {kOperatorBitOr, Family::kValue, kOperatorBitOr},
    {kOperatorAnd, Family::kTruth, kOperatorAnd},
    {kOperatorOr, Family::kTruth, kOperatorOr},
};

TEST_F(OperatorRows, EveryCodeHasItsFamilyAndTheStepsOfIt) {
  for (const FamilyRow& c : kFamilies) {
    const OperatorRow& row = OperatorRowOf(c.code);
    EXPECT_EQ(row.family, c.family) << c.code;
    EXPECT_EQ(row.plain, c.plain) << c.code;
    // The comparisons work in both directions: a step must be present for its own family and null
    // for the others. Code that picks a step by family can therefore call it without a null test.
    EXPECT_EQ(row.number != nullptr, c.family == Family::kValue) << c.code;
    EXPECT_EQ(row.numberTruth != nullptr, c.family == Family::kTruth) << c.code;
    EXPECT_EQ(row.machineTruth != nullptr, c.family == Family::kTruth) << c.code;
    EXPECT_EQ(row.numberInPlace != nullptr, c.family == Family::kCompound) << c.code;
  }
  // Codes without an operator must still yield a row, of family kNone, rather than fail in the
  // lookup.
  for (const int32_t code : {-1, 0, 30}) EXPECT_EQ(OperatorRowOf(code).family, Family::kNone) << code;
}

// Machine numbers at the edges of their kinds.
std::vector<MachineNumber> EdgeNumbers() {
  // The ints sit on both sides of the limits. 46340 squared is 2147395600 and fits an int, while
  // 46341 squared is 2147488281 and does not; 3037000499 is likewise the largest number whose
  // square fits an __int64.
  std::vector<MachineNumber> numbers;
  for (const int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{2}, int64_t{-2}, int64_t{7}, int64_t{-3},
                          int64_t{46340}, int64_t{46341}, int64_t{65536}, int64_t{-65536}, int64_t{32768},
                          int64_t{1073741824}, int64_t{-1073741824}, int64_t{INT_MAX}, int64_t{INT_MIN},
                          int64_t{INT_MAX - 1}, int64_t{INT_MIN + 1}}) {
    numbers.push_back(MachineNumber{__xnIntNumber, kIntTypeInt, v, 0.0});
  }
  for (const int64_t v : {int64_t{0}, int64_t{5}, int64_t{-5}, int64_t{3037000499}, int64_t{4294967296},
                          std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    numbers.push_back(MachineNumber{__xnIntNumber, kIntTypeInt64, v, 0.0});
  }
  // Besides ordinary values these include both zeros, numbers whose product leaves the doubles
  // (1e300 * 1e300), infinity and NaN, which need care when results are compared.
  for (const double v : {0.0, -0.0, 2.5, -0.75, 1e300, -1e300, 1e-300, 3.0, 0.37, -9.99, 0.5, 1.0 / 3.0,
                         std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    numbers.push_back(MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, v});
  }
  return numbers;
}

// Builds a new record on each call, so every pair starts from fresh operands whatever an earlier
// operation did to its own.
XNumber RecordOf(const MachineNumber& number) {
  XNumber record;
  number.Write(record);
  return record;
}

std::string Describe(const MachineNumber& n) {
  return n.kind == __xnDoubleNumber ? "double " + std::to_string(n.real)
                                    : "int(" + std::to_string(n.intType) + ") " + std::to_string(n.integer);
}

// Where a machine step answers, its answer is the number model's: the same
// kind, width and value.
TEST_F(OperatorRows, MachineStepsAnswerAsTheNumberModel) {
  const std::vector<MachineNumber> numbers = EdgeNumbers();
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    const OperatorRow& row = OperatorRowOf(code);
    for (const MachineNumber& a : numbers) {
      for (const MachineNumber& b : numbers) {
        const std::string pair = Describe(a) + " " + std::string(row.spelling) + " " + Describe(b);
        // Both records are made inside the innermost loop, so the model gets operands that no
        // earlier pair has touched.
        XNumber left = RecordOf(a);
        XNumber right = RecordOf(b);
        if (row.machine != nullptr) {
          MachineNumber answer;
          // A refusal is accepted here without asking whether it was needed; this test is about
          // the answers only. Which pairs may be refused is settled by the tests further down.
          if (!row.machine(a, b, answer)) continue;
          const XNumber* model = row.number(left, right);
          ASSERT_NE(model, nullptr) << pair;
          MachineNumber expected;
          ASSERT_TRUE(MachineNumber::Read(*model, expected)) << pair;
          EXPECT_EQ(answer.kind, expected.kind) << pair;
          if (answer.kind == __xnIntNumber) {
            EXPECT_EQ(answer.intType, expected.intType) << pair;
            EXPECT_EQ(answer.integer, expected.integer) << pair;
          } else if (!std::isnan(expected.real)) {
            // Equality alone would accept 0.0 for -0.0, so the sign bit is compared as well.
            EXPECT_EQ(answer.real, expected.real) << pair;
            EXPECT_EQ(std::signbit(answer.real), std::signbit(expected.real)) << pair;
          } else {
            // NaN is unequal even to itself, so this case can only ask whether both answers are
            // NaN.
            EXPECT_TRUE(std::isnan(answer.real)) << pair;
          }
        } else if (row.machineTruth != nullptr) {
          // Truth steps have no way to refuse: they return the truth value itself and must agree
          // with the model on every pair, NaN and infinity included.
          EXPECT_EQ(row.machineTruth(a, b), row.numberTruth(left, right)) << pair;
        }
      }
    }
  }
}

// The number model's answer to two machine numbers, or false where it is
// no machine number.
bool ModelAnswer(int32_t code, const MachineNumber& a, const MachineNumber& b, MachineNumber& out) {
  // The operands are turned into records first, since the model's function works on those. The
  // code must belong to the value family, because other rows have no number function.
  XNumber left = RecordOf(a);
  XNumber right = RecordOf(b);
  const XNumber* model = OperatorRowOf(code).number(left, right);
  return model != nullptr && MachineNumber::Read(*model, out);
}

// Doubles are compared with plain equality, so an expected NaN would fail and the sign of a zero
// goes unchecked. The integer width is compared only for integers, since it carries no meaning for
// a double.
void ExpectSameNumber(const MachineNumber& answer, const MachineNumber& expected, const std::string& pair) {
  EXPECT_EQ(answer.kind, expected.kind) << pair;
  if (expected.kind == __xnIntNumber) {
    EXPECT_EQ(answer.intType, expected.intType) << pair;
    EXPECT_EQ(answer.integer, expected.integer) << pair;
  } else {
    EXPECT_EQ(answer.real, expected.real) << pair;
  }
}

// Two integers of the widths int and __int64 under every overflow setting:
// where the pre-check reports a sum, difference or product, the quick steps
// answer what the number model redoes it into (two ints widened to __int64,
// the doubles' operation, the wrapped width with extreme numbers off), and
// refuse exactly where it redoes it in extreme numbers or not at all.
TEST_F(OperatorRows, IntegerOverflowsAnswerAsTheNumberModelUnderEverySetting) {
  const struct {
    int32_t code;
    int32_t operation;
  } kCases[] = {{kOperatorAdd, kArithmeticAdd}, {kOperatorSubtract, kArithmeticSubtract},
                {kOperatorMultiply, kArithmeticMultiply}};
  std::vector<MachineNumber> values;
  for (const MachineNumber& n : EdgeNumbers()) {
    if (n.kind == __xnIntNumber) values.push_back(n);
  }
  // These add the near side of the __int64 limits. 3037000500 is the first whole number whose
  // square no longer fits, and 2^62 added to itself gives 2^63, one past the maximum, while -2^62
  // doubled still fits exactly.
  for (const int64_t v : {int64_t{3037000500}, int64_t{-3037000500}, std::numeric_limits<int64_t>::max() - 1,
                          std::numeric_limits<int64_t>::min() + 1, int64_t{1} << 62, -(int64_t{1} << 62)}) {
    values.push_back(MachineNumber{__xnIntNumber, kIntTypeInt64, v, 0.0});
  }
  ProgramOptions& options = App().options;
  for (const bool extreme : {true, false}) {
    for (const int32_t overflow : {0, 1, 2}) {
      // Both option holders are named locals of the loop body, so they stay in force for all the
      // pairs of one combination.
      const ScopedOption<bool> keptExtreme{options.EnableExtNumber, extreme};
      const ScopedOption<int32_t> keptOverflow{options.overflowIntIndex, overflow};
      for (const auto& c : kCases) {
        for (const MachineNumber& a : values) {
          for (const MachineNumber& b : values) {
            const std::string pair = Describe(a) + " " + std::string(OperatorRowOf(c.code).spelling) + " " +
                                     Describe(b) + " extreme " + std::to_string(extreme) + " overflow " +
                                     std::to_string(overflow);
            // Where the pair's width reports, the number model tests it again in __int64.
            const TypedInt wideA{kIntTypeInt64, a.integer};
            const TypedInt wideB{kIntTypeInt64, b.integer};
            const bool reportedWide = CheckOverflow(wideA, wideB, c.operation);
            // All three conditions are needed for a refusal. INT_MAX + 1 leaves the int but not
            // the __int64, so reportedWide is false and the step must answer under every setting.
            // For the __int64 maximum plus 1 it is true, and then only an overflow setting other
            // than 0 with extreme numbers on refuses.
            const bool refused = extreme && overflow != 0 && reportedWide;
            MachineNumber answer;
            // Requires equality in both directions, so an unneeded refusal fails just like an
            // answer where a refusal was due.
            ASSERT_EQ(OperatorRowOf(c.code).machine(a, b, answer), !refused) << pair;
            if (refused) continue;
            MachineNumber expected;
            ASSERT_TRUE(ModelAnswer(c.code, a, b, expected)) << pair;
            ExpectSameNumber(answer, expected, pair);
          }
        }
      }
    }
  }
  EXPECT_TRUE(ReportedErrors().empty());
}

// The integer step that programs compute with inline: where it answers, its answer is the
// number model's; it leaves to the number model exactly the pairs its pre-check reports and the
// zero divisors of a remainder.
TEST_F(OperatorRows, TheIntegerStepAnswersAsTheNumberModel) {
  std::vector<MachineNumber> integers;
  for (const MachineNumber& n : EdgeNumbers()) {
    if (n.kind == __xnIntNumber) integers.push_back(n);
  }
  // Translates operator codes into the operation numbers the pre-check uses. Other operators give
  // 0; among those the only refusal expected below is a remainder by zero.
  const auto preCheckOperation = [](int32_t code) {
    switch (code) {
      case kOperatorAdd: return kArithmeticAdd;
      case kOperatorSubtract: return kArithmeticSubtract;
      case kOperatorMultiply: return kArithmeticMultiply;
      default: return 0;
    }
  };
  for (int32_t code = kFirstOperatorCode; code <= kLastOperatorCode; ++code) {
    const OperatorRow& row = OperatorRowOf(code);
    for (const MachineNumber& a : integers) {
      for (const MachineNumber& b : integers) {
        const std::string pair = Describe(a) + " " + std::string(row.spelling) + " " + Describe(b);
        bool handled = false;
        MachineNumber answer;
        // Two results come back. With handled false the operator is not one this step computes,
        // and it must not claim an answer; with handled true and no answer the step knows the
        // operator but leaves this pair to the model.
        const bool answered = IntegerStep(code, a, b, answer, handled);
        if (!handled) {
          EXPECT_FALSE(answered) << pair;
          continue;
        }
        if (!answered) {
          // The pre-check runs in the operands' own widths here, not widened to __int64 as in the
          // test above, so two ints whose sum leaves the int count as reported.
          const bool reported =
              CheckOverflow(TypedInt{static_cast<XNumberIntType>(a.intType), a.integer},
                            TypedInt{static_cast<XNumberIntType>(b.intType), b.integer}, preCheckOperation(code));
          EXPECT_TRUE(reported || (code == kOperatorRemainder && b.integer == 0)) << pair;
          continue;
        }
        XNumber left = RecordOf(a);
        XNumber right = RecordOf(b);
        MachineNumber expected;
        if (row.family == Family::kTruth) {
          // The step writes its result as a number even for a comparison, so the model's truth
          // value is turned into the int 1 or 0 before the two are compared.
          expected = MachineNumber::Int(row.numberTruth(left, right) ? 1 : 0);
        } else {
          ASSERT_EQ(row.family, Family::kValue) << pair;
          const XNumber* model = row.number(left, right);
          ASSERT_NE(model, nullptr) << pair;
          ASSERT_TRUE(MachineNumber::Read(*model, expected)) << pair;
        }
        EXPECT_EQ(answer.kind, expected.kind) << pair;
        EXPECT_EQ(answer.intType, expected.intType) << pair;
        EXPECT_EQ(answer.integer, expected.integer) << pair;
      }
    }
  }
}

// The value is stored as given, without narrowing, so the caller has to keep it within an int.
MachineNumber Int(int64_t value) { return MachineNumber{__xnIntNumber, kIntTypeInt, value, 0.0}; }
MachineNumber Int64(int64_t value) { return MachineNumber{__xnIntNumber, kIntTypeInt64, value, 0.0}; }
// The width is filled in only to complete the record; the comparisons look at it for integers
// alone.
MachineNumber Double(double value) { return MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value}; }

// Sums, differences and products that leave their width, with extreme
// numbers on and an integer overflow redone in doubles: the answers the
// number model gives them, from the quick step.
TEST_F(OperatorRows, SumsAndProductsBeyondTheirWidthTakeTheNumberModelsKindAndWidth) {
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  // Both options are fixed because the expected answers depend on them: under another overflow
  // setting the __int64 cases would be refused instead of becoming doubles.
  const ScopedOption<bool> keptExtreme{App().options.EnableExtNumber, true};
  const ScopedOption<int32_t> keptOverflow{App().options.overflowIntIndex, 0};
  // Two ints that leave their width become an exact __int64: 46341 * 46341 gives 2147488281. Once
  // an __int64 is involved there is no wider integer, so the doubles take over and the __int64
  // maximum plus 1 becomes 2^63 as a double. Low digits may be lost there: -2 minus that maximum
  // is -2^63 - 1 exactly, but -2^63 as a double.
  const struct {
    int32_t code;
    MachineNumber left;
    MachineNumber right;
    MachineNumber answer;
  } kCases[] = {
      {kOperatorAdd, Int(INT_MAX), Int(1), Int64(int64_t{INT_MAX} + 1)},
      {kOperatorSubtract, Int(INT_MIN), Int(1), Int64(int64_t{INT_MIN} - 1)},
      {kOperatorSubtract, Int(0), Int(INT_MIN), Int64(int64_t{1} << 31)},
      // one step cautious at the negative end: INT_MIN itself is reported
      {kOperatorAdd, Int(-1073741824), Int(-1073741824), Int64(INT_MIN)},
      {kOperatorSubtract, Int(-1073741824), Int(1073741824), Int64(INT_MIN)},
      {kOperatorMultiply, Int(65536), Int(-32768), Int64(INT_MIN)},
      {kOperatorMultiply, Int(46341), Int(46341), Int64(2147488281)},
      {kOperatorMultiply, Int(-46341), Int(46341), Int64(-2147488281)},
      {kOperatorMultiply, Int(INT_MIN), Int(INT_MIN), Int64(int64_t{1} << 62)},
      {kOperatorMultiply, Int(INT_MIN), Int(INT_MAX), Int64(int64_t{INT_MIN} * INT_MAX)},
      // within the ints and within __int64: no overflow
      {kOperatorMultiply, Int(46340), Int(46340), Int(2147395600)},
      {kOperatorAdd, Int64(4294967296), Int(1), Int64(4294967297)},
      // __int64 beyond its limits: the doubles' operation
      {kOperatorAdd, Int64(kMax64), Int(1), Double(9223372036854775808.0)},
      {kOperatorSubtract, Int64(kMin64), Int(1), Double(-9223372036854775808.0)},
      {kOperatorSubtract, Int(-2), Int64(kMax64), Double(-9223372036854775808.0)},
      {kOperatorMultiply, Int64(int64_t{1} << 32), Int(INT_MIN), Double(-9223372036854775808.0)},
      {kOperatorMultiply, Int64(3037000500), Int64(3037000500), Double(3037000500.0 * 3037000500.0)},
      {kOperatorMultiply, Int64(-3037000500), Int64(3037000500), Double(-3037000500.0 * 3037000500.0)},
      {kOperatorMultiply, Int(INT_MAX), Int64(kMax64), Double(2147483647.0 * 9223372036854775807.0)},
      // with a double
      {kOperatorAdd, Int(INT_MAX), Double(1.0), Double(2147483648.0)},
      {kOperatorMultiply, Int64(kMax64), Double(2.0), Double(18446744073709551614.0)},
  };
  for (const auto& c : kCases) {
    const std::string pair = Describe(c.left) + " " + std::string(OperatorRowOf(c.code).spelling) + " " +
                             Describe(c.right);
    MachineNumber answer;
    ASSERT_TRUE(OperatorRowOf(c.code).machine(c.left, c.right, answer)) << pair;
    ExpectSameNumber(answer, c.answer, pair);
    // The model is held to the same pair, so the written answers are confirmed by the step and the
    // model separately and not just by their agreement.
    MachineNumber expected;
    ASSERT_TRUE(ModelAnswer(c.code, c.left, c.right, expected)) << pair;
    ExpectSameNumber(answer, expected, pair);
    // IntegerStep takes integers only, so the rows with a double operand skip it. For the rest it
    // must give the written answer too, by widening or moving to doubles itself.
    if (BothInteger(c.left, c.right)) {
      bool handled = false;
      ASSERT_TRUE(IntegerStep(c.code, c.left, c.right, answer, handled)) << pair;
      ExpectSameNumber(answer, c.answer, pair);
    }
  }
  // With extreme numbers off nothing is tested first: the operation wraps in its width.
  const ScopedOption<bool> plain{App().options.EnableExtNumber, false};
  MachineNumber answer;
  ASSERT_TRUE(OperatorRowOf(kOperatorAdd).machine(Int(INT_MAX), Int(1), answer));
  // INT_MAX + 1 comes out as INT_MIN and keeps the width int, where the same operands gave an
  // __int64 in the table above.
  ExpectSameNumber(answer, Int(INT_MIN), "int wraps");
  // Twice the maximum is 2^64 - 2, which is -2 when only 64 bits are kept.
  ASSERT_TRUE(OperatorRowOf(kOperatorMultiply).machine(Int64(kMax64), Int(2), answer));
  ExpectSameNumber(answer, Int64(-2), "__int64 wraps");
}

// Quotients and powers with a double operand, and powers of integers, as a
// graph's samples meet them: the machine step answers where the number model
// stays in doubles, with its answer, and leaves to it the poles, the inexact
// quotients of two doubles, the powers that leave the doubles and the exact
// powers of an __int64.
TEST_F(OperatorRows, QuotientsAndPowersAnswerWhereTheNumberModelStaysInDoubles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The last column says whether the step must answer or must refuse. 10 to the 400th and 1e200
  // squared leave the doubles and are refused, as is 5 / 1e-308, while 1e-200 squared only sinks
  // to zero and is answered. For integer powers the width of the base decides: an int 2 to an
  // __int64 10 is answered, an __int64 2 to an int 10 is not.
  const struct {
    int32_t code;
    MachineNumber left;
    MachineNumber right;
    bool answered;
  } kCases[] = {
      {kOperatorDivide, Int(1), Double(0.37), true},
      {kOperatorDivide, Int(1), Double(-9.99), true},
      {kOperatorDivide, Double(0.1369), Int(4), true},
      {kOperatorDivide, Double(-7.25), Int64(3), true},
      {kOperatorDivide, Double(6.0), Double(1.5), true},
      {kOperatorDivide, Double(-0.0), Int(4), false},
      {kOperatorDivide, Double(nan), Int(2), true},
      {kOperatorDivide, Int(1), Double(0.0), false},
      {kOperatorDivide, Int(1), Double(-0.0), false},
      {kOperatorDivide, Double(2.5), Int(0), false},
      {kOperatorDivide, Double(0.37), Double(3.3), true},
      {kOperatorDivide, Double(1.0), Double(49.0), false},
      {kOperatorDivide, Int(5), Double(1e-308), false},
      {kOperatorDivide, Double(1e-308), Int(5), false},
      {kOperatorPower, Double(0.37), Int(2), true},
      {kOperatorPower, Double(-9.99), Int(3), true},
      {kOperatorPower, Int(2), Double(0.5), true},
      {kOperatorPower, Int(3), Int(2), true},
      {kOperatorPower, Int(-2), Int(-3), true},
      {kOperatorPower, Int(2), Int64(10), true},
      {kOperatorPower, Double(-8.0), Double(1.0 / 3.0), true},
      {kOperatorPower, Double(0.0), Double(0.0), true},
      {kOperatorPower, Double(1e-200), Int(2), true},
      {kOperatorPower, Int(0), Int(-1), false},
      {kOperatorPower, Double(0.0), Double(-0.5), false},
      {kOperatorPower, Int(10), Int(400), false},
      {kOperatorPower, Double(1e200), Double(2.0), false},
      {kOperatorPower, Int64(2), Int(10), false},
      {kOperatorPower, Int64(3), Int64(-1), false},
  };
  for (const auto& c : kCases) {
    const std::string pair = Describe(c.left) + " " + std::string(OperatorRowOf(c.code).spelling) + " " +
                             Describe(c.right);
    MachineNumber answer;
    // Checks the refusals as strictly as the answers, so widening the range of the quick step
    // means changing the table as well.
    ASSERT_EQ(OperatorRowOf(c.code).machine(c.left, c.right, answer), c.answered) << pair;
    if (!c.answered) continue;
    XNumber left = RecordOf(c.left);
    XNumber right = RecordOf(c.right);
    const XNumber* model = OperatorRowOf(c.code).number(left, right);
    ASSERT_NE(model, nullptr) << pair;
    MachineNumber expected;
    ASSERT_TRUE(MachineNumber::Read(*model, expected)) << pair;
    EXPECT_EQ(model->marked, 0) << pair;
    EXPECT_EQ(answer.kind, expected.kind) << pair;
    // The answer must be a double even when both operands are integers and the result is whole: 3
    // to the power 2 is expected as 9.0, not as an int.
    EXPECT_EQ(answer.kind, __xnDoubleNumber) << pair;
    // A NaN operand is still answered by the quick step, but the result can only be tested for
    // being NaN, as equality would fail.
    if (std::isnan(expected.real)) {
      EXPECT_TRUE(std::isnan(answer.real)) << pair;
    } else {
      EXPECT_EQ(answer.real, expected.real) << pair;
      EXPECT_EQ(std::signbit(answer.real), std::signbit(expected.real)) << pair;
    }
  }
  // The refused pairs, divisions by zero among them, must not leave an error report behind;
  // refusing only returns false.
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(OperatorRows, NumbersChangeInPlaceThroughTheCompoundRows) {
  XNumber sum = IntegerOf(kIntTypeInt, 40);
  XNumber two = IntegerOf(kIntTypeInt, 2);
  // Both calls write their result into the left operand: 40 + 2 makes 42, and the second call
  // doubles that to 84.
  ApplyNumberInPlace(kOperatorAddAssign, sum, two);
  ApplyNumberInPlace(kOperatorMultiplyAssign, sum, two);
  EXPECT_EQ(sum.iNumber, 84);
  // The plain operator belongs to the value family and has no in-place step, so the call throws
  // instead of quietly leaving the sum unchanged.
  EXPECT_THROW(ApplyNumberInPlace(kOperatorAdd, sum, two), std::invalid_argument);
}

}  // namespace
}  // namespace orbenta::test
