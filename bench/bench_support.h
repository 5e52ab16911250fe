#pragma once

// What the benchmark programs share: the library set up as a calculation on
// the script thread finds it, a reporter that keeps each run's time to print
// the library's time as a ratio to a yardstick's, and the start of a run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "digit_loops/loops.h"
#include "funclib/xfunclib.h"
#include "runtime/cpu_throttle.h"
#include "settings/app_context.h"

namespace orbenta::bench {

// Assumed clock of the processor in MHz: known, so operation frames refresh rarely.
inline constexpr int32_t kProcessorMhz = 3000;

// A new library with its digit-product table and the digit loops, published
// as the process's one. It lives as long as the process.
inline XFuncLib& NewPublishedLibrary() {
  digit_loops::Install();
  auto* library = new XFuncLib();
  library->BuildDigitProductTable();
  SetFuncLibInstance(library);
  App().cpuMhz = kProcessorMhz;
  return *library;
}

// `count` random decimal digits (characters), the first one not 0; the same
// for the same seed.
inline std::string RandomDigits(long count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string digits(static_cast<size_t>(count), '0');
  for (char& c : digits) c = static_cast<char>('0' + digit(random));
  digits[0] = static_cast<char>('1' + digit(random) % 9);
  return digits;
}

// Removes every `flag` from the arguments; whether there was one.
inline bool TakeFlag(std::vector<char*>& arguments, const char* flag) {
  bool found = false;
  for (auto it = arguments.begin(); it != arguments.end();) {
    if (std::strcmp(*it, flag) == 0) {
      found = true;
      it = arguments.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

// Keeps each run's CPU time per iteration by name: a single run's own, or the
// median of repeated runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[run.run_name.str()] = RunSeconds(run);
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && run.repetitions <= 1) {
        times_[run.run_name.str()] = RunSeconds(run);
      }
    }
  }

  // The kept time of a run; 0 when it did not run.
  double Seconds(const std::string& name) const {
    const auto found = times_.find(name);
    return found != times_.end() ? found->second : 0.0;
  }

  // The time of run `ours` over that of `theirs`, to a whole number; "-"
  // when either did not run.
  std::string Ratio(const std::string& ours, const std::string& theirs) const {
    const double mine = Seconds(ours);
    const double yardstick = Seconds(theirs);
    if (mine <= 0 || yardstick <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", mine / yardstick);
    return text;
  }

 private:
  static double RunSeconds(const Run& run) {
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  std::map<std::string, double> times_;
};

// Reads the benchmark library's own arguments, with the CPU throttle held
// off unless `throttled` (it yields the processor once a run passes its
// threshold, which measures the scheduler, not the arithmetic). False, after a
// message, when an argument is not understood.
inline bool InitializeBenchmarks(std::vector<char*> arguments, bool throttled = false) {
  int count = static_cast<int>(arguments.size());
  GlobalCpuThrottle().SetThreshold(throttled ? 0 : std::numeric_limits<int64_t>::max());
  benchmark::Initialize(&count, arguments.data());
  return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

// Runs the benchmarks the arguments chose, then prints the program's table of
// their times; the program's exit status.
inline int RunAndPrintTable(void (*printTable)(const RatioReporter&)) {
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTable(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace orbenta::bench
