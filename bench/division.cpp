// Long division and remainder against MPFR and GMP in the same program.
//
// The dividend has N decimal digits and the divisor N / 2, both random; the
// quotient is taken to N / 2 fraction digits, so it carries about N
// significant digits, and MPFR divides at the binary precision of N decimal
// digits. The remainder is compared with GMP's truncating integer division.
// After the runs each of the library's times is printed as a ratio to the
// yardstick's.
//
// The subtraction inside every quotient digit calls the CPU throttle, which,
// once its process-wide count has passed its threshold, yields the processor
// on every call. The runs measure the arithmetic, so the threshold is set out
// of reach, as the library's tests do.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "digit_loops/loops.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"

#ifdef ORBENTA_HAVE_MPFR
#include <gmp.h>
#include <mpfr.h>
#endif

namespace {

std::string RandomDigits(std::mt19937_64& random, int64_t count) {
  std::string digits;
  digits.reserve(static_cast<size_t>(count));
  digits.push_back(static_cast<char>('1' + random() % 9));
  while (static_cast<int64_t>(digits.size()) < count) digits.push_back(static_cast<char>('0' + random() % 10));
  return digits;
}

struct Operands {
  std::string dividend;
  std::string divisor;
};

const Operands& OperandsOf(int64_t digits) {
  static std::map<int64_t, Operands> made;
  auto found = made.find(digits);
  if (found == made.end()) {
    std::mt19937_64 random(static_cast<uint64_t>(digits));
    found = made.emplace(digits, Operands{RandomDigits(random, digits), RandomDigits(random, digits / 2)}).first;
  }
  return found->second;
}

orbenta::XFuncLib& Library() {
  static orbenta::XFuncLib* library = [] {
    orbenta::digit_loops::Install();
    auto* made = new orbenta::XFuncLib();
    orbenta::SetFuncLibInstance(made);
    return made;
  }();
  return *library;
}

void BM_Divide(benchmark::State& state) {
  orbenta::XFuncLib& library = Library();
  const Operands& operands = OperandsOf(state.range(0));
  const auto a = library.numberOps->FromText(operands.dividend, orbenta::kDigitCapacity10);
  const auto b = library.numberOps->FromText(operands.divisor, orbenta::kDigitCapacity10);
  const auto precision = static_cast<int32_t>(state.range(0) / 2);
  for (auto _ : state) {
    auto quotient = library.Divide(a.get(), b.get(), precision, 0, orbenta::kDivideQuotient);
    benchmark::DoNotOptimize(quotient.get());
  }
}

void BM_Mod(benchmark::State& state) {
  orbenta::XFuncLib& library = Library();
  const Operands& operands = OperandsOf(state.range(0));
  const auto a = library.numberOps->FromText(operands.dividend, orbenta::kDigitCapacity10);
  const auto b = library.numberOps->FromText(operands.divisor, orbenta::kDigitCapacity10);
  for (auto _ : state) {
    auto remainder = library.Mod(a.get(), b.get(), 0);
    benchmark::DoNotOptimize(remainder.get());
  }
}

#ifdef ORBENTA_HAVE_MPFR
mpfr_prec_t BitsOf(int64_t digits) {
  return static_cast<mpfr_prec_t>(std::ceil(static_cast<double>(digits) * std::log2(10.0))) + 16;
}

void BM_MpfrDivide(benchmark::State& state) {
  const Operands& operands = OperandsOf(state.range(0));
  const mpfr_prec_t bits = BitsOf(state.range(0));
  mpfr_t a;
  mpfr_t b;
  mpfr_t q;
  mpfr_inits2(bits, a, b, q, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(a, operands.dividend.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(b, operands.divisor.c_str(), 10, MPFR_RNDN);
  for (auto _ : state) {
    mpfr_div(q, a, b, MPFR_RNDZ);
    benchmark::DoNotOptimize(q);
  }
  mpfr_clears(a, b, q, static_cast<mpfr_ptr>(nullptr));
}

void BM_GmpMod(benchmark::State& state) {
  const Operands& operands = OperandsOf(state.range(0));
  mpz_t a;
  mpz_t b;
  mpz_t r;
  mpz_inits(a, b, r, nullptr);
  mpz_set_str(a, operands.dividend.c_str(), 10);
  mpz_set_str(b, operands.divisor.c_str(), 10);
  for (auto _ : state) {
    mpz_tdiv_r(r, a, b);
    benchmark::DoNotOptimize(r);
  }
  mpz_clears(a, b, r, nullptr);
}
#endif

constexpr int64_t kSizes[] = {100, 1000, 10000};

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int64_t digits : kSizes) benchmark->Arg(digits);
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Divide)->Apply(Sizes);
BENCHMARK(BM_Mod)->Apply(Sizes);
#ifdef ORBENTA_HAVE_MPFR
BENCHMARK(BM_MpfrDivide)->Apply(Sizes);
BENCHMARK(BM_GmpMod)->Apply(Sizes);
#endif

void PrintRatios(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nOrbenta time / yardstick time (CPU time per operation):\n");
  std::printf("%-8s %20s %20s\n", "digits", "Divide / mpfr_div", "Mod / mpz_tdiv_r");
  for (int64_t digits : kSizes) {
    const std::string size = "/" + std::to_string(digits);
    std::printf("%-8lld %20s %20s\n", static_cast<long long>(digits),
                reporter.Ratio("BM_Divide" + size, "BM_MpfrDivide" + size).c_str(),
                reporter.Ratio("BM_Mod" + size, "BM_GmpMod" + size).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!orbenta::bench::InitializeBenchmarks(std::vector<char*>(argv, argv + argc))) return 1;
  orbenta::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
