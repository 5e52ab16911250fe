// The library's digit-by-digit natural logarithm of 2 against MPFR's
// logarithm at the same precision, at 100 and 1 000 decimal digits. Before
// the runs each library logarithm is checked against MPFR's digits (and, with
// --check-golden, the 200-digit golden cases of the tests and the 50-digit
// ones at the settings' own precision); after the runs the
// library's time is printed as a ratio to MPFR's.
//
// The runs are set up as a calculation on the script thread finds them: the
// processor clock known (so frames refresh rarely), products, powers and roots
// kept to the precision and ten more digits, no workers, the CPU throttle held
// off. Every fraction digit of the logarithm costs a root of the base, so the
// method costs Θ(P⁴): the 1 000-digit run takes about a day and is left out
// unless --with-1000 is given.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "digit_loops/loops.h"
#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "funclib/xfunclib.h"
#include "platform/folders.h"
#include "runtime/cpu_throttle.h"
#include "settings/app_context.h"

#ifdef ORBENTA_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

// Fraction digits of e given to the library beyond the logarithm's.
constexpr int kExtraDigitsOfE = 20;
constexpr int32_t kWorkingDigits = 10;

// The library the runs use; a cold run replaces it by a new one, whose root
// cache is empty.
std::unique_ptr<orbenta::XFuncLib>& CurrentLibrary() {
  static std::unique_ptr<orbenta::XFuncLib> library;
  return library;
}

void NewLibrary() {
  orbenta::digit_loops::Install();
  auto made = std::make_unique<orbenta::XFuncLib>();
  made->BuildDigitProductTable();
  orbenta::SetFuncLibInstance(made.get());
  CurrentLibrary() = std::move(made);
  orbenta::App().cpuMhz = 3000;
  orbenta::App().options.QuickRadical = false;
  orbenta::App().options.QuickCalc = false;
  orbenta::App().options.QuickDegree = true;
  orbenta::App().options.ProgramMemorySizeIndex64 = 34;
}

orbenta::XFuncLib& Library() {
  if (!CurrentLibrary()) NewLibrary();
  return *CurrentLibrary();
}

// The settings the library's operations read when they start.
void UseDigits(int32_t digits) {
  const int32_t working = digits + kWorkingDigits;
  orbenta::App().options.RadExact = working;
  orbenta::App().options.DivExact = working;
  orbenta::App().options.DelMoreExist = 1;
  orbenta::App().options.DelMoreMuch = working;
  orbenta::App().options.DelMoreStep = working;
}

// e from the program's data file, cut after `digits` fraction digits.
std::unique_ptr<orbenta::ExtNumber> E(int digits) {
  std::ifstream file(orbenta::platform::ProgramFolder() / "Data" / "eln.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  if (all.size() < static_cast<size_t>(digits) + 2) throw std::runtime_error("Data/eln.txt holds too few digits");
  return Library().numberOps->FromText(all.substr(0, static_cast<size_t>(digits) + 2), orbenta::kDigitCapacity10);
}

std::unique_ptr<orbenta::ExtNumber> LibraryLn2(int32_t digits) {
  orbenta::XFuncLib& library = Library();
  UseDigits(digits);
  const auto two = library.numberOps->FromInt(2, orbenta::kDigitCapacity10);
  const auto e = E(digits + kExtraDigitsOfE);
  return library.Logarifm(two.get(), e.get(), digits, 0, orbenta::OpFlagNone);
}

// The decimal text of a library number without leading integer zeros.
std::string Text(const orbenta::ExtNumber& number) {
  std::string text;
  for (uint64_t i = 0; i < number.LeftL(); ++i) text += static_cast<char>('0' + number.Left()[i].value);
  text.erase(0, text.find_first_not_of('0'));
  if (text.empty()) text = "0";
  text += '.';
  for (uint64_t i = 0; i < number.rightL; ++i) text += static_cast<char>('0' + number.right[i].value);
  return text;
}

// Cold: the first logarithm to the base e, which finds the roots of e of
// degree 10^k, 100^k, ... Warm: a later one, which finds them in the root cache.
void BM_OrbentaLn2Cold(benchmark::State& state) {
  const int32_t digits = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    NewLibrary();
    state.ResumeTiming();
    auto log = LibraryLn2(digits);
    benchmark::DoNotOptimize(log.get());
  }
}

void BM_OrbentaLn2Warm(benchmark::State& state) {
  const int32_t digits = static_cast<int32_t>(state.range(0));
  NewLibrary();
  LibraryLn2(digits);
  for (auto _ : state) {
    auto log = LibraryLn2(digits);
    benchmark::DoNotOptimize(log.get());
  }
}

#ifdef ORBENTA_HAVE_MPFR
mpfr_prec_t Bits(long digits) { return static_cast<mpfr_prec_t>(static_cast<double>(digits) * 3.3219280948873622) + 16; }

void BM_MpfrLn2(benchmark::State& state) {
  mpfr_t two, log;
  mpfr_inits2(Bits(state.range(0)), two, log, nullptr);
  mpfr_set_ui(two, 2, MPFR_RNDZ);
  for (auto _ : state) {
    mpfr_log(log, two, MPFR_RNDZ);
    benchmark::DoNotOptimize(log->_mpfr_d);
  }
  mpfr_clears(two, log, nullptr);
}

