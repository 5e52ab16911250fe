// The number kernels as the number core uses them: digit arrays (one decimal
// digit per cell) converted to GMP, the operation, and the result converted
// back into a digit array; against GMP alone on integers already in GMP's
// form (mpz_mul, mpz_tdiv_q, mpz_pow_ui and mpz_fac_ui with mpz_get_str) and
// MPFR at the same precision. Before the runs every pair's digits are checked
// equal; after them the kernel road's time is printed as a ratio to GMP's.

#include <benchmark/benchmark.h>

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "kernel/digit_conversion.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"

#ifdef ORBENTA_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

using orbenta::DigitArray;
using orbenta::ExtDigit;
namespace kernel = orbenta::kernel;

constexpr long kSizes[] = {1000, 10000, 100000};
constexpr unsigned long kPowerExponent = 1'000'000;  // 2 ^ 1 000 000
constexpr unsigned long kFactorial = 100'000;        // 100 000!

using orbenta::bench::RandomDigits;

// A text from mpz_get_str, released by GMP's own release function.
std::string TakeGmpText(char* text) {
  std::string copy(text);
  void (*release)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, copy.size() + 1);
  return copy;
}

DigitArray ToCells(const std::string& digits) {
  DigitArray cells;
  cells.reserve(digits.size());
  for (char c : digits) cells.push_back(c - '0');
  return cells;
}

std::string FromCells(const DigitArray& cells) {
  std::string text;
  text.reserve(cells.size());
  for (const ExtDigit& d : cells) text.push_back(static_cast<char>('0' + d.value));
  return text.empty() ? "0" : text;
}

// The same integer as hexadecimal digit cells (base 16 numbers).
DigitArray ToHexCells(const std::string& decimal) {
  mpz_t value;
  mpz_init_set_str(value, decimal.c_str(), 10);
  const std::string text = TakeGmpText(mpz_get_str(nullptr, 16, value));
  DigitArray cells;
  for (char c : text) cells.push_back(c <= '9' ? c - '0' : c - 'a' + 10);
  mpz_clear(value);
  return cells;
}

kernel::Natural Read(const DigitArray& cells, uint64_t base = 10) {
  return kernel::NaturalFromDigits(std::span<const ExtDigit>(cells), base);
}

DigitArray Write(const kernel::Natural& n, uint64_t base = 10) {
  DigitArray cells;
  kernel::AppendDigits(n, base, cells);
  return cells;
}

// The kernel roads: digit arrays in, digit array out.
DigitArray RoadMultiply(const DigitArray& a, const DigitArray& b, uint64_t base = 10) {
  return Write(kernel::Multiply(Read(a, base), Read(b, base)), base);
}
DigitArray RoadDivide(const DigitArray& n, const DigitArray& d, uint64_t base = 10) {
  return Write(kernel::Quotient(Read(n, base), Read(d, base)), base);
}
DigitArray RoadPower() { return Write(kernel::Power(kernel::Natural(2), kPowerExponent)); }
DigitArray RoadFactorial() { return Write(kernel::Factorial(kFactorial)); }

std::string GmpText(const mpz_t value) { return TakeGmpText(mpz_get_str(nullptr, 10, value)); }

