// What a real-function call costs in the kernel process (orbenta-kernel,
// which Stop ends and Pause halts) beside the same call on the caller's
// thread and on a helper thread (the road a stop abandons): ln 2 and sin 1
// from 1 000 to 100 000 digits, the answer's digits made in each. Where the
// process's start is small beside the call, calls go to the process
// (kernel::kKernelProcessMinBits); the digits of the three are checked equal
// before the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "funclib/kernel_process.h"
#include "kernel/digit_conversion.h"
#include "kernel/real_job.h"
#include "kernel/stoppable_call.h"

namespace {

namespace kernel = orbenta::kernel;
namespace funclib_detail = orbenta::funclib_detail;

constexpr long kDigits[] = {1000, 3000, 10000, 30000, 100000};

kernel::RealJob JobOf(int function, long digits) {
  kernel::RealJob job;
  job.request.x.magnitude = kernel::Natural(function == 0 ? 2 : 1);
  job.request.kind = function == 0 ? kernel::RealKind::kLn : kernel::RealKind::kTrig;
  job.request.trig = kernel::TrigFunction::kSin;
  job.request.fractionDigits = digits;
  return job;
}

kernel::RealJobAnswer InProcess(const kernel::RealJob& job) { return kernel::AnswerRealJob(job); }

kernel::RealJobAnswer OnHelperThread(const kernel::RealJob& job) {
  return *kernel::RunStoppable<kernel::RealJobAnswer>(
      [job](const kernel::AbandonFlag&) { return kernel::AnswerRealJob(job); }, [] { return false; });
}

kernel::RealJobAnswer InKernelProcess(const kernel::RealJob& job) {
  funclib_detail::KernelProcessCall call = funclib_detail::AnswerInKernelProcess(job, {});
  if (call.end != funclib_detail::KernelProcessEnd::kAnswered) {
    std::fprintf(stderr, "kernel_process: no kernel process beside the benchmark\n");
    std::exit(1);
  }
  return std::move(call.answer);
}

void Check() {
  for (int function = 0; function < 2; ++function) {
    for (long digits : kDigits) {
      const kernel::RealJob job = JobOf(function, digits);
      const kernel::RealJobAnswer here = InProcess(job);
      if (OnHelperThread(job).digits != here.digits || InKernelProcess(job).digits != here.digits) {
        std::fprintf(stderr, "kernel_process: the roads disagree at %ld digits\n", digits);
        std::exit(1);
      }
    }
  }
}

template <kernel::RealJobAnswer (*Road)(const kernel::RealJob&)>
void BM_Road(benchmark::State& state) {
  const kernel::RealJob job = JobOf(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(Road(job));
  state.SetLabel(state.range(0) == 0 ? "ln(2)" : "sin(1)");
}

void Arguments(benchmark::internal::Benchmark* b) {
  for (int function = 0; function < 2; ++function) {
    for (long digits : kDigits) b->Args({function, digits});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Road<InProcess>)->Name("InProcess")->Apply(Arguments);
BENCHMARK(BM_Road<OnHelperThread>)->Name("HelperThread")->Apply(Arguments);
BENCHMARK(BM_Road<InKernelProcess>)->Name("KernelProcess")->Apply(Arguments);

// The bare cost of a kernel process: a job of one digit.
void BM_KernelProcessStart(benchmark::State& state) {
  const kernel::RealJob job = JobOf(0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(InKernelProcess(job));
  state.SetLabel("ln(2), 1 digit");
}
BENCHMARK(BM_KernelProcessStart)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Check();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
