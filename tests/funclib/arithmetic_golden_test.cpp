// Sums, differences and products against golden values computed with Python's
// decimal (tools/gen_funclib_arith_cases.py).

#include <gtest/gtest.h>

#include "funclib/funclib_test_support.h"

namespace orbenta::test {
namespace {

struct ArithCase {
  char operation;
  const char* a;
  const char* b;
  int32_t baseCode;
  const char* expected;
};

const ArithCase kShortCases[] = {
#include "funclib/arith_cases.inc"
};

const ArithCase kExponentCases[] = {
#include "funclib/arith_exponent_cases.inc"
};

const ArithCase kLongCases[] = {
#include "funclib/arith_long_cases.inc"
};

std::string Describe(const ArithCase& c) {
  return std::string(c.a) + " " + c.operation + " " + c.b + " in base code " + std::to_string(c.baseCode);
}

class ArithmeticGolden : public ArithmeticTest {};

// Every short case runs with no digit-product table, with the table of another
// base (the products are then computed directly) and with the table of its own
// base; the library's digit setting follows the table.
TEST_F(ArithmeticGolden, ShortOperandsMatchDecimal) {
  for (int32_t tableBase : {kDigitCapacity65536, kDigitCapacity10, kDigitCapacity16, kDigitCapacity256}) {
    ScopedDigitSetting setting(tableBase);
    library_.BuildDigitProductTable();
    for (const ArithCase& c : kShortCases) {
      SCOPED_TRACE(Describe(c) + ", table of base code " + std::to_string(tableBase));
      auto a = Num(c.a, c.baseCode);
      auto b = Num(c.b, c.baseCode);
      auto result = Apply(c.operation, a.get(), b.get());
      ASSERT_NE(result, nullptr);
      if (result->DigitCapacity == c.baseCode) {
        EXPECT_EQ(Layout(result), c.expected);
      } else {
        // A copy of a shared constant, in the library's base.
        EXPECT_NE(tableBase, c.baseCode);
        EXPECT_EQ(ops().Compare(result.get(), Num(c.expected, c.baseCode).get()), kExtEqual) << Layout(result);
      }
      // The operands are read only.
      EXPECT_EQ(Layout(a), c.a);
      EXPECT_EQ(Layout(b), c.b);
    }
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(ArithmeticGolden, OperandsWithExponentsKeepTheirValue) {
  for (const ArithCase& c : kExponentCases) {
    SCOPED_TRACE(Describe(c));
    auto a = Num(c.a, c.baseCode);
    auto b = Num(c.b, c.baseCode);
    auto result = Apply(c.operation, a.get(), b.get());
    ASSERT_NE(result, nullptr);
    auto expected = Num(c.expected, c.baseCode);
    EXPECT_EQ(ops().Compare(result.get(), expected.get()), kExtEqual) << "got " << Layout(result);
    EXPECT_EQ(Layout(a), Layout(Num(c.a, c.baseCode)));
    EXPECT_EQ(Layout(b), Layout(Num(c.b, c.baseCode)));
  }
}

TEST_F(ArithmeticGolden, LongOperandsMatchDecimal) {
  library_.BuildDigitProductTable();
  for (const ArithCase& c : kLongCases) {
    SCOPED_TRACE(std::string(1, c.operation) + " in base code " + std::to_string(c.baseCode));
    auto a = FromCompact(c.a, c.baseCode);
    auto b = FromCompact(c.b, c.baseCode);
    ASSERT_GE(a->LeftL() + a->rightL, 2000u);
    auto result = Apply(c.operation, a.get(), b.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ToCompact(*result), c.expected);
  }
}

}  // namespace
}  // namespace orbenta::test