// Every kernel road gives GMP's digits; the process ends otherwise.
void CheckDigits() {
  auto require = [](bool equal, const std::string& what) {
    if (!equal) {
      std::fprintf(stderr, "bench_kernel: the digits of %s differ from GMP's\n", what.c_str());
      std::exit(2);
    }
  };
  for (long size : kSizes) {
    mpz_t a, b, n, result;
    mpz_init_set_str(a, RandomDigits(size, 1).c_str(), 10);
    mpz_init_set_str(b, RandomDigits(size, 2).c_str(), 10);
    mpz_init_set_str(n, RandomDigits(2 * size, 3).c_str(), 10);
    mpz_init(result);
    mpz_mul(result, a, b);
    require(FromCells(RoadMultiply(ToCells(RandomDigits(size, 1)), ToCells(RandomDigits(size, 2)))) == GmpText(result),
            "a product of " + std::to_string(size) + " digits");
    require(RoadMultiply(ToHexCells(RandomDigits(size, 1)), ToHexCells(RandomDigits(size, 2)), 16) ==
                ToHexCells(GmpText(result)),
            "a base 16 product of " + std::to_string(size) + " digits");
    mpz_tdiv_q(result, n, a);
    require(RoadDivide(ToHexCells(RandomDigits(2 * size, 3)), ToHexCells(RandomDigits(size, 1)), 16) ==
                ToHexCells(GmpText(result)),
            "a base 16 quotient of " + std::to_string(2 * size) + " by " + std::to_string(size) + " digits");
    require(FromCells(RoadDivide(ToCells(RandomDigits(2 * size, 3)), ToCells(RandomDigits(size, 1)))) == GmpText(result),
            "a quotient of " + std::to_string(2 * size) + " by " + std::to_string(size) + " digits");
    mpz_clears(a, b, n, result, nullptr);
  }
  mpz_t power;
  mpz_init(power);
  mpz_ui_pow_ui(power, 2, kPowerExponent);
  require(FromCells(RoadPower()) == GmpText(power), "2 ^ 1000000");
  mpz_fac_ui(power, kFactorial);
  require(FromCells(RoadFactorial()) == GmpText(power), "100000!");
  mpz_clear(power);
  std::printf("Digits checked equal: every kernel road against GMP.\n\n");
}

void BM_KernelMul(benchmark::State& state) {
  const DigitArray a = ToCells(RandomDigits(state.range(0), 1));
  const DigitArray b = ToCells(RandomDigits(state.range(0), 2));
  for (auto _ : state) benchmark::DoNotOptimize(RoadMultiply(a, b).data());
}

void BM_KernelDiv(benchmark::State& state) {
  const DigitArray n = ToCells(RandomDigits(2 * state.range(0), 3));
  const DigitArray d = ToCells(RandomDigits(state.range(0), 1));
  for (auto _ : state) benchmark::DoNotOptimize(RoadDivide(n, d).data());
}

// Base 16 numbers of the same values: the conversions are bit packing.
void BM_KernelMulHex(benchmark::State& state) {
  const DigitArray a = ToHexCells(RandomDigits(state.range(0), 1));
  const DigitArray b = ToHexCells(RandomDigits(state.range(0), 2));
  for (auto _ : state) benchmark::DoNotOptimize(RoadMultiply(a, b, 16).data());
}

void BM_KernelDivHex(benchmark::State& state) {
  const DigitArray n = ToHexCells(RandomDigits(2 * state.range(0), 3));
  const DigitArray d = ToHexCells(RandomDigits(state.range(0), 1));
  for (auto _ : state) benchmark::DoNotOptimize(RoadDivide(n, d, 16).data());
}

// GMP alone on the operands of the product (a × b) or the quotient (n / a).
void RunGmp(benchmark::State& state, bool divide) {
  const long size = state.range(0);
  mpz_t left, right, result;
  mpz_init_set_str(left, (divide ? RandomDigits(2 * size, 3) : RandomDigits(size, 1)).c_str(), 10);
  mpz_init_set_str(right, RandomDigits(size, divide ? 1 : 2).c_str(), 10);
  mpz_init(result);
  for (auto _ : state) {
    if (divide) {
      mpz_tdiv_q(result, left, right);
    } else {
      mpz_mul(result, left, right);
    }
    benchmark::DoNotOptimize(result->_mp_d);
  }
  mpz_clears(left, right, result, nullptr);
}

void BM_GmpMul(benchmark::State& state) { RunGmp(state, false); }
void BM_GmpDiv(benchmark::State& state) { RunGmp(state, true); }

void BM_KernelPower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RoadPower().data());
}

void BM_GmpPowerText(benchmark::State& state) {
  mpz_t power;
  mpz_init(power);
  for (auto _ : state) {
    mpz_ui_pow_ui(power, 2, kPowerExponent);
    benchmark::DoNotOptimize(GmpText(power).data());
  }
  mpz_clear(power);
}

void BM_KernelFactorial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RoadFactorial().data());
}

void BM_GmpFactorialText(benchmark::State& state) {
  mpz_t product;
  mpz_init(product);
  for (auto _ : state) {
    mpz_fac_ui(product, kFactorial);
    benchmark::DoNotOptimize(GmpText(product).data());
  }
  mpz_clear(product);
}

