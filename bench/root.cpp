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
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "runtime/app_context.h"
#include "runtime/cpu_throttle.h"

#ifdef ORBENTA_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

orbenta::XFuncLib& Library() {
  static orbenta::XFuncLib* library = [] {
    auto* made = new orbenta::XFuncLib();
    made->BuildDigitProductTable();
    orbenta::SetFuncLibInstance(made);
    orbenta::App().cpuMhz = 3000;
    orbenta::App().options.QuickRadical = false;
    orbenta::App().options.QuickCalc = false;
    orbenta::App().options.QuickDegree = false;
    orbenta::App().options.ProgramMemorySizeIndex64 = 34;
    return made;
  }();
  return *library;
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

// Keeps each run's CPU time per iteration by name, to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.str()] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
  }
  void PrintRatios(const std::vector<long>& sizes) const {
    std::printf("\nLibrary time / MPFR time (CPU time per root of 2):\n");
    for (long size : sizes) {
      const std::string arg = "/" + std::to_string(size);
      const auto a = times_.find("BM_OrbentaSqrt2" + arg);
      const auto b = times_.find("BM_MpfrSqrt2" + arg);
      if (a == times_.end() || b == times_.end() || b->second <= 0) {
        std::printf("%-7ld digits: -\n", size);
      } else {
        std::printf("%-7ld digits: %.0f\n", size, a->second / b->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {100, 1000};
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--with-10000") == 0) {
      sizes.push_back(10000);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  for (long size : sizes) {
    benchmark::RegisterBenchmark("BM_OrbentaSqrt2", BM_OrbentaSqrt2)->Arg(size)->Unit(benchmark::kMillisecond);
#ifdef ORBENTA_HAVE_MPFR
    benchmark::RegisterBenchmark("BM_MpfrSqrt2", BM_MpfrSqrt2)->Arg(size)->Unit(benchmark::kMicrosecond);
#endif
  }
  int count = static_cast<int>(arguments.size());
  orbenta::GlobalCpuThrottle().SetThreshold(std::numeric_limits<int64_t>::max());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(sizes);
  benchmark::Shutdown();
  return 0;
}
