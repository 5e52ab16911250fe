// Fractional powers built from roots: golden values from Python's decimal
// (tools/gen_power_cases.py), the root cache, the carry of a logarithm's
// digits, signs.

#include <gtest/gtest.h>

#include <string>

#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "funclib/power_test_support.h"

namespace orbenta::test {
namespace {

class FractionalPower : public ArithmeticTest {
 protected:
  FractionalPower() {
    App().options.DivExact = 20;
    App().options.RadExact = 20;
  }

  // These powers are the products of roots that the digit loops give.
  const funclib_detail::ScopedOnKernels digitLoops_{false};

  std::unique_ptr<ExtNumber> Root(const std::unique_ptr<ExtNumber>& number, const char* degree) {
    return library_.Radical(number.get(), Num(degree).get(), 0, 0, 0);
  }

  std::unique_ptr<ExtNumber> Pow(const char* base, const char* exponent) {
    return library_.Exponent(Num(base).get(), Num(exponent).get());
  }

  PowerOptions options_;
};

struct FractionCase {
  const char* base;
  const char* exponent;
  int32_t radExact;
  const char* expected;
};

const FractionCase kFractionCases[] = {
#include "funclib/power_fraction_cases.inc"
};

TEST_F(FractionalPower, PowersAreProductsOfRootsToTheRootPrecision) {
  for (const FractionCase& c : kFractionCases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent + " at " + std::to_string(c.radExact) + " digits");
    App().options.RadExact = c.radExact;
    const auto exponent = Num(c.exponent);
    EXPECT_EQ(Layout(library_.Exponent(Num(c.base).get(), exponent.get())), c.expected);
    EXPECT_EQ(Layout(exponent), c.exponent);
  }
  // An exponent without integer digits contributes the factor 1.
  EXPECT_EQ(Layout(Pow("2", ".5")).substr(0, 7), "1.41421");
}

TEST_F(FractionalPower, TheRootsOfABaseAreCachedAndUsedAgain) {
  const auto base = Num("7");
  EXPECT_EQ(library_.threads.FindRootCache(base.get(), Num("100").get()), -1);
  const auto first = Pow("7", ".25");
  const int32_t entry = library_.threads.FindRootCache(base.get(), Num("100").get());
  ASSERT_GE(entry, 0);
  EXPECT_EQ(Layout(library_.threads.RootCacheRoot(entry)), Layout(Root(base, "100")));
  EXPECT_EQ(Layout(Pow("7", ".25")), Layout(first));
}

TEST_F(FractionalPower, ANegativeFractionalExponentGivesTheReciprocal) {
  App().options.DivExact = 10;
  // 4^-0.5 is 1 / 4^0.5, never 4^0.5.
  const auto power = Pow("4", "-.5");
  const auto inverse = library_.Divide(Num("1").get(), Pow("4", ".5").get(), 10, 0, kDivideQuotient);
  EXPECT_EQ(Layout(power), Layout(inverse));
  EXPECT_EQ(ops().Compare(power.get(), Num(".5000001").get()), kExtLess);
  EXPECT_EQ(ops().Compare(power.get(), Num(".4999999").get()), kExtGreater);
}

TEST_F(FractionalPower, ExponentPartsTakeTheRootsOfTheBase) {
  // 2^1.5 with exponent parts on both numbers: 2 × (2^5)^(1/10), each root
  // to RadExact digits.
  const auto power = library_.Exponent(Num("2^0").get(), Num("1.5^0").get());
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(ops().Compare(power.get(), Num("2.828427124746190097").get()), kExtGreater);
  EXPECT_EQ(ops().Compare(power.get(), Num("2.828427124746190098").get()), kExtLess);
  // An exponent that is fractional only by its exponent part.
  const auto folded = library_.Exponent(Num("2^0").get(), Num("15^-1").get());
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(ops().Compare(folded.get(), Num("2.828427124746190097").get()), kExtGreater);
  // A negative base to a negative fractional power has no value.
  const auto none = library_.Exponent(Num("-2^0").get(), Num("-1.5^0").get());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->sign, 0);
  ASSERT_NE(none->source, nullptr);
  EXPECT_EQ(none->source->codes, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(script_.stop.load(), 1);
}

TEST_F(FractionalPower, TheCarryHandsThePowerOfTheLeadingDigitsOn) {
  const auto base = Num("3");
  // Digit by digit, as a logarithm's digit search asks: 3^0.2, then 3^0.27.
  PowerCarry first;
  const auto one = library_.Exponent(base.get(), Num(".2").get(), 0, nullptr, 0, &first);
  ASSERT_NE(first.next, nullptr);
  EXPECT_EQ(Layout(one), Layout(Pow("3", ".2")));
  PowerCarry second;
  second.previous = first.next.get();
  const auto two = library_.Exponent(base.get(), Num(".27").get(), 0, nullptr, 0, &second);
  ASSERT_NE(second.next, nullptr);
  EXPECT_EQ(Layout(two), Layout(second.next));
  EXPECT_EQ(Layout(two), Layout(Pow("3", ".27")));
  // The integer part is multiplied in after the carry is taken.
  PowerCarry third;
  third.previous = first.next.get();
  const auto three = library_.Exponent(base.get(), Num("2.27").get(), 0, nullptr, 0, &third);
  EXPECT_EQ(Layout(third.next), Layout(second.next));
  EXPECT_EQ(Layout(three), Layout(Pow("3", "2.27")));
}

}  // namespace
}  // namespace orbenta::test
