/*
 * Checks the three-way comparison of extended numbers, mainly against a table of answers worked
 * out elsewhere. Operands are parsed with Num and handed over as raw pointers, which Compare reads
 * without changing them. Further tests cover null operands, exponents too large for machine
 * integers, and a zero whose sign is still positive.
 */
#include "extnum/ext_test_support.h"

namespace orbenta::test {
namespace {

class Comparison : public LibraryTest {};

struct CompareCase {
  const char* first;
  const char* second;
  int32_t base;
  int answer;
};

// Answers computed with exact rationals by tools/gen_extnum_compare_cases.py.
const CompareCase kCases[] = {
#include "extnum/comparison_cases.inc"
};

TEST_F(Comparison, AgreesWithExactRationalComparison) {
  for (const CompareCase& c : kCases) {
    SCOPED_TRACE(std::string(c.first) + " vs " + c.second + " base code " + std::to_string(c.base));
    auto a = Num(c.first, c.base);
    auto b = Num(c.second, c.base);
    const std::string layoutA = Layout(a);
    const std::string layoutB = Layout(b);
    EXPECT_EQ(ops().Compare(a.get(), b.get()), c.answer);
    // Swapping the operands mirrors the answer around 1: 0 becomes 2, 2 becomes 0, and 1 for equal
    // stays.
    EXPECT_EQ(ops().Compare(b.get(), a.get()), 2 - c.answer);
    EXPECT_EQ(ops().Compare(a.get(), a.get()), kExtEqual);
    // Only read: the operands keep their exact layout.
    EXPECT_EQ(Layout(a), layoutA);
    EXPECT_EQ(Layout(b), layoutB);
  }
}

TEST_F(Comparison, NullCountsAsZero) {
  auto five = Num("5");
  auto minusThree = Num("-3");
  EXPECT_EQ(ops().Compare(nullptr, nullptr), kExtEqual);
  EXPECT_EQ(ops().Compare(nullptr, five.get()), kExtLess);
  EXPECT_EQ(ops().Compare(minusThree.get(), nullptr), kExtLess);
  EXPECT_EQ(ops().Compare(Num("0.00").get(), nullptr), kExtEqual);
}

// Exponents alone do not decide: 5^2147483647 beats 49^^2147483646, because 49 has two integer
// digits and stands for 4.9 at the same order, and 5 is more than 4.9.
TEST_F(Comparison, ExponentsBeyondEveryMachineWidth) {
  struct Case {
    const char* first;
    const char* second;
    int answer;
  };
  const Case cases[] = {
      {"1^^100000000000000000000000", "9^^99999999999999999999999", kExtGreater},
      {"1^^100000000000000000000000", "10^^99999999999999999999999", kExtEqual},
      {"-1^^-100000000000000000000000", "~", kExtLess},
      {"1^^-100000000000000000000000", "1^-2147483648", kExtLess},
      {"5^2147483647", "1^^2147483648", kExtLess},  // orders 2^31 and 2^31 + 1
      {"5^2147483647", ".1^^2147483649", kExtLess},
      {"5^2147483647", "49^^2147483646", kExtGreater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
    EXPECT_EQ(ops().Compare(Num(c.first).get(), Num(c.second).get()), c.answer);
  }
}

TEST_F(Comparison, ALoopOnARecordWithZeroDigitsEnds) {
  // A count that reaches zero as digits "0" with sign 1 must read as zero.
  auto t = Num("3");
  auto zero = Num("~");
  int steps = 0;
  // If the positive sign alone made a number greater than zero, this would never end, so the cap
  // of 10 turns a hang into a failed check. The digit goes 3, 2, 1, 0 in three steps.
  while (ops().Compare(t.get(), zero.get()) == kExtGreater && steps < 10) {
    t->MutableLeft()[0] = t->Left()[0].value - 1;  // digit-level decrement that keeps sign 1
    ++steps;
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(Layout(t), "0");
}

}  // namespace
}  // namespace orbenta::test
