// The library's digit-by-digit square root of 2 against MPFR's square root at
// the same precision, at 100, 1 000 and 10 000 decimal digits. After the runs
// the library's time is printed as a ratio to MPFR's.
//
// The runs are set up as a calculation on the script thread finds them: the
// processor clock known (so frames refresh rarely), no cut of the products,
// no workers, the CPU throttle held off. The digit method costs Θ(P³): the
// 10 000-digit run takes hours and is left out unless --with-10000 is given.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "settings/app_context.h"

#ifdef ORBENTA_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

orbenta::XFuncLib& Library() {
  static orbenta::XFuncLib& library = []() -> orbenta::XFuncLib& {
    orbenta::XFuncLib& made = orbenta::bench::NewPublishedLibrary();
    orbenta::App().options.QuickRadical = false;
    orbenta::App().options.QuickCalc = false;
    orbenta::App().options.QuickDegree = false;
    orbenta::App().options.ProgramMemorySizeIndex64 = 34;
    return made;
  }();
  return library;
}

void BM_OrbentaSqrt2(benchmark::State& state) {
  orbenta::XFuncLib& library = Library();
  const int32_t digits = static_cast<int32_t>(state.range(0));
  const auto two = library.numberOps->FromInt(2, orbenta::kDigitCapacity10);
  for (auto _ : state) {
    auto root = library.Radical(two.get(), two.get(), digits, 0, orbenta::OpFlagNone);
    benchmark::DoNotOptimize(root.get());
  }
}

#ifdef ORBENTA_HAVE_MPFR
void BM_MpfrSqrt2(benchmark::State& state) {
  const mpfr_prec_t bits = static_cast<mpfr_prec_t>(static_cast<double>(state.range(0)) * 3.3219280948873622) + 8;
  mpfr_t two, root;
  mpfr_inits2(bits, two, root, nullptr);
  mpfr_set_ui(two, 2, MPFR_RNDZ);
  for (auto _ : state) {
    mpfr_sqrt(root, two, MPFR_RNDZ);
    benchmark::DoNotOptimize(root->_mpfr_d);
  }
  mpfr_clears(two, root, nullptr);
}
#endif

void PrintRatios(const orbenta::bench::RatioReporter& reporter, const std::vector<long>& sizes) {
  std::printf("\nLibrary time / MPFR time (CPU time per root of 2):\n");
  for (long size : sizes) {
    const std::string arg = "/" + std::to_string(size);
    std::printf("%-7ld digits: %s\n", size, reporter.Ratio("BM_OrbentaSqrt2" + arg, "BM_MpfrSqrt2" + arg).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::vector<long> sizes = {100, 1000};
  if (orbenta::bench::TakeFlag(arguments, "--with-10000")) sizes.push_back(10000);
  for (long size : sizes) {
    benchmark::RegisterBenchmark("BM_OrbentaSqrt2", BM_OrbentaSqrt2)->Arg(size)->Unit(benchmark::kMillisecond);
#ifdef ORBENTA_HAVE_MPFR
    benchmark::RegisterBenchmark("BM_MpfrSqrt2", BM_MpfrSqrt2)->Arg(size)->Unit(benchmark::kMicrosecond);
#endif
  }
  if (!orbenta::bench::InitializeBenchmarks(arguments)) return 1;
  orbenta::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter, sizes);
  benchmark::Shutdown();
  return 0;
}
