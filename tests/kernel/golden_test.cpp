// Long results against Python's integers (tools/gen_kernel_goldens.py), read
// and written through the decimal conversions as the number core does.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/kernel_test_support.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"

namespace orbenta::kernel {
namespace {

using test::FromDecimal;
using test::ToDecimal;

// Loads pairs of a name and a digit string from goldens.txt on first use and keeps them for the
// rest of the run. The tests fetch operands and expected results by name through Golden, convert
// the operands from decimal, run a kernel and compare the result as decimal text.
const std::map<std::string, std::string>& Goldens() {
  static const std::map<std::string, std::string> goldens = [] {
    std::map<std::string, std::string> values;
    // A file that cannot be opened leaves the map empty without an error here; the failure shows
    // when Golden looks up a name.
    std::ifstream in(ORBENTA_KERNEL_GOLDEN_DIR "/goldens.txt");
    std::string name;
    std::string digits;
    while (in >> name >> digits) values[name] = digits;
    return values;
  }();
  return goldens;
}

// Throws with the missing name, so an absent entry is not mistaken for an empty number.
const std::string& Golden(const std::string& name) {
  const auto found = Goldens().find(name);
  if (found == Goldens().end()) throw std::runtime_error("no golden value " + name);
  return found->second;
}

TEST(KernelGolden, TenThousandDigitProduct) {
  EXPECT_EQ(ToDecimal(Multiply(FromDecimal(Golden("product.a")), FromDecimal(Golden("product.b")))),
            Golden("product"));
}

TEST(KernelGolden, TwentyThousandByTenThousandDigitQuotient) {
  const QuotientRemainder qr = DivideWithRemainder(FromDecimal(Golden("quotient.n")), FromDecimal(Golden("quotient.d")));
  EXPECT_EQ(ToDecimal(qr.quotient), Golden("quotient.q"));
  EXPECT_EQ(ToDecimal(qr.remainder), Golden("quotient.r"));
}

TEST(KernelGolden, PowersFactorialsAndBinomials) {
  EXPECT_EQ(ToDecimal(Power(Natural(3), 20000)), Golden("power.3^20000"));
  EXPECT_EQ(ToDecimal(Factorial(1000)), Golden("factorial.1000"));
  EXPECT_EQ(ToDecimal(Binomial(Natural(2000), 1000)), Golden("binomial.2000.1000"));
  // 2000! / (1000! × 1000!) is the binomial of 2000 over 1000, so both kernels must meet in one
  // golden value.
  EXPECT_EQ(ToDecimal(Multinomial(std::vector<uint64_t>{1000, 1000})), Golden("binomial.2000.1000"));
}

}  // namespace
}  // namespace orbenta::kernel