BENCHMARK(BM_KernelMul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelMulHex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelDivHex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpMul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelDiv)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpDiv)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmpPowerText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelFactorial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GmpFactorialText)->Unit(benchmark::kMillisecond);

#ifdef ORBENTA_HAVE_MPFR

// The same digits as binary floating point numbers of as many bits.
void RunMpfr(benchmark::State& state, bool divide) {
  const long size = state.range(0);
  const mpfr_prec_t bits = static_cast<mpfr_prec_t>(static_cast<double>(size) * 3.3219280948873622) + 1;
  mpfr_t a, b, result;
  mpfr_inits2(divide ? 2 * bits : bits, a, nullptr);
  mpfr_init2(b, bits);
  mpfr_init2(result, divide ? bits : 2 * bits);
  mpfr_set_str(a, RandomDigits(divide ? 2 * size : size, divide ? 3 : 1).c_str(), 10, MPFR_RNDZ);
  mpfr_set_str(b, RandomDigits(size, divide ? 1 : 2).c_str(), 10, MPFR_RNDZ);
  for (auto _ : state) {
    if (divide) {
      mpfr_div(result, a, b, MPFR_RNDZ);
    } else {
      mpfr_mul(result, a, b, MPFR_RNDZ);
    }
    benchmark::DoNotOptimize(result->_mpfr_d);
  }
  mpfr_clears(a, b, result, nullptr);
}

void BM_MpfrMul(benchmark::State& state) { RunMpfr(state, false); }
void BM_MpfrDiv(benchmark::State& state) { RunMpfr(state, true); }

BENCHMARK(BM_MpfrMul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MpfrDiv)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

#endif

std::string Ratio(const orbenta::bench::RatioReporter& reporter, const std::string& ours, const std::string& theirs) {
  const double mine = reporter.Seconds(ours);
  const double yardstick = reporter.Seconds(theirs);
  if (mine <= 0 || yardstick <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mine / yardstick);
  return text;
}

std::string Millis(const orbenta::bench::RatioReporter& reporter, const std::string& name) {
  const double seconds = reporter.Seconds(name);
  if (seconds <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
  return text;
}

void PrintTable(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nKernel road (digit arrays -> GMP -> digit arrays) against GMP and MPFR, CPU time per operation.\n");
  std::printf("Decimal digit arrays; the last column: the same values as base 16 digit arrays.\n");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "operation", "road ms", "GMP ms", "MPFR ms", "road/GMP", "road/MPFR",
              "hex/GMP");
  for (const char* op : {"Mul", "Div"}) {
    for (long size : kSizes) {
      const std::string arg = "/" + std::to_string(size);
      const std::string road = std::string("BM_Kernel") + op + arg;
      const std::string gmp = std::string("BM_Gmp") + op + arg;
      const std::string mpfr = std::string("BM_Mpfr") + op + arg;
      const std::string label = std::string(op[0] == 'M' ? "product " : "quotient ") + std::to_string(size) + " digits";
      const std::string hex = std::string("BM_Kernel") + op + "Hex" + arg;
      std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", label.c_str(), Millis(reporter, road).c_str(),
                  Millis(reporter, gmp).c_str(), Millis(reporter, mpfr).c_str(), Ratio(reporter, road, gmp).c_str(),
                  Ratio(reporter, road, mpfr).c_str(), Ratio(reporter, hex, gmp).c_str());
    }
  }
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "2^1000000 with digits", Millis(reporter, "BM_KernelPower").c_str(),
              Millis(reporter, "BM_GmpPowerText").c_str(), "-",
              Ratio(reporter, "BM_KernelPower", "BM_GmpPowerText").c_str(), "-", "-");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "100000! with digits", Millis(reporter, "BM_KernelFactorial").c_str(),
              Millis(reporter, "BM_GmpFactorialText").c_str(), "-",
              Ratio(reporter, "BM_KernelFactorial", "BM_GmpFactorialText").c_str(), "-", "-");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  if (!orbenta::bench::InitializeBenchmarks(arguments)) return 1;
  CheckDigits();
  return orbenta::bench::RunAndPrintTable(PrintTable);
}
