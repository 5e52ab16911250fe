// The real-function kernels against the cut values of Python's mpmath and
// decimal modules and its exact integer and fraction arithmetic
// (tools/gen_real_goldens.py): every function at 50, 500 and 5 000 digits in
// bases 10 and 16, over tiny and huge arguments, 1 ± 10^-40, perfect powers,
// powers of the base, negative arguments and the arguments without a value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/real_functions.h"
#include "kernel/real_golden_cases.h"
#include "kernel/real_text.h"

namespace orbenta::kernel {
namespace {

using test::CutText;
using test::GoldenCase;
using test::ScaledFromText;
using test::StoredGolden;

std::vector<GoldenCase> CasesWithDigits(int64_t digits) {
  return test::GoldenCasesWithDigits(ORBENTA_KERNEL_GOLDEN_DIR "/real_functions.txt", digits);
}

RealRequest RequestOf(const GoldenCase& c) {
  RealRequest request;
  request.fractionDigits = c.digits;
  request.base = c.base;
  if (c.x != "-") request.x = ScaledFromText(c.x, c.base);
  if (c.name == "root") {
    request.kind = RealKind::kRoot;
    request.degree = std::stoull(c.second);
  } else if (c.name == "log" || c.name == "power") {
    request.kind = c.name == "log" ? RealKind::kLog : RealKind::kPower;
    request.y = ScaledFromText(c.second, c.base);
  } else if (c.name == "ln") {
    request.kind = RealKind::kLn;
  } else if (c.name == "exp") {
    request.kind = RealKind::kExp;
  } else if (c.name == "pi" || c.name == "e") {
    request.kind = c.name == "pi" ? RealKind::kPi : RealKind::kE;
  } else {
    request.kind = RealKind::kTrig;
    bool found = false;
    for (int f = 0; f <= static_cast<int>(TrigFunction::kArcCosech); ++f) {
      if (TrigFunctionName(static_cast<TrigFunction>(f)) == c.name) {
        request.trig = static_cast<TrigFunction>(f);
        found = true;
      }
    }
    if (!found) throw std::invalid_argument("unknown function " + c.name);
  }
  return request;
}

std::string Outcome(const GoldenCase& c) {
  try {
    return StoredGolden(CutText(Evaluate(RequestOf(c)), c.base, c.digits));
  } catch (const KernelDomainError&) {
    return "domain";
  } catch (const KernelSizeError&) {
    return "size";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

void CheckAll(int64_t digits) {
  const std::vector<GoldenCase> cases = CasesWithDigits(digits);
  ASSERT_GT(cases.size(), 800u) << "the golden table is missing or short";
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Outcome(c), c.expected);
  }
}

TEST(RealGolden, FiftyDigits) { CheckAll(50); }
TEST(RealGolden, FiveHundredDigits) { CheckAll(500); }
TEST(RealGolden, FiveThousandDigits) { CheckAll(5000); }

}  // namespace
}  // namespace orbenta::kernel
