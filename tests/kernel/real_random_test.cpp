// Random arguments through the real-function kernels: the approximating path
// (MPFR bounds in Ziv's loop) against exact integer roots computed here, and
// every function's cut at two digit counts against each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel_test_support.h"
#include "kernel/multiplication.h"
#include "kernel/real_functions.h"
#include "kernel/real_text.h"
#include "kernel/roots.h"
#include "kernel/transcendental.h"

namespace orbenta::kernel {
namespace {

using test::SeededRandom;

// A random positive decimal number: up to 30 digits, the point anywhere.
ScaledNumber RandomNumber(SeededRandom& random, uint64_t base = 10) {
  Natural magnitude;
  const uint64_t digits = 1 + random.Below(30);
  for (uint64_t i = 0; i < digits; ++i) {
    mpz_mul_ui(magnitude.get(), magnitude.get(), base);
    mpz_add_ui(magnitude.get(), magnitude.get(), random.Below(base));
  }
  if (magnitude.IsZero()) mpz_set_ui(magnitude.get(), 1 + random.Below(base - 1));
  return ScaledNumber{magnitude, -static_cast<int64_t>(random.Below(digits + 10)), false, base};
}

// floor(root(x^m × base^(q·digits))) with q-th roots of naturals: the exact cut
// of x^(m/q), however the kernel finds it.
Natural ReferenceRootOfPower(const ScaledNumber& x, uint64_t m, uint64_t q, int64_t digits) {
  Natural power;
  mpz_pow_ui(power.get(), x.magnitude.get(), m);
  // x^m = power × base^(exponent·m); scaled by base^(q·digits).
  const int64_t shift = x.exponent * static_cast<int64_t>(m) + static_cast<int64_t>(q) * digits;
  Natural radicand = FloorScaled(power, x.base, shift);
  Natural root;
  mpz_root(root.get(), radicand.get(), q);
  return root;
}

// Degrees past the integer path go through MPFR; their cuts must be the exact ones.
TEST(RealRandom, HighDegreeRootsAreTheExactCuts) {
  SeededRandom random(29);
  for (int i = 0; i < 300; ++i) {
    const ScaledNumber x = RandomNumber(random);
    const uint64_t degree = 9 + random.Below(40);
    const int64_t digits = static_cast<int64_t>(random.Below(120));
    SCOPED_TRACE(test::CutText(CutOf(x, 40), 10, 40) + " degree " + std::to_string(degree) + " digits " +
                 std::to_string(digits));
    EXPECT_EQ(RootCut(x, degree, digits).digits, ReferenceRootOfPower(x, 1, degree, digits));
  }
}

// Fractional powers m/q with a small q, through MPFR, against exact roots of powers.
TEST(RealRandom, FractionalPowersAreTheExactCuts) {
  struct Exponent {
    const char* text;
    uint64_t m;
    uint64_t q;
  };
  const std::vector<Exponent> exponents = {{"0.5", 1, 2}, {"1.5", 3, 2}, {"0.2", 1, 5},   {"0.25", 1, 4},
                                           {"2.4", 12, 5}, {"0.125", 1, 8}, {"0.75", 3, 4}, {"3.5", 7, 2}};
  SeededRandom random(2929);
  for (int i = 0; i < 300; ++i) {
    const ScaledNumber x = RandomNumber(random);
    const Exponent& e = exponents[random.Below(exponents.size())];
    const int64_t digits = static_cast<int64_t>(random.Below(100));
    SCOPED_TRACE(test::CutText(CutOf(x, 40), 10, 40) + " ^ " + e.text + " digits " + std::to_string(digits));
    EXPECT_EQ(PowerCut(x, test::ScaledFromText(e.text, 10), digits).digits,
              ReferenceRootOfPower(x, e.m, e.q, digits));
  }
}

// A cut after d digits is the cut after d + k digits with k digits dropped,
// for every function, argument and base.
TEST(RealRandom, CutsAtTwoDigitCountsAgree) {
  SeededRandom random(290);
  for (int i = 0; i < 400; ++i) {
    const uint64_t base = random.Below(2) == 0 ? 10 : 16;
    RealRequest request;
    request.x = RandomNumber(random, base);
    request.x.negative = random.Below(3) == 0;
    // Below base^2: the golden tables have the large arguments; random ones
    // would give e^x and sinh x of millions of digits.
    const auto places = static_cast<int64_t>(mpz_sizeinbase(request.x.magnitude.get(), static_cast<int>(base)));
    request.x.exponent = std::min<int64_t>(request.x.exponent, 2 - places);
    const int kind = static_cast<int>(random.Below(5));
    if (kind == 0) {
      request.kind = RealKind::kLn;
      request.x.negative = false;
    } else if (kind == 1) {
      request.kind = RealKind::kExp;
    } else if (kind == 2) {
      request.kind = RealKind::kLog;
      request.x.negative = false;
      request.y = RandomNumber(random, base);
    } else {
      request.kind = RealKind::kTrig;
      request.trig = static_cast<TrigFunction>(random.Below(24));
    }
    request.fractionDigits = static_cast<int64_t>(random.Below(150));
    const int64_t more = 1 + static_cast<int64_t>(random.Below(40));
    SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(static_cast<int>(request.trig)) + " of " +
                 test::CutText(CutOf(request.x, 40), base, 40) + " base " + std::to_string(base));
    Cut shorter;
    try {
      shorter = Evaluate(request);
    } catch (const KernelDomainError&) {
      continue;
    } catch (const KernelSizeError&) {
      continue;
    }
    request.fractionDigits += more;
    const Cut longer = Evaluate(request);
    EXPECT_EQ(shorter.digits, FloorScaled(longer.digits, base, -more));
    if (!shorter.digits.IsZero()) {
      EXPECT_EQ(shorter.negative, longer.negative);
    }
  }
}

}  // namespace
}  // namespace orbenta::kernel
