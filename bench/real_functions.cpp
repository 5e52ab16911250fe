// The real-function kernels as the number core will use them: the argument's
// digit cells read into a scaled integer, the value's cut digits certain by
// Ziv's loop (or the integer root), and written back into digit cells;
// against MPFR alone computing the same value at as many bits and writing
// its digits (mpfr_get_str), with no certainty about the last ones. Before
// the runs the kernel's digits are checked against MPFR's, computed with
// 64 more bits and cut.

#include <benchmark/benchmark.h>

#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "kernel/real_functions.h"

namespace {

using orbenta::DigitArray;
using orbenta::ExtDigit;
namespace kernel = orbenta::kernel;

constexpr long kDigits[] = {1000, 10000, 100000};

// The last three take arguments that binary numbers do not hold exactly, as
// most decimal arguments are: their bounds come from both ends of the
// argument's own bounds.
enum Function { kSqrt2, kLn2, kExp1, kSin1, kLnDecimal, kExpDecimal, kPowerDecimal };
constexpr const char* kNames[] = {"sqrt(2)", "ln(2)", "exp(1)", "sin(1)", "ln(1.2345678)", "exp(12.345)",
                                  "0.003^0.1234"};
constexpr Function kLast = kPowerDecimal;

const char* ArgumentText(Function f) {
  switch (f) {
    case kLnDecimal: return "1.2345678";
    case kExpDecimal: return "12.345";
    case kPowerDecimal: return "0.003";
    case kExp1: case kSin1: return "1";
    default: return "2";
  }
}

// Digit cells of a decimal text with a point.
kernel::ScaledNumber ScaledOf(const std::string& text) {
  DigitArray high;
  DigitArray low;
  bool fraction = false;
  for (char c : text) {
    if (c == '.') {
      fraction = true;
    } else {
      (fraction ? low : high).push_back(ExtDigit(c - '0'));
    }
  }
  return kernel::ScaledFromDigits(std::span<const ExtDigit>(high), std::span<const ExtDigit>(low), 10);
}

kernel::RealRequest RequestOf(Function f, long digits) {
  kernel::RealRequest request;
  request.x = ScaledOf(ArgumentText(f));
  request.fractionDigits = digits;
  switch (f) {
    case kSqrt2: request.kind = kernel::RealKind::kRoot; request.degree = 2; break;
    case kLn2: case kLnDecimal: request.kind = kernel::RealKind::kLn; break;
    case kExp1: case kExpDecimal: request.kind = kernel::RealKind::kExp; break;
    case kSin1: request.kind = kernel::RealKind::kTrig; request.trig = kernel::TrigFunction::kSin; break;
    case kPowerDecimal: request.kind = kernel::RealKind::kPower; request.y = ScaledOf("0.1234"); break;
  }
  return request;
}

// The kernel: digit cells of the result, integer and fraction digits as one array.
DigitArray KernelDigits(const kernel::RealRequest& request) {
  DigitArray integer;
  DigitArray fraction;
  kernel::SplitCutDigits(kernel::Evaluate(request).digits, 10, request.fractionDigits, integer, fraction);
  integer.insert(integer.end(), fraction.begin(), fraction.end());
  return integer;
}

// MPFR alone: the value at `bits` bits and its first `significant` digits.
std::string MpfrDigits(Function f, size_t significant, mpfr_prec_t bits) {
  mpfr_t x;
  mpfr_t y;
  mpfr_init2(x, bits);
  mpfr_init2(y, bits);
  mpfr_set_str(x, ArgumentText(f), 10, MPFR_RNDN);
  switch (f) {
    case kSqrt2: mpfr_sqrt(y, x, MPFR_RNDN); break;
    case kLn2: case kLnDecimal: mpfr_log(y, x, MPFR_RNDN); break;
    case kExp1: case kExpDecimal: mpfr_exp(y, x, MPFR_RNDN); break;
    case kSin1: mpfr_sin(y, x, MPFR_RNDN); break;
    case kPowerDecimal: {
      mpfr_t e;
      mpfr_init2(e, bits);
      mpfr_set_str(e, "0.1234", 10, MPFR_RNDN);
      mpfr_pow(y, x, e, MPFR_RNDN);
      mpfr_clear(e);
      break;
    }
  }
  mpfr_exp_t exponent = 0;
  char* text = mpfr_get_str(nullptr, &exponent, 10, significant, y, MPFR_RNDZ);
  std::string digitsText(text);
  mpfr_free_str(text);
  mpfr_clears(x, y, nullptr);
  return digitsText;
}

mpfr_prec_t BitsFor(long digits) { return static_cast<mpfr_prec_t>(static_cast<double>(digits) * 3.3219280948873622) + 2; }

// Significant digits of a value with `digits` fraction digits and these
// integer digits; the values here have no zeros after the point when below 1.
size_t Significant(long digits, size_t integerDigits) { return static_cast<size_t>(digits) + integerDigits; }

size_t IntegerDigits(Function f) { return f == kExpDecimal ? 6 : (f == kLn2 || f == kSin1 || f == kLnDecimal || f == kPowerDecimal ? 0 : 1); }

void CheckDigits() {
  for (int g = kSqrt2; g <= kLast; ++g) {
    const auto f = static_cast<Function>(g);
    for (long digits : kDigits) {
      DigitArray ours = KernelDigits(RequestOf(f, digits));
      std::string text;
      for (const ExtDigit& d : ours) text.push_back(static_cast<char>('0' + d.value));
      if (text != MpfrDigits(f, Significant(digits, IntegerDigits(f)), BitsFor(digits) + 64)) {
        std::fprintf(stderr, "bench_real_functions: the digits of %s at %ld digits differ from MPFR's\n", kNames[f],
                     digits);
        std::exit(2);
      }
    }
  }
  std::printf("Digits checked equal: every kernel against MPFR's, cut.\n\n");
}

void BM_Kernel(benchmark::State& state) {
  const kernel::RealRequest request = RequestOf(static_cast<Function>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(KernelDigits(request).data());
}

void BM_Mpfr(benchmark::State& state) {
  const auto f = static_cast<Function>(state.range(0));
  const long digits = state.range(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MpfrDigits(f, Significant(digits, IntegerDigits(f)), BitsFor(digits)).data());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int f = kSqrt2; f <= kLast; ++f) {
    for (long digits : kDigits) b->Args({f, digits});
  }
}

BENCHMARK(BM_Kernel)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpfr)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void PrintTable(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nReal-function kernels (digit cells -> certain cut digits -> digit cells) against MPFR alone\n");
  std::printf("(the value at as many bits and its digits, last ones uncertain), CPU time per value.\n");
  std::printf("%-30s %10s %10s %11s\n", "value", "kernel ms", "MPFR ms", "kernel/MPFR");
  for (int f = kSqrt2; f <= kLast; ++f) {
    for (long digits : kDigits) {
      const std::string args = "/" + std::to_string(f) + "/" + std::to_string(digits);
      const double ours = reporter.Seconds("BM_Kernel" + args);
      const double mpfr = reporter.Seconds("BM_Mpfr" + args);
      const std::string label = std::string(kNames[f]) + ", " + std::to_string(digits) + " digits";
      if (ours <= 0 || mpfr <= 0) {
        std::printf("%-30s %10s %10s %11s\n", label.c_str(), "-", "-", "-");
      } else {
        std::printf("%-30s %10.3f %10.3f %11.2f\n", label.c_str(), ours * 1e3, mpfr * 1e3, ours / mpfr);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  if (!orbenta::bench::InitializeBenchmarks(arguments)) return 1;
  CheckDigits();
  return orbenta::bench::RunAndPrintTable(PrintTable);
}
