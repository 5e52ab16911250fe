// The root's binomial and Newton methods of the digit loops.

#include <gtest/gtest.h>

#include <string>

#include "digit_loops/loops.h"
#include "funclib/funclib_test_support.h"
#include "support/scoped_option.h"

namespace orbenta::test {
namespace {

// 20 digits for quotients and roots, and no memory prompt from the powers.
class AlternateRoots : public ArithmeticTest {
 protected:
  AlternateRoots()
      : divExact_(App().options.DivExact, 20),
        radExact_(App().options.RadExact, 20),
        memory_(App().options.ProgramMemorySizeIndex64, 34) {}

 private:
  ScopedOption<int32_t> divExact_;
  ScopedOption<int32_t> radExact_;
  ScopedOption<int32_t> memory_;
};

TEST_F(AlternateRoots, BinomialRootsGiveTheirDigits) {
  struct Case {
    const char* number;
    const char* degree;
    int32_t precision;
    const char* root;
  };
  const Case cases[] = {
      {"2", "2", 5, "1.41421"},      {"16", "2", 0, "4"},          {"1600", "2", 0, "40"},
      {"2000000", "3", 3, "125.992"}, {"4.41", "2", 2, "2.10"},    {".25", "2", 1, ".5"},
      {"100", "3", 10, "4.6415888336"}, {"987654321.123456789", "5", 12, "62.939167421390"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " degree " + c.degree);
    EXPECT_EQ(Layout(digit_loops::QuickRadical(library_, Num(c.number).get(), Num(c.degree).get(), c.precision)),
              c.root);
  }
  // Base 16: the same digits as the digit-by-digit root.
  EXPECT_EQ(Layout(digit_loops::QuickRadical(library_, Num("101", kDigitCapacity16).get(),
                                             DecimalToRecord("2", 1).get(), 24)),
            "10.07FE00FF606FAC41CA8C8A24");
}

TEST_F(AlternateRoots, NewtonIteratesAFixedNumberOfTimesUnlessSettled) {
  App().options.RadExact = 10;
  App().options.DivExact = 10;
  EXPECT_EQ(Layout(digit_loops::FastRadical(library_, Num("2").get(), Num("2").get(), 3)), "1.4142156862");
  EXPECT_EQ(Layout(digit_loops::FastRadical(library_, Num("2").get(), Num("2").get(), 1)), "1.5");

  // 8 with degree 3 starts at 2 and stays there: the second iteration ends it.
  SpyLibrary spy;
  ScopedLibrary published(spy);
  App().options.RadExact = 10;
  App().options.DivExact = 10;
  int products = 0;
  spy.beforeMultiplication = [&] { ++products; };
  EXPECT_EQ(Layout(digit_loops::FastRadical(spy, Num("8").get(), Num("3").get(), 100000)), "2");
  EXPECT_LT(products, 100);
}

}  // namespace
}  // namespace orbenta::test
