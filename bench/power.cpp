// The library's power of extreme numbers against GMP and MPFR:
//
//   2^100000 exact              XFuncLib::Exponent   against mpz_ui_pow_ui
//   1.000001^1000000, 100 digits XFuncLib::Exponent   against mpfr_pow_ui at 333 bits
//
// Both library runs square and multiply (the setting QuickDegree); the second
// one cuts every product to 100 fraction digits (DelMoreExist, DelMoreMuch),
// as a calculation at 100 digits does. Before the runs the digits are checked
// against the yardstick's; after them the library's time is printed as a ratio
// to the yardstick's.
//
// As in a calculation on the script thread: the processor clock known, the
// CPU throttle held off (it measures the scheduler, not the arithmetic), no
// memory prompt.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "funclib/xfunclib.h"
#include "settings/app_context.h"

#ifdef ORBENTA_HAVE_MPFR
#include <gmp.h>
#include <mpfr.h>
#endif

namespace {

constexpr const char* kTwoExponent = "100000";
constexpr const char* kNearOneBase = "1.000001";
constexpr unsigned long kNearOneExponent = 1000000;
constexpr int32_t kNearOneDigits = 100;
constexpr long kNearOneBits = 333;  // 100 decimal digits

orbenta::XFuncLib& Library() {
  static orbenta::XFuncLib& library = []() -> orbenta::XFuncLib& {
    orbenta::XFuncLib& made = orbenta::bench::NewPublishedLibrary();
    orbenta::App().options.ProgramMemorySizeIndex64 = 34;
    orbenta::App().options.QuickDegree = true;
    return made;
  }();
  return library;
}

std::unique_ptr<orbenta::ExtNumber> Number(const char* text) {
  return Library().numberOps->FromText(text, orbenta::kDigitCapacity10);
}

// Digits of a power as text, without the point.
std::string Digits(const orbenta::ExtNumber& number) {
  std::string digits;
  for (uint64_t i = 0; i < number.LeftL(); ++i) digits += static_cast<char>('0' + number.Left()[i].value);
  for (uint64_t i = 0; i < number.rightL; ++i) digits += static_cast<char>('0' + number.right[i].value);
  return digits;
}

std::unique_ptr<orbenta::ExtNumber> TwoPower() {
  orbenta::XFuncLib& library = Library();
  orbenta::App().options.DelMoreExist = 0;
  return library.Exponent(Number("2").get(), Number(kTwoExponent).get());
}

std::unique_ptr<orbenta::ExtNumber> NearOnePower() {
  orbenta::XFuncLib& library = Library();
  orbenta::App().options.DelMoreExist = 1;
  orbenta::App().options.DelMoreMuch = kNearOneDigits;
  orbenta::App().options.DelMoreStep = kNearOneDigits;
  return library.Exponent(Number(kNearOneBase).get(), Number(std::to_string(kNearOneExponent).c_str()).get());
}

void BM_OrbentaTwoPower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TwoPower().get());
}
void BM_OrbentaNearOnePower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NearOnePower().get());
}

BENCHMARK(BM_OrbentaTwoPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrbentaNearOnePower)->Unit(benchmark::kMicrosecond);

#ifdef ORBENTA_HAVE_MPFR

void BM_GmpTwoPower(benchmark::State& state) {
  mpz_t power;
  mpz_init(power);
  for (auto _ : state) {
    mpz_ui_pow_ui(power, 2, std::stoul(kTwoExponent));
    benchmark::DoNotOptimize(power->_mp_d);
  }
  mpz_clear(power);
}

void BM_MpfrNearOnePower(benchmark::State& state) {
  mpfr_t base, power;
  mpfr_inits2(kNearOneBits, base, power, nullptr);
  mpfr_set_str(base, kNearOneBase, 10, MPFR_RNDZ);
  for (auto _ : state) {
    mpfr_pow_ui(power, base, kNearOneExponent, MPFR_RNDZ);
    benchmark::DoNotOptimize(power->_mpfr_d);
  }
  mpfr_clears(base, power, nullptr);
}

BENCHMARK(BM_GmpTwoPower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpfrNearOnePower)->Unit(benchmark::kMicrosecond);

// The library's digits against the yardsticks': all of 2^100000, and the
// leading digits of 1.000001^1000000 that a 100-digit product cut leaves
// exact (the cuts lose a few of the last ones).
bool CheckDigits() {
  mpz_t exact;
  mpz_init(exact);
  mpz_ui_pow_ui(exact, 2, std::stoul(kTwoExponent));
  std::vector<char> text(mpz_sizeinbase(exact, 10) + 2);
  mpz_get_str(text.data(), 10, exact);
  mpz_clear(exact);
  const auto two = TwoPower();
  const bool twoAgrees = two && Digits(*two) == text.data();

  mpfr_t base, power;
  mpfr_inits2(kNearOneBits, base, power, nullptr);
  mpfr_set_str(base, kNearOneBase, 10, MPFR_RNDZ);
  mpfr_pow_ui(power, base, kNearOneExponent, MPFR_RNDZ);
  mpfr_exp_t exponent = 0;
  char* digits = mpfr_get_str(nullptr, &exponent, 10, 90, power, MPFR_RNDZ);
  const auto nearOne = NearOnePower();
  const bool nearOneAgrees = nearOne && Digits(*nearOne).compare(0, 90, digits) == 0;
  mpfr_free_str(digits);
  mpfr_clears(base, power, nullptr);

  std::printf("2^%s: %s; %s^%lu, first 90 digits: %s\n", kTwoExponent, twoAgrees ? "digits agree" : "DIGITS DIFFER",
              kNearOneBase, kNearOneExponent, nearOneAgrees ? "digits agree" : "DIGITS DIFFER");
  return twoAgrees && nearOneAgrees;
}

#else

bool CheckDigits() { return true; }

#endif

void PrintRatios(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nLibrary time / yardstick time (CPU time per power):\n");
  std::printf("  2^%s exact / GMP:              %s\n", kTwoExponent,
              reporter.Ratio("BM_OrbentaTwoPower", "BM_GmpTwoPower").c_str());
  std::printf("  %s^%lu, 100 digits / MPFR: %s\n", kNearOneBase, kNearOneExponent,
              reporter.Ratio("BM_OrbentaNearOnePower", "BM_MpfrNearOnePower").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!orbenta::bench::InitializeBenchmarks(std::vector<char*>(argv, argv + argc))) return 1;
  if (!CheckDigits()) return 1;
  orbenta::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
