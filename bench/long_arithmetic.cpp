// The library's long addition and multiplication of extreme numbers against GMP
// (mpz, integers) and MPFR (binary floating point at the same precision), at
// 100, 1 000 and 10 000 decimal digits. The integer runs add and multiply two
// integers of that many digits; the fraction runs numbers with half the digits
// after the point, which MPFR holds at a precision of as many bits. After the
// runs the library's time is printed as a ratio to GMP's and MPFR's.
//
// The runs are set up as a calculation on the script thread finds them: the
// processor clock known (so frames refresh rarely) and no cut of the results.
// The CPU throttle, which yields the processor at every digit step of the
// product once a run has passed its threshold, is held off: it measures the
// system's scheduler, not the arithmetic. --throttled lets it yield as in a
// long run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "funclib/xfunclib.h"

#ifdef ORBENTA_HAVE_MPFR
#include <gmp.h>
#include <mpfr.h>
#endif

namespace {

constexpr long kSizes[] = {100, 1000, 10000};

using orbenta::bench::RandomDigits;

// An extreme number in base 10 with `fractionDigits` of the digits after the point.
std::unique_ptr<orbenta::ExtNumber> MakeNumber(const std::string& digits, size_t fractionDigits) {
  auto number = std::make_unique<orbenta::ExtNumber>();
  const size_t integerDigits = digits.size() - fractionDigits;
  for (size_t i = 0; i < digits.size(); ++i) {
    (i < integerDigits ? number->MutableLeft() : number->right.Mutable()).push_back(digits[i] - '0');
  }
  number->SetLeftL(number->Left().size());
  number->rightL = number->right.size();
  number->sign = 1;
  number->DigitCapacity = orbenta::kDigitCapacity10;
  return number;
}

orbenta::XFuncLib& Library() {
  static orbenta::XFuncLib& library = orbenta::bench::NewPublishedLibrary();
  return library;
}

enum class Operation { kAdd, kMultiply };

void RunOrbenta(benchmark::State& state, Operation operation, bool withFraction) {
  orbenta::XFuncLib& library = Library();
  const long size = state.range(0);
  const size_t fraction = withFraction ? static_cast<size_t>(size / 2) : 0;
  const auto a = MakeNumber(RandomDigits(size, 1), fraction);
  const auto b = MakeNumber(RandomDigits(size, 2), fraction);
  for (auto _ : state) {
    auto result = operation == Operation::kAdd ? library.Summation(a.get(), b.get(), 0)
                                               : library.Multiplication(a.get(), b.get(), 0);
    benchmark::DoNotOptimize(result.get());
  }
}

void BM_OrbentaAddInteger(benchmark::State& state) { RunOrbenta(state, Operation::kAdd, false); }
void BM_OrbentaMulInteger(benchmark::State& state) { RunOrbenta(state, Operation::kMultiply, false); }
void BM_OrbentaAddFraction(benchmark::State& state) { RunOrbenta(state, Operation::kAdd, true); }
void BM_OrbentaMulFraction(benchmark::State& state) { RunOrbenta(state, Operation::kMultiply, true); }

BENCHMARK(BM_OrbentaAddInteger)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OrbentaMulInteger)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrbentaAddFraction)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OrbentaMulFraction)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#ifdef ORBENTA_HAVE_MPFR

void RunGmp(benchmark::State& state, Operation operation) {
  const long size = state.range(0);
  mpz_t a, b, result;
  mpz_init_set_str(a, RandomDigits(size, 1).c_str(), 10);
  mpz_init_set_str(b, RandomDigits(size, 2).c_str(), 10);
  mpz_init(result);
  for (auto _ : state) {
    if (operation == Operation::kAdd) {
      mpz_add(result, a, b);
    } else {
      mpz_mul(result, a, b);
    }
    benchmark::DoNotOptimize(result->_mp_d);
  }
  mpz_clears(a, b, result, nullptr);
}

// The digits with half of them after the point, at as many bits as the
// decimal digits need; the product gets twice as many.
void RunMpfr(benchmark::State& state, Operation operation) {
  const long size = state.range(0);
  const mpfr_prec_t bits = static_cast<mpfr_prec_t>(size * 3.3219280948873622) + 1;
  auto decimal = [&](uint32_t seed) {
    std::string digits = RandomDigits(size, seed);
    digits.insert(digits.size() - static_cast<size_t>(size / 2), ".");
    return digits;
  };
  mpfr_t a, b, result;
  mpfr_inits2(bits, a, b, nullptr);
  mpfr_init2(result, operation == Operation::kAdd ? bits + 1 : 2 * bits);
  mpfr_set_str(a, decimal(1).c_str(), 10, MPFR_RNDZ);
  mpfr_set_str(b, decimal(2).c_str(), 10, MPFR_RNDZ);
  for (auto _ : state) {
    if (operation == Operation::kAdd) {
      mpfr_add(result, a, b, MPFR_RNDZ);
    } else {
      mpfr_mul(result, a, b, MPFR_RNDZ);
    }
    benchmark::DoNotOptimize(result->_mpfr_d);
  }
  mpfr_clears(a, b, result, nullptr);
}

void BM_GmpAddInteger(benchmark::State& state) { RunGmp(state, Operation::kAdd); }
void BM_GmpMulInteger(benchmark::State& state) { RunGmp(state, Operation::kMultiply); }
void BM_MpfrAddFraction(benchmark::State& state) { RunMpfr(state, Operation::kAdd); }
void BM_MpfrMulFraction(benchmark::State& state) { RunMpfr(state, Operation::kMultiply); }

BENCHMARK(BM_GmpAddInteger)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_GmpMulInteger)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpfrAddFraction)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MpfrMulFraction)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#endif

void PrintRatios(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nLibrary time / yardstick time (CPU time per operation):\n");
  std::printf("%-9s %-10s %14s %14s\n", "digits", "operation", "integer/GMP", "fraction/MPFR");
  for (const char* operation : {"Add", "Mul"}) {
    for (long size : kSizes) {
      const std::string arg = "/" + std::to_string(size);
      std::printf("%-9ld %-10s %14s %14s\n", size, operation,
                  reporter
                      .Ratio(std::string("BM_Orbenta") + operation + "Integer" + arg,
                             std::string("BM_Gmp") + operation + "Integer" + arg)
                      .c_str(),
                  reporter
                      .Ratio(std::string("BM_Orbenta") + operation + "Fraction" + arg,
                             std::string("BM_Mpfr") + operation + "Fraction" + arg)
                      .c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  const bool throttled = orbenta::bench::TakeFlag(arguments, "--throttled");
  if (!orbenta::bench::InitializeBenchmarks(arguments, throttled)) return 1;
  orbenta::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
