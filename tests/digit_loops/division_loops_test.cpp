// The digit loops of the long division: the quotient-digit search, and the
// multiples of the divisor that each base makes.

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "digit_loops/quotient_digit_search.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"

namespace orbenta::test {
namespace {

TEST(QuotientDigitSearch, FindsEveryQuotientDigit) {
  // Every remainder R < base × d for every divisor digit d gives floor(R / d)
  // within the bound of comparisons: exhaustive in bases 10 and 16, sampled in
  // bases 256 and 65536 with divisors of any size.
  struct Base {
    int64_t base;
    int bound;
  };
  auto check = [](int64_t base, int bound, int64_t d, int64_t r) {
    int comparisons = 0;
    const auto digit = SearchQuotientDigit(base, [&](int32_t c) -> std::optional<ExtNumberCompare> {
      ++comparisons;
      const int64_t multiple = c * d;
      return multiple == r ? kExtEqual : (multiple > r ? kExtGreater : kExtLess);
    });
    ASSERT_TRUE(digit.has_value());
    ASSERT_EQ(*digit, r / d) << "base " << base << ", d " << d << ", R " << r;
    ASSERT_LE(comparisons, bound) << "base " << base << ", d " << d << ", R " << r;
  };
  for (const Base& b : {Base{10, 5}, Base{16, 7}}) {
    for (int64_t d = 1; d < b.base; ++d) {
      for (int64_t r = 0; r < b.base * d; ++r) check(b.base, b.bound, d, r);
    }
  }
  std::mt19937_64 random(256);
  for (const Base& b : {Base{256, 15}, Base{65536, 31}}) {
    for (int i = 0; i < 20000; ++i) {
      const int64_t d = static_cast<int64_t>(random() % 1000000) + 1;
      check(b.base, b.bound, d, static_cast<int64_t>(random() % static_cast<uint64_t>(b.base * d)));
    }
    for (int64_t q = 0; q < b.base; ++q) check(b.base, b.bound, 97, q * 97 + q % 97);
  }
  // Giving up stops the search.
  EXPECT_FALSE(SearchQuotientDigit(10, [](int32_t) -> std::optional<ExtNumberCompare> { return std::nullopt; }));
}

class DivisionLoops : public ArithmeticTest {
 protected:
  DivisionLoops() { App().options.DivExact = 20; }
};

TEST_F(DivisionLoops, BasesSixteenAndBelowFillTheMultiplesTableByAddition) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  int products = 0;
  spy.beforeMultiplication = [&] { ++products; };
  EXPECT_EQ(Layout(spy.Divide(Num("1234567").get(), Num("89").get(), 5, 0, 0)), "13871.53932");
  EXPECT_EQ(spy.summationFlags.size(), 9u);
  EXPECT_EQ(products, 0);
  spy.summationFlags.clear();
  EXPECT_EQ(Layout(spy.Divide(Num("ABCDEF", kDigitCapacity16).get(), Num("2B", kDigitCapacity16).get(), 0, 0,
                              kDivideIntegerQuotient)),
            "3FED5");
  EXPECT_EQ(spy.summationFlags.size(), 15u);
}

TEST_F(DivisionLoops, BaseTwoHundredFiftySixMakesOnlyTheMultiplesItsSearchesTouch) {
  // The digit loops' own steps are watched: they run instead of the kernels.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  SpyLibrary spy;
  ScopedLibrary published(spy);
  int products = 0;
  spy.beforeMultiplication = [&] { ++products; };
  // One quotient digit: its search touches at most 15 multiples.
  const auto a = Num("[200]", kDigitCapacity256);
  const auto b = Num("[3]", kDigitCapacity256);
  EXPECT_EQ(Layout(spy.Divide(a.get(), b.get(), 0, 0, kDivideIntegerQuotient)), "[66]");
  EXPECT_GT(products, 0);
  EXPECT_LE(products, 15);
  // Multiples once made are kept for every later digit of the same division.
  products = 0;
  const auto many = Num("[1][2][3][4][5][6][7][8][9][10][11][12][13][14][15][16]", kDigitCapacity256);
  const auto divisor = Num("[7]", kDigitCapacity256);
  ASSERT_NE(spy.Divide(many.get(), divisor.get(), 0, 0, kDivideIntegerQuotient), nullptr);
  EXPECT_LT(products, 15 * 16);
  EXPECT_TRUE(spy.summationFlags.empty());
}

}  // namespace
}  // namespace orbenta::test