// ln 2 by MPFR, truncated after `digits` fraction digits.
std::string MpfrLn2(long digits) {
  mpfr_t two, log;
  mpfr_inits2(Bits(digits) + 64, two, log, nullptr);
  mpfr_set_ui(two, 2, MPFR_RNDZ);
  mpfr_log(log, two, MPFR_RNDZ);
  std::vector<char> text(static_cast<size_t>(digits) + 32);
  mpfr_snprintf(text.data(), text.size(), "%.*RZf", static_cast<int>(digits), log);
  mpfr_clears(two, log, nullptr);
  return text.data();
}
#endif

// The digits of each timed logarithm, checked before any time is taken.
bool CheckDigits(const std::vector<long>& sizes) {
  bool good = true;
#ifdef ORBENTA_HAVE_MPFR
  for (long size : sizes) {
    const auto log = LibraryLn2(static_cast<int32_t>(size));
    const std::string ours = log ? Text(*log) : "null";
    const std::string theirs = MpfrLn2(size);
    const bool same = ours == theirs;
    std::printf("ln 2 at %ld digits: %s\n", size, same ? "digits agree with MPFR" : "DIGITS DIFFER");
    if (!same) std::printf("  library %s\n  MPFR    %s\n", ours.c_str(), theirs.c_str());
    good = good && same;
  }
#endif
  return good;
}

struct GoldenLog {
  int32_t baseCode;
  const char* number;
  const char* base;
  int32_t precision;
  const char* log;
};

const GoldenLog kGoldenLogs[] = {
#include "../tests/funclib/log_cases.inc"
};

// The golden cases too long for the tests (decimal ones only).
bool CheckGoldenCases() {
  bool good = true;
  for (const GoldenLog& c : kGoldenLogs) {
    if (c.precision <= 100 || c.baseCode != orbenta::kDigitCapacity10) continue;
    NewLibrary();
    orbenta::XFuncLib& library = Library();
    UseDigits(c.precision);
    const auto x = library.numberOps->FromText(c.number, orbenta::kDigitCapacity10);
    const auto b = library.numberOps->FromText(c.base, orbenta::kDigitCapacity10);
    const auto log = library.Logarifm(x.get(), b.get(), c.precision, 0, orbenta::OpFlagNone);
    std::string ours = log ? Text(*log) : "null";
    if (ours.rfind("0.", 0) == 0) ours.erase(0, 1);
    const bool same = ours == c.log;
    std::printf("log of %s to %.12s... at %d digits: %s\n", c.number, c.base, c.precision,
                same ? "golden digits" : "DIGITS DIFFER");
    good = good && same;
  }
  return good;
}

const GoldenLog kSettingsLogs[] = {
#include "../tests/funclib/log_settings_cases.inc"
};

// The cases at the settings' precision too long for the tests: roots to the
// logarithm's own digit count, products uncut.
bool CheckSettingsCases() {
  bool good = true;
  for (const GoldenLog& c : kSettingsLogs) {
    if (c.precision <= 20) continue;
    NewLibrary();
    orbenta::XFuncLib& library = Library();
    orbenta::App().options.RadExact = c.precision;
    orbenta::App().options.DivExact = c.precision;
    orbenta::App().options.DelMoreExist = 0;
    const auto x = library.numberOps->FromText(c.number, orbenta::kDigitCapacity10);
    const auto b = library.numberOps->FromText(c.base, orbenta::kDigitCapacity10);
    const auto log = library.Logarifm(x.get(), b.get(), c.precision, 0, orbenta::OpFlagNone);
    std::string ours = log ? Text(*log) : "null";
    if (ours.rfind("0.", 0) == 0) ours.erase(0, 1);
    if (log && log->sign < 0) ours.insert(0, "-");
    const bool same = ours == c.log;
    std::printf("log of %s to %.12s... at %d digits, settings' precision: %s\n", c.number, c.base, c.precision,
                same ? "golden digits" : "DIGITS DIFFER");
    if (!same) std::printf("  library %s\n  golden  %s\n", ours.c_str(), c.log);
    good = good && same;
  }
  return good;
}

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
    std::printf("\nLibrary time / MPFR time (CPU time per ln 2):\n");
    for (long size : sizes) {
      const std::string arg = "/" + std::to_string(size);
      const auto b = times_.find("BM_MpfrLn2" + arg);
      for (const char* run : {"BM_OrbentaLn2Cold", "BM_OrbentaLn2Warm"}) {
        const auto a = times_.find(run + arg);
        if (a == times_.end() || b == times_.end() || b->second <= 0) {
          std::printf("%-6ld digits, %s: -\n", size, run + 13);
        } else {
          std::printf("%-6ld digits, %s: %.0f\n", size, run + 13, a->second / b->second);
        }
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes = {100};
  bool golden = false;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--with-1000") == 0) {
      sizes.push_back(1000);
    } else if (std::strcmp(argv[i], "--check-golden") == 0) {
      golden = true;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  orbenta::GlobalCpuThrottle().SetThreshold(std::numeric_limits<int64_t>::max());
  if (!CheckDigits(sizes) || (golden && !(CheckGoldenCases() & CheckSettingsCases()))) return 1;
  for (long size : sizes) {
    benchmark::RegisterBenchmark("BM_OrbentaLn2Cold", BM_OrbentaLn2Cold)->Arg(size)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OrbentaLn2Warm", BM_OrbentaLn2Warm)->Arg(size)->Unit(benchmark::kMillisecond);
#ifdef ORBENTA_HAVE_MPFR
    benchmark::RegisterBenchmark("BM_MpfrLn2", BM_MpfrLn2)->Arg(size)->Unit(benchmark::kMicrosecond);
#endif
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(sizes);
  benchmark::Shutdown();
  return 0;
}
